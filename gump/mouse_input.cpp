#include "gump/mouse_input.h"

#include <array>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/utilities.h"
#include "data/language.h"
#include "data/map_view.h"
#include "gump/cursor.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/text_popup_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "render/picking.h"
#include "render/view_state.h"
#include "render/world_object.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

struct PopupHelpState {
    int step = 0;
    // The object under the pointer and its serial: its address may be taken by the next object
    // once it is deleted, so the object counts only while it still carries the serial.
    const CWorldObject* object = nullptr;
    uint32_t serial = 0;
    uint32_t time = 0;
    int lastX = -1;
    int lastY = -1;
};

struct MouseInputState {
    CGump* capture = nullptr;
    CGump* hovered = nullptr;
    int previousX = 0;
    int previousY = 0;
    bool leftDown = false;
    bool rightDown = false;
    bool shiftAtLeftRelease = false;
    int lastPressX = 0;
    int lastPressY = 0;
    uint32_t pressedSerial = 0;
    PopupHelpState popup;
};

MouseInputState g_mouse;

// The pointer position for a point the window procedure reports, then the hot spot it makes.
void StorePointer(int x, int y, int& hx, int& hy)
{
    SetPointerPosition(x, y);
    GetMouseHotSpot(hx, hy);
}

bool IsChildOfHelpPopup(const CGump* gump)
{
    const CGump* popup = HelpTextPopupGump();
    return popup && gump->parent == popup;
}

uint32_t DynamicSerial(const CWorldObject* object)
{
    if (!IsLiveObject(object) || !object->IsDynamic())
        return 0;
    const auto* item = dynamic_cast<const CDynamicItem*>(object);
    return item ? item->GetSerial() : 0;
}

// The world object the popup help may explain: a live dynamic game object under the hot spot.
const CWorldObject* PopupHelpObjectAt(int hx, int hy)
{
    int ox = 0, oy = 0;
    GetWorldViewOffset(ox, oy);
    const auto& pick = GetWorldWindowHooks().pickWorldObjectAt;
    // Land is never a game object, so the test below leaves it out.
    const CWorldObject* object = pick ? pick(hx - ox, hy - oy) : nullptr;
    if (!IsLiveObject(object) || !object->IsGameObject() || !object->IsDynamic())
        return nullptr;
    return object;
}

// Asks for the help text of the remembered object while it lives (found by its serial when it is
// no longer where it was).
void SendHelpTextRequest(const PopupHelpState& popup)
{
    const uint32_t serial = popup.serial;
    if (serial == 0 || (DynamicSerial(popup.object) != serial && !FindObjectBySerial(serial)))
        return;
    std::array<uint8_t, 16> buffer {};
    if (BuildHelpTextRequestMessage(buffer, serial, GetLanguageCode() ? GetLanguageCode() : ""))
        SendGameMessage(buffer);
}

bool StrictlyInside(const CGump* gump, int x, int y)
{
    const GumpRect r = gump->ScreenRect();
    return x > r.left && x < r.right && y > r.top && y < r.bottom;
}

void UpdatePopupHelp()
{
    PopupHelpState& popup = g_mouse.popup;
    const ConfigOptions& options = GetOptions();
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    const CWorldObject* under = PopupHelpObjectAt(hx, hy);
    const uint32_t underSerial = DynamicSerial(under);
    if (underSerial == 0) {
        popup.object = nullptr;
        popup.serial = 0;
    }
    const uint32_t now = platform::GetTickCount32();
    CGump* helpPopup = HelpTextPopupGump();
    switch (popup.step) {
    case 0:
        popup.time = now;
        if (underSerial != 0 && underSerial != popup.serial) {
            popup.object = under;
            popup.serial = underSerial;
            popup.step = 1;
        }
        break;
    case 1:
        if (hx == popup.lastX && hy == popup.lastY
            && TickDelta(now, popup.time) >= static_cast<uint32_t>(GetHelpWindowSettings().delay)) {
            popup.step = 2;
        } else {
            popup.lastX = hx;
            popup.lastY = hy;
        }
        break;
    case 2:
        if (popup.serial != 0 && options.popupHelpEnabled)
            SendHelpTextRequest(popup);
        popup.time = now;
        popup.step = 3;
        break;
    case 3:
        if (helpPopup || TickDelta(now, popup.time) >= 2000)
            popup.step = 4;
        break;
    default:
        if (!(GetHelpWindowSettings().persistent && helpPopup))
            popup.step = 0;
        break;
    }
    helpPopup = HelpTextPopupGump();
    if (helpPopup && !StrictlyInside(helpPopup, hx, hy)) {
        const CGump* captured = GetMouseCapture();
        const bool dragging = GetDragGump() != nullptr;
        if (!dragging && !(captured && captured->parent == helpPopup))
            delete helpPopup;
    }
}

} // namespace

