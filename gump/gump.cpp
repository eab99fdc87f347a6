/*
 * Implements the base of every window: its lifetime, place, pictures and hit testing, with mostly
 * empty default handlers for input. Gumps point at each other and at world objects with raw
 * pointers, so each one enters a table of live gumps when constructed and leaves it when deleted,
 * and IsValidGump consults that table before a pointer is followed. Deletion first takes the gump
 * out of the tables and its sibling list, then runs the destructors, which clear the pointers held
 * elsewhere and delete the children. Coordinates are relative to the parent, and the conversions
 * to and from the screen walk up the parent chain. Walks over a gump list survive deletions
 * because the active cursors are chained and stepped off a gump that leaves.
 */
#include "gump/gump.h"

#include <algorithm>

#include "app/main_window.h"
#include "app/options.h"
#include "app/utilities.h"
#include "gump/cursor.h"
#include "gump/gump_art.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/tooltip_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/status_gump.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/world_objects.h"

namespace {

// Every live gump. A table of its own, as it is needed before start-up makes the object registry;
// an open table, as a window of many pieces (a mahjong board has 140) would otherwise allocate and
// free a node for each piece each time it opens and closes.
CObjectRegistry& LiveGumps()
{
    static CObjectRegistry live;
    return live;
}

// Head of the chain of walks in progress, linked through outer_; null when nothing is being
// walked.
GumpWalkCursor* g_innermostCursor = nullptr;

// Two tables are kept: IsValidGump asks the gumps' own one, while the general one serves checks
// over live objects of every kind. LeaveLists undoes both.
void Register(CGump* gump)
{
    LiveGumps().OnObjectCreated(gump, LiveKind::kGump);
    RegisterLiveObject(gump, LiveKind::kGump);
}

// The world object's pointers back to a dying gump are cleared, so the object never reaches a
// freed window through them.
void ForgetOwnerPointers(CWorldObject* owner, const CGump* gump)
{
    // The owner may have been freed before its gump. This check must come before the dynamic_cast,
    // which reads the object itself.
    if (!IsLiveObject(owner))
        return;
    auto* item = dynamic_cast<CDynamicItem*>(owner);
    if (!item)
        return;
    // Clears a pointer only if it still names the dying gump, so a newer window already stored
    // there is kept.
    auto forget = [gump](CGump*& pointer) {
        if (pointer == gump)
            pointer = nullptr;
    };
    for (CGump*& attached : item->m_attachedGumps)
        forget(attached);
    forget(item->m_nameLabel);
    forget(item->m_stackGump);
    if (auto* container = dynamic_cast<CContainerItem*>(item); container && owner->HasCellShift())
        forget(container->m_openGump);
    if (auto* map = dynamic_cast<CMapItem*>(item))
        forget(map->m_courseGump);
    if (auto* mobile = dynamic_cast<CMobile*>(item)) {
        forget(mobile->m_tradeGump);
    }
    if (auto* player = dynamic_cast<CPlayerMobile*>(item))
        forget(player->m_hoverGump);
}

} // namespace

// ---- Registry and walk cursors --------------------------------------------------------------------

bool IsValidGump(const CGump* gump)
{
    // The table is asked by address before m_guard is read, so a pointer to a freed gump is turned
    // down without touching its memory.
    if (!IsValidPointer(gump) || !LiveGumps().IsLive(gump))
        return false;
    return gump->m_guard == kLivenessGuard;
}

size_t LiveGumpCount() { return LiveGumps().LiveCount(); }

void DeleteGumpCallback(CGump& gump) { delete &gump; }

GumpWalkCursor::GumpWalkCursor(CGump* start, Direction direction)
    : next_(start)
    , direction_(direction)
    , outer_(g_innermostCursor)
{
    // Cursors form a stack: the constructor pushes and the destructor restores the outer one. They
    // must therefore end in reverse order of creation, as local variables do.
    g_innermostCursor = this;
}

GumpWalkCursor::~GumpWalkCursor() { g_innermostCursor = outer_; }

