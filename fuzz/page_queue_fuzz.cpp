// The page queue's messages: arbitrary 0xCB and 0xC3 payloads through their handlers, each followed
// by a menu command on whatever call is current: every field is read inside its message, short
// strings with any length byte are bounded, and the details view and the escalation window made are
// gone at the end.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message (bit 0)
// and the menu command that follows it.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "comms/page_queue.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/fakeshard/wire.h"

namespace {
constexpr int kCommands[] = { 0, 20, 21, 5, 3, 46, 47, 48, 23, 45, 1 };
}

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

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> body(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        std::vector<uint8_t> message;
        if (selector & 1) {
            std::vector<uint8_t> fixed(7, 0);
            fixed[0] = 0xCB;
            for (size_t i = 0; i < 4 && i < body.size(); ++i)
                fixed[3 + i] = body[i];
            message = fixed;
        } else {
            message = fakeshard::Delivered(fakeshard::Wire(0xC3, true).Raw(body).Var());
        }
        GetMessageHandler(message[0])(message);
        if (const int command = kCommands[(selector >> 1) % std::size(kCommands)])
            RunPageQueueCommand(command);
    }
    while (CGump* g = TopLevelGumpList())
        delete g;
    ResetPageQueueForTest();
    return 0;
}
