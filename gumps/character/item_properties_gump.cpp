/*
 * Runs the pop-up that shows an object's property text, in four modes that differ in when it opens
 * and where it stands. Hover and click calls enter through ShowItemProperties, ItemPropsTick
 * finishes the waits, and UpdateItemPropsGump builds the texts, sizes and places the pop-up, then
 * lets Render draw it. HideItemProperties collapses it again. While the pop-up stands by the
 * pointer, a separate icon can hold its place on the desktop, and ReturnToIcon gives that place
 * back. Timers, serials and the home position live in g_props, which the gumps and the free
 * functions share.
 */
#include "gumps/character/item_properties_gump.h"

#include <algorithm>
#include <cstdlib>

#include "app/options.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/html_document.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gump/rich_text_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/equipment_order.h"
#include "render/gump_composition.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kAtIcon = 0;
constexpr int kAlwaysUp = 1;
constexpr int kFollowMouse = 2;
constexpr int kSingleClick = 3;

constexpr int kBackgroundArt = 9274;
constexpr int kEdgeArt = 9203;
constexpr int kBandArt = 9204;
constexpr int kFollowMouseArt = 225;
constexpr int kSingleClickArt = 236;
constexpr int kCloseArt = 2710;
constexpr int kClosePressedArt = 2711;
constexpr int kOpenWidth = 270;
constexpr int kOpenHeight = 120;
constexpr int kMeasureWidth = 640;
constexpr int kDragSlop = 4;
constexpr int32_t kWhite = 0x7FFF;
// The views show server text: no frame, no scroll bar, read-only, and links are never followed.
constexpr int32_t kViewFlags = CRichTextGump::kNoFrame | CRichTextGump::kNoScrollBar | CRichTextGump::kReadOnly | 0x40;

// Indexed by the mode constants and saved as the option's text, so order and spelling must both
// stay in step with the setting.
const char* const kModeTexts[] = { "At Icon", "Always Up", "Follow Mouse", "Single Click" };

// State shared by the pop-up, its icon and the free functions. The shown field is the serial whose
// text the pop-up displays, 0 for none, and hovered counts only while hoverPending is set. The
// views belong to the pop-up as children, so these pointers do not own them and are read through
// LiveView.
struct ItemPropsState {
    uint32_t shown = 0;
    uint32_t hovered = 0;
    bool hoverPending = false;
    uint32_t hoverDeadline = 0;
    bool singleClickArmed = false;
    uint32_t singleClickDeadline = 0;
    int homeX = 2000;
    int homeY = 2000;
    uint8_t rawTitle = 0;
    CRichTextGump* titleView = nullptr;
    CRichTextGump* bodyView = nullptr;
    bool changingMode = false;
};

ItemPropsState g_props;

uint32_t Now() { return platform::GetTickCount32(); }

// Deadlines are compared by the signed difference, so the counter may wrap between them.
bool Reached(uint32_t deadline) { return static_cast<int32_t>(Now() - deadline) >= 0; }

int Mode() { return GetOptions().itemPropsModeIndex; }

bool IconsOn() { return GetOptions().itemPropsIcon; }

CRichTextGump* LiveView(CRichTextGump* view) { return view && IsValidGump(view) ? view : nullptr; }

// Milliseconds a clicked pop-up stays: 3000 plus 500 for each unit HasPropertyList returns, so a
// result of 1 gives 3500.
uint32_t SingleClickLifetime(uint32_t serial) { return static_cast<uint32_t>(HasPropertyList(serial)) * 500 + 3000; }

// The title colour: a mobile's notoriety hue picks it; everything else is yellow.
int32_t TitleColour(uint32_t serial)
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    if (!object || !object->IsMobile())
        return 0x7FE0;
    switch (GetNotorietyHue(static_cast<const CMobile*>(object))) {
    case 34:
        return 0x5C00;
    case 63:
        return 0x03E0;
    case 89:
        return 0x03FF;
    case 144:
        return 0x7DE0;
    case 946:
        return 0x5AD6;
    default:
        return 0x7FE0;
    }
}