// Goes through every nested walk, not just the innermost, since an outer loop may be waiting on
// the same gump. The gump's next and prev must still name its neighbours when this is called.
void GumpWalkCursor::OnGumpLeaving(const CGump* gump)
{
    for (GumpWalkCursor* cursor = g_innermostCursor; cursor; cursor = cursor->outer_)
        if (cursor->next_ == gump)
            cursor->next_ = cursor->direction_ == kTowardBack ? gump->next : gump->prev;
}

// ---- Construction and destruction -----------------------------------------------------------------

CGump::CGump()
    : m_guard(kLivenessGuard)
{
    Register(this);
}

// The parent argument is ignored, so the new gump is not linked to anything yet. rowPitch is the
// width rounded up to a multiple of 8: 136 stays 136 and 137 becomes 144.
CGump::CGump(int px, int py, CGump* /*parent*/, CWorldObject* owner, int frameCount, int w, int h)
    : m_guard(kLivenessGuard)
    , rowPitch((w + 7) & ~7)
    , width(w)
    , height(h)
    , x(px)
    , y(py)
    , ownerObject(owner)
    , savedX(px)
    , savedY(py)
    , iconX(px)
    , iconY(py)
{
    // Makes empty slots only; GetFrame gives null for each until AllocateFrame fills it. A
    // negative count is taken as 0.
    frames.resize(static_cast<size_t>(std::max(frameCount, 0)));
    if (owner && owner->IsPlayer())
        artId = 0;
    // The owner's serial goes with it, so that LiveOwner never takes the next object made in the
    // owner's block for it.
    if (const auto* item = dynamic_cast<const CDynamicItem*>(owner))
        ownerSerial = item->GetSerial();
    Register(this);
}

CGump* CGump::CGumpWithGeometry(int px, int py, CGump* parent, CWorldObject* owner, int frameCount, int w, int h)
{
    return new CGump(px, py, parent, owner, frameCount, w, h);
}

// Gives the owner only while it is still the same object. A live object at the old address with
// another serial was made later in the reused block and counts as gone.
CWorldObject* CGump::LiveOwner() const
{
    if (!ownerObject || !IsLiveObject(ownerObject))
        return nullptr;
    // Without a recorded serial, the address being live is all that can be checked.
    if (ownerSerial == 0)
        return ownerObject;
    const auto* item = dynamic_cast<const CDynamicItem*>(ownerObject);
    return item && item->GetSerial() == ownerSerial ? ownerObject : nullptr;
}

// Out of line, so that the compiler pairs every gump allocation with the gump's own deletion.
void* CGump::operator new(size_t size) { return ::operator new(size); }
void CGump::operator delete(void* memory) { ::operator delete(memory); }

// A destroying delete receives the object still whole and must run the destructor itself. Leaving
// the lists first means IsValidGump already says no while the derived destructors run, so other
// code does not pick up a half-destroyed window.
void CGump::operator delete(CGump* gump, std::destroying_delete_t)
{
    // The cast finds the start of the complete object, which is the block to free. It relies on
    // the object's run-time type, so it has to come before the destructor.
    void* memory = dynamic_cast<void*>(gump);
    gump->LeaveLists();
    gump->~CGump();
    ::operator delete(memory);
}

// Runs twice for a gump ended by delete, once from operator delete and once at the end of the
// destructor. Every step here must therefore accept a gump that has already left.
void CGump::LeaveLists()
{
    LiveGumps().OnObjectDestroyed(this);
    UnregisterLiveObject(this);
    UnlinkFromSiblings();
}

