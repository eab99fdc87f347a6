#include "gumps/character/ability_book_gump.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "audio/sound_effects.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/icon_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/item_queries.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_helpers.h"

namespace {

constexpr int kBookArt = 11010;
constexpr int kMinimisedArt = 11013;
constexpr int kPrevCornerArt = 2235;
constexpr int kNextCornerArt = 2236;
constexpr int kPrevCornerX = 50;
constexpr int kNextCornerX = 321;
constexpr int kCornerY = 8;
constexpr int kSeparatorArt = 2101;
constexpr int kLeftPageX = 56;
constexpr int kRightPageX = 218;
constexpr int kPrimaryIconY = 105;
constexpr int kSecondaryIconY = 150;
constexpr int kTitleFont = 6;
constexpr int kListFont = 9;
constexpr int kListHue = 648;
constexpr int kMarkedHue = 33;
constexpr int kLeftRows = 9;
constexpr int kRightRows = 4;
constexpr int kAbilitiesPerSpread = kLeftRows + kRightRows;
constexpr int kWeaponsOnLeftPage = 6;
constexpr int kDragThreshold = 4;
constexpr int kIconGrabOffset = 20;

int MakeOdd(int page) { return page % 2 == 0 ? page - 1 : page; }

struct TextMetrics {
    int baseline = 0;
    int lineHeight = 1;
};

// b and L of "Aq" in font 9 (L never 0, it divides).
TextMetrics Metrics()
{
    TextMetrics m;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kListFont, "Aq", w, h, baseline);
    m.baseline = baseline;
    m.lineHeight = std::max(h, 1);
    return m;
}

ArtSize IconSize() { return GumpArtSize(GetWeaponAbilityIcon(1)); }

bool InsideArt(int artId, int left, int top, int px, int py)
{
    const ArtSize size = GumpArtSize(artId);
    return px >= left && py >= top && px < left + size.width && py < top + size.height;
}

bool InsideIcon(int left, int top, int px, int py)
{
    const ArtSize icon = IconSize();
    return px >= left && px <= left + icon.width && py >= top && py <= top + icon.height;
}

void Text(GumpImage& frame, int font, int hue, int x, int y, std::string_view text)
{
    DrawAsciiText(x, y, font, hue, text, frame.View(), { 0, 0, frame.width, frame.height });
}

void Wrapped(GumpImage& frame, int font, int x, int y, int width, std::string_view text)
{
    DrawAsciiTextWrapped(
        x, y, font, 0, text, std::max(width, 1), frame.View(), { 0, 0, frame.width, frame.height }, 0, 0, false);
}

void Art(GumpImage& frame, int artId, int x, int y, bool marked = false)
{
    SpanRoutine span = SpanCopyNonZero;
    if (marked) {
        SetCurrentHue(kMarkedHue - 1);
        span = SpanHueNonZero;
    }
    DrawGumpArt(span, artId, x, y, frame.View());
}

