// The GM chat and messenger link's receiving side: arbitrary bytes from the service reach the link's
// socket in pieces of arbitrary size, and every complete line goes through the protocol's handler
// (GM chat requests, the GM's lines, the end of a chat, system texts and the messenger's lines): the
// framing never reads past what came, over-long lines are dropped, and every window made is gone at
// the end.
//
// Input: a stream of records, each one piece of the stream as it arrives:
// - {length 1..255, that many bytes}: one read's worth;
// - {0, count, shift, unit (16 bits, low byte first)}: the unit repeated count << (shift mod 8) times,
//   so most runs are short and a few reach past the line bound (30,000 units), which a few
//   kilobytes of input do not spell out byte by byte: spelled out, the over-long line made inputs of
//   70 KB that cost milliseconds each.
//
// The client and the link object are set up once for the process; each input gets a new socket pair
// on the same link, and only what the input's lines touched is taken back after it. A link made
// anew for every input cost most of a run: its buffers are large enough that each one was a mapping
// of its own, made and unmade.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "comms/gm_chat_gump.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/journal.h"
#include "comms/messenger_store.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gumps/social/bark_gump.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {

void SetUpOnce()
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        SetReportEcho(false);
        CreateObjectRegistry();
        MouseStartup();
        GumpSystemStartup();
        InstallClientWiring();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        std::vector<std::vector<uint8_t>> all;
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            all.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, all[static_cast<size_t>(slot)]);
        CreateGmChatLink();
        return all;
    }();
    (void)fonts;
}

// Reads what the link sent to the service, so that the pair never fills.
void DrainPeer(int peer)
{
    char chunk[65536];
    while (::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT) > 0) {
    }
}

// Takes back what the input's lines made or changed, so the next input starts as the first did.
void ResetAfterInput(int peer)
{
    // Commands the lines made the client send: the queue is empty for the next input, as a new link's is.
    CGMSSock* link = GetGmLink();
    for (int tries = 0; link && link->SendLength() > 0 && link->IsOpen() && tries < 4; ++tries) {
        link->SendPending();
        DrainPeer(peer);
    }
    while (CGump* g = TopLevelGumpList())
        delete g;
    DeleteSystemLineTexts();
    if (MessengerMessageCount() > 0)
        ClearMessengerMessages();
    if (MessengerAddressCount() > 0)
        ClearMessengerAddresses();
    SetMessengerListState(kMessengerListUnavailable);
    PendingBodyAction() = {};
    GetGmChatSession() = {};
    if (GetJournalEntryCount() > 0) {
        JournalShutdown();
        JournalStartup();
    }
    // A link whose queue could not be emptied (or that closed) is made anew, as it was for every input.
    if (!link || link->SendLength() > 0)
        CreateGmChatLink();
}

// The longest run: 255 << 7 units.
constexpr size_t kLongestRunBytes = 2 * (255u << 7);

// A run of one 16-bit unit, in a buffer made once (filling it anew costs less than making it).
const uint8_t* FillRun(const uint8_t unit[2], size_t units)
{
    static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kLongestRunBytes]);
    uint8_t* bytes = buffer.get();
    const size_t length = 2 * units;
    if (length == 0)
        return bytes;
    bytes[0] = unit[0];
    bytes[1] = unit[1];
    // The unit doubles until the run is whole.
    for (size_t filled = 2; filled < length; filled *= 2)
        std::memcpy(bytes + filled, bytes, std::min(filled, length - filled));
    return bytes;
}

// Sends a piece of the stream and lets the link read it. A piece larger than the pair holds at once
// goes in parts, the link reading between them.
void Deliver(int peer, const uint8_t* bytes, size_t length)
{
    size_t done = 0;
    for (int stalls = 0;;) {
        CGMSSock* link = GetGmLink();
        if (!link)
            return;
        const ssize_t sent
            = done < length ? ::send(peer, bytes + done, length - done, MSG_NOSIGNAL | MSG_DONTWAIT) : 0;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        if (sent > 0)
            done += static_cast<size_t>(sent);
        // A poll with nothing new to read or send only waits out its time-out.
        if (sent != 0 || link->SendLength() > 0)
            link->Poll();
        if (done == length || (sent <= 0 && ++stalls > 4))
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpOnce();
    if (!GetGmLink())
        CreateGmChatLink();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    // The link closes the last input's socket and forgets what it had received.
    GetGmLink()->AdoptSocket(fds[0]);
    size_t at = 0;
    while (at < size) {
        const uint8_t length = data[at++];
        if (length > 0) {
            const size_t n = std::min<size_t>(length, size - at);
            Deliver(fds[1], data + at, n);
            at += n;
        } else {
            if (size - at < 4)
                break;
            const size_t units = static_cast<size_t>(data[at]) << (data[at + 1] & 7);
            const uint8_t unit[2] = { data[at + 2], data[at + 3] };
            at += 4;
            Deliver(fds[1], FillRun(unit, units), 2 * units);
        }
        // A window the lines opened takes what the player types too.
        if (CGmChatGump* window = GetGmChatGump())
            window->OnKey(13);
    }
    ResetAfterInput(fds[1]);
    ::close(fds[1]);
    return 0;
}
