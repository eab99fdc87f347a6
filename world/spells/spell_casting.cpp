/*
 * Builds the outgoing cast and open-book requests and applies the server's spellbook contents and
 * spell marks to local state. Incoming handlers read the whole message first, test once for an
 * overrun, and then change state and refresh the windows, so a message cut short changes nothing.
 * Casting also updates the cast count and, where asked, the last spell and the automatic
 * targeting.
 */
#include "world/spells/spell_casting.h"

#include <array>
#include <string>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "gump/macros.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "world/spells/spell_catalogue.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kCastSubcommand = 0x1C;
constexpr uint16_t kCastFromBook = 1;
constexpr uint16_t kCastWithoutBook = 2;
constexpr uint8_t kOpenSpellbookCommand = 67;
constexpr int kContentBytes = 8;

uint32_t g_castCount = 0;

} // namespace

void CastSpell(int spellId, uint32_t bookSerial, bool remember)
{
    TraceHook("CastSpell");
    // 0xBF 0x1C: u16 form; u32 book serial (form 1 only); u16 spell id. 13 or 9 bytes.
    std::array<uint8_t, 13> message {};
    // Each append runs only if the ones before it succeeded, so a message that failed to build is
    // never sent.
    bool built = BeginExtendedMessage(message, kCastSubcommand);
    if (bookSerial != 0)
        built = built && AppendUInt16(message, kCastFromBook) && AppendUInt32(message, bookSerial);
    else
        built = built && AppendUInt16(message, kCastWithoutBook);
    if (built && AppendUInt16(message, static_cast<uint16_t>(spellId)))
        SendGameMessage(message);
    ++g_castCount;
    if (remember)
        LastSpell() = spellId;
    // Serial 0 means no target is selected; in that case no wait begins and the pending flag stays
    // as it was.
    if (GetOptions().autoCastSpellTarget && GetSelectedTargetSerial() != 0) {
        BeginWaitForTarget();
        AutoTargetPending() = true;
    }
}

uint32_t GetCastCount() { return g_castCount; }

void RequestOpenSpellbook(int kind)
{
    // The server numbers the kinds without the gap at 4.
    int number = 0;
    // Kinds 1 to 3 keep their number and kinds 5 to 7 move down by one, so kind 7 is sent as the
    // text "6".
    switch (kind) {
    case 1:
    case 2:
    case 3:
        number = kind;
        break;
    case 5:
    case 6:
    case 7:
        number = kind - 1;
        break;
    default:
        ReportError("RequestOpenSpellbook - no spellbook of kind %d\n", kind);
        return;
    }
    std::array<uint8_t, 8> message {};
    if (BuildTextCommandMessage(message, kOpenSpellbookCommand, std::to_string(number)))
        SendGameMessage(message);
}

void HandleSpellbookContentMessage(CMessageReader& reader)
{
    // The unused fields still have to be read, because each read moves the reader on to the next
    // field.
    reader.UInt16();
    const uint32_t serial = reader.UInt32();
    reader.UInt16();
    const uint16_t first = reader.UInt16();
    std::array<uint8_t, kContentBytes> content {};
    for (uint8_t& byte : content)
        byte = reader.Byte();
    if (reader.HasOverrun()) {
        ReportError("HandleSpellbookContentMessage - the contents of 0x%08X are cut short; ignored\n", serial);
        return;
    }
    CDynamicItem* object = FindObjectBySerial(serial);
    // The type test comes before the cast below, which does no check of its own. An unknown serial
    // or another kind of item is ignored without a report.
    if (!object || !object->IsSpellbook())
        return;
    auto* book = static_cast<CSpellbookItem*>(object);
    // The message replaces the book's contents; without the clear, a repeated message would list
    // each spell twice.
    book->m_spellIds.clear();
    // Every spell of the book's kind is kept, with or without a catalogue entry (616 has none); a
    // spell of another kind, or of none, has no page in this book.
    const int kind = GetSpellbookKind(book->m_graphic);
    int foreign = 0;
    for (int i = 0; i < kContentBytes; ++i)
        for (int j = 0; j < 8; ++j) {
            if (!(content[static_cast<size_t>(i)] & (1 << j)))
                continue;
            // Each byte covers eight ids, lowest bit first: with a first id of 101, bit 2 of byte
            // 1 is 101 + 8 + 2 = 111. The cast wraps the sum to 16 bits.
            const int spellId = static_cast<uint16_t>(first + i * 8 + j);
            // A graphic that is no known book has kind 0, which GetSpellKind never returns, so
            // each set bit then counts as foreign.
            if (GetSpellKind(spellId) != kind) {
                ++foreign;
                continue;
            }
            book->m_spellIds.push_back(spellId);
        }
    if (foreign > 0)
        ReportError("HandleSpellbookContentMessage - %d spells from id %u are not of the kind of 0x%08X; left out\n",
            foreign, static_cast<unsigned>(first), serial);
    RefreshSpellbookGumps(true);
}

void HandleSpellMarkMessage(CMessageReader& reader)
{
    const uint16_t spellId = reader.UInt16();
    const uint8_t mark = reader.Byte();
    if (reader.HasOverrun()) {
        ReportError("HandleSpellMarkMessage - the mark is cut short; ignored\n");
        return;
    }
    // Any mark other than 0 is stored as set, and the id is not checked against the catalogue.
    SetSpellFlag(spellId, mark != 0);
    RefreshSpellbookGumps(false);
    RenderSpellIconGumps(spellId);
}