// The pop-up takes the icon's place (its new home) and the icon goes.
void ReturnToIcon(CNewItemPropGump& popup)
{
    CItemPropertiesIconGump* icon = popup.icon;
    if (!icon || !IsValidGump(icon))
        return;
    // The icon may have been dragged, so its place becomes the home.
    popup.MoveTo(icon->x, icon->y, false);
    g_props.homeX = icon->x;
    g_props.homeY = icon->y;
    // The icon's destructor clears popup.icon, so no dangling pointer is left.
    delete icon;
}

// The press, drag and double-click rules the pop-up and its icon share.
template <typename Gump> void PressOn(Gump& gump, int px, int py)
{
    gump.buttonDown = true;
    gump.BringToFront();
    gump.pressX = px;
    gump.pressY = py;
    const uint32_t now = Now();
    // With a double-click time of 500 ms, presses at 1000 and 1300 make a double click; a second
    // press at 1600 is too late and becomes a new first press.
    if (gump.clickState == 1 && now - gump.pressTime < platform::GetDoubleClickTime()) {
        gump.clickState = 2;
    } else {
        gump.clickState = 1;
        gump.pressTime = now;
    }
}

// True while the gump is being dragged (it has moved by the pointer's offset).
template <typename Gump> bool DragWith(Gump& gump, int px, int py)
{
    // A move of 4 pixels still counts as a click and 5 starts the drag. Clearing clickState keeps
    // the release from completing a double click.
    if (gump.buttonDown && gump.clickState != 0
        && (std::abs(px - gump.pressX) > kDragSlop || std::abs(py - gump.pressY) > kDragSlop)) {
        gump.dragged = true;
        gump.clickState = 0;
    }
    if (!gump.dragged)
        return false;
    gump.MoveBy(px - gump.pressX, py - gump.pressY, true);
    return true;
}

// The release: true when it completes a double click (the caller steps the mode).
template <typename Gump> bool ReleaseOn(Gump& gump)
{
    gump.buttonDown = false;
    // Released here because the caller's mode change may delete the gump.
    ReleaseMouseCaptureOf(&gump);
    if (gump.dragged) {
        gump.dragged = false;
        gump.clickState = 0;
        return false;
    }
    if (gump.clickState != 2)
        return false;
    gump.clickState = 0;
    return true;
}

} // namespace

// ---- The pop-up -------------------------------------------------------------------------------------------

CNewItemPropGump::CNewItemPropGump(int px, int py)
{
    debugName = "new item Prop gump";
    width = kOpenWidth;
    height = kOpenHeight;
    rowPitch = width;
    artId = kBackgroundArt;
    AllocateFrame(0, width, height);
    const ArtSize collapsed = GumpArtSize(kItemPropsCollapsedArt);
    AllocateFrame(1, collapsed.width, collapsed.height);
    g_props.shown = 0;
    g_props.hovered = 0;
    g_props.hoverPending = false;

    // Collapsed, at the home position (or the given place), kept on screen.
    minimised = 1;
    currentFrame = 1;
    minimisedWidth = collapsed.width;
    minimisedHeight = collapsed.height;
    width = collapsed.width;
    height = collapsed.height;
    const bool home = px == -1 || py == -1;
    x = home ? g_props.homeX : px;
    y = home ? g_props.homeY : py;
    KeepOnScreen();
    if (home) {
        g_props.homeX = x;
        g_props.homeY = y;
    }
    iconX = savedX = x;
    iconY = savedY = y;

    auto* title = new CRichTextGump(this, 0, kViewFlags);
    title->SetRect(4, 4, kOpenWidth - 8, 24);
    title->SetText(u" ", kWhite);
    title->visible = false;
    auto* body = new CRichTextGump(this, 0, kViewFlags);
    body->SetRect(4, 20, kOpenWidth - 8, kOpenHeight - 24);
    body->SetText(u" ", kWhite);
    body->visible = false;
    g_props.titleView = title;
    g_props.bodyView = body;
    closeButton = new CButtonGump(
        kOpenWidth - 21, 0, CButtonGump::kPush, 0, GumpAction(&CGump::Collapse), kCloseArt, kClosePressedArt, false);
    closeButton->AddToParent(this);
    closeButton->visible = false;
    // The pop-up must be in the top-level list before UpdateItemPropsGump runs, because that
    // function finds it there.
    AddToParent(nullptr);

    if (Mode() == kAlwaysUp) {
        minimised = 0;
        UpdateItemPropsGump(0);
    }
    Render();
}

