// The GM chat and messenger link's receiving side: arbitrary bytes from the service reach the link's
// socket in pieces of arbitrary size, and every complete line goes through the protocol's handler
// (GM chat requests, the GM's lines, the end of a chat, system texts and the messenger's lines): the
// framing never reads past what came, over-long lines are dropped, and every window made is gone at
// the end.
//
// Input: a stream of records {length, length bytes}; each record is one read's worth of the stream.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "comms/gm_chat_gump.h"
#include "comms/gm_link_socket.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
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
        return all;
    }();
    (void)fonts;

    CreateGmChatLink();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    GetGmLink()->AdoptSocket(fds[0]);
    size_t at = 0;
    while (at < size) {
        const size_t length = std::min<size_t>(data[at] ? data[at] : 256, size - at - 1);
        if (length > 0 && ::send(fds[1], data + at + 1, length, MSG_NOSIGNAL) < 0)
            break;
        at += 1 + length;
        if (CGMSSock* link = GetGmLink())
            link->Poll();
        // A window the lines opened takes what the player types too.
        if (CGmChatGump* window = GetGmChatGump())
            window->OnKey(13);
    }
    ::close(fds[1]);
    while (CGump* g = TopLevelGumpList())
        delete g;
    DeleteGmChatLink();
    return 0;
}
