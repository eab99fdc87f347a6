/*
 * Gives the demo objects their property lines and the wanderer his context menu. Opening sends one
 * revision notice for each entry of a fixed table; later requests reach OnClientMessage, which
 * looks up the serial through PropertyList and sends the lines under the same revision number. The
 * menu is a separate exchange: the client gets two tagged entries, and the tag it returns picks
 * the sentence the wanderer speaks. No state is kept between messages, so a choice is answered
 * whether or not a menu was sent before it.
 */
#include "testkit/fakeshard/demo_object_info.h"

#include <map>

#include "net/byte_order.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/demo_figures.h"
#include "testkit/datakit/object_info_art.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    // The number of a localised text and the arguments for its slots, separated by tabs when there
    // are several.
    struct Line {
        uint32_t cliloc;
        std::u16string arguments;
    };

    using datakit::kClilocAmountAndName;
    using datakit::kClilocLabelledValue;
    using datakit::kClilocNamed;
    using datakit::kClilocStrengthRequirement;

    // Each helper pairs a text number with the arguments it expects: one for Named, two split by a
    // tab for the others. Amount with "12\tiron ingots" thus passes 12 and iron ingots as separate
    // arguments.
    Line Named(const char16_t* name) { return { kClilocNamed, name }; }
    Line Amount(const char16_t* amountAndName) { return { kClilocAmountAndName, amountAndName }; }
    Line Value(const char16_t* labelAndValue) { return { kClilocLabelledValue, labelAndValue }; }

    // The demo world's objects and their lines, the first line naming the object.
    const std::map<uint32_t, std::vector<Line>>& Lists()
    {
        // Built at the first call and then shared by reference, so the iterators PropertyList
        // compares belong to one map. Being ordered by serial, it makes Opening announce the low
        // serials of the mobiles before the items.
        static const std::map<uint32_t, std::vector<Line>> lists = {
            // On the ground.
            { 0x40000100, { Amount(u"12\tiron ingots"), Value(u"Weight\t12 stones"), Named(u"Smelted in Caldora") } },
            { 0x40000101, { Named(u"a red backpack"), Value(u"Contents\t4 items") } },
            { 0x40000102, { Named(u"a crystal"), Value(u"Light\tfaint"), Value(u"Value\t250 gold") } },
            { 0x40000103, { Named(u"a dye tub"), Named(u"Use it to choose a colour") } },
            { 0x40000104, { Named(u"a mirror"), Value(u"Use\tchange your look") } },
            // In the bag on the ground and its box.
            { 0x40000110, { Amount(u"120\tgold coins") } },
            { 0x40000111, { Amount(u"12\tiron ingots"), Value(u"Weight\t12 stones") } },
            { 0x40000112, { Named(u"a crystal"), Value(u"Light\tfaint") } },
            { 0x40000120, { Named(u"a wooden box"), Value(u"Contents\t2 items") } },
            { 0x40000121, { Amount(u"4\tgold coins") } },
            { 0x40000122, { Amount(u"3\tiron ingots"), Value(u"Weight\t3 stones") } },
            // The player's backpack and what he wears.
            { 0x40000300, { Named(u"a backpack"), Value(u"Contents\t3 items") } },
            { 0x40000310, { Amount(u"35\tgold coins") } },
            { 0x40000311, { Amount(u"5\tiron ingots"), Value(u"Weight\t5 stones") } },
            { 0x40000312, { Named(u"a blue wooden box"), Value(u"Contents\t1 item") } },
            { 0x40000313, { Named(u"a crystal"), Value(u"Light\tfaint") } },
            { 0x40000400, { Named(u"a red shirt") } },
            { 0x40000401, { Named(u"blue pants") } },
            { 0x40000402, { Named(u"shoes") } },
            { 0x40000404, { Named(u"a longsword"), Value(u"Damage\t11 - 17"), { kClilocStrengthRequirement, u"80" } } },
            // The people and animals about.
            { 0x00000ABC, { Named(u"Aldric") } },
            { DemoObjectInfo::kWanderer, { Named(u"Wanderer"), Value(u"Title\tthe road warden") } },
            { 0x00000201, { Named(u"a grey wolf") } },
            { 0x00000202, { Named(u"Rider"), Value(u"Mount\ta horse") } },
            { 0x00000203, { Named(u"Innkeeper") } },
        };
        return lists;
    }

    Message Speech(uint32_t serial, const std::string& name, const std::string& text)
    {
        return Wire(0x1C, true)
            .U32(serial)
            .U16(datakit::demo::kHumanBody)
            .U8(0)
            .U16(0x0035)
            .U16(3)
            .Text(name, 30)
            .Text(text, text.size() + 1)
            .Var();
    }

    Message WandererMenu()
    {
        Wire menu(0xBF, true);
        // The 2 counts the entries written below and must change with them. An entry is a tag, a
        // text number and flags; the flag 0x20 announces one more word, the colour, so the
        // greeting has three words and the road entry four.
        menu.U16(0x14).U16(1).U32(DemoObjectInfo::kWanderer).U8(2);
        menu.U16(DemoObjectInfo::kGreetTag).U16(datakit::kMenuGreetNumber).U16(0);
        // The second entry in a colour of its own.
        menu.U16(DemoObjectInfo::kAskWayTag).U16(datakit::kMenuAskWayNumber).U16(0x20).U16(0x7FE0);
        return menu.Var();
    }

    uint16_t Subcommand(const std::vector<uint8_t>& m)
    {
        // The sub-command follows the id byte and two length bytes. 0xFFFF marks a message that
        // has none; the callers compare only with 0x10, 0x13 and 0x15, so they need no id check of
        // their own.
        return m.size() >= 5 && m[0] == 0xBF ? LoadBigEndian16(m.data() + 3) : 0xFFFF;
    }

} // namespace