CNewItemPropGump::~CNewItemPropGump()
{
    if (icon && IsValidGump(icon)) {
        // Cutting the back pointer first keeps the icon's destructor from reaching into this
        // half-destroyed pop-up.
        icon->popup = nullptr;
        delete icon;
    }
    icon = nullptr;
    // The views are children and go with the pop-up; only their globals are forgotten here.
    g_props.titleView = nullptr;
    g_props.bodyView = nullptr;
}

// Matches the frame index and size to the minimised flag. The open size is left alone, as
// UpdateItemPropsGump sets it.
void CNewItemPropGump::ShowLook()
{
    currentFrame = minimised ? 1 : 0;
    if (minimised) {
        const GumpImage* collapsed = GetFrame(1);
        width = minimisedWidth = collapsed ? collapsed->width : 0;
        height = minimisedHeight = collapsed ? collapsed->height : 0;
    }
}

bool CNewItemPropGump::ContainsPoint(int px, int py)
{
    if (!visible || noHit)
        return false;
    if (minimised) {
        const GumpImage* collapsed = GetFrame(1);
        return collapsed && collapsed->At(px, py) != 0;
    }
    // Open, only Always Up takes the pointer: the others stand beside it and must not catch it.
    return Mode() == kAlwaysUp && px >= 0 && py >= 0 && px < width && py < height;
}

void CNewItemPropGump::OnLeftButtonDown(int px, int py) { PressOn(*this, px, py); }

void CNewItemPropGump::HandleCapturedMouseMove(int px, int py)
{
    if (DragWith(*this, px, py)) {
        // The home follows the drag, so the next collapse or opening at home returns to the
        // dropped place.
        g_props.homeX = x;
        g_props.homeY = y;
    }
}

void CNewItemPropGump::OnLeftButtonUp(int, int)
{
    // From Single Click, 3 + 1 gives 4, which SetItemPropsMode turns into 0, At Icon.
    if (ReleaseOn(*this))
        SetItemPropsMode(Mode() + 1, 1);
}

void CNewItemPropGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    if (!minimised)
        Collapse();
}

void CNewItemPropGump::Collapse()
{
    if (!minimised)
        Minimise();
    if (CRichTextGump* view = LiveView(g_props.titleView))
        view->visible = false;
    if (CRichTextGump* view = LiveView(g_props.bodyView))
        view->visible = false;
    // Minimising comes before this mode change: SetItemPropsMode then finds a collapsed pop-up and
    // only redraws it, where an open one would make it call Collapse again. The move below brings
    // a pop-up that stood by the pointer back home.
    if (Mode() == kAlwaysUp)
        SetItemPropsMode(kFollowMouse, 1);
    ShowLook();
    MoveTo(g_props.homeX, g_props.homeY, false);
    KeepOnScreen();
    Render();
}

