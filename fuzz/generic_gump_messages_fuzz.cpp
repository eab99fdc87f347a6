// Arbitrary generic gump messages (0xB0 plain, 0xDD packed) and property lists (0xD6) through their
// handlers with the demo fonts: every field is read inside its message, packed blocks inflate
// within what they claim, and every gump made is gone at the end.
//
// Input: a stream of records {selector, length (u16 little-endian), length bytes}. The selector
// picks the message id; the bytes follow the id. A selector with bit 7 set packs the bytes after
// the first 20 into a zlib block first, so the inflater sees real streams too.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include <zlib.h>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/utilities.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "gumps/social/generic_gump.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/font_writer.h"

namespace {
constexpr uint8_t kIds[] = { 0xB0, 0xDD, 0xD6 };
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
    while (at + 3 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        std::vector<uint8_t> message { kIds[(selector & 0x7F) % std::size(kIds)], 0, 0 };
        const uint8_t* body = data + at + 3;
        at += 3 + length;
        if ((selector & 0x80) && length > 20) {
            // The first 20 bytes as they are, then one packed block of the rest.
            message.insert(message.end(), body, body + 20);
            uLongf packedLength = compressBound(static_cast<uLong>(length - 20));
            std::vector<uint8_t> packed(packedLength);
            compress(packed.data(), &packedLength, body + 20, static_cast<uLong>(length - 20));
            const uint32_t claimed = static_cast<uint32_t>(length - 20);
            for (int shift = 24; shift >= 0; shift -= 8)
                message.push_back(static_cast<uint8_t>(claimed >> shift));
            message.insert(message.end(), packed.begin(), packed.begin() + static_cast<ptrdiff_t>(packedLength));
        } else {
            message.insert(message.end(), body, body + length);
        }
        if (message.size() > 0xFFFF)
            message.resize(0xFFFF);
        message[1] = static_cast<uint8_t>(message.size() >> 8);
        message[2] = static_cast<uint8_t>(message.size());
        LengthFieldToHostOrder(message);
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
    }
    while (CGump* g = TopLevelGumpList())
        delete g;
    ClearGenericGumpPositions();
    return 0;
}