// A weapon's name as the book lists it: the tile-data name without its article, every word
// capitalised; bare hands for 0.
std::string WeaponName(int graphic)
{
    if (graphic == 0)
        return "bare hands";
    const CNarrowString formatted = FormatTileName(graphic, false);
    std::string name(formatted.GetBuffer() ? formatted.GetBuffer() : "");
    for (std::string_view article : { "a ", "an ", "the " })
        if (name.starts_with(article)) {
            name.erase(0, article.size());
            break;
        }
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
{
    debugName = "combat ability book gump";
    const ArtSize open = GumpArtSize(kBookArt);
    width = open.width;
    height = open.height + 20;
    rowPitch = width;
    AllocateFrame(0, width, height);
    const ArtSize small = GumpArtSize(kMinimisedArt);
    minimisedWidth = small.width;
    minimisedHeight = small.height;
    if (GumpImage* picture = AllocateFrame(1, small.width, small.height))
        Art(*picture, kMinimisedArt, 0, 0);
    if (px == -1) {
        px = BackBuffer().viewOffsetX + (GetGameWindowWidth() - width) / 2;
        if (py == -1)
            py = BackBuffer().viewOffsetY + (GetGameWindowHeight() - height) / 2;
    }
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    current = 1;
    pageCount = kPageCount;
    CButtonGump* minimise = CButtonGump::CButtonGumpWithSize(
        3, 100, 21, 118, CButtonGump::kPush, 0, static_cast<GumpCallback>(&CGump::Minimise), false);
    minimise->pixelExactHit = false;
    minimise->AddToParent(this);
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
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
    current = static_cast<uint16_t>(std::clamp(MakeOdd(std::max<int>(current, 1)), 1, MakeOdd(kPageCount)));
    Art(*frame, kBookArt, 0, 0);
    if (current > 1)
        Art(*frame, kPrevCornerArt, kPrevCornerX, kCornerY);
    if (current + 1 < pageCount)
        Art(*frame, kNextCornerArt, kNextCornerX, kCornerY);
    if (OnIndexSpread())
        DrawIndexSpread();
    else
        DrawAbilitySpread((current - kIndexPages) / 2 + 1);
}

void CCombatAbilityBookGump::DrawIndexSpread()
{
    GumpImage& frame = *GetFrame(0);
    const TextMetrics m = Metrics();
    const int first = (current - 1) / 2 * kAbilitiesPerSpread + 1;
    Text(frame, kTitleFont, 0, 100, m.baseline + 10, "INDEX");
    Text(frame, kTitleFont, 0, 262, m.baseline + 10, "INDEX");
    for (int row = 0; row < kAbilitiesPerSpread && first + row <= kWeaponAbilityCount; ++row) {
        const bool left = row < kLeftRows;
        const int line = left ? row : row - kLeftRows;
        Text(frame, kListFont, kListHue, left ? kLeftPageX : kRightPageX, m.baseline + 41 + line * m.lineHeight,
            GetWeaponAbilityName(first + row));
    }
    const ArtSize icon = IconSize();
    const int textX = 220 + icon.width + 4;
    const int textWidth = 141 - (icon.width + 4);
    Art(frame, GetPrimaryAbilityIcon(), kRightPageX, kPrimaryIconY, GetPrimaryAbility() == GetActiveAbility());
    Wrapped(frame, kTitleFont, textX, kPrimaryIconY, textWidth, "Primary Ability Icon");
    Art(frame, GetSecondaryAbilityIcon(), kRightPageX, kSecondaryIconY, GetSecondaryAbility() == GetActiveAbility());
    Wrapped(frame, kTitleFont, textX, kSecondaryIconY, textWidth, "Secondary Ability Icon");
}

void CCombatAbilityBookGump::DrawAbilitySpread(int ability)
{
    GumpImage& frame = *GetFrame(0);
    const TextMetrics m = Metrics();
    const ArtSize icon = IconSize();
    Wrapped(frame, kTitleFont, icon.width + 4 + 58, 29, 195 - (icon.width + 4 + 58), GetWeaponAbilityName(ability));
    Art(frame, GetWeaponAbilityIcon(ability), kLeftPageX, 35);
    const ArtSize separator = GumpArtSize(kSeparatorArt);
    for (int sx = kLeftPageX; separator.width > 0 && sx < 189; sx += separator.width)
        Art(frame, kSeparatorArt, sx, icon.height + 39);
    std::array<int, kAbilityWeaponListRoom> weapons {};
    const int count = GetAbilityWeapons(ability, weapons);
    for (int i = 0; i < count; ++i) {
        const std::string name = WeaponName(weapons[static_cast<size_t>(i)]);
        if (i < kWeaponsOnLeftPage)
            Text(frame, kListFont, kListHue, kLeftPageX, (i + 1) * (m.lineHeight + 2) + 85, name);
        else
            Text(frame, kListFont, kListHue, kRightPageX, (i - 5) * (m.lineHeight + 2) + 20, name);
    }
}

void CCombatAbilityBookGump::TurnTo(int page)
{
    current = static_cast<uint16_t>(std::max(MakeOdd(page), 1));
    Render();
}

void CCombatAbilityBookGump::NextPage()
{
    if (current + 1 < pageCount)
        current = static_cast<uint16_t>(current + 2);
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

void CCombatAbilityBookGump::PrevPage()
{
    if (current >= 2)
        current = static_cast<uint16_t>(current - 2);
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// ---- Hit tests ------------------------------------------------------------------------------------------------

int CCombatAbilityBookGump::IndexEntryAt(int px, int py) const
{
    if (!OnIndexSpread() || py < 5 || py > 199)
        return 0;
    const int first = (current - 1) / 2 * kAbilitiesPerSpread + 1;
    const int row = (py - 43) / Metrics().lineHeight;
    int ability = 0;
    if (px >= kLeftPageX && px <= 199 && row >= 0 && row < kLeftRows)
        ability = first + row;
    else if (px >= kRightPageX && px <= 361 && row >= 0 && row < kRightRows)
        ability = first + kLeftRows + row;
    return ability >= 1 && ability <= kWeaponAbilityCount ? ability : 0;
}

int CCombatAbilityBookGump::SlotIconAt(int px, int py) const
{
    if (!OnIndexSpread())
        return 0;
    if (InsideIcon(kRightPageX, kPrimaryIconY, px, py))
        return 1;
    return InsideIcon(kRightPageX, kSecondaryIconY, px, py) ? 2 : 0;
}

bool CCombatAbilityBookGump::ContainsPoint(int px, int py)
{
    if (noHit || px < 0 || py < 0)
        return false;
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    return frame && frame->At(px, py) != 0;
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

void CCombatAbilityBookGump::OnLeftButtonDown(int px, int py)
{
    buttonDown = 1;
    pressX = px;
    pressY = py;
    BringToFront();
    CountPress(clickStage, pressTime);
    pressedSlot = minimised ? 0 : SlotIconAt(px, py);
}

void CCombatAbilityBookGump::HandleCapturedMouseMove(int px, int py)
{
    if (!buttonDown)
        return;
    if (pressedSlot == 0) {
        if (px != pressX || py != pressY)
            MoveBy(px - pressX, py - pressY, true);
        return;
    }
    if (std::abs(px - pressX) <= kDragThreshold && std::abs(py - pressY) <= kDragThreshold)
        return;
    CAbilityIconGump* icon = FindAbilityIconGump(pressedSlot);
    if (icon) {
        icon->BringToFront();
    } else {
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        icon = new CAbilityIconGump(hx - kIconGrabOffset, hy - kIconGrabOffset, pressedSlot);
        icon->AddToParent(nullptr);
    }
    buttonDown = 0;
    clickStage = 0;
    dragging = 0;
    pressedSlot = 0;
    icon->TakeOverDrag();
}

void CCombatAbilityBookGump::OnLeftButtonUp(int px, int py)
{
    buttonDown = 0;
    bool doubleClick = false;
    if (dragging) {
        dragging = 0;
        clickStage = 0;
    } else if (clickStage == 2) {
        clickStage = 0;
        doubleClick = true;
    }
    ReleaseMouseCaptureOf(this);
    if (doubleClick)
        OnDoubleClick(px, py);
}

void CCombatAbilityBookGump::OnMouseTick()
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    ScreenToLocal(hx, hy);
    int tooltip = -1;
    if (!minimised && !OnIndexSpread() && InsideIcon(kLeftPageX, 35, hx, hy))
        tooltip = GetWeaponAbilityTextCliloc((current - kIndexPages) / 2 + 1);
    else if (!minimised && SlotIconAt(hx, hy) == 1)
        tooltip = GetWeaponAbilityCliloc(GetPrimaryAbility());
    else if (!minimised && SlotIconAt(hx, hy) == 2)
        tooltip = GetWeaponAbilityCliloc(GetSecondaryAbility());
    tooltipCliloc = tooltip;

    if (clickStage != 1 || platform::GetTickCount32() - pressTime <= platform::GetDoubleClickTime())
        return;
    clickStage = 0;
    if (buttonDown)
        dragging = 1;
    else
        OnSingleClick(pressX, pressY);
}

void CCombatAbilityBookGump::OnSingleClick(int px, int py)
{
    if (minimised)
        return;
    if (InsideArt(kPrevCornerArt, kPrevCornerX, kCornerY, px, py)) {
        PrevPage();
        return;
    }
    if (InsideArt(kNextCornerArt, kNextCornerX, kCornerY, px, py)) {
        NextPage();
        return;
    }
    if (const int ability = IndexEntryAt(px, py))
        TurnTo(2 * ability + 5);
}

void CCombatAbilityBookGump::OnDoubleClick(int px, int py)
{
    if (minimised) {
        Restore();
    } else if (InsideArt(kPrevCornerArt, kPrevCornerX, kCornerY, px, py) && current > 1) {
        current = 1;
    } else if (InsideArt(kNextCornerArt, kNextCornerX, kCornerY, px, py)) {
        current = static_cast<uint16_t>(MakeOdd(pageCount));
    } else if (const int slot = SlotIconAt(px, py)) {
        // Arming refreshes every ability book, this one among them.
        SetActiveAbility(slot == 1 ? GetPrimaryAbility() : GetSecondaryAbility());
    }
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

// ---- Services -------------------------------------------------------------------------------------------------

void RefreshCombatAbilityBookGumps()
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsCombatAbilityBookGump())
            static_cast<CCombatAbilityBookGump*>(gump)->Render();
    });
}
