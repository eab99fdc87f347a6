// Arbitrary book headers and pages, board messages, signs, tips and notices, help texts and profiles,
// in any order, against a small world with the player, a book, a bulletin board holding three
// messages and a sign: every reader stays inside its message, a book page never holds more than its
// lines and characters, the windows draw whatever they were given, and the world is whole at the end.
// (The web page message is left out: a web address it accepts starts the browser.)
//
// Input: records {selector, length, length bytes} (fuzz/message_records.h); the selector picks the
// id from 0x66, 0x69, 0x6A, 0x71, 0x8B, 0x93, 0xA6, 0xB7, 0xB8, 0xD4. Every eighth record's
// selector also types its bytes into the window that has the keyboard focus.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/report.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/social/bb_message_gump.h"
#include "gumps/social/book_gump.h"
#include "message_records.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kPlayer = 0x1000;
constexpr uint32_t kBook = 0x40000001;
constexpr uint32_t kBoard = 0x40000002;
constexpr uint32_t kSign = 0x40000003;
constexpr uint32_t kFirstMessage = 0x40000010;
constexpr uint8_t kIds[] = { 0x66, 0x69, 0x6A, 0x71, 0x8B, 0x93, 0xA6, 0xB7, 0xB8, 0xD4 };

// Pages of the open books never pass their bounds.
void CheckBooks()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!gump->IsBookGump() || gump->IsSpellbookGump() || gump->IsCombatAbilityBookGump())
            continue;
        const auto* book = static_cast<const CBookGump*>(gump);
        for (const BookPage* page : { book->LeftPage(), book->RightPage() }) {
            if (!page)
                continue;
            if (page->LineCount() > kBookMaxLines)
                std::abort();
            for (const std::u16string& line : page->lines)
                if (line.size() > static_cast<size_t>(kBookMaxLineChars) + 1)
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        GetOptions().popupHelpEnabledRead = true;
        GetOptions().popupHelpEnabled = true;
        return e;
    }();
    (void)env;

    auto* player = new CPlayerMobile(kPlayer, 400, 0);
    player->PlaceAt(100, 100, 0);
    CreateServerObject(kBook, 0x0FEF, 0)->PlaceAt(101, 100, 0);
    auto* board = new CContainerItem(kBoard, 0x1E5E, 0, true);
    board->PlaceAt(102, 100, 0);
    CreateServerObject(kSign, 0x0B98, 0)->PlaceAt(103, 100, 0);
    const std::vector<uint8_t> open { 0x71, 0, 0, 0, 0x40, 0, 0, 2, 'B', 'o', 'a', 'r', 'd' };
    std::vector<uint8_t> opening = open;
    opening.resize(3 + 1 + 4 + 30, 0);
    opening[1] = static_cast<uint8_t>(opening.size() >> 8);
    opening[2] = static_cast<uint8_t>(opening.size());
    LengthFieldToHostOrder(opening);
    GetMessageHandler(0x71)(opening);
    for (uint32_t i = 0; i < 3; ++i)
        AllocDynamicItem(kFirstMessage + i, 0x0EB0, 0)->AddToContainer(board, 10, 10, 0);

    ForEachMessageRecord(data, size, kIds, [](uint8_t selector, const std::vector<uint8_t>& message) {
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
        if (selector % 8 == 7)
            if (CGump* focus = KeyboardFocusGump())
                for (size_t i = 1; i < message.size(); ++i) {
                    // Control characters and printable ones as typed, the rest as keys (Home, arrows...).
                    const uint8_t b = message[i];
                    focus->OnKey(b < 0x80 ? b : 0xE000 + (b & 0x3F));
                }
        CheckBooks();
    });
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    worldkit::DestroyAllWorldObjects();
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (!gump->IsWorldViewGump())
            delete gump;
    });
    (void)TakeShownMessageBoxes();
    return 0;
}
