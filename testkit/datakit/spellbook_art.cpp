/*
 * Computes the spellbook windows' art and gives weapon graphics their names in the tile data.
 * AddSpellbookArt walks two tables: kCovers yields an open and a closed book per row, and
 * kSpellRanges yields the icons of each run of spell ids; the corners, bookmarks, circle buttons
 * and ability icons are drawn between and after. Colours pass through Shade, and Icon lays a Rune
 * over a shaded face. AddWeaponTileData stands apart from the drawing and takes its facts from the
 * weapon ability lookup.
 */
#include "testkit/datakit/spellbook_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "testkit/datakit/canvas.h"
#include "world/spells/weapon_abilities.h"

namespace datakit {

namespace {

    // The shading beside the spine in OpenBook repeats these three numbers, so change both
    // together.
    const uint16_t kPage = Rgb5(19, 16, 10);
    const uint16_t kPageEdge = Rgb5(14, 11, 6);
    const uint16_t kInk = Rgb5(4, 3, 2);
    const uint16_t kRibbon = Rgb5(24, 4, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);

    // Gump numbers of the open and the closed book, then the leather colour. The channels stay
    // separate because Shade scales them one by one.
    struct Cover {
        int art;
        int minimised;
        int r, g, b;
    };
    // Each kind's cover colour; 11010 is the combat ability book.
    constexpr Cover kCovers[] = {
        { 2220, 2234, 14, 7, 3 },
        { 11008, 11011, 9, 3, 12 },
        { 11009, 11012, 24, 22, 14 },
        { 11015, 11017, 20, 4, 3 },
        { 11014, 11016, 7, 7, 8 },
        { 11055, 11053, 5, 14, 6 },
        { 11010, 11013, 6, 10, 18 },
    };

    // Scales a colour by k, cutting fractions off. The lower limit of 1 keeps a dark shade from
    // becoming colour 0, which Icon treats as an empty pixel; the upper one stops bright factors
    // from overflowing five bits. For example, 3 at 0.4 gives 1, and 30 at 1.1 gives 31.
    uint16_t Shade(int r, int g, int b, double k)
    {
        const auto c = [k](int v) { return std::clamp(static_cast<int>(v * k), 1, 31); };
        return Rgb5(c(r), c(g), c(b));
    }

    // An open book: a leather cover round two parchment pages with a spine between them.
    Canvas OpenBook(const Cover& cover)
    {
        Canvas c(kBookWidth, kBookHeight);
        // The cover starts six rows down while the pages start at 0 and end eight rows early, so
        // the paper stands out above and leather shows below.
        c.Fill(0, 6, kBookWidth, kBookHeight, Shade(cover.r, cover.g, cover.b, 1.0));
        c.OutlineBox(0, 6, kBookWidth, kBookHeight, Shade(cover.r, cover.g, cover.b, 0.5));
        // The pages: 30-199 and 209-374, the text of the left page runs to 195, the right one's from 218.
        for (int page = 0; page < 2; ++page) {
            const int left = page == 0 ? 30 : 209;
            const int right = page == 0 ? 199 : 374;
            c.Fill(left, 0, right, kBookHeight - 8, kPage);
            // The paper darkens toward the spine.
            for (int x = 0; x < 6; ++x) {
                // Counts away from the spine on either page: columns 198 down to 193 on the left,
                // 209 up to 214 on the right. The factor rises from 0.8 to 0.95, so red goes from
                // 15 to 18, near the page's 19. The outline drawn next covers the column at x = 0.
                const int column = page == 0 ? right - 1 - x : left + x;
                c.Fill(column, 0, column + 1, kBookHeight - 8, Shade(19, 16, 10, 0.8 + x * 0.03));
            }
            c.OutlineBox(left, 0, right, kBookHeight - 8, kPageEdge);
        }
        // Fills the gap between the pages, 199 to 209, and reaches four rows lower than they do.
        c.Fill(199, 0, 209, kBookHeight - 4, Shade(cover.r, cover.g, cover.b, 0.7));
        // The clasp where the minimise button lies.
        c.Block(3, 100, 22, 119, kBrass, Shade(cover.r, cover.g, cover.b, 0.4));
        return c;
    }

    Canvas ClosedBook(const Cover& cover)
    {
        Canvas c(kMinimisedBookWidth, kMinimisedBookHeight);
        c.Block(2, 0, kMinimisedBookWidth, kMinimisedBookHeight, Shade(cover.r, cover.g, cover.b, 1.0),
            Shade(cover.r, cover.g, cover.b, 0.5));
        // Painted over the cover's left side, so the closed book shows its page edges there.
        c.Fill(0, 3, 6, kMinimisedBookHeight - 3, kPage);
        c.Fill(20, 12, 28, 24, kBrass);
        return c;
    }

