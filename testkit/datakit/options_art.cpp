/*
 * Paints the art of the skills, options and fighting style windows as flat shapes with short
 * labels, and builds two pieces of text data that go with them. Each drawing function paints
 * canvases of its own and stores them under fixed gump ids in the pair the caller passes in; the
 * palette and the button, check box and panel helpers are what they share. No id is drawn by two
 * of these functions, so they can run in any order among themselves. The text builders touch no
 * gumps: one returns a flat list of strings whose order carries the structure, the other one line
 * for each scan code.
 */
#include "testkit/datakit/options_art.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_names.h"
#include "testkit/datakit/canvas.h"

namespace datakit {

namespace {

    // The palette shared by all three windows. Rgb5 takes red, green and blue as five-bit values,
    // so each must stay within 0 to 31.
    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kParchmentShade = Rgb5(24, 22, 16);
    const uint16_t kInk = Rgb5(2, 2, 3);
    const uint16_t kSteel = Rgb5(14, 15, 17);
    // The palest ground, used behind check marks, text fields and lists so that dark ink stands
    // out on it.
    const uint16_t kField = Rgb5(29, 28, 24);

    // A labelled button in its three looks: normal, pressed (darker, shifted) and hover (lighter).
    void PutButtonSet(IdxMulPair& gumps, int normal, int pressed, int hover, int w, int h, const std::u16string& label)
    {
        // Draws one look. A shift other than 0 marks the pressed look: it moves the label and
        // swaps the brass inner rim for dark wood, so the button seems to sink. It captures by
        // reference, which is fine because it is used only within this call.
        const auto make = [&](uint16_t face, uint16_t ink, int shift) {
            Canvas b(w, h, face);
            b.Outline(0, kWoodDark);
            b.Outline(1, shift ? kWoodDark : kBrass);
            b.LabelCentred(label, ink, shift);
            return b;
        };
        // An id of 0 is a look other windows give already.
        if (normal != 0)
            PutCanvas(gumps, normal, make(kWood, kParchment, 0));
        // The three ids are tested one by one, so a caller can leave out a single look and still
        // get the others.
        if (pressed != 0)
            PutCanvas(gumps, pressed, make(Rgb5(9, 6, 3), kParchment, 1));
        if (hover != 0)
            PutCanvas(gumps, hover, make(Rgb5(16, 11, 5), Rgb5(31, 29, 12), 0));
    }

    // A small check box: empty, or with a mark; a lighter rim when hovered.
    Canvas CheckBox(bool on, bool hovered)
    {
        // The mark is an 8 by 8 square with 4 pixels free on every side. Being hovered changes
        // only the rim and being on changes only the mark, so the four combinations stay distinct.
        Canvas box(16, 16, kField);
        box.Outline(0, hovered ? kBrass : kWoodDark);
        if (on)
            box.Fill(4, 4, 12, 12, kInk);
        return box;
    }