CGump::~CGump()
{
    if (placeReserved_) {
        ReleaseScreenPosition(reservedX, reservedY);
        placeReserved_ = false;
    }
    // A walk standing on this gump goes on with the one behind it.
    GumpWalkCursor::OnGumpLeaving(this);
    // Capture, hover, focus and the managers' pointers are dropped before the children are
    // deleted, so nothing reached from a child's destructor is led back to this gump through them.
    ReleaseMouseCaptureOf(this);
    ForgetHoveredGump(this);
    ReleaseKeyboardFocusOf(this);
    ForgetWaitingGumpOwner(this);
    ForgetManagerPointers(this);
    if (ownerObject)
        ForgetOwnerPointers(ownerObject, this);

    {
        BulkDeletionScope bulk;
        // Each child unlinks itself, so the front child is always the next one to go.
        while (firstChild) {
            CGump* child = firstChild;
            // The links of an invalid child cannot be followed, so the rest of the chain is given
            // up.
            if (!IsValidGump(child)) {
                firstChild = nullptr;
                break;
            }
            delete child;
        }
    }

    // A gump that was not deleted through `delete` (a member, or one on the stack) leaves here.
    LeaveLists();
    // With the guard cleared, the last test in IsValidGump fails for this gump too.
    m_guard = 0;
}

// ---- Coordinates --------------------------------------------------------------------------------

void CGump::LocalToScreen(int& px, int& py) const
{
    // Adds the gump's own place and that of each ancestor: (5, 5) in a child at (10, 20) of a
    // window at (100, 50) becomes (115, 75). The walk stops at an invalid parent and keeps the sum
    // so far. The world view offset is added once, even if several gumps in the chain are
    // anchored.
    bool anchored = false;
    for (const CGump* g = this; g; g = g->parent) {
        if (!IsValidGump(g))
            break;
        px += g->x;
        py += g->y;
        anchored = anchored || g->IsWorldAnchored();
    }
    if (anchored) {
        int ox = 0, oy = 0;
        GetWorldViewOffset(ox, oy);
        px += ox;
        py += oy;
    }
}

void CGump::ScreenToLocal(int& px, int& py) const
{
    // The conversion is a plain shift, so the screen place of (0, 0) is the whole amount to
    // subtract.
    int dx = 0, dy = 0;
    LocalToScreen(dx, dy);
    px -= dx;
    py -= dy;
}

GumpRect CGump::ScreenRect() const
{
    // Right and bottom lie one past the last pixel, as RectsIntersect and ContainsPoint expect.
    int left = 0, top = 0;
    LocalToScreen(left, top);
    return { left, top, left + width, top + height };
}

// ---- Placement ----------------------------------------------------------------------------------

namespace {

// The box of a status bar's two party spell buttons in the bar's coordinates; false for any
// other gump or a bar without both buttons.
bool PartyPartsExtent(const CGump* gump, GumpRect& extent)
{
    const auto* bar = gump->IsStatusGump() ? dynamic_cast<const CStatusGump*>(gump) : nullptr;
    if (!bar)
        return false;
    bool any = false;
    for (CGump* part : bar->partyButtons) {
        // One missing button is enough to refuse, and MoveBy then falls back to its ordinary
        // limits. extent has meaning only when the result is true.
        if (!part || !IsValidGump(part))
            return false;
        const GumpRect r { part->x, part->y, part->x + part->width, part->y + part->height };
        extent = any ? GumpRect { std::min(extent.left, r.left), std::min(extent.top, r.top),
                                  std::max(extent.right, r.right), std::max(extent.bottom, r.bottom) }
                     : r;
        any = true;
    }
    return any;
}

} // namespace

void CGump::MoveTo(int newX, int newY, bool keepOnScreen) { MoveBy(newX - x, newY - y, keepOnScreen); }