    // A turned-down page corner; the left one points up-left, the right one up-right.
    Canvas Corner(bool left)
    {
        Canvas c(kCornerSize, kCornerSize);
        for (int y = 0; y < kCornerSize; ++y)
            for (int x = 0; x < kCornerSize; ++x) {
                // Distance from the page's outer side, which lets one test serve both corners. Row
                // y keeps kCornerSize - y pixels, a triangle, and the pixels whose sum is
                // kCornerSize - 1 form the inked fold.
                const int along = left ? x : kCornerSize - 1 - x;
                if (along + y < kCornerSize)
                    c.Set(x, y, along + y == kCornerSize - 1 ? kInk : Rgb5(26, 23, 16));
            }
        return c;
    }

    Canvas CircleButton(int circle)
    {
        Canvas c(kCircleButtonWidth, kCircleButtonHeight);
        c.Disc(11, 8, 7, Rgb5(8, 5, 2));
        c.Disc(11, 8, 6, kBrass);
        // Builds a single digit, so circle has to stay within 0 to 9.
        c.LabelCentred(std::u16string(1, static_cast<char16_t>(u'0' + circle)), kInk);
        return c;
    }

    // The eight rune shapes the icons carry.
    void Rune(Canvas& c, int shape, uint16_t ink)
    {
        // Shapes reach 12 pixels from the middle, so a canvas needs a side of at least 25. The
        // shape number wraps at 8 and must not be negative.
        const int m = c.width / 2;
        switch (shape % 8) {
        case 0:
            c.Disc(m, m, 11, ink);
            // Colour 0 cuts the hole that makes a ring; the last case cuts a crescent the same
            // way. This relies on the rune having a canvas of its own.
            c.Disc(m, m, 7, 0);
            break;
        case 1:
            // A diamond: 23 pixels wide at the middle row, one at the top and bottom.
            for (int y = -11; y <= 11; ++y)
                c.Fill(m - (11 - std::abs(y)), m + y, m + (11 - std::abs(y)) + 1, m + y + 1, ink);
            break;
        case 2:
            c.Fill(m - 2, m - 12, m + 3, m + 13, ink);
            c.Fill(m - 12, m - 2, m + 13, m + 3, ink);
            break;
        case 3:
            // Drags a 3 x 3 square along both diagonals, which gives the cross its thickness.
            for (int d = -11; d <= 11; ++d) {
                c.Fill(m + d - 1, m + d - 1, m + d + 2, m + d + 2, ink);
                c.Fill(m + d - 1, m - d - 1, m + d + 2, m - d + 2, ink);
            }
            break;
        case 4:
            // A triangle that gains a column a side every second row, from 1 pixel at the top to
            // 21 at the bottom.
            for (int y = 0; y < 22; ++y)
                c.Fill(m - y / 2, m - 11 + y, m + y / 2 + 1, m - 10 + y, ink);
            break;
        case 5:
            c.Disc(m, m - 7, 4, ink);
            c.Disc(m - 7, m + 5, 4, ink);
            c.Disc(m + 7, m + 5, 4, ink);
            break;
        case 6:
            for (int bar = -1; bar <= 1; ++bar)
                c.Fill(m - 11, m + bar * 7 - 2, m + 12, m + bar * 7 + 2, ink);
            break;
        default:
            c.Disc(m, m, 11, ink);
            c.Disc(m + 5, m - 3, 10, 0);
            break;
        }
    }

    // A square icon: a rim, a face shaded from the middle in the colour of its group, and a rune.
    Canvas Icon(int size, int colour, int shape, double darkness)
    {
        Canvas c(size, size);
        // An eighth of a turn per colour number, so hues repeat after 8. Green and blue sit a
        // third of a turn to either side of red, and each channel stays within 2 to 30. Colour 0
        // gives (30, 9, 9), a red.
        const double angle = colour * 0.785398;
        const int r = static_cast<int>(16 + 14 * std::cos(angle));
        const int g = static_cast<int>(16 + 14 * std::cos(angle - 2.094));
        const int b = static_cast<int>(16 + 14 * std::cos(angle + 2.094));
        const double m = (size - 1) / 2.0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Distance from the centre in half sides: 0 in the middle, 1 at the middle of an
                // edge, about 1.41 in a corner. The brightness factor thus falls from 1.05 to 0.6
                // and about 0.41, before darkness. The division needs a size above 1.
                const double d = std::sqrt((x - m) * (x - m) + (y - m) * (y - m)) / m;
                c.Set(x, y, Shade(r, g, b, darkness * (1.05 - 0.45 * d)));
            }
        c.Outline(0, Rgb5(3, 3, 3));
        c.Outline(1, kBrass);
        // The rune is drawn apart and only its non-zero pixels are copied, so its cut-outs show
        // the icon's face instead of punching holes in it.
        Canvas rune(size, size);
        Rune(rune, shape, Rgb5(30, 30, 28));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (rune.Get(x, y))
                    c.Set(x, y, rune.Get(x, y));
        return c;
    }

