/*
 * Shows the weapon abilities as a book: index spreads with the names, then a spread for each
 * ability with its icon and weapons. The page number in current decides both what Render draws and
 * what the hit tests answer, so the two sides must keep the same page arithmetic and coordinates.
 * Shared magic-book functions handle page turning, dragging and the minimised form. A press on an
 * index icon is kept in pressedSlot until a drag takes the icon out or another press replaces it.
 */
#include "gumps/character/ability_book_gump.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "audio/sound_effects.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/magic_book.h"
#include "render/ascii_fonts.h"
#include "world/item_queries.h"
#include "world/spells/weapon_abilities.h"

namespace {

constexpr int kBookArt = 11010;
constexpr int kMinimisedArt = 11013;
constexpr int kSeparatorArt = 2101;
constexpr int kLeftPageX = 56;
constexpr int kRightPageX = 218;
constexpr int kPrimaryIconY = 105;
constexpr int kSecondaryIconY = 150;
constexpr int kTitleFont = 6;
constexpr int kListFont = 9;
constexpr int kListHue = 648;
constexpr int kLeftRows = 9;
// The right page has fewer rows because the two ability icons stand below them.
constexpr int kRightRows = 4;
constexpr int kAbilitiesPerSpread = kLeftRows + kRightRows;
constexpr int kWeaponsOnLeftPage = 6;

// b and L of "Aq" in the list font.
BookTextMetrics Metrics() { return MeasureBookText(kListFont); }

// Ability 1's icon is measured on behalf of the others, in the layout and the hit tests alike, so
// the icons are taken to be of one size.
ArtSize IconSize() { return GumpArtSize(GetWeaponAbilityIcon(1)); }

// Both edges count: an icon 44 wide at x 56 is hit from 56 to 100.
bool InsideIcon(int left, int top, int px, int py)
{
    const ArtSize icon = IconSize();
    return px >= left && px <= left + icon.width && py >= top && py <= top + icon.height;
}

// A weapon's name as the book lists it: the tile-data name without its article, every word
// capitalised; bare hands for 0.
std::string WeaponName(int graphic)
{
    if (graphic == 0)
        return "bare hands";
    const CNarrowString formatted = FormatTileName(graphic, false);
    // A null buffer becomes an empty name, since std::string must not be built from a null
    // pointer.
    std::string name(formatted.GetBuffer() ? formatted.GetBuffer() : "");
    // The trailing space keeps "axe" whole while "an axe" becomes "axe". At most one article is
    // removed.
    for (std::string_view article : { "a ", "an ", "the " })
        if (name.starts_with(article)) {
            name.erase(0, article.size());
            break;
        }
    // Only a space starts a new word: "war axe" becomes "War Axe", but a letter after a hyphen
    // stays as it is.
    bool wordStart = true;
    for (char& c : name) {
        if (wordStart && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        wordStart = c == ' ';
    }
    return name;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------------------

CCombatAbilityBookGump::CCombatAbilityBookGump(int px, int py)
    : CBookGump(ConstructBase {})
{
    debugName = "combat ability book gump";
    // The shared set-up comes before Render, which draws nothing while frame 0 is absent.
    SetUpMagicBook(*this, kBookArt, kMinimisedArt, px, py);
    pageCount = kPageCount;
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
    // The book links itself at top level, the list RefreshCombatAbilityBookGumps walks.
    AddToParent(nullptr);
}

CCombatAbilityBookGump::~CCombatAbilityBookGump() = default;

// ---- Pages ----------------------------------------------------------------------------------------------------

void CCombatAbilityBookGump::Render()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    // Other methods may assign current freely; it is brought into range here, from 1 to the last
    // spread, before anything is drawn from it.
    current = static_cast<uint16_t>(std::clamp(MakeOddPage(std::max<int>(current, 1)), 1, MakeOddPage(kPageCount)));
    DrawMagicBookSpread(*this, *frame, kBookArt);
    if (OnIndexSpread())
        DrawIndexSpread();
    else
        DrawAbilitySpread((current - kIndexPages) / 2 + 1);
}

// Called from Render once frame 0 is known to exist; the frame is used here without a test.
void CCombatAbilityBookGump::DrawIndexSpread()
{
    GumpImage& frame = *GetFrame(0);
    const BookTextMetrics m = Metrics();
    // With 13 abilities to a spread, page 1 starts at ability 1, page 3 at 14 and page 5 at 27.
    // IndexEntryAt repeats this formula, and the two must change together.
    const int first = (current - 1) / 2 * kAbilitiesPerSpread + 1;
    DrawBookText(frame, kTitleFont, 0, 100, m.baseline + 10, "INDEX");
    DrawBookText(frame, kTitleFont, 0, 262, m.baseline + 10, "INDEX");
    for (int row = 0; row < kAbilitiesPerSpread && first + row <= kWeaponAbilityCount; ++row) {
        const bool left = row < kLeftRows;
        const int line = left ? row : row - kLeftRows;
        DrawBookText(frame, kListFont, kListHue, left ? kLeftPageX : kRightPageX, m.baseline + 41 + line * m.lineHeight,
            GetWeaponAbilityName(first + row));
    }
    const ArtSize icon = IconSize();
    // An icon 44 wide puts the caption at x 268 with 93 pixels to wrap in. Whatever the icon's
    // width, the caption ends at 361, the right limit in IndexEntryAt.
    const int textX = 220 + icon.width + 4;
    const int textWidth = 141 - (icon.width + 4);
    DrawBookArt(frame, GetPrimaryAbilityIcon(), kRightPageX, kPrimaryIconY, GetPrimaryAbility() == GetActiveAbility());
    DrawBookTextWrapped(frame, kTitleFont, 0, textX, kPrimaryIconY, textWidth, "Primary Ability Icon");
    DrawBookArt(
        frame, GetSecondaryAbilityIcon(), kRightPageX, kSecondaryIconY, GetSecondaryAbility() == GetActiveAbility());
    DrawBookTextWrapped(frame, kTitleFont, 0, textX, kSecondaryIconY, textWidth, "Secondary Ability Icon");
}

void CCombatAbilityBookGump::DrawAbilitySpread(int ability)
{
    GumpImage& frame = *GetFrame(0);
    const BookTextMetrics m = Metrics();
    const ArtSize icon = IconSize();
    DrawBookTextWrapped(
        frame, kTitleFont, 0, icon.width + 4 + 58, 29, 195 - (icon.width + 4 + 58), GetWeaponAbilityName(ability));
    DrawBookArt(frame, GetWeaponAbilityIcon(ability), kLeftPageX, 35);
    const ArtSize separator = GumpArtSize(kSeparatorArt);
    // Art without a width would never move sx forward, so the width is tested to keep the loop
    // from running forever.
    for (int sx = kLeftPageX; separator.width > 0 && sx < 189; sx += separator.width)
        DrawBookArt(frame, kSeparatorArt, sx, icon.height + 39);
    std::array<int, kAbilityWeaponListRoom> weapons {};
    const int count = GetAbilityWeapons(ability, weapons);
    for (int i = 0; i < count; ++i) {
        const std::string name = WeaponName(weapons[static_cast<size_t>(i)]);
        // The first six weapons stand under the separator and the seventh starts at the top of the
        // right page. With a line height of 12, i = 0 lies at y 99 and i = 6 at y 34. The 5 in the
        // second formula is kWeaponsOnLeftPage less one and has to follow it.
        if (i < kWeaponsOnLeftPage)
            DrawBookText(frame, kListFont, kListHue, kLeftPageX, (i + 1) * (m.lineHeight + 2) + 85, name);
        else
            DrawBookText(frame, kListFont, kListHue, kRightPageX, (i - 5) * (m.lineHeight + 2) + 20, name);
    }
}

void CCombatAbilityBookGump::TurnTo(int page) { TurnMagicBookTo(*this, page); }

void CCombatAbilityBookGump::NextPage() { TurnMagicBookForward(*this); }

void CCombatAbilityBookGump::PrevPage() { TurnMagicBookBack(*this); }

// ---- Hit tests ------------------------------------------------------------------------------------------------

int CCombatAbilityBookGump::IndexEntryAt(int px, int py) const
{
    if (!OnIndexSpread() || py < 5 || py > 199)
        return 0;
    const int first = (current - 1) / 2 * kAbilitiesPerSpread + 1;
    // With a line height of 12, py 70 gives row 2: on page 1 that is ability 3 on the left page
    // and ability 12 on the right.
    const int row = (py - 43) / Metrics().lineHeight;
    int ability = 0;
    if (px >= kLeftPageX && px <= 199 && row >= 0 && row < kLeftRows)
        ability = first + row;
    else if (px >= kRightPageX && px <= 361 && row >= 0 && row < kRightRows)
        ability = first + kLeftRows + row;
    // Rows past the last ability are blank on a short spread and give 0, as does a point outside
    // both columns.
    return ability >= 1 && ability <= kWeaponAbilityCount ? ability : 0;
}

// Returns 1 for the primary icon, 2 for the secondary and 0 for neither. pressedSlot and the icon
// gumps taken out of the book use the same numbers.
int CCombatAbilityBookGump::SlotIconAt(int px, int py) const
{
    if (!OnIndexSpread())
        return 0;
    if (InsideIcon(kRightPageX, kPrimaryIconY, px, py))
        return 1;
    return InsideIcon(kRightPageX, kSecondaryIconY, px, py) ? 2 : 0;
}

bool CCombatAbilityBookGump::ContainsPoint(int px, int py) { return MagicBookContainsPoint(*this, px, py); }

// ---- Mouse ----------------------------------------------------------------------------------------------------

void CCombatAbilityBookGump::OnLeftButtonDown(int px, int py)
{
    PressMagicBook(*this, px, py);
    // A minimised book shows no icons, so a press on it must not leave a slot behind for the drag.
    pressedSlot = minimised ? 0 : SlotIconAt(px, py);
}

void CCombatAbilityBookGump::HandleCapturedMouseMove(int px, int py)
{
    if (!MagicBookDragLeaves(*this, pressedSlot != 0, px, py))
        return;
    // The slot is cleared as it is read, so one press takes out at most one icon however long the
    // drag goes on.
    const int slot = std::exchange(pressedSlot, 0);
    // The helper gets the slot's existing icon gump, if one is found, and a function that can make
    // a new one.
    TakeEntryOutOfBook(
        *this, dragging, FindAbilityIconGump(slot),
        [](int ix, int iy, int entry) -> CIconGump* { return new CAbilityIconGump(ix, iy, entry); }, slot);
}

void CCombatAbilityBookGump::OnLeftButtonUp(int px, int py) { ReleaseMagicBook(*this, dragging, px, py); }

void CCombatAbilityBookGump::OnMouseTick()
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    ScreenToLocal(hx, hy);
    // Worked out afresh on each tick, so the text goes back to none (-1) once the pointer leaves
    // an icon or the page changes.
    int tooltip = -1;
    // The point (56, 35) is where DrawAbilitySpread puts the icon. SlotIconAt gives 0 away from
    // the index, so the cases below cannot apply on an ability's page.
    if (!minimised && !OnIndexSpread() && InsideIcon(kLeftPageX, 35, hx, hy))
        tooltip = GetWeaponAbilityTextCliloc((current - kIndexPages) / 2 + 1);
    else if (!minimised && SlotIconAt(hx, hy) == 1)
        tooltip = GetWeaponAbilityCliloc(GetPrimaryAbility());
    else if (!minimised && SlotIconAt(hx, hy) == 2)
        tooltip = GetWeaponAbilityCliloc(GetSecondaryAbility());
    tooltipCliloc = tooltip;
    TickMagicBook(*this, dragging);
}

void CCombatAbilityBookGump::OnSingleClick(int px, int py)
{
    if (minimised)
        return;
    if (OnMagicBookPrevCorner(px, py)) {
        PrevPage();
        return;
    }
    if (OnMagicBookNextCorner(px, py)) {
        NextPage();
        return;
    }
    // Each ability takes two pages: ability 1 opens page 7 and ability 2 page 9. This has to stay
    // the inverse of the page-to-ability formula in Render.
    if (const int ability = IndexEntryAt(px, py))
        TurnTo(2 * ability + 5);
}

void CCombatAbilityBookGump::OnDoubleClick(int px, int py)
{
    if (minimised) {
        Restore();
    } else if (OnMagicBookPrevCorner(px, py) && current > 1) {
        // On the first page this case is passed over and the later tests are tried instead.
        current = 1;
    } else if (OnMagicBookNextCorner(px, py)) {
        current = static_cast<uint16_t>(MakeOddPage(pageCount));
    } else if (const int slot = SlotIconAt(px, py)) {
        // Arming refreshes every ability book, this one among them.
        SetActiveAbility(slot == 1 ? GetPrimaryAbility() : GetSecondaryAbility());
    }
    // The jumps above only assign current, so the new spread appears through this call. The redraw
    // and the sound follow whichever case was taken, even when none matched.
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// ---- Services -------------------------------------------------------------------------------------------------

void RefreshCombatAbilityBookGumps()
{
    // The type test guards the cast, as the list holds other kinds of gump too. Render only
    // repaints and leaves the list unchanged during the walk.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsCombatAbilityBookGump())
            static_cast<CCombatAbilityBookGump*>(gump)->Render();
    });
}