void CGump::MoveBy(int dx, int dy, bool keepOnScreen)
{
    const int w = ShownWidth();
    const int h = ShownHeight();
    const int oldX = x, oldY = y;
    x += dx;
    y += dy;
    if (keepOnScreen) {
        int screenW = 0, screenH = 0;
        GetGumpScreenSize(screenW, screenH);
        GumpRect parts;
        if (PartyPartsExtent(this, parts)) {
            // A party member's bar is worked through its spell buttons: the far corner of those
            // stays 51 pixels inside the right and bottom edges and 50 pixels in from the left
            // and top, so the buttons can always be reached.
            x = std::max(std::min(x, screenW - 51 - parts.right), 50 - parts.right);
            y = std::max(std::min(y, screenH - 51 - parts.bottom), 50 - parts.bottom);
        } else {
            // At least 50 pixels stay on the screen, or the whole gump if it is smaller. On a
            // screen 800 wide, a width of 200 allows x from -150 to 750, and a width of 30 allows
            // 0 to 770.
            const int m = std::min(w, 50);
            const int n = std::min(h, 50);
            x = std::max(std::min(x, screenW - m), m - w);
            y = std::max(std::min(y, screenH - n), n - h);
        }
    }
    // Measured after the clamp, so attached gumps follow the distance really covered: a move of 30
    // cut to 10 shifts them by 10.
    const int movedX = x - oldX, movedY = y - oldY;
    if (movedX == 0 && movedY == 0)
        return;
    // Bark gumps in the top-level list have coordinates of their own and do not follow through the
    // parent chain, so they are shifted here by hand, without a clamp.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* g) {
        if (g != this && g->IsBarkGump() && g->AttachedToGump() == this) {
            g->x += movedX;
            g->y += movedY;
        }
    });
}

void CGump::ClampInsideParent()
{
    // The lower limit of 0 is applied last and wins, so a gump larger than its parent sits at the
    // parent's top left corner.
    if (parent && IsValidGump(parent)) {
        x = std::min(x, parent->width - width);
        y = std::min(y, parent->height - height);
    }
    x = std::max(x, 0);
    y = std::max(y, 0);
}

void CGump::KeepOnScreen()
{
    int w = 0, h = 0;
    // These kinds are checked with fixed sizes, and the property and buff windows with their
    // current width and height. Others are measured by their art, which need not match the width
    // field.
    if (IsOptionsGump() || IsPartyGump()) {
        w = 500;
        h = 400;
    } else if (IsHueGump()) {
        w = 290;
        h = 170;
    } else if (IsChatConversationGump()) {
        w = 300;
        h = 200;
    } else if (IsContextHelpGump()) {
        w = 400;
        h = 300;
    } else if (IsPropertyGump() || IsBuffIconsGump()) {
        w = width;
        h = height;
    } else {
        GetGumpArtSize(artId, w, h);
    }
    int screenW = 0, screenH = 0;
    // Unlike MoveBy, this brings the whole window in: x 700 with width 300 on a screen 800 wide
    // becomes 500. A window above the top edge is put at y 20, not 0.
    GetGumpScreenSize(screenW, screenH);
    if (x < 0)
        x = 0;
    else if (x + w > screenW)
        x = screenW - w;
    if (y < 0)
        y = 20;
    else if (y + h > screenH)
        y = screenH - h;
}

void CGump::Minimise()
{
    // Reserved coordinates of (0, 0) mean no place was ever taken. Once recorded they stay, so an
    // icon place is looked for only until one has been found.
    if (reservedX == 0 && reservedY == 0 && GetOptions().autoArrangeMinimized) {
        int fx = 0, fy = 0;
        if (FindFreeScreenPosition(fx, fy)) {
            reservedX = fx;
            reservedY = fy;
            placeReserved_ = true;
            iconX = fx;
            iconY = fy;
        }
    }
    // The window's place must be saved before x and y take the icon's. Call this only on a window
    // that is not minimised, or the icon's place would overwrite the saved one.
    savedX = x;
    savedY = y;
    minimised = 1;
    x = iconX;
    y = iconY;
}

void CGump::Restore()
{
    // The icon may have been dragged while minimised, so its present place is what the next
    // Minimise returns to.
    iconX = x;
    iconY = y;
    x = savedX;
    y = savedY;
    minimised = 0;
    // The reserved coordinates stay recorded, so the next minimise goes back to the icon place
    // without taking a new one.
    if (placeReserved_) {
        ReleaseScreenPosition(reservedX, reservedY);
        placeReserved_ = false;
    }
}

// ---- Frames -------------------------------------------------------------------------------------

GumpImage* CGump::GetFrame(int index) const
{
    // Null stands for an index out of range as well as for a slot not yet allocated. The gump
    // keeps ownership of the picture.
    if (index < 0 || static_cast<size_t>(index) >= frames.size())
        return nullptr;
    return frames[static_cast<size_t>(index)].get();
}

