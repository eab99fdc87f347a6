#pragma once
// The test shard's walking: after its script it answers the client's walk requests through the
// walk referee (acknowledged, held back, refused, forced, stray confirmations by the given
// chances), gives the position on a resync request, and opens the demo world's containers.
//
//   --walk               answer walking after a script too (the demo world always does)
//   --walk-delay PCT     hold acknowledgements back (up to three, released by the next request
//                        or after a short quiet time)
//   --walk-refuse PCT    refuse steps (0x21)
//   --walk-force PCT     force a further step after a confirmed one (0x97)
//   --walk-resync PCT    confirm a sequence the client never sent, so that it asks for its position
//   --walk-seed N        the seed of the chances

#include <algorithm>
#include <functional>
#include <memory>

#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/walk_referee.h"

// A client that sends nothing for this long is taken for gone and dropped. A quiet player (reading
// mail, a book or the help) sends only the keep-alive, about once a minute, so the limit lies well
// beyond two of them.
constexpr int kClientSilenceMs = 180000;

struct WalkMode {
    bool afterScript = false;
    fakeshard::WalkPolicy policy;

    // Takes a --walk option at argv[i] (and its value); false when argv[i] is none of them.
    bool ParseOption(int argc, char** argv, int& i);
    // The referee for a client: always after the demo world's game login, after a script only with
    // --walk; null otherwise.
    std::unique_ptr<fakeshard::WalkReferee> MakeReferee(bool demoGameLogin, bool script) const;
};

// Reads the client's messages until it leaves; each is shown (`show`) and, with a referee,
// answered. Held answers go out once the client is quiet for a moment. `due`, when given, sends what
// has fallen due by now and gives the milliseconds until its next message (-1 for none): silence
// while a message waits is no reason to stop.
template <typename Show>
void ServeClient(fakeshard::FakeShard& shard, fakeshard::WalkReferee* referee, Show show,
    const std::function<int()>& due = {})
{
    constexpr int kQuietMs = 150;
    auto sendAll = [&](const std::vector<fakeshard::Message>& replies) {
        for (const fakeshard::Message& reply : replies)
            shard.SendMessage(reply);
    };
    while (shard.HasClient() && !shard.ClientClosed()) {
        const int nextDue = due ? due() : -1;
        const bool waiting = referee && referee->WantsFlush();
        int timeout = waiting ? kQuietMs : kClientSilenceMs;
        if (nextDue >= 0)
            timeout = std::min(timeout, std::max(nextDue, 1));
        auto message = shard.ReadMessage(timeout);
        if (!message) {
            if (waiting) {
                sendAll(referee->Flush());
                continue;
            }
            if (nextDue >= 0 && !shard.ClientClosed())
                continue;
            break;
        }
        show(*message);
        if (referee)
            sendAll(referee->OnClientMessage(*message));
    }
}