    // A run of spell ids, both ends included. The two icon fields are offsets added to the id, not
    // gump numbers; perGroup is how many neighbouring spells share a hue, and darkness is the
    // brightness factor for Icon, where smaller is darker.
    struct SpellRange {
        int first;
        int last;
        int bookIcon;
        int desktopIcon;
        int perGroup;
        double darkness;
    };
    // The icons of each kind's spells: book icon = id + bookIcon, desktop icon = id + desktopIcon.
    constexpr SpellRange kSpellRanges[] = {
        { 1, 64, 2239, 2239, 8, 1.0 },
        { 101, 117, 20379, 20379, 8, 0.6 },
        { 201, 210, 20535, 20535, 5, 1.1 },
        { 401, 406, 21103, 21135, 3, 0.85 },
        { 501, 508, 20747, 20779, 4, 0.5 },
        { 601, 616, 22399, 22399, 8, 0.8 },
    };

} // namespace

void AddSpellbookArt(IdxMulPair& gumps)
{
    for (const Cover& cover : kCovers) {
        PutCanvas(gumps, cover.art, OpenBook(cover));
        PutCanvas(gumps, cover.minimised, ClosedBook(cover));
    }
    PutCanvas(gumps, 2235, Corner(true));
    PutCanvas(gumps, 2236, Corner(false));
    // The bookmark: a ribbon hanging from the top of a page and its tail beside the marked line.
    Canvas ribbon(8, 14, kRibbon);
    for (int y = 10; y < 14; ++y)
        ribbon.Fill(3 - (13 - y), y, 5 + (13 - y), y + 1, 0);
    PutCanvas(gumps, 2221, ribbon);
    PutCanvas(gumps, 2222, ribbon);
    Canvas tail(10, 8);
    // A pointer whose tip is at the right of row 4: 2 pixels wide at row 0, 10 at row 4, 4 at row
    // 7.
    for (int y = 0; y < 8; ++y)
        tail.Fill(0, y, 10 - std::abs(y - 4) * 2, y + 1, kRibbon);
    PutCanvas(gumps, 2223, tail);
    PutCanvas(gumps, 2224, tail);
    // Gives 2225 to 2232. Starting at 1 matters, as 2224 itself holds the bookmark's tail.
    for (int circle = 1; circle <= 8; ++circle)
        PutCanvas(gumps, 2224 + circle, CircleButton(circle));
    Canvas separator(10, 2, kPageEdge);
    PutCanvas(gumps, 2101, separator);

    for (const SpellRange& range : kSpellRanges)
        for (int id = range.first; id <= range.last; ++id) {
            const int index = id - range.first;
            // The hue is the group within the range plus the hundreds of its first id, so kinds
            // start on different hues. Spell 117 has index 16, so its hue is 16 / 8 + 1 = 3 and
            // its rune 16 % 8 = 0.
            const Canvas icon = Icon(kSpellIconSize, index / range.perGroup + range.first / 100, index, range.darkness);
            PutCanvas(gumps, id + range.bookIcon, icon);
            // Where the offsets differ, the same picture is stored twice: spell 401 goes to 21504
            // and 21536. Equal offsets would only store the same number again.
            if (range.desktopIcon != range.bookIcon)
                PutCanvas(gumps, id + range.desktopIcon, icon);
        }
    // Gives 20992 to 21020. The hue moves on exactly when the rune number wraps, at 8, 16 and 24,
    // so no two abilities look alike.
    for (int ability = 1; ability <= 29; ++ability)
        PutCanvas(gumps, 20991 + ability, Icon(kAbilityIconSize, ability / 8 + 3, ability, 0.7));

    // The paperdoll's combat book area: only its size matters there.
    Canvas area(24, 24, Rgb5(6, 10, 18));
    PutCanvas(gumps, 11060, area);
}

// Names the weapons by trying each graphic and keeping those whose ability pair differs from the
// default one. A graphic with both default abilities is passed over before its tile entry is
// requested.
void AddWeaponTileData(TileDataBuilder& tiles)
{
    static const char* const kNames[] = { "war axe", "broad sword", "long sword", "short spear", "war hammer", "mace",
        "club", "halberd", "bardiche", "dagger", "thin blade", "scimitar", "cutlass", "curved sword", "pike",
        "pitchfork", "quarterstaff", "gnarled staff", "hunting bow", "crossbow", "heavy crossbow", "war fork",
        "hatchet", "cleaver", "scythe", "sickle", "maul", "lance", "fan", "forked dagger", "twin blade", "leaf blade" };
    constexpr int kNameCount = static_cast<int>(std::size(kNames));
    for (int graphic = 1; graphic <= 0xFFFF; ++graphic) {
        const int primary = GetWeaponPrimaryAbility(graphic);
        const int secondary = GetWeaponSecondaryAbility(graphic);
        if (primary == kDefaultPrimaryAbility && secondary == kDefaultSecondaryAbility)
            continue;
        StaticTileSpec& spec = tiles.Static(graphic);
        // A name set earlier is kept, so more specific tile data belongs before this call. The
        // pick depends only on the ability pair, not on the weapon's look: abilities 2 and 5 give
        // 63 % 32 = 31, "leaf blade". Different pairs may share a name.
        if (spec.name.empty())
            spec.name = kNames[(primary * 29 + secondary) % kNameCount];
    }
}

} // namespace datakit
