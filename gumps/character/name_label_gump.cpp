/*
 * Draws a small framed name plate over world objects and turns mouse input on it into actions on
 * the object. SetAllNamesShown walks the world list, builds labels for the objects WantsLabel
 * accepts and records them in g_labels by serial. The destructor takes back both that entry and
 * the object's pointer to the label, so a label can delete itself without leaving either behind.
 * Presses feed clickState, from which the release, tick and captured-move handlers tell a single
 * click, a double click and a drag apart.
 */
#include "gumps/character/name_label_gump.h"

#include <array>
#include <cstdlib>
#include <map>
#include <string>

#include "app/login_steps.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "render/draw_grid.h"
#include "render/equipment_order.h"
#include "render/item_draw.h"
#include "render/unicode_fonts.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

constexpr std::array<int, 9> kFrameArts = { 9400, 9401, 9402, 9403, 9404, 9405, 9406, 9407, 9408 };
constexpr int kDragThreshold = 4;
constexpr int kTargetCursor = 19;

bool g_shown = false;
// Holds plain pointers by object serial and does not delete them itself; ~CNameLabelGump removes
// the entry through RemoveAllNamesLabel.
std::map<uint32_t, CNameLabelGump*> g_labels;

// In scroll space the object's bounds meet the game area.
bool IsOnScreen(const CWorldObject* object)
{
    if (!object->m_placed)
        return false;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const WorldRect& b = object->m_bounds;
    // The edges count as on screen: with scrollX 1000 and a window 800 wide, an object ending at
    // 1000 or starting at 1800 still passes.
    return b.right >= grid.scrollX && b.left <= grid.scrollX + GetGameWindowWidth() && b.bottom >= grid.scrollY
        && b.top <= grid.scrollY + GetGameWindowHeight();
}

// The label's place over the object, in world-view pixels.
void LabelPlace(const CWorldObject* object, int& x, int& y)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const WorldRect& b = object->m_bounds;
    // Centred over the object: bounds from 1000 to 1044 with scrollX 900 give 1022 - 71 - 900 =
    // 51. The label's bottom edge then rests on the top of the bounds.
    x = (b.left + b.right) / 2 - kNameLabelWidth / 2 - grid.scrollX;
    y = b.top - kNameLabelHeight - grid.scrollY;
}

bool WantsLabel(const CDynamicItem* object, bool mobilesOnly)
{
    const bool mobile = object->IsMobile();
    if (mobilesOnly && !mobile)
        return false;
    if (!object->IsMovable() && !mobile && !dynamic_cast<const CContainerItem*>(object))
        return false;
    if ((object->m_flags & 0x80) != 0 || object->m_parent)
        return false;
    // The graphic is tested for non-mobiles only, so a mobile keeps its label whatever its graphic
    // is.
    if (!mobile && (object->m_graphic == 0 || IsNoDrawGraphic(object->m_graphic)))
        return false;
    return IsOnScreen(object);
}

std::u16string Widen(std::string_view text)
{
    std::u16string wide;
    wide.reserve(text.size());
    // The step through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // U+00E9, not U+FFE9.
    for (const char c : text)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return wide;
}

} // namespace

// ---- The label ----------------------------------------------------------------------------------------------------

CNameLabelGump::CNameLabelGump(CDynamicItem* object)
{
    serial = object->GetSerial();
    ownerObject = object;
    ownerSerial = serial;
    width = kNameLabelWidth;
    height = kNameLabelHeight;
    rowPitch = kNameLabelWidth;
    AllocateFrame(0, width, height);
    object->m_nameLabel = this;
    DrawFrame(0);
    if (object->IsMobile()) {
        // A mobile's label starts as a bare frame. The constructor only sends the name request and
        // returns, so the text has to come later through SetText8 or SetTextW.
        std::array<uint8_t, 16> request {};
        if (BuildNameRequestMessage(request, serial))
            SendGameMessage(request);
        DrawFrame(GetNotorietyHue(static_cast<const CMobile*>(object)));
        return;
    }
    // The name sources are tried in order and the first with text wins: the property title, the
    // name with its article, then the plain name. If none has any, the frame stays blank.
    if (const std::u16string title = PropertyTitlePlainText(serial); !title.empty()) {
        SetTextW(title);
        return;
    }
    const CNarrowString withArticle = object->GetNameWithArticle();
    if (withArticle.Length() > 0) {
        SetText8(withArticle.GetBuffer());
        return;
    }
    const CWideString plain = object->GetName();
    if (plain.GetBuffer())
        SetTextW(plain.GetBuffer());
}