std::optional<Message> DemoObjectInfo::PropertyList(uint32_t serial)
{
    const auto it = Lists().find(serial);
    if (it == Lists().end())
        return std::nullopt;
    Wire w(0xD6, true);
    w.U16(1).U32(serial).U8(0).U8(0).U32(kRevision);
    for (const Line& line : it->second) {
        // The length counts bytes, not characters: "12\tiron ingots" has 14 UTF-16 units, so 28 is
        // written.
        w.U32(line.cliloc).U16(static_cast<uint16_t>(line.arguments.size() * 2));
        // Argument texts travel little-endian.
        for (char16_t c : line.arguments)
            w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
    }
    // The message carries no count of lines, so a text number of zero ends the list.
    return w.U32(0).Var();
}

std::string DemoObjectInfo::ChoiceLine(uint16_t tag)
{
    // OnClientMessage checks the serial of a choice but not its tag, so a tag outside the menu
    // arrives here and gets the last sentence.
    return tag == kGreetTag ? "You chose: Greet him. Well met, traveller!"
        : tag == kAskWayTag ? "You chose: Ask about the road. Follow it east to the fountain."
                            : "I do not know that one.";
}

std::vector<Message> DemoObjectInfo::Opening() const
{
    std::vector<Message> out;
    for (const auto& [serial, lines] : Lists())
        out.push_back(Wire(0xDC).U32(serial).U32(kRevision).Fixed());
    return out;
}

std::vector<Message> DemoObjectInfo::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    std::vector<Message> out;
    // Serials start at byte 3, after id and length. The loop needs four whole bytes each time: an
    // 11-byte message gives two serials, at 3 and 7, and a cut-off tail is ignored. A serial
    // without a list gets no reply.
    if (m.size() >= 3 && m[0] == 0xD6) {
        // A batch: one serial after another.
        for (size_t at = 3; at + 4 <= m.size(); at += 4)
            if (auto list = PropertyList(LoadBigEndian32(m.data() + at)))
                out.push_back(std::move(*list));
    } else if (m.size() == 5 && m[0] == 0x06) {
        // Opening a container: the revisions of what lies in it, which the client now gets to know.
        const uint32_t serial = LoadBigEndian32(m.data() + 1);
        // Items without a list are passed over, so the client hears of no revision whose lines it
        // could not fetch.
        for (const ShardContainer& container : DemoContainers())
            if (container.serial == serial)
                for (const ShardContainer::Item& item : container.items)
                    if (Lists().count(item.serial))
                        out.push_back(Wire(0xDC).U32(item.serial).U32(kRevision).Fixed());
    } else if (Subcommand(m) == 0x10 && m.size() >= 9) {
        if (auto list = PropertyList(LoadBigEndian32(m.data() + 5)))
            out.push_back(std::move(*list));
    } else if (Subcommand(m) == 0x13 && m.size() >= 9 && LoadBigEndian32(m.data() + 5) == kWanderer) {
        out.push_back(WandererMenu());
    } else if (const std::optional<MenuChoice> choice = ReadMenuChoice(m); choice && choice->serial == kWanderer) {
        notes.push_back("context menu: the wanderer's entry " + std::to_string(choice->tag));
        out.push_back(Speech(kWanderer, "Wanderer", ChoiceLine(choice->tag)));
    }
    return out;
}

std::optional<MenuChoice> ReadMenuChoice(const std::vector<uint8_t>& m)
{
    // The serial lies at bytes 5 to 8 and the tag at 9 and 10, hence the minimum of eleven.
    if (Subcommand(m) != 0x15 || m.size() < 11)
        return std::nullopt;
    return MenuChoice { LoadBigEndian32(m.data() + 5), LoadBigEndian16(m.data() + 9) };
}

} // namespace fakeshard
