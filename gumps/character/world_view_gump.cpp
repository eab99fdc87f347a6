#include "gumps/character/world_view_gump.h"

#include "app/options.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "data/map_view.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/game_area_edges.h"
#include "gumps/character/item_properties_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/view_state.h"
#include "render/world_object.h"
#include "housing/house_designer.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/multi_target_preview.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

CMapGump* g_worldView = nullptr;

bool Far(int ax, int ay, int bx, int by)
{
    return ax - bx > CMapGump::kDragSlop || bx - ax > CMapGump::kDragSlop || ay - by > CMapGump::kDragSlop
        || by - ay > CMapGump::kDragSlop;
}

bool DoubleClickTimeOver(uint32_t since) { return platform::GetTickCount32() - since > platform::GetDoubleClickTime(); }

// The object the dispatch recorded for the press, else the one under the press point.
CWorldObject* ObjectAtPress(int x, int y)
{
    if (const uint32_t serial = GetPressedObjectSerial())
        if (CWorldObject* object = FindObjectBySerial(serial))
            return object;
    return PickSelectableObjectAt(x, y, false);
}

// WalkTowardCell itself waits for the queued steps; a blocked walk keeps the step pending.
bool WalkCanQueue() { return !GetWalkState().blocked; }

} // namespace

CMapGump* GetWorldViewGump() { return g_worldView; }
void SetWorldViewGump(CMapGump* gump) { g_worldView = gump; }

void ShowWorldViewGump()
{
    if (g_worldView && IsValidGump(g_worldView))
        g_worldView->visible = true;
}

CMapGump::CMapGump()
{
    debugName = "map gump";
    x = y = 0;
    width = height = 0;
    artId = -1;
    visible = false;
    if (GetOptions().allowWindowResize)
        CreateGameAreaEdges();
}

CMapGump::~CMapGump()
{
    if (g_worldView == this)
        g_worldView = nullptr;
}

bool CMapGump::ContainsPoint(int px, int py)
{
    return px >= 0 && py >= 0 && px < GetGameWindowWidth() && py < GetGameWindowHeight();
}

CWorldObject* CMapGump::HighlightedMobile()
{
    if (highlightedMobile && !IsLiveObject(highlightedMobile))
        highlightedMobile = nullptr;
    return highlightedMobile;
}

CWorldObject* CMapGump::HighlightedItem()
{
    if (highlightedItem && !IsLiveObject(highlightedItem))
        highlightedItem = nullptr;
    return highlightedItem;
}

void CMapGump::ForgetHighlight(const CWorldObject* object)
{
    if (highlightedMobile == object)
        highlightedMobile = nullptr;
    if (highlightedItem == object)
        highlightedItem = nullptr;
    PublishHighlight();
}

void CMapGump::HighlightObject(CWorldObject* object)
{
    CWorldObject*& slot = object && object->IsMobile() ? highlightedMobile : highlightedItem;
    if (slot == object)
        return;
    if (slot && IsLiveObject(slot))
        InvalidateWorldObject(slot);
    slot = object;
    if (object)
        InvalidateWorldObject(object);
    PublishHighlight();
}

// The draw pass highlights one object: the mobile when there is one, else the item.
void CMapGump::PublishHighlight()
{
    CWorldObject* mobile = HighlightedMobile();
    HighlightedObject() = mobile ? mobile : HighlightedItem();
}

void CMapGump::StartDrag()
{
    dragging = true;
    pressConsumed = true;
    CWorldObject* object = ObjectAtPress(pressX, pressY);
    if (!object)
        return;
    DragStatusBarOff(object);
    // A new status bar or drag gump took the capture; the release will not come here.
    CGump* capture = GetMouseCapture();
    if (capture && capture != this) {
        dragging = false;
        leftClickState = 0;
    }
    const CPlayerMobile* player = GetPlayer();
    if (player && player->IsDead() && !(object->IsMobile() && capture != this)) {
        dragging = false;
        leftClickState = 0;
    }
}

// A first press still waiting: a click when the button is up, a drag while it is held.
void CMapGump::SettlePendingPress()
{
    leftClickState = 0;
    if (leftHeld)
        StartDrag();
    else if (!IsHouseDesignerPlacing())
        ClickWorldObject(pressX, pressY);
}

void CMapGump::OnLeftButtonDown(int px, int py)
{
    ReleaseKeyboardFocus();
    if (CMultiTargetPreview::Clear())
        return;
    leftHeld = true;
    if (leftClickState == 1) {
        leftClickState = 2;
    } else {
        leftClickState = 1;
        firstLeftPressTime = platform::GetTickCount32();
    }
    pressX = px;
    pressY = py;
    // The designer's placement tool places at its preview on the press.
    if (IsHouseDesignerPlacing())
        HouseDesignerClickCallback(nullptr);
}

void CMapGump::OnLeftButtonUp(int px, int py)
{
    leftHeld = false;
    if (dragging) {
        dragging = false;
        leftClickState = 0;
        pressConsumed = false;
        ReleaseMouseCaptureOf(this);
        return;
    }
    if (leftClickState == 2) {
        leftClickState = 0;
        DoubleClickWorldAt(px, py);
    } else if ((!pressConsumed && leftClickState == 0) || GetCursorKind() == kCursorTarget) {
        leftClickState = 0;
        // The press already placed the designer's piece; the release answers nothing more.
        if (!IsHouseDesignerPlacing())
            ClickWorldObject(px, py);
    }
    pressConsumed = false;
    ReleaseMouseCaptureOf(this);
}