// ---- Capture and hover ----------------------------------------------------------------------------------

void SetMouseCapture(CGump* gump) { g_mouse.capture = gump && IsValidGump(gump) ? gump : nullptr; }
CGump* GetMouseCapture() { return g_mouse.capture; }

void ReleaseMouseCaptureOf(const CGump* gump)
{
    if (g_mouse.capture == gump)
        g_mouse.capture = nullptr;
}

CGump* GetHoveredGump() { return g_mouse.hovered; }

void ForgetHoveredGump(const CGump* gump)
{
    if (g_mouse.hovered == gump)
        g_mouse.hovered = nullptr;
}

void GetLastPressPosition(int& x, int& y)
{
    x = g_mouse.lastPressX;
    y = g_mouse.lastPressY;
}

uint32_t GetPressedObjectSerial() { return g_mouse.pressedSerial; }
bool IsLeftButtonDown() { return g_mouse.leftDown; }
bool IsRightButtonDown() { return g_mouse.rightDown; }
bool WasShiftHeldAtLeftRelease() { return g_mouse.shiftAtLeftRelease; }

bool GetTileAtScreenPoint(int x, int y, int& cellX, int& cellY)
{
    cellX = cellY = -1;
    // Land counts: a multi being placed over open ground stands on the land cell under the pointer.
    const CWorldObject* object = PickWorldObjectAt(x, y, false, false);
    if (!IsLiveObject(object))
        return false;
    cellX = object->m_x;
    cellY = object->m_y;
    return true;
}

void ResetMouseInputState() { g_mouse = MouseInputState {}; }

// ---- Buttons and the wheel ------------------------------------------------------------------------------

namespace {

// Every press and release first stores the pointer and closes a popup menu it missed.
void BeginButtonEvent(int x, int y, int& hx, int& hy)
{
    StorePointer(x, y, hx, hy);
    ClosePopupMenuUnlessAt(hx, hy);
}

// The operation at the target's local point (the screen point for the help pop-up's children).
void CallAt(CGump* target, int hx, int hy, void (CGump::*operation)(int, int), bool local = true)
{
    int lx = hx, ly = hy;
    if (local)
        target->ScreenToLocal(lx, ly);
    (target->*operation)(lx, ly);
}

// A press goes to the captured gump, or the gump hit becomes the capture; a gump that is not alive
// is dropped. Null when nothing takes the press.
CGump* PressTarget(CGump* (*hit)(int, int), int hx, int hy)
{
    if (!g_mouse.capture)
        g_mouse.capture = hit(hx, hy);
    if (!IsValidGump(g_mouse.capture))
        g_mouse.capture = nullptr;
    return g_mouse.capture;
}

// The release ends the capture even when the gump kept it or is gone, so a gump that forgot to let
// go never swallows every later press. A gump that handed it on keeps the hand-over. The drag
// picture is the exception: after a refused drop it stays and must go on following the pointer
// wherever it moves, also where its own pixels are see-through; it lets go when it goes.
void EndCaptureAfterRelease(const CGump* target)
{
    if (g_mouse.capture != target)
        return;
    if (target && IsValidGump(target) && target->IsDragGump())
        return;
    g_mouse.capture = nullptr;
}

CGump* LeftPressHit(int hx, int hy) { return GumpAtPoint(hx, hy, nullptr, true); }

} // namespace

void HandleLeftButtonDown(int x, int y)
{
    g_mouse.pressedSerial = 0;
    g_mouse.leftDown = true;
    int hx = 0, hy = 0;
    BeginButtonEvent(x, y, hx, hy);
    const bool captured = g_mouse.capture != nullptr;
    CGump* target = PressTarget(LeftPressHit, hx, hy);
    const bool container = target && target->IsContainerGump();
    if (target)
        CallAt(target, hx, hy, &CGump::OnLeftButtonDown);
    g_mouse.lastPressX = hx;
    g_mouse.lastPressY = hy;
    if (!target && !captured) {
        g_mouse.pressedSerial = DynamicSerial(PickSelectableObjectAt(hx, hy, false));
    } else if (container && IsValidGump(target)) {
        int lx = hx, ly = hy;
        target->ScreenToLocal(lx, ly);
        g_mouse.pressedSerial = DynamicSerial(static_cast<CContainerGump*>(target)->ItemAt(lx, ly));
    }
}

