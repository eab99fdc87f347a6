/*
 * Plays the shard's side of spellcasting and weapon abilities in the demo world.
 * DemoSpellbookReplies recognises a client message by its id, length and command and returns the
 * whole answer: a request for the book leads to DemoSpellbookMessages, a cast to an effect, a
 * sound and a line naming the spell, and an ability to a line alone. Other messages get an empty
 * list. No casting state is kept, so the spell number alone decides how a cast is answered.
 */
#include "testkit/fakeshard/demo_spells.h"

#include <string>

#include "net/byte_order.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/fakeshard/demo_effects.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"

namespace fakeshard {

namespace {

    // The places in effects and sounds are offsets from this fixed start, not from where the
    // player has walked since.
    constexpr uint16_t kX = datakit::kDemoStartX;
    constexpr uint16_t kY = datakit::kDemoStartY;
    constexpr uint16_t kCastSound = 9;
    constexpr uint32_t kGlowMode = 2;

    // 0xC0 (36 bytes): an effect of a type between two places, hued and drawn in a render mode.
    Message Effect(uint8_t type, uint32_t source, uint32_t target, uint16_t graphic, int fromDx, int fromDy, int toDx,
        int toDy, uint8_t speed, uint8_t duration, uint8_t explode, uint32_t hue, uint32_t mode)
    {
        return Wire(0xC0)
            .U8(type)
            .U32(source)
            .U32(target)
            .U16(graphic)
            .U16(uint16_t(kX + fromDx))
            .U16(uint16_t(kY + fromDy))
            .U8(0)
            .U16(uint16_t(kX + toDx))
            .U16(uint16_t(kY + toDy))
            .U8(0)
            .U8(speed)
            .U8(duration)
            .U16(0)
            .U8(0)
            .U8(explode)
            .U32(hue)
            .U32(mode)
            .Fixed();
    }

    // What a cast looks like: the bolts fly at the wolf, the others glow round the player.
    std::vector<Message> CastEffect(int spell)
    {
        using namespace datakit::effects;
        switch (spell) {
        case 1:
        case 5:
        case 18:
            // The three bolts share one graphic; only spell 5 is given a hue, the others keep 0.
            return { Effect(0, kDemoPlayerSerial, kDemoWolfSerial, kFireball, 0, 0, kDemoWolfDx, kDemoWolfDy, 1, 0, 1,
                spell == 5 ? 0x0480 : 0, 0) };
        case 42:
            // 0x70 has the same fields as 0xC0 in the same order but ends before hue and mode,
            // which makes it 28 bytes instead of 36. The wolf is the source and both places are
            // his, so nothing travels.
            return { Wire(0x70)
                         .U8(1)
                         .U32(kDemoWolfSerial)
                         .U32(0)
                         .U16(0)
                         .U16(uint16_t(kX + kDemoWolfDx))
                         .U16(uint16_t(kY + kDemoWolfDy))
                         .U8(0)
                         .U16(uint16_t(kX + kDemoWolfDx))
                         .U16(uint16_t(kY + kDemoWolfDy))
                         .U8(0)
                         .U8(0)
                         .U8(0)
                         .U16(0)
                         .U8(0)
                         .U8(0)
                         .Fixed() };
        case 51:
            // Both serials are zero, so the effect is tied to the wolf's starting place and not to
            // the wolf himself.
            return { Effect(2, 0, 0, kFireColumn, kDemoWolfDx, kDemoWolfDy, kDemoWolfDx, kDemoWolfDy, 8, 60, 0, 0, 0) };
        default:
            // Of the book's spells, 2, 4, 11, 29 and 64 end here, as does any number without a
            // case of its own.
            return { Effect(3, kDemoPlayerSerial, 0, kSparkles, 0, 0, 0, 0, 9, 30, 0, 0, kGlowMode) };
        }
    }