void CNewItemPropGump::Render()
{
    const int mode = Mode();
    if (minimised) {
        GumpImage* collapsed = GetFrame(1);
        if (collapsed) {
            // Cleared first because the copy skips colour 0, which would leave the last mode's art
            // showing through.
            collapsed->Clear();
            const int art = mode == kFollowMouse ? kFollowMouseArt
                : mode == kSingleClick           ? kSingleClickArt
                                                 : kItemPropsCollapsedArt;
            ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, collapsed->View());
        }
    } else {
        GumpImage* open = AllocateFrame(0, width, height);
        const platform::SurfaceView view = open->View();
        if (mode == kFollowMouse || mode == kSingleClick) {
            // The hasBody flag comes from the last GetBodyText call, so the texts must be built
            // before an open pop-up is drawn.
            if (hasBody)
                TileGumpArtRect(0, 20, width, height - 20, kBackgroundArt, view, true);
            TileGumpArtRect(0, 0, width, 20, kBackgroundArt, view, true);
        } else {
            // At 278 by 144 the framed look puts a 270 by 120 centre at (4, 20), side edges 124
            // high at x 0 and 274, and the lower band at y 140.
            TileGumpArtRect(4, 20, width - 8, height - 24, kBackgroundArt, view, true);
            TileGumpArtRect(0, 0, width, 20, kBandArt, view, true);
            TileGumpArtRect(0, 20, 4, height - 20, kEdgeArt, view, true);
            TileGumpArtRect(width - 4, 20, 4, height - 20, kEdgeArt, view, true);
            TileGumpArtRect(4, height - 4, width - 8, 4, kBandArt, view, true);
        }
    }
    ShowLook();
    if (CRichTextGump* view = LiveView(g_props.titleView))
        view->SetText(titleText.GetBuffer() ? titleText.GetBuffer() : u"", TitleColour(g_props.shown));
    if (CRichTextGump* view = LiveView(g_props.bodyView))
        view->SetText(bodyText.GetBuffer() ? bodyText.GetBuffer() : u"", kWhite);
    if (closeButton && IsValidGump(closeButton))
        closeButton->visible = mode == kAlwaysUp && !minimised;
}

// Builds the plain title first to see whether there is one. An empty title becomes three dots, and
// only a real one is built again centred.
CWideString CNewItemPropGump::GetTitleText(bool centred) const
{
    CWideString text;
    BuildPropertyTitleText(g_props.shown, text, false, g_props.rawTitle != 0);
    if (!text.GetBuffer() || text.GetBuffer()[0] == 0)
        text.Assign(u"...");
    else if (centred)
        BuildPropertyTitleText(g_props.shown, text, true, g_props.rawTitle != 0);
    return text;
}

// Also sets hasBody, which Render and the sizing read. An object that cannot be found gives "No
// Data" with hasBody false, so the two pointer modes hide the body while the other two still show
// that text.
CWideString CNewItemPropGump::GetBodyText(bool centred)
{
    CWideString text;
    const int mode = Mode();
    if (!FindObjectBySerial(g_props.shown)) {
        text.Assign(u"No Data");
        hasBody = false;
        return text;
    }
    BuildPropertyListText(g_props.shown, text, centred, mode == kFollowMouse || mode == kSingleClick);
    hasBody = text.GetBuffer() && text.GetBuffer()[0] != 0;
    return text;
}

// Measures the uncentred texts against a width of 640. Only the body's height is returned; the
// caller adds a fixed amount for the title strip. A title 150 wide over a body of 200 by 60 gives
// 220 by 60.
void CNewItemPropGump::MeasureTexts(int& w, int& h)
{
    UnicodeTextStateScope keep;
    const CWideString title = GetTitleText(false);
    const CWideString body = GetBodyText(false);
    int titleWidth = 0, titleHeight = 0, bodyWidth = 0, bodyHeight = 0;
    CHtmlDocument(title.GetBuffer() ? title.GetBuffer() : u"", kViewFlags, kWhite)
        .Measure(kMeasureWidth, titleWidth, titleHeight, 0, 0, false);
    const int mode = Mode();
    if (hasBody || mode == kAtIcon || mode == kAlwaysUp)
        CHtmlDocument(body.GetBuffer() ? body.GetBuffer() : u"", kViewFlags, kWhite)
            .Measure(kMeasureWidth, bodyWidth, bodyHeight, 0, 0, false);
    w = std::max(titleWidth, bodyWidth) + 20;
    h = bodyHeight;
}

void CNewItemPropGump::GetDesktopPosition(int& px, int& py) const
{
    const int mode = Mode();
    // In the pointer modes the pop-up's own place is temporary, so the icon's is reported.
    if ((mode == kFollowMouse || mode == kSingleClick) && icon && IsValidGump(icon)) {
        px = icon->x;
        py = icon->y;
        return;
    }
    px = x;
    py = y;
}