CNameLabelGump::~CNameLabelGump()
{
    // The object may be gone, or may already point to a newer label; in both cases its pointer
    // must be left alone.
    if (CDynamicItem* object = Object(); object && object->m_nameLabel == this)
        object->m_nameLabel = nullptr;
    RemoveAllNamesLabel(serial, this);
}

CDynamicItem* CNameLabelGump::Object() const
{
    // ownerObject can outlive the object it points to, so it is checked against the live objects
    // before use. Go through Object() instead of reading the pointer directly, and expect null.
    if (ownerObject && IsLiveObject(ownerObject))
        return static_cast<CDynamicItem*>(ownerObject);
    return nullptr;
}

void CNameLabelGump::DrawFrame(int hue)
{
    if (GumpImage* frame = GetFrame(0))
        frame->Clear();
    DrawGumpArt(0, 0, width, height, kFrameArts, true, hue, 0);
}

void CNameLabelGump::SetText8(std::string_view text) { SetTextW(Widen(text)); }

void CNameLabelGump::SetTextW(std::u16string_view text)
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    const CDynamicItem* object = Object();
    DrawFrame(object && object->IsMobile() ? GetNotorietyHue(static_cast<const CMobile*>(object)) : 0);
    // The selected font is shared by all text drawing, so it must be put back at the end; a return
    // added in between would leave font 1 selected for others.
    const int previous = GetUnicodeFontIndex();
    SelectUnicodeFont(1);
    std::u16string shown(text);
    int textWidth = 0, textHeight = 0, third = 0;
    MeasureUnicodeText(shown, textWidth, textHeight, third);
    // Long names lose characters from the end until they fit with "...".
    for (size_t n = text.size(); textWidth > kNameLabelWidth - 5 && n >= 5; --n) {
        // A 20-character name is first tried as 16 characters plus the dots, then 15, and so on.
        // The last try, at n = 5, keeps one character; names shorter than five are never cut.
        shown = std::u16string(text.substr(0, n - 4)) + u"...";
        MeasureUnicodeText(shown, textWidth, textHeight, third);
    }
    DrawUnicodeText(frame->View(), shown, (kNameLabelWidth - textWidth) / 2,
        (kNameLabelHeight - textHeight) / 2 + third + 1, ScreenColour(0x7FFF), { 0, 0, frame->width, frame->height });
    SelectUnicodeFont(previous);
}

void CNameLabelGump::UpdatePosition()
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    // A label under the pointer is left as it is here, even if its object is gone; Update still
    // ends it.
    if (GumpAtPoint(hx, hy, nullptr, false) == this)
        return;
    CDynamicItem* object = Object();
    if (!object)
        return;
    if (!IsOnScreen(object)) {
        // No member may be touched after this, and callers must check the pointer again with
        // IsValidGump.
        delete this;
        return;
    }
    int nx = 0, ny = 0;
    LabelPlace(object, nx, ny);
    MoveTo(nx, ny, false);
}

void CNameLabelGump::Draw(const GumpRect& clip)
{
    // Leaving the screen or the world ends the label at the next update; until then it is not drawn.
    const CDynamicItem* object = Object();
    if (!object || !IsOnScreen(object))
        return;
    int nx = 0, ny = 0;
    LabelPlace(object, nx, ny);
    // The place is worked out again for this draw, so the label follows its object and the scroll
    // position even between calls of UpdatePosition.
    x = nx;
    y = ny;
    CGump::Draw(clip);
}

bool CNameLabelGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CNameLabelGump::Update()
{
    const CDynamicItem* object = Object();
    if (!object || !IsOnScreen(object)) {
        // Capture goes first, so that no mouse input is still directed at a deleted gump.
        ReleaseMouseCaptureOf(this);
        delete this;
    }
}

void CNameLabelGump::OnLeftButtonDown(int px, int py)
{
    leftHeld = true;
    CountPress(clickState, firstPressTime);
    pressX = px;
    pressY = py;
    SetMouseCapture(this);
}

void CNameLabelGump::SingleClick()
{
    // Cleared before acting, so OnMouseTick cannot fire the same click again.
    clickState = 0;
    CDynamicItem* object = Object();
    if (GetTargetModeState().active) {
        if (object)
            SelectTargetObject(object);
    } else {
        RequestPopupMenu(serial);
    }
}