    std::string SpellName(int spell)
    {
        // The name table is filled at the first cast that needs it; later casts find it non-empty
        // and skip the build.
        if (GetSpellCount() == 0)
            BuildSpellTable();
        return std::string(GetSpellName(spell));
    }

} // namespace

std::vector<int> DemoSpellbookSpells() { return { 1, 2, 4, 5, 11, 18, 29, 42, 51, 64 }; }

ShardContainer::Item DemoSpellbookItem() { return { kDemoSpellbookSerial, datakit::demo::kSpellbook, 1, 90, 130, 0 }; }

std::vector<Message> DemoSpellbookMessages()
{
    // 0xBF 0x1B: u16 1; u32 book; u16 graphic; u16 first spell; 8 bytes, bit 0 of byte 0 first.
    uint8_t content[8] = {};
    // Spell numbers start at 1, hence the subtraction: 18 becomes 17, which is byte 2, bit 1. The
    // first byte holds spells 1, 2, 4 and 5 and so becomes 0x1B. Eight bytes cover 1 to 64; a
    // number outside that range would write past the array.
    for (int spell : DemoSpellbookSpells())
        content[(spell - 1) / 8] |= uint8_t(1 << ((spell - 1) % 8));
    Wire contents(0xBF, true);
    contents.U16(0x1B).U16(1).U32(kDemoSpellbookSerial).U16(datakit::demo::kSpellbook).U16(1);
    for (uint8_t byte : content)
        contents.U8(byte);
    // The order matters: the client learns of the book, then of its contents, and only then opens
    // the window that shows them.
    return { ContainerItemMessage(DemoSpellbookItem(), kDemoBackpackSerial), contents.Var(),
        Wire(0x24).U32(kDemoSpellbookSerial).U16(0xFFFF).Fixed() };
}

std::vector<Message> DemoAbilityBookMessages() { return { Wire(0x24).U32(0xFFFFFFFF).U16(11010).Fixed() }; }

std::vector<Message> DemoSpellbookReplies(const std::vector<uint8_t>& m)
{
    const bool extended = m.size() >= 5 && m[0] == 0xBF;
    if (m.size() == 5 && m[0] == 0x06 && LoadBigEndian32(m.data() + 1) == kDemoSpellbookSerial)
        return DemoSpellbookMessages();
    // The text command that opens the player's spellbook of the first kind.
    if (m.size() >= 5 && m[0] == 0x12 && m[3] == 67 && m[4] == '1')
        return DemoSpellbookMessages();
    if (extended && LoadBigEndian16(m.data() + 3) == 0x1C && m.size() >= 9) {
        // Form 1 names the book before the spell; form 2 has the spell at once.
        const bool fromBook = LoadBigEndian16(m.data() + 5) == 1;
        // The nine bytes checked above are enough for form 2 only. With the book's serial at bytes
        // 7 to 10, the spell moves from byte 7 to byte 11 and the message needs 13 bytes.
        if (fromBook && m.size() < 13)
            return {};
        const int spell = LoadBigEndian16(m.data() + (fromBook ? 11 : 7));
        std::vector<Message> out = CastEffect(spell);
        out.push_back(Wire(0x54).U8(1).U16(kCastSound).U16(0).U16(kX).U16(kY).U16(0).Fixed());
        out.push_back(DemoSystemLine("You cast " + SpellName(spell) + "."));
        return out;
    }
    // 0xD7: u32 serial; u16 command 25 (the weapon ability); byte 0; u32 the ability, 0 disarmed.
    if (m.size() >= 15 && m[0] == 0xD7 && LoadBigEndian16(m.data() + 7) == 25) {
        // The ability follows the id, length, serial, command and zero byte: 1 + 2 + 4 + 2 + 1
        // puts it at byte 10.
        const int ability = static_cast<int>(LoadBigEndian32(m.data() + 10));
        return { DemoSystemLine(ability == 0 ? std::string("You lower your guard.")
                                             : "You ready " + std::string(GetWeaponAbilityName(ability)) + ".") };
    }
    return {};
}

} // namespace fakeshard