void CGump::InvertRect(int left, int top, int right, int bottom)
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // 16-bit colour uses all the bits in the 565 layout and the low 15 otherwise, so the mask
    // keeps the top bit clear there: 0x001F turns into 0x7FE0.
    const uint16_t mask = IsBackBuffer565() ? 0xFFFF : 0x7FFF;
    // The rectangle is cut to the picture, with right and bottom exclusive. One lying wholly
    // outside leaves the loops nothing to do.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int>(image->width));
    bottom = std::min(bottom, static_cast<int>(image->height));
    for (int py = top; py < bottom; ++py)
        for (int px = left; px < right; ++px) {
            uint16_t& p = image->pixels[static_cast<size_t>(py) * image->width + static_cast<size_t>(px)];
            // Zero counts as an empty pixel in hit tests, so an empty pixel gets the value 1
            // rather than the inverse.
            p = p == 0 ? 1 : static_cast<uint16_t>(~p & mask);
        }
}

GumpImage* CGump::AllocateFrame(int index, int w, int h)
{
    // A change of size replaces the picture, so pointers got earlier from GetFrame or GetPixels
    // for this slot must be fetched again. Growing the vector moves only the owning pointers, and
    // other frames stay where they are.
    if (index < 0)
        return nullptr;
    if (static_cast<size_t>(index) >= frames.size())
        frames.resize(static_cast<size_t>(index) + 1);
    std::unique_ptr<GumpImage>& frame = frames[static_cast<size_t>(index)];
    // A window drawn again at its size keeps its picture's storage: cleared, it is as good as new.
    if (frame && frame->width == std::clamp(w, 0, 0xFFFF) && frame->height == std::clamp(h, 0, 0xFFFF))
        frame->Clear();
    else
        frame = std::make_unique<GumpImage>(w, h);
    return frame.get();
}

// ---- Hit testing ----------------------------------------------------------------------------------

bool CGump::ContainsPoint(int px, int py)
{
    if (noHit)
        return false;
    // With art, the art's own size and pixels decide, and width, height and the frames play no
    // part.
    if (artId >= 0) {
        int w = 0, h = 0;
        GetGumpArtSize(artId, w, h);
        if (px < 0 || py < 0 || px >= w || py >= h)
            return false;
        return GetGumpArtPixel(artId, px, py) != 0;
    }
    if (px < 0 || py < 0 || px >= width || py >= height)
        return false;
    if (!IsTransparent())
        return true;
    const GumpImage* frame = GetFrame(currentFrame);
    // Without pixels the shape is the rectangle; outside its pixels nothing is hit.
    if (!frame)
        return true;
    return px < frame->width && py < frame->height
        && frame->pixels[static_cast<size_t>(py) * frame->width + static_cast<size_t>(px)] != 0;
}

// Finds the deepest gump under the point, with px and py relative to this gump. A child reaching
// outside its parent's shape cannot be hit there, because the parent is tested first.
CGump* CGump::HitTest(int px, int py, CGump* excluded)
{
    if (!ContainsPoint(px, py))
        return nullptr;
    for (CGump* child = firstChild; child; child = child->next) {
        // A broken child list makes the whole test fail, as the next link could not be read.
        if (!IsValidGump(child))
            return nullptr;
        if (!child->visible)
            continue;
        // Buttons belong either to the full or to the minimised view and count only in their own.
        if (child->IsButtonGump() && child->MinimisedViewMarker() != minimised)
            continue;
        // Page 0 children belong to every page; others count only while their page is shown.
        if (child->page != 0 && child->page != page)
            continue;
        const int cx = px - child->x, cy = py - child->y;
        // Children run from front to back, so the first match wins and those behind it are not
        // tried. The exclusion covers direct children only, as null is passed further down.
        if (child != excluded && child->ContainsPoint(cx, cy))
            return child->HitTest(cx, cy, nullptr);
    }
    return this;
}