CRichTextGump* CNewItemPropGump::TitleView() const { return LiveView(g_props.titleView); }
CRichTextGump* CNewItemPropGump::BodyView() const { return LiveView(g_props.bodyView); }

// ---- The icon ---------------------------------------------------------------------------------------------

CItemPropertiesIconGump::CItemPropertiesIconGump(int px, int py, CNewItemPropGump* owner)
    : CIconGump(px, py)
    , popup(owner)
{
    debugName = "ItemPropertiesIcon gump";
    artId = Mode() == kFollowMouse ? kFollowMouseArt : kSingleClickArt;
    const ArtSize size = GumpArtSize(artId);
    GumpImage* frame = PlaceWithFrame(*this, px, py, size.width, size.height);
    ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, frame->View());
    AddToParent(nullptr);
}

CItemPropertiesIconGump::~CItemPropertiesIconGump()
{
    if (popup && IsValidGump(popup) && popup->icon == this)
        popup->icon = nullptr;
}

bool CItemPropertiesIconGump::ContainsPoint(int px, int py)
{
    return visible && !noHit && px >= 0 && py >= 0 && px < width && py < height;
}

void CItemPropertiesIconGump::OnLeftButtonDown(int px, int py) { PressOn(*this, px, py); }

void CItemPropertiesIconGump::HandleCapturedMouseMove(int px, int py) { DragWith(*this, px, py); }

void CItemPropertiesIconGump::OnLeftButtonUp(int, int)
{
    // The mode change deletes this icon: nothing of it is used after.
    if (ReleaseOn(*this))
        Activate();
}

// Overrides the base, which would delete the icon on a right click.
void CItemPropertiesIconGump::OnRightButtonUp(int, int) { ReleaseMouseCaptureOf(this); }

void CItemPropertiesIconGump::Activate() { SetItemPropsMode(Mode() + 1, 1); }

// ---- The operations the windows call ------------------------------------------------------------------

CNewItemPropGump* FindItemPropsGump()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        // An invalid gump's next pointer cannot be followed, so the search ends.
        if (!IsValidGump(gump))
            return nullptr;
        if (gump->IsPropertyGump())
            return static_cast<CNewItemPropGump*>(gump);
    }
    return nullptr;
}

void EnsureItemPropertiesGump()
{
    if (!FindItemPropsGump())
        new CNewItemPropGump(-1, -1);
}

// In the hover modes the first call for a serial only starts the wait, and a later call for the
// same serial opens the pop-up once the deadline has passed. A different serial starts the wait
// again. Always Up skips the wait, and Single Click answers only calls marked as coming from a
// click.
void ShowItemProperties(uint32_t serial, uint8_t fromSingleClick, uint8_t rawTitle)
{
    g_props.rawTitle = rawTitle;
    const int mode = Mode();
    if (fromSingleClick) {
        if (mode != kSingleClick)
            return;
    } else if (mode == kSingleClick) {
        return;
    } else if (mode == kAtIcon || mode == kFollowMouse) {
        if (!g_props.hoverPending || serial != g_props.hovered) {
            g_props.hovered = serial;
            g_props.hoverPending = true;
            g_props.hoverDeadline = Now() + kItemPropsHoverMs;
            return;
        }
        if (!Reached(g_props.hoverDeadline))
            return;
    }
    if (mode == kSingleClick) {
        if (const uint32_t pressed = GetPressedObjectSerial())
            serial = pressed;
        if (IsPropertyListDeferred(serial))
            AddPendingPropertyRequest(serial);
    }
    CNewItemPropGump* popup = FindItemPropsGump();
    // Always Up still goes on when its pop-up is missing or collapsed, so it opens even without an
    // object. In the hover modes this return leaves hoverPending set, so ItemPropsTick tries
    // again.
    if (!FindObjectBySerial(serial) || IsLeftButtonDown() || IsRightButtonDown()) {
        if (mode != kAlwaysUp || (popup && !popup->minimised))
            return;
    }
    if (!popup)
        popup = new CNewItemPropGump(-1, -1);
    popup->BringToFront();
    g_props.shown = serial;
    UpdateItemPropsGump(0);
    if (mode == kSingleClick) {
        g_props.singleClickArmed = true;
        g_props.singleClickDeadline = Now() + SingleClickLifetime(serial);
    }
    g_props.hoverPending = false;
}

