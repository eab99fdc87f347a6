#pragma once
// The shard's side of walking: it keeps the player's position, checks each walk request's
// sequence, and answers by a seeded policy: acknowledge at once, hold the acknowledgement for a
// while, refuse (0x21), force a further step (0x97), or confirm a sequence the client never sent so
// that the client has to ask for its position again; a resync request gets the position (0x20).
// It also keeps the containers (container_keeper.h): opening, lifting and dropping.

#include <cstdint>
#include <span>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"

namespace fakeshard {

struct WalkPolicy {
    // Chances per request, in percent, drawn from a generator seeded with `seed`.
    int delayPercent = 0;
    int refusePercent = 0;
    int forcePercent = 0;
    int resyncPercent = 0;
    // At most this many acknowledgements are held back at once (below 4, so the client can
    // always send the request that releases them).
    int maxHeld = 3;
    uint32_t seed = 1;
};

struct WalkPosition {
    int x = 0;
    int y = 0;
    int z = 0;
    int facing = 0;
};

// Counts of what passed, for a test or the tool's log.
struct WalkTally {
    int requests = 0;
    int acknowledged = 0;
    int delayed = 0;
    int refused = 0;
    int forced = 0;
    int strayAcks = 0; // confirmations of sequences never sent
    int resyncRequests = 0;
    int positionsSent = 0;
    int outOfSequence = 0;
    // The most requests that were neither acknowledged nor refused at one time.
    int mostUnanswered = 0;
    // Resync requests after one and before the position went out (the client should send none).
    int repeatedResyncs = 0;
};

class WalkReferee {
public:
    WalkReferee(uint32_t playerSerial, uint16_t body, WalkPosition start, WalkPolicy policy);

    void AddContainer(ShardContainer container) { m_containers.AddContainer(std::move(container)); }
    ContainerKeeper& Containers() { return m_containers; }
    // The replies to one client message (plain form, length words big-endian); empty for
    // messages the referee does not answer.
    std::vector<Message> OnClientMessage(std::span<const uint8_t> message);
    // Releases the held acknowledgements in order (the client waits for them).
    std::vector<Message> Flush();
    bool HasHeld() const { return !m_held.empty(); }
    // True while Flush has something to send: held acknowledgements or an owed position.
    bool WantsFlush() const { return !m_held.empty() || !m_resyncAnswered; }

    const WalkPosition& Position() const { return m_position; }
    const WalkTally& Tally() const { return m_tally; }

private:
    int Draw();
    Message Ack(uint8_t sequence) const;
    Message PlayerUpdate() const;
    Message Refusal(uint8_t sequence) const;
    void Step(int direction);
    void AdvanceExpected();
    void ForgetPending();
    void OnWalkRequest(uint8_t directionByte, uint8_t sequence, std::vector<Message>& out);
    void OnResyncRequest(std::vector<Message>& out);
    // A line the player spoke (0xAD): heard back over the player, and answered by the nearest
    // townsman.
    void OnSpeech(std::span<const uint8_t> message, std::vector<Message>& out);

    uint32_t m_playerSerial;
    uint16_t m_body;
    WalkPosition m_position;
    WalkPolicy m_policy;
    uint32_t m_random;
    uint8_t m_expected = 0;
    // After a refusal or a position, requests from before it are ignored until sequence 0.
    bool m_waitForZero = false;
    // A stray confirmation went out: the client asks for its position once.
    bool m_resyncAwaited = false;
    bool m_resyncAnswered = true;
    std::vector<uint8_t> m_held;
    int m_unanswered = 0;
    ContainerKeeper m_containers;
    WalkTally m_tally;
};

} // namespace fakeshard