void HandleLeftButtonUp(int x, int y)
{
    g_mouse.leftDown = false;
    g_mouse.shiftAtLeftRelease = (platform::CurrentKeyModifiers() & platform::kModShift) != 0;
    int hx = 0, hy = 0;
    BeginButtonEvent(x, y, hx, hy);
    CGump* target = g_mouse.capture;
    if (!target)
        return;
    if (IsValidGump(target))
        CallAt(target, hx, hy, &CGump::OnLeftButtonUp, !IsChildOfHelpPopup(target));
    EndCaptureAfterRelease(target);
}

void HandleRightButtonDown(int x, int y)
{
    g_mouse.rightDown = true;
    int hx = 0, hy = 0;
    BeginButtonEvent(x, y, hx, hy);
    if (CGump* target = PressTarget(GumpAtPointForRightClick, hx, hy))
        CallAt(target, hx, hy, &CGump::OnRightButtonDown);
}

void HandleRightButtonUp(int x, int y)
{
    g_mouse.rightDown = false;
    int hx = 0, hy = 0;
    BeginButtonEvent(x, y, hx, hy);
    if (CGump* target = g_mouse.capture) {
        // A help pop-up's child lets the release go without a call.
        if (IsValidGump(target) && !IsChildOfHelpPopup(target))
            CallAt(target, hx, hy, &CGump::OnRightButtonUp);
        EndCaptureAfterRelease(target);
    }
    if (CGump* popup = HelpTextPopupGump(); popup && StrictlyInside(popup, hx, hy))
        delete popup;
}

void HandleMouseWheel(int notches)
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    ClosePopupMenuUnlessAt(hx, hy);
    CGump* target = g_mouse.capture ? g_mouse.capture : GumpAtPointForRightClick(hx, hy);
    if (!IsValidGump(target)) {
        g_mouse.capture = nullptr;
        return;
    }
    g_mouse.capture = nullptr;
    int lx = hx, ly = hy;
    target->ScreenToLocal(lx, ly);
    target->OnMouseWheel(lx, ly, notches);
}

// ---- Hover ---------------------------------------------------------------------------------------------

void UpdateMouseHover()
{
    TraceHook("UpdateMouseHover");
    RefreshCursorContext();
    // The pointer as the window last reported it; the timer usually has it already.
    const platform::PointerPoint pointer = platform::GetPointerPosition();
    if (int hx = 0, hy = 0; (GetMouseHotSpot(hx, hy), hx != pointer.x || hy != pointer.y))
        SetPointerPosition(pointer.x, pointer.y);
    UpdatePopupHelp();

    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    if (CGump* captured = g_mouse.capture) {
        if (IsValidGump(captured)) {
            int lx = hx, ly = hy;
            captured->ScreenToLocal(lx, ly);
            captured->HandleCapturedMouseMove(lx, ly);
        } else {
            g_mouse.capture = nullptr;
        }
    }

    CGump* current = GumpAtPoint(hx, hy, nullptr, false);
    CGump* previous = GumpAtPoint(g_mouse.previousX, g_mouse.previousY, nullptr, true);
    if (previous && previous != current && previous->IsGenericGump())
        previous->OnMouseMove(-1, -1);
    g_mouse.previousX = hx;
    g_mouse.previousY = hy;
    // The calls above may have closed the gump under the pointer.
    if (current && !IsValidGump(current))
        current = nullptr;

    CWorldObject*& highlighted = HighlightedObject();
    if (highlighted && current != GetWorldViewGump()) {
        if (IsLiveObject(highlighted))
            InvalidateWorldObject(highlighted);
        highlighted = nullptr;
    }

    if (CGump* hovered = g_mouse.hovered; hovered && hovered != current) {
        if (IsValidGump(hovered))
            hovered->OnMouseLeave();
        if (current && !IsValidGump(current))
            current = nullptr;
    }
    g_mouse.hovered = current;
    if (current) {
        int lx = hx, ly = hy;
        current->ScreenToLocal(lx, ly);
        current->OnMouseMove(lx, ly);
        if (IsValidGump(current))
            current->OnMouseTick();
    }
    // A captured gump under the pointer gets two ticks, as it always has.
    if (CGump* captured = g_mouse.capture; captured && IsValidGump(captured))
        captured->OnMouseTick();
}