void HideItemProperties()
{
    g_props.hoverPending = false;
    const int mode = Mode();
    // A clicked pop-up outlives the pointer leaving the object; it goes once its time is over.
    if (mode == kSingleClick && g_props.singleClickArmed && !Reached(g_props.singleClickDeadline))
        return;
    CNewItemPropGump* popup = FindItemPropsGump();
    if (!popup)
        return;
    if (!popup->minimised && mode != kAlwaysUp) {
        popup->Minimise();
        if (CRichTextGump* view = LiveView(g_props.titleView))
            view->visible = false;
        if (CRichTextGump* view = LiveView(g_props.bodyView))
            view->visible = false;
        popup->Render();
        g_props.shown = 0;
        popup->visible = IconsOn();
    }
    ReturnToIcon(*popup);
    g_props.hovered = 0;
}

void ItemPropsTick()
{
    const int mode = Mode();
    if (CNewItemPropGump* popup = FindItemPropsGump()) {
        const bool hidden = (mode == kFollowMouse || mode == kSingleClick) && popup->minimised && !IconsOn();
        popup->visible = !hidden;
    }
    if (mode == kSingleClick) {
        if (g_props.singleClickArmed && Reached(g_props.singleClickDeadline))
            HideItemProperties();
    } else if (g_props.hoverPending && Reached(g_props.hoverDeadline)) {
        // The deadline has passed and the serial is the awaited one, so this call gets past the
        // hover wait.
        ShowItemProperties(g_props.hovered, 0, 1);
    }
}

void UpdateItemPropsGump(uint8_t onlyWhenOpen)
{
    const int mode = Mode();
    // An update restarts the lifetime, counted from now with the current property list.
    if (mode == kSingleClick)
        g_props.singleClickDeadline = Now() + SingleClickLifetime(g_props.shown);
    CNewItemPropGump* popup = FindItemPropsGump();
    if (!popup || (popup->minimised && onlyWhenOpen))
        return;
    popup->titleText = popup->GetTitleText(true);
    popup->bodyText = popup->GetBodyText(true);

    int w = 0, h = 0;
    popup->MeasureTexts(w, h);
    int newWidth = 0, newHeight = 0;
    // For a measured 220 by 60, Always Up gives its minimum of 278 by 144, At Icon 228 by 84 and
    // the pointer modes 220 by 82.
    if (mode == kAlwaysUp) {
        h = std::max(h, 120);
        newWidth = w < 270 ? 278 : w + 8;
        newHeight = h + 24;
    } else if (mode == kAtIcon) {
        newWidth = w + 8;
        newHeight = h + 24;
    } else {
        newWidth = w;
        newHeight = h + 22;
        // Made while the pop-up is still collapsed at its own place, which the icon takes over
        // before the pop-up moves to the pointer.
        if (IconsOn() && !popup->icon && popup->minimised)
            popup->icon = new CItemPropertiesIconGump(popup->x, popup->y, popup);
    }

    if (!popup->minimised && mode != kAlwaysUp)
        popup->Minimise();
    popup->Restore();
    popup->width = newWidth;
    popup->height = newHeight;
    popup->rowPitch = newWidth;

    // A refresh with onlyWhenOpen set changes text and size but leaves the pop-up where it is.
    if (!onlyWhenOpen) {
        if (mode == kFollowMouse || mode == kSingleClick) {
            int px = 0, py = 0;
            if (mode == kFollowMouse)
                GetMouseHotSpot(px, py);
            else
                GetLastPressPosition(px, py);
            // Tried first to the lower left of the pointer, 10 pixels off. If KeepOnScreen pushes
            // it over the pointer, it flips: with the pointer at x 100 and a width of 220, x
            // starts at -130, and if that becomes 0, which is above -120, the pop-up goes to 110.
            // The vertical test works the same way and flips it above the pointer.
            popup->x = px - newWidth - 10;
            popup->y = py + 10;
            popup->KeepOnScreen();
            bool changed = false;
            if (popup->x > px - newWidth) {
                popup->x = px + 10;
                changed = true;
            }
            if (popup->y < py + 10) {
                popup->y = py - newHeight;
                changed = true;
            }
            if (changed)
                popup->KeepOnScreen();
        } else {
            popup->x = g_props.homeX;
            popup->y = g_props.homeY;
            popup->KeepOnScreen();
            g_props.homeX = popup->x;
            g_props.homeY = popup->y;
        }
    }

    // The views are sized without drawing: the pop-up's Render below gives both their texts, which
    // draws them.
    if (CRichTextGump* view = LiveView(g_props.titleView)) {
        view->SetRect(4, 4, newWidth - 8, 24, false);
        view->visible = true;
    }
    if (CRichTextGump* view = LiveView(g_props.bodyView)) {
        // A pointer-mode pop-up with no body has h 0 and a height of 22, which leaves -2 for this
        // view, so it is neither sized nor shown.
        const bool shown = (popup->hasBody || mode == kAtIcon || mode == kAlwaysUp) && newHeight - 24 > 0;
        if (newHeight - 24 > 0)
            view->SetRect(4, 20, newWidth - 8, newHeight - 24, false);
        view->visible = shown;
    }
    popup->visible = true;
    if (popup->closeButton && IsValidGump(popup->closeButton))
        popup->closeButton->x = newWidth - 21;
    // Last, because it draws with the texts, size and hasBody settled above.
    popup->Render();
}

