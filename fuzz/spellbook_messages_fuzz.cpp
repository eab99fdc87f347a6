// Arbitrary spellbook contents, spell marks, ability clears, spellbook opens and deletions, in any
// order, against a small world with the player, two spellbooks (one of another kind) and a plain
// item, with their windows and a spell icon open: every reader stays inside its message, a book
// never holds a spell of another kind than its own, the windows draw whatever the books hold, and
// the world is whole at the end.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message: 0
// the contents (0xBF 0x1B), 1 a mark (0xBF 0x25), 2 the ability clear (0xBF 0x21), 3 an open
// (0x24), 4 a deletion (0x1D); the bytes follow the sub-command (or the id).
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/character/icon_gump.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "testkit/worldkit/world_env.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kBook = 0x40000001;
constexpr uint32_t kOtherBook = 0x40000002;
constexpr uint32_t kItem = 0x40000003;

std::vector<uint8_t> Build(uint8_t selector, std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> message;
    switch (selector % 5) {
    case 0:
    case 1:
    case 2:
        message = { 0xBF, 0, 0, 0, static_cast<uint8_t>(selector % 5 == 0 ? 0x1B : selector % 5 == 1 ? 0x25 : 0x21) };
        break;
    case 3:
        message = { 0x24 };
        break;
    default:
        message = { 0x1D };
        break;
    }
    message.insert(message.end(), bytes.begin(), bytes.end());
    if (IsVariableLengthMessage(message[0])) {
        message[1] = static_cast<uint8_t>(message.size() >> 8);
        message[2] = static_cast<uint8_t>(message.size());
        LengthFieldToHostOrder(message);
    } else {
        // A fixed-length message is delivered at its table length.
        message.resize(GetFixedMessageLength(message[0]), 0);
    }
    return message;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        BuildSpellTable();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        return e;
    }();
    (void)env;

    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    CreateServerObject(kBook, 3834, 0)->PlaceAt(101, 100, 0);
    CreateServerObject(kOtherBook, 9100, 0)->PlaceAt(102, 100, 0);
    CreateServerObject(kItem, 0x0E75, 0)->PlaceAt(103, 100, 0);
    (new CSpellIconGump(10, 10, 1))->AddToParent(nullptr);
    (new CAbilityIconGump(60, 10, 2))->AddToParent(nullptr);
    for (uint32_t serial : { kBook, kOtherBook }) {
        std::vector<uint8_t> open
            = { 0x24, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial), 0xFF, 0xFF };
        GetMessageHandler(0x24)(open);
    }

    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> message = Build(selector, std::span(data + at + 2, length));
        at += 2 + length;
        if (message.empty())
            continue;
        if (MessageHandler handler = GetMessageHandler(message[0]))
            handler(message);
        for (uint32_t serial : { kBook, kOtherBook }) {
            const CDynamicItem* object = FindObjectBySerial(serial);
            if (!object || !object->IsSpellbook())
                continue;
            for (int32_t spell : static_cast<const CSpellbookItem*>(object)->m_spellIds)
                if (GetSpellKind(spell) != GetSpellbookKind(object->m_graphic))
                    std::abort();
        }
    }
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    worldkit::DestroyAllWorldObjects();
    CloseAllGumpsExceptView();
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (!gump->IsWorldViewGump())
            delete gump;
    });
    ClearSpellFlags();
    ResetWeaponAbilitiesForTest();
    (void)TakeShownMessageBoxes();
    return 0;
}