void CMapGump::OnRightButtonDown(int px, int py)
{
    rightHeld = true;
    if (rightClickState != 0) {
        rightClickState = 2;
    } else {
        rightClickState = 1;
        firstRightPressTime = platform::GetTickCount32();
    }
    rightPressX = px;
    rightPressY = py;
    rightStepPending = true;
}

void CMapGump::OnRightButtonUp(int px, int py)
{
    rightHeld = false;
    if (rightClickState == 2) {
        rightClickState = 0;
        // The second press set a step of its own; taken at the next tick it would turn the player
        // off the path just found.
        rightStepPending = false;
        StartPathWalkTo(px, py);
    } else if (rightStepPending && rightClickState == 0 && WalkCanQueue()) {
        rightStepPending = false;
        if (ContainsPoint(pointerX, pointerY))
            WalkTowardCell(GetDirectionFromMouse(false), -1);
    }
    const CGump* capture = GetMouseCapture();
    if (!(capture && IsValidGump(capture) && capture->IsDragGump()))
        ReleaseMouseCaptureOf(this);
}

void CMapGump::OnMouseWheel(int, int, int) { SetMouseCapture(this); }

void CMapGump::OnMouseMove(int px, int py)
{
    HighlightedMobile();
    const bool targeting = GetTargetModeState().active;
    SetCursorKind(targeting ? kCursorTarget : kCursorAutomatic);
    pointerX = px;
    pointerY = py;
    CWorldObject* object = PickSelectableObjectAt(px, py, false);
    const CPlayerMobile* player = GetPlayer();
    if ((player && player->m_warMode) || targeting) {
        CWorldObject* candidate = object && object->IsMobile() && object != player ? object : nullptr;
        if (candidate != highlightedMobile) {
            if (HighlightedMobile())
                InvalidateWorldObject(highlightedMobile);
            highlightedMobile = candidate;
            if (candidate)
                InvalidateWorldObject(candidate);
        }
    }
    // Objects with property lists show them in the pop-up; only movable items are highlighted.
    CWorldObject* itemCandidate = nullptr;
    auto* server
        = object && object->IsDynamic() && object->IsGameObject() ? dynamic_cast<CDynamicItem*>(object) : nullptr;
    if (server && (server->IsMovable() || server->IsMobile() || server->IsCorpse() || IsPropertyListObject(server))) {
        const uint32_t serial = server->GetSerial();
        if (serial != ItemPropsShownSerial() && serial != ItemPropsHoveredSerial())
            ShowItemProperties(serial, 0, 1);
        if (server->IsMovable())
            itemCandidate = object;
    } else if (ItemPropsShownSerial() || ItemPropsHoveredSerial()) {
        // A hover that is still waiting ends too: the pointer left its object before the pop-up opened.
        HideItemProperties();
    }
    HighlightedItem();
    if (itemCandidate != highlightedItem) {
        if (highlightedItem)
            InvalidateWorldObject(highlightedItem);
        highlightedItem = itemCandidate;
        if (itemCandidate)
            InvalidateWorldObject(itemCandidate);
    }
    PublishHighlight();
    CHouseDesigner::UpdatePreviewAtCursor(false);
}

void CMapGump::OnMouseLeave()
{
    if (HighlightedMobile())
        InvalidateWorldObject(highlightedMobile);
    highlightedMobile = nullptr;
    const bool itemWasSet = highlightedItem != nullptr;
    if (HighlightedItem())
        InvalidateWorldObject(highlightedItem);
    highlightedItem = nullptr;
    PublishHighlight();
    // A mobile's pop-up (no highlighted item) closes too when the pointer leaves the view.
    if (itemWasSet || ItemPropsShownSerial() || ItemPropsHoveredSerial())
        HideItemProperties();
    CHouseDesigner::UpdatePreviewAtCursor(false);
    if (leftClickState == 1)
        SettlePendingPress();
}

void CMapGump::HandleCapturedMouseMove(int px, int py)
{
    // Dragging with the designer's placement tool places along the way.
    if (dragging && IsHouseDesignerPlacing())
        HouseDesignerClickCallback(nullptr);
    if (leftHeld && leftClickState != 0 && Far(px, py, pressX, pressY)) {
        leftClickState = 0;
        StartDrag();
    }
    if (rightHeld && rightClickState != 0 && Far(px, py, rightPressX, rightPressY))
        rightClickState = 0;
    pointerX = px;
    pointerY = py;
}

void CMapGump::OnMouseTick()
{
    if (rightHeld || rightStepPending) {
        rightStepPending = false;
        WalkTowardCell(GetDirectionFromMouse(true), -1);
    }
    if (rightClickState == 1 && DoubleClickTimeOver(firstRightPressTime))
        rightClickState = 0;
    if (leftClickState == 1 && DoubleClickTimeOver(firstLeftPressTime))
        SettlePendingPress();
}