void RefreshItemPropertiesOf(uint32_t serial)
{
    CNewItemPropGump* popup = FindItemPropsGump();
    if (popup && !popup->minimised && serial != 0 && serial == g_props.shown)
        UpdateItemPropsGump(0);
}

void SetItemPropsMode(int mode, uint8_t save)
{
    if (mode < 0 || mode >= 4)
        mode = 0;
    // Saving the setting selects the mode again through the option's own reaction.
    if (g_props.changingMode) {
        GetOptions().itemPropsModeIndex = mode;
        return;
    }
    g_props.changingMode = true;
    GetOptions().itemPropsModeIndex = mode;
    // Single Click asks for a deferred property list only when an object is clicked, so waiting
    // requests are dropped; the other modes queue the deferred ones.
    if (mode == kSingleClick)
        CancelPendingPropertyRequests();
    else
        QueueDeferredPropertyLists();
    if (save) {
        const std::string text = kModeTexts[mode];
        SetStringOption(u"ItemPropsMode", std::u16string(text.begin(), text.end()));
    }
    if (CNewItemPropGump* popup = FindItemPropsGump()) {
        if (mode == kAlwaysUp) {
            g_props.hoverPending = true;
            g_props.hoverDeadline = Now();
            // Always Up has no hover wait, so this opens a collapsed pop-up at once, even with
            // shown at 0.
            ShowItemProperties(g_props.shown, 0, 1);
        } else if (popup->minimised) {
            popup->Render();
        } else {
            popup->Collapse();
        }
        // The icon carries the old mode's art, so it goes, and a later opening makes a new one.
        // When the icon's own double click led here, this deletes the caller.
        ReturnToIcon(*popup);
    }
    if (mode == kAtIcon)
        g_props.shown = 0;
    g_props.changingMode = false;
}

int GetItemPropsMode() { return Mode(); }

uint32_t ItemPropsShownSerial() { return g_props.shown; }
uint32_t ItemPropsHoveredSerial() { return g_props.hoverPending ? g_props.hovered : 0; }

void GetItemPropsHome(int& x, int& y)
{
    x = g_props.homeX;
    y = g_props.homeY;
}

void SetItemPropsHome(int x, int y)
{
    g_props.homeX = x;
    g_props.homeY = y;
}

// Drops the view pointers without deleting the views, which belong to their pop-up.
void ResetItemPropsForTest() { g_props = ItemPropsState {}; }
