// Arbitrary speech messages (0x1C, 0xAE, 0xC1, 0xCC) against a small world with a speaker, an
// ignored serial, an obscene word and the demo fonts: every handler reads inside its message, the
// journal keeps its bound and the speaker's overhead texts stay a sound chain.
//
// Input: a stream of records {selector, length (u16 little-endian), length bytes}. The selector
// picks the message id; the bytes follow the id.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/word_lists.h"
#include "comms/journal.h"
#include "gumps/social/bark_gump.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/ascii_fonts.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"

namespace {
constexpr uint8_t kIds[] = { 0x1C, 0xAE, 0xC1, 0xCC };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        SetGameMessageSink([](std::span<const uint8_t>) {});
        AddObsceneWord(u"ab");
        AddIgnoreEntry("ignored", 0x00000002);
        JournalStartup();
        return e;
    }();
    (void)env;

    CDynamicItem* speaker = CreateServerObject(0x00000001, 400, 0);
    CreateServerObject(0x00000002, 400, 0);

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
        std::vector<uint8_t> message;
        message.push_back(kIds[selector % std::size(kIds)]);
        message.insert(message.end(), data + at + 3, data + at + 3 + length);
        at += 3 + length;
        if (IsVariableLengthMessage(message[0]))
            LengthFieldToHostOrder(message);
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
        // Walking the chain reads every text on it (freed ones would show under the sanitizer).
        if (GetJournalEntryCount() > kJournalCapacity || speaker->CountOverheadTexts() < 0)
            std::abort();
    }

    worldkit::DestroyAllWorldObjects();
    DeleteSystemLineTexts();
    JournalStartup();
    return 0;
}