    // A panel with a rim, for fields and lists.
    Canvas Panel(int w, int h, uint16_t face)
    {
        Canvas p(w, h, face);
        p.Outline(0, kWoodDark);
        return p;
    }

} // namespace

// Draws the scroll in pieces of heights 60, 40, 40 and 60. All are kSkillsWidth wide with 3-pixel
// ink lines down both sides, so the lines join up when the pieces are stacked; a change to one
// piece's width or side lines has to be made in all of them.
void AddSkillsArt(IdxMulPair& gumps)
{
    const uint16_t roll = Rgb5(20, 15, 8);
    Canvas top(kSkillsWidth, 60, kParchment);
    top.Fill(0, 0, kSkillsWidth, 14, roll);
    top.Fill(0, 14, kSkillsWidth, 16, kInk);
    // The side lines are painted after the roll and its shadow line, so they run unbroken to the
    // top edge. The bottom piece keeps the same order.
    top.Fill(0, 0, 3, 60, kInk);
    top.Fill(kSkillsWidth - 3, 0, kSkillsWidth, 60, kInk);
    top.Label(u"Skills", 18, 26, kInk);
    PutCanvas(gumps, 8000, top);
    // Both middle pieces get the same picture, so they can follow each other in any order without
    // a visible seam.
    for (int id : { 8001, 8002 }) {
        Canvas middle(kSkillsWidth, 40, kParchment);
        middle.Fill(0, 0, 3, 40, kInk);
        middle.Fill(kSkillsWidth - 3, 0, kSkillsWidth, 40, kInk);
        PutCanvas(gumps, id, middle);
    }
    Canvas bottom(kSkillsWidth, 60, kParchment);
    // The top piece mirrored: the ink line takes rows 44 and 45 and the roll the last 14 rows, 46
    // to 59. Fill's end coordinates are exclusive.
    bottom.Fill(0, 44, kSkillsWidth, 46, kInk);
    bottom.Fill(0, 46, kSkillsWidth, 60, roll);
    bottom.Fill(0, 0, 3, 60, kInk);
    bottom.Fill(kSkillsWidth - 3, 0, kSkillsWidth, 60, kInk);
    PutCanvas(gumps, 8003, bottom);

    // The group arrows: pointing down (expanded) and right (collapsed).
    Canvas expanded(12, 12);
    // Each row loses one pixel at both ends: row 3 covers columns 1 to 10, and row 7 only columns
    // 5 and 6, which makes the tip.
    for (int r = 0; r < 5; ++r)
        expanded.Fill(1 + r, 3 + r, 11 - r, 4 + r, kInk);
    PutCanvas(gumps, 2086, expanded);
    Canvas collapsed(12, 12);
    // The same triangle turned on its side: column 3 covers rows 1 to 10 and column 7 rows 5 and
    // 6.
    for (int c = 0; c < 5; ++c)
        collapsed.Fill(3 + c, 1 + c, 4 + c, 11 - c, kInk);
    PutCanvas(gumps, 2087, collapsed);
    Canvas thumb(14, 16, kBrass);
    thumb.Outline(0, kWoodDark);
    PutCanvas(gumps, 2088, thumb);
    Canvas resizeHover(16, 14, kBrass);
    resizeHover.Outline(0, kInk);
    PutCanvas(gumps, 2095, resizeHover);
    Canvas ornament(60, 8, roll);
    ornament.Outline(0, kInk);
    PutCanvas(gumps, 2100, ornament);
    PutCanvas(gumps, 2102, ornament);
    for (int id : { 2103, 2104 }) {
        Canvas use(12, 12);
        // The two looks differ only in brightness: 2103 is the dull green, 2104 the bright one.
        use.Disc(6, 6, 5, id == 2103 ? Rgb5(8, 16, 8) : Rgb5(12, 26, 12));
        PutCanvas(gumps, id, use);
    }
    Canvas icon(40, 30, kParchment);
    icon.Outline(0, kInk);
    icon.Label(u"Sk", 12, 10, kInk);
    PutCanvas(gumps, 2105, icon);
}

// Draws the window's parts from the frame pieces to the tabs, buttons, filter page, macro page and
// drop-down list. Some looks are left out on purpose because other windows' art supplies them, so
// this function alone does not give a complete set.
void AddOptionsArt(IdxMulPair& gumps)
{
    // The factory's check of the window's art, and the side pieces whose widths give its size.
    PutCanvas(gumps, 5000, Panel(40, 40, kParchment));
    PutCanvas(gumps, 5001, Panel(40, 40, kParchmentShade));
    // This piece and 203 must both be kOptionsSideWidth wide, since the window's size is worked
    // out from their widths.
    PutCanvas(gumps, 202, Canvas(kOptionsSideWidth, 16, kWood));
    // The colour swatch: a frame whose see-through inside shows the colour.
    Canvas swatch(20, 16);
    // The canvas is made without a face colour and only its two outermost rings are painted, which
    // leaves a 16 by 12 opening.
    swatch.Outline(0, kWoodDark);
    swatch.Outline(1, kBrass);
    PutCanvas(gumps, 212, swatch);
    PutCanvas(gumps, 203, Canvas(kOptionsSideWidth, 16, kWood));

    // The tabs, 40 x 60, brighter when current.
    const std::array<const char16_t*, 10> labels
        = { u"Gen", u"Look", u"", u"View", u"Keys", u"Talk", u"Cmbt", u"Chat", u"Misc", u"Filt" };
    // Each pair holds the current look first and the other second, in the same order as the
    // labels. The entry at index 2 is a gap that keeps later tabs at their own index; the options
    // table below has no tab 2 either.
    const std::array<std::pair<int, int>, 10> arts = { { { 217, 218 }, { 219, 220 }, { 0, 0 }, { 223, 224 },
        { 236, 237 }, { 225, 226 }, { 227, 228 }, { 229, 230 }, { 231, 232 }, { 234, 235 } } };
    for (size_t tab = 0; tab < arts.size(); ++tab) {
        // A pair of zeros has no art. Without this check the empty tab would be stored under gump
        // id 0.
        if (arts[tab].first == 0)
            continue;
        for (int current = 0; current < 2; ++current) {
            Canvas t(40, 60, current ? kParchment : kParchmentShade);
            t.Outline(0, kWoodDark);
            t.Outline(1, current ? kBrass : kWood);
            t.LabelCentred(labels[tab], kInk);
            // Picks the id to match the look just drawn: for the first tab, 217 is the current
            // look and 218 the other.
            PutCanvas(gumps, current ? arts[tab].first : arts[tab].second, t);
        }
    }
    // The bottom buttons, each as normal, pressed, hover. Cancel (243) and OK (249, 248, 247) are the
    // notices' and the party window's buttons, so only the looks they lack are made here, at their size.
    PutButtonSet(gumps, 0, 241, 242, 56, 22, u"Cancel");
    // The ids go in as normal, pressed, hover, which is not their numeric order: here hover is the
    // lowest, and for Defaults normal is the highest.
    PutButtonSet(gumps, 239, 240, 238, 56, 22, u"Apply");
    PutButtonSet(gumps, 246, 244, 245, 56, 22, u"Defaults");

    // The filter page.
    PutCanvas(gumps, 2440, Panel(110, 20, kField));
    // These ids run downwards, unlike the Set button's just below, so 2455 is the normal look and
    // 2453 the hover.
    PutButtonSet(gumps, 2455, 2454, 2453, 60, 22, u"Back");
    PutButtonSet(gumps, 2450, 2451, 2452, 60, 22, u"Set");
    PutButtonSet(gumps, 2472, 2473, 2474, 28, 22, u"...");
    // The word list (its rows are 29 pixels apart) and the ignore list (17), with their overlays.
    Canvas words = Panel(152, 100, kField);
    PutCanvas(gumps, 2431, words);
    // An overlay is a canvas with nothing painted on it. It has the same size as its list, so the
    // two sizes must change together.
    PutCanvas(gumps, 2430, Canvas(152, 100));
    Canvas ignore = Panel(150, 100, kField);
    PutCanvas(gumps, 2433, ignore);
    PutCanvas(gumps, 2434, Canvas(150, 100));
    // The ids run empty, empty hovered, marked, marked hovered: 2152 is an empty box with a brass
    // rim, 2154 a marked one.
    for (int id = 2151; id <= 2154; ++id)
        PutCanvas(gumps, id, CheckBox(id == 2153 || id == 2154, id == 2152 || id == 2154));

    // The macro page's buttons: new, delete, previous and next.
    PutButtonSet(gumps, 2460, 2461, 2462, 50, 22, u"New");
    PutButtonSet(gumps, 2463, 2464, 2465, 60, 22, u"Delete");
    PutButtonSet(gumps, 2466, 2467, 2468, 80, 22, u"< Previous");
    PutButtonSet(gumps, 2469, 2470, 2471, 60, 22, u"Next >");

    // The drop-down list's strip: top, three middle pieces, bottom.
    Canvas listTop(80, 4, kWoodDark);
    PutCanvas(gumps, 2485, listTop);
    for (int id = 2486; id <= 2488; ++id) {
        Canvas middle(80, 14, kField);
        // Only the side columns, 0 and 79, are dark, so middle pieces stack without lines between
        // them; the solid top and bottom pieces close the frame.
        middle.Fill(0, 0, 1, 14, kWoodDark);
        middle.Fill(79, 0, 80, 14, kWoodDark);
        PutCanvas(gumps, id, middle);
    }
    PutCanvas(gumps, 2489, Canvas(80, 4, kWoodDark));
}

// Paints the whole window as one picture, with slider tracks, arrows and minimise corner at fixed
// pixel positions, and stores the buttons separately.
void AddFightingStyleArt(IdxMulPair& gumps)
{
    Canvas window(290, 215, kParchment);
    // One dark ring outside and two lighter ones within make a rim 3 pixels thick.
    for (int i = 0; i < 3; ++i)
        window.Outline(i, i == 0 ? kWoodDark : kWood);
    window.Label(u"Fighting Style", 20, 20, kInk);
    // The two slider tracks.
    window.Fill(92, 113, 210, 115, kWoodDark);
    // The second slider repeats the first 43 pixels lower, track and arrows alike (113 to 156, 108
    // to 151), so both rows must move together.
    window.Fill(92, 156, 210, 158, kWoodDark);
    window.Label(u"<", 83, 108, kInk);
    window.Label(u">", 199, 108, kInk);
    window.Label(u"<", 83, 151, kInk);
    window.Label(u">", 199, 151, kInk);
    // The minimise corner.
    window.Block(254, 20, 277, 44, kWood, kWoodDark);
    PutCanvas(gumps, 2110, window);
    PutButtonSet(gumps, 2111, 2112, 2113, 60, 22, u"Mode 1");
    PutButtonSet(gumps, 2114, 2115, 2116, 60, 22, u"Mode 0");
    // The thumbs (2117, 2118) are the hue picker's shade thumb.
    PutButtonSet(gumps, 2119, 2120, 2121, 56, 22, u"Close");
    PutButtonSet(gumps, 2122, 2123, 2124, 56, 22, u"Apply");
    PutButtonSet(gumps, 2125, 2126, 2127, 56, 22, u"Reset");
    PutButtonSet(gumps, 2128, 2129, 2130, 56, 22, u"OK");
    Canvas icon(40, 30, kSteel);
    icon.Outline(0, kWoodDark);
    icon.Label(u"FS", 12, 10, kParchment);
    PutCanvas(gumps, 2131, icon);
}

// Builds the table as one flat list: a notice, then for each tab four strings followed by two for
// each row, then the end mark. General has 6 rows and so takes 4 + 12 = 16 strings, at indices 1
// to 16, and Interface begins at 17.
StringTableContent DemoOptionsTable()
{
    std::vector<std::u16string> texts { u"Some of the changes take effect when the client starts again." };
    // Appends to the shared list, so the calls below must stay in the order the tabs and rows are
    // to appear. The digit is the tab's number, not a running count: 2 is skipped.
    const auto tab = [&texts](char16_t digit, const std::u16string& title, const std::u16string& description) {
        texts.insert(texts.end(), { u"##", std::u16string(u"#TAB") + digit, title, description });
    };
    // A row is always a label and then its directive. An empty label still takes its place, or
    // every later string would shift by one.
    const auto row = [&texts](const std::u16string& label, const std::u16string& directive) {
        texts.insert(texts.end(), { label, directive });
    };
    tab(u'0', u"General", u"Sound, music and the other settings of every session.");
    row(u"Play music", u"#CHECKBOX%Music");
    row(u"Play sound effects", u"#CHECKBOX%Sound");
    row(u"Music volume", u"#SLIDER[0-255]%MusicVol");
    row(u"Sound volume", u"#SLIDER[0-255]%SoundVol");
    row(u"Play footsteps", u"#CHECKBOX%Footsteps");
    row(u"Play combat music", u"#CHECKBOX%CombatMusic");
    tab(u'1', u"Interface", u"How the windows behave.");
    row(u"Show tooltips", u"#CHECKBOX%UseToolTips");
    row(u"Tooltip delay (milliseconds)", u"#SLIDER[0-3000]%ToolTipPreDelay");
    row(u"Item properties", u"#RADIO[At Icon|Always Up|Follow Mouse|Single Click]%ItemPropsMode");
    row(u"Hide the menu bar", u"#CHECKBOX%DisableMenubar");
    row(u"Offset new containers", u"#CHECKBOX%OffsetGumps");
    row(u"Arrange minimised windows", u"#CHECKBOX%AutoArrangeMinimized");
    row(u"Tooltip font", u"#UNIFONT%ToolTipFont");
    tab(u'3', u"Display", u"The game window and what the world shows.");
    row(u"Game window size", u"#RADIO[640x480|800x600]%GamePlayWindowSize");
    row(u"See-through circle around the player", u"#CHECKBOX%UseCircleTrans");
    row(u"Circle radius", u"#SLIDER[30-200]%CircleTransRadius");
    row(u"Coloured lighting", u"#CHECKBOX%ColoredLighting");
    row(u"Dark nights", u"#CHECKBOX%DarkNights");
    row(u"Tree canopies", u"#CHECKBOX%TreeCanopies");
    row(u"Use 5-6-5 colours", u"#CHECKBOX%Use565$");
    tab(u'4', u"Macros", u"A key, with Shift, Alt or Ctrl, runs up to ten actions.");
    row(u"Key", u"#DUMMY");
    row(u"", u"#DUMMY");
    row(u"Shift", u"#DUMMY");
    row(u"Alt", u"#DUMMY");
    row(u"Ctrl", u"#DUMMY");
    row(u"Actions", u"#DUMMY");
    tab(u'5', u"Speech", u"How you speak and how speech stays on the screen.");
    row(u"Speech colour", u"#HUE%%SpeechHue");
    row(u"Emote colour", u"#HUE%%EmoteHue");
    row(u"Party message colour", u"#HUE%%PartyMessageColor");
    row(u"Speech stays (percent)", u"#SLIDER[50-300]%BarkTimeModifier");
    row(u"Longer speech stays longer", u"#CHECKBOX%ScaleBarkTimes");
    row(u"Speech font", u"#UNIFONT%BarkFontNumber");
    tab(u'6', u"Combat", u"War mode, targets and running.");
    row(u"Hold Tab for war mode", u"#CHECKBOX%HoldTabForCombat");
    row(u"Ask before harming innocents", u"#CHECKBOX%NotorietyQuery");
    row(u"Always run", u"#CHECKBOX%AlwaysRun");
    row(u"Innocent highlight", u"#HUE%HighlightColorInnocent");
    row(u"Enemy highlight", u"#HUE%HighlightColorEnemy");
    tab(u'7', u"Chat", u"The colours of the chat windows.");
    row(u"Chat text", u"#COLOR%ChatColorText");
    row(u"Chat names", u"#COLOR%ChatColorName");
    row(u"Your own text", u"#COLOR%ChatColorSelfText");
    row(u"System messages", u"#COLOR%ChatColorSystemMessage");
    row(u"Chat font", u"#UNIFONT%ChatFontNumber");
    tab(u'8', u"Miscellaneous", u"The journal, reports and the rest.");
    row(u"Save the journal", u"#CHECKBOX%SaveJournal");
    row(u"Show the names of who comes near", u"#CHECKBOX%ShowIncomingNames");
    row(u"Report skill changes from (tenths)", u"#SLIDER[1-100]%SkillReportDiff");
    row(u"Report statistic changes", u"#CHECKBOX%StatReport");
    tab(u'9', u"Filter", u"Words to hide in speech, people to ignore, and a password that locks both.");
    row(u"Filter obscenity", u"#DUMMY");
    row(u"Ignore list", u"#DUMMY");
    row(u"Lock", u"#DUMMY");
    row(u"Password", u"#DUMMY");
    // Closes the list, so new tabs and rows must be added above it.
    texts.emplace_back(u"#END");
    StringTableContent table;
    table.charSize = 2;
    // The lambdas hold a reference to this list, so they must not be called once it has been moved
    // into the table.
    table.texts = std::move(texts);
    return table;
}

// A name's line position is its scan code, counted from 0, so no line may be skipped or sorted.
// Every line, the last included, ends in CR LF.
std::string KeyNamesFile()
{
    std::string text;
    for (int code = 0; code < platform::kKeyNameCount; ++code)
        text += std::string(platform::KeyNameOfScanCode(code)) + "\r\n";
    return text;
}

} // namespace datakit