// ---- Base bodies of the virtual operations ----------------------------------------------------------

uint16_t* CGump::GetPixels()
{
    GumpImage* frame = GetFrame(0);
    // Null also for a picture without pixels, so callers have a single case to check.
    return frame && !frame->pixels.empty() ? frame->pixels.data() : nullptr;
}

void CGump::OnLeftButtonDown(int, int) { }
void CGump::OnLeftButtonUp(int, int) { }
void CGump::OnRightButtonDown(int, int) { }
void CGump::OnRightButtonUp(int, int) { }
void CGump::ReservedPointerA(int, int) { }
void CGump::ReservedPointerB(int, int) { }
void CGump::OnMouseWheel(int, int, int) { }
void CGump::OnMouseMove(int, int) { SetCursorForKind(0); }

void CGump::OnMouseLeave()
{
    SetCursorKind(0);
    HideItemProperties();
}

void CGump::HandleCapturedMouseMove(int, int) { }
void CGump::OnMouseTick() { }
void CGump::OnThumbMoved(int, int, CGump*) { }
void CGump::OnThumbReleased(int, int, CGump*) { }
void CGump::Resize(int, int, int) { }
void CGump::ClickAt(int, int) { }
void CGump::OnKey(int) { }
void CGump::ReservedNotify(int) { }
void CGump::OnChildChanged(CGump*) { }
void CGump::OnTabKey() { }
void CGump::OnEnterKey() { }
void CGump::OnEscapeKey() { }
void CGump::OnChildPressed(CGump*) { }
void CGump::OnChildReleased(CGump*) { }
void CGump::Update() { }
void CGump::OnChoiceClosed() { }
bool CGump::OnDialogResult(int, const char16_t*, int) { return true; }
void CGump::OnChildActivated(CGump*) { }

CWideString& CGump::GetToolTipString(CWideString& out, int, int)
{
    // The gump's own tooltip number goes first, then its art number. With neither, out is left
    // empty, and text from an earlier call does not remain in it.
    const int number = tooltipCliloc != kNoTooltip ? tooltipCliloc : artId;
    out.Assign(u"");
    if (number != kNoTooltip && number != -1) {
        const std::u16string text = GetGumpArtTooltipText(number);
        out.Assign(text.c_str());
    }
    return out;
}

void CGump::OnCommand(int) { }
// Goes through the virtual OnCommand, so a derived gump handles its button by overriding that
// alone.
void CGump::DispatchButtonCommand() { OnCommand(commandId); }
bool CGump::AcceptsDrop() { return false; }
bool CGump::IsWorldAnchored() const { return false; }
void CGump::Collapse() { }
CGump* CGump::AttachedToGump() const { return nullptr; }

// ---- Rectangles and rows ----------------------------------------------------------------------------

bool RectsIntersect(const GumpRect& a, const GumpRect& b)
{
    // Strict comparisons mean that rectangles sharing only an edge do not meet: one ending at x 10
    // and one starting at x 10 give false.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IntersectRects(const GumpRect& a, const GumpRect& b, GumpRect& out)
{
    // Without overlap, out is set to all zeros rather than left as it was. Otherwise (0, 0, 10,
    // 10) and (5, 5, 20, 20) give (5, 5, 10, 10).
    if (!RectsIntersect(a, b)) {
        out = {};
        return false;
    }
    out = { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
        std::min(a.bottom, b.bottom) };
    return true;
}

// Both steps count pixels, not bytes, and may differ, so a picture can be copied into a wider
// surface: with a step of 144, row 2 starts at pixel 288. A null pointer on either side, or a row
// count of zero or less, copies nothing.
void CopyPixelRows(int rows, int w, const uint16_t* source, uint16_t* destination, int sourceStep, int destinationStep)
{
    if (!source || !destination)
        return;
    for (int r = 0; r < rows; ++r)
        SpanCopyNonZero(destination + static_cast<ptrdiff_t>(r) * destinationStep,
            source + static_cast<ptrdiff_t>(r) * sourceStep, w);
}