// A release after one press usually does nothing yet: clickState stays 1 and OnMouseTick fires the
// click once no second press can follow. With a target cursor the click is answered at once.
void CNameLabelGump::OnLeftButtonUp(int, int)
{
    BringToFront();
    leftHeld = false;
    if (dragging) {
        dragging = false;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        if (CDynamicItem* object = Object()) {
            ActivateWorldObject(object);
        } else {
            ReleaseMouseCaptureOf(this);
            delete this;
            return;
        }
    } else if ((!pressHandled && clickState == 0) || GetTargetModeState().active) {
        SingleClick();
    }
    pressHandled = false;
    ReleaseMouseCaptureOf(this);
}

void CNameLabelGump::OnMouseTick()
{
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (clickState != 1 || platform::GetTickCount32() - firstPressTime <= platform::GetDoubleClickTime())
        return;
    clickState = 0;
    // A button held past the double-click time is marked as dragging, so its release fires no
    // click.
    if (leftHeld) {
        dragging = true;
        return;
    }
    // The single click waited for a second press that did not come.
    SingleClick();
}

void CNameLabelGump::HandleCapturedMouseMove(int px, int py)
{
    if (!leftHeld || clickState <= 0)
        return;
    // Movement up to 4 pixels on both axes is still a click; from a press at 50, 54 does nothing
    // and 55 starts the drag. Clearing clickState below makes that happen once per press.
    if (std::abs(px - pressX) <= kDragThreshold && std::abs(py - pressY) <= kDragThreshold)
        return;
    dragging = true;
    clickState = 0;
    CDynamicItem* object = Object();
    if (!object) {
        ReleaseMouseCaptureOf(this);
        delete this;
        return;
    }
    CMapGump::DragStatusBarOff(object);
}

void CNameLabelGump::OnRightButtonUp(int, int)
{
    // The destructor drops the map entry, but SetAllNamesShown makes no new label for the object
    // until the view is switched off and on again.
    ReleaseMouseCaptureOf(this);
    delete this;
}

void CNameLabelGump::OnMouseMove(int, int) { SetCursorKind(GetTargetModeState().active ? kTargetCursor : 0); }

// ---- The all-names view ---------------------------------------------------------------------------------------------

void SetAllNamesShown(bool shown, bool mobilesOnly)
{
    // While the view stays on, nothing is scanned again: objects that appear later get no label
    // here, and a changed mobilesOnly has no effect.
    if (shown == g_shown)
        return;
    g_shown = shown;
    if (!shown) {
        // Each label leaves the map as it dies.
        while (!g_labels.empty()) {
            CNameLabelGump* label = g_labels.begin()->second;
            // Each pass must shrink the map. Deleting a live label does so through its destructor;
            // a stale pointer's entry has to be erased by hand or the loop would not end.
            if (IsValidGump(label))
                delete label;
            else
                g_labels.erase(g_labels.begin());
        }
        return;
    }
    int made = 0;
    for (CDynamicItem* object = GetWorldLists().worldHead; object && made < kMaxNameLabels;
         object = object->m_worldNext) {
        if (!WantsLabel(object, mobilesOnly) || g_labels.count(object->GetSerial()))
            continue;
        auto* label = new CNameLabelGump(object);
        int x = 0, y = 0;
        LabelPlace(object, x, y);
        label->MoveTo(x, y, false);
        label->AddToParent(nullptr);
        g_labels[object->GetSerial()] = label;
        ++made;
    }
}

bool AreAllNamesShown() { return g_shown; }

CNameLabelGump* FindAllNamesLabel(uint32_t serial)
{
    const auto it = g_labels.find(serial);
    return it != g_labels.end() ? it->second : nullptr;
}

void RemoveAllNamesLabel(uint32_t serial, const CGump* label)
{
    if (const auto it = g_labels.find(serial); it != g_labels.end() && it->second == label)
        g_labels.erase(it);
}

void UpdateAllNamesLabels()
{
    // Copied first: a label that leaves the screen deletes itself and its entry.
    std::vector<CNameLabelGump*> labels;
    for (const auto& [serial, label] : g_labels)
        labels.push_back(label);
    for (CNameLabelGump* label : labels)
        if (IsValidGump(label))
            label->UpdatePosition();
}

void UpdateAllNamesFromKeys()
{
    const uint32_t held = platform::CurrentKeyModifiers();
    const bool keys = (held & platform::kModCtrl) && (held & platform::kModShift);
    // Letting go of either key, leaving the game or turning the option off all give false, which
    // removes the labels.
    SetAllNamesShown(GetOptions().objectHandles && IsInGame() && keys, false);
}
