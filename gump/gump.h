#pragma once
// CGump: the base of every on-screen window and control. A gump is a rectangle placed relative to
// its parent, with optional frames of 16-bit pixels, an optional gump art id, an optional owner
// world object and a list of children. It is closed by deleting it. Its kind is answered by the
// kind predicates, so every subsystem finds its windows by walking the gump tree with them.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "app/wide_string.h"
#include "platform/back_buffer.h"
#include "render/gump_composition.h"

class CWorldObject;

// {left, top, right, bottom}, right and bottom exclusive.
using GumpRect = platform::SurfaceRect;

class CGump;
// A control's callback: an operation of its parent window, run with the parent as its object.
using GumpCallback = void (CGump::*)();

class CGump {
public:
    // No frames, every size and position 0, no links: for subclasses that size their bitmap
    // themselves.
    CGump();
    // Geometry constructor: position, size, owner and `frameCount` empty frame slots. The parent is
    // not linked here: the creator calls AddToParent. The art id is 0 for the player's gumps; a
    // server object's serial becomes the owner serial.
    CGump(int x, int y, CGump* parent, CWorldObject* owner, int frameCount, int width, int height);
    // The same as a named maker, for a plain gump that is a picture and its children (art gumps);
    // subclasses call the constructor.
    static CGump* CGumpWithGeometry(
        int x, int y, CGump* parent, CWorldObject* owner, int frameCount, int width, int height);
    // Releases the screen place, moves any walk past this gump, drops the focus, capture and hover,
    // forgets the owner's pointers here, deletes the children and unlinks.
    virtual ~CGump();
    // `delete gump` first takes the gump out of its list, every walk and the live registry, and
    // only then runs its destructors: nothing a destructor does (closing other windows, running a
    // close loop) can reach the dying gump through a list and delete it again.
    static void operator delete(CGump* gump, std::destroying_delete_t);
    static void* operator new(size_t size);
    // Frees the memory of a gump whose constructor threw (no destructor has run).
    static void operator delete(void* memory);
    CGump(const CGump&) = delete;
    CGump& operator=(const CGump&) = delete;

    // ---- Tree, coordinates and placement ----------------------------------------------------------

    // Links the gump at the front of the parent's children, or of the top-level list when the
    // parent is null. The flag has no effect.
    void AddToParent(CGump* parent, int flag = 0);
    // Moves the gump in its list to just in front of a sibling (one with the same parent); nothing
    // for any other gump.
    void PlaceInFrontOf(CGump* sibling);
    int GetX() const { return x; }
    int GetY() const { return y; }
    const char* GetDebugName() const { return debugName; }
    // Local to screen (adds every ancestor's position, and the world-view offset once for a
    // world-anchored chain) and back.
    void LocalToScreen(int& px, int& py) const;
    void ScreenToLocal(int& px, int& py) const;
    // The gump's rectangle on the screen.
    GumpRect ScreenRect() const;
    void MoveTo(int newX, int newY, bool keepOnScreen);
    // Moves the gump (children follow, their places are relative); with keepOnScreen at least 50
    // pixels of it (all of a smaller one) stay on the screen. Attached overhead texts move along.
    void MoveBy(int dx, int dy, bool keepOnScreen);
    void ClampInsideParent();
    // Brings a window whose art lies partly off the screen back inside.
    void KeepOnScreen();
    void Minimise();
    void Restore();
    // The frame's pixels, or null when the slot is empty or out of range.
    GumpImage* GetFrame(int index) const;
    // Makes frame `index` a cleared width x height image (adding slots as needed) and returns it.
    GumpImage* AllocateFrame(int index, int width, int height);
    // Composes a nine-part frame into frame 0 (made at the gump's size when missing) over the
    // rectangle: corners once, edges tiled along their sides, the centre tiled over the inside, each
    // clipped to the room left between the corners. Ids in the order top-left, top, top-right, left,
    // centre, right, bottom-left, bottom, bottom-right; 0 skips a part. With `transparent` colour 0 of
    // the art is skipped. A hue draws the parts hued; a second hue hues them by intensity.
    void DrawGumpArt(int left, int top, int rectWidth, int rectHeight, const std::array<int, 9>& ids, bool transparent,
        int hue, int secondHue);
    // Inverts left..right-1 x top..bottom-1 of frame 0, clipped to it: 0 becomes 1, any other pixel its
    // complement within 15 bits (16 in the 5-6-5 form), so a selected look never turns see-through.
    void InvertRect(int left, int top, int right, int bottom);
    // The size the gump shows: the minimised size while minimised.
    int ShownWidth() const { return minimised ? minimisedWidth : width; }
    int ShownHeight() const { return minimised ? minimisedHeight : height; }

    // The owner object while it is still the one this gump was opened for: a live world object
    // that, when the gump keeps an owner serial, still carries it; else null. The next object is
    // often made in a deleted owner's block, so the address alone proves nothing.
    CWorldObject* LiveOwner() const;

    // ---- Virtual operations ---------------------------------------------------------------------

    virtual void BringToFront(int keepFocus = 0);
    // The deepest visible child under the local point, or the gump itself; null when the gump's
    // shape does not contain the point.
    virtual CGump* HitTest(int px, int py, CGump* excluded);
    // The first pixel of frame 0, or null.
    virtual uint16_t* GetPixels();
    virtual void SaveBackground(const GumpRect& clip);
    virtual void Draw(const GumpRect& clip);
    // Pixel-exact shape test at a local point.
    virtual bool ContainsPoint(int px, int py);
    virtual void OnLeftButtonDown(int px, int py);
    virtual void OnLeftButtonUp(int px, int py);
    virtual void OnRightButtonDown(int px, int py);
    virtual void OnRightButtonUp(int px, int py);
    // Never sent by the mouse dispatch.
    virtual void ReservedPointerA(int px, int py);
    virtual void ReservedPointerB(int px, int py);
    virtual void OnMouseWheel(int px, int py, int notches);
    // The base shows the normal pointer.
    virtual void OnMouseMove(int px, int py);
    // The base goes back to the automatic cursor and ends an item-properties hover.
    virtual void OnMouseLeave();
    virtual void HandleCapturedMouseMove(int px, int py);
    virtual void OnMouseTick();
    virtual void OnThumbMoved(int position, int range, CGump* thumb);
    virtual void OnThumbReleased(int position, int range, CGump* thumb);
    virtual void Resize(int newWidth, int newHeight, int flag);
    virtual void ClickAt(int px, int py);
    // Characters (8, 9, 13, 27, printable) or 0xE000 + a virtual-key code.
    virtual void OnKey(int code);
    virtual void ReservedNotify(int value);
    // A child tells its window that its value changed.
    virtual void OnChildChanged(CGump* child);
    virtual void OnTabKey();
    virtual void OnEnterKey();
    virtual void OnEscapeKey();
    virtual void OnChildPressed(CGump* child);
    virtual void OnChildReleased(CGump* child);
    // The per-frame step of a top-level gump; it may delete the gump or others.
    virtual void Update();
    virtual void OnChoiceClosed();
    // Small dialogs report their outcome to their owner (a result code, a text or null, an index);
    // true lets the dialog close itself, false says the owner already closed it with itself. The
    // base answers true.
    virtual bool OnDialogResult(int code, const char16_t* text, int index);
    virtual void OnChildActivated(CGump* child);
    // The tooltip text for a local point: the tooltip cliloc's text, else the art id's.
    virtual CWideString& GetToolTipString(CWideString& out, int px, int py);
    virtual void OnCommand(int command);
    // The usual callback of a command-reporting child button: OnCommand with the command id the
    // button wrote just before.
    void DispatchButtonCommand();
    virtual bool AcceptsDrop();
    // True for gumps placed relative to the world view rather than the client area.
    virtual bool IsWorldAnchored() const;
    virtual void Collapse();
    // The window an overhead text hangs on (it moves and comes to the front with it); null for
    // every other gump.
    virtual CGump* AttachedToGump() const;
    // The house designer's operations are added with the house designer's tool window, which is
    // the only class that has them.

    // ---- Kind predicates: one per class family, true in that family ------------------------------
    virtual bool IsGenericGump() const { return false; }
    virtual bool IsWorldViewGump() const { return false; }
    virtual bool IsGameAreaEdgeGump() const { return false; }
    virtual bool IsSystemMessageOverlayGump() const { return false; }
    virtual bool IsPaperdollGump() const { return false; }
    virtual bool IsPartyGump() const { return false; }
    virtual bool IsContextHelpGump() const { return false; }
    // Colour 0 of the frame is see-through (for drawing and for clicks).
    virtual bool IsTransparent() const { return true; }
    // The close-all operations may close it.
    virtual bool IsClosable() const { return true; }
    virtual bool IsBarkGump() const { return false; }
    virtual bool IsDamageNumbersGump() const { return false; }
    virtual bool IsDragGump() const { return false; }
    virtual bool IsChatConversationGump() const { return false; }
    virtual bool IsGmChatGump() const { return false; }
    virtual bool IsGmChatPartGump() const { return false; }
    virtual bool IsMessengerGump() const { return false; }
    virtual bool IsMessengerListGump() const { return false; }
    virtual bool IsChildPanelGump() const { return false; }
    virtual bool IsContainerGump() const { return false; }
    virtual bool IsJournalGump() const { return false; }
    virtual bool IsThumbGump() const { return false; }
    virtual bool IsStackGump() const { return false; }
    virtual bool IsShopGump() const { return false; }
    virtual bool IsBillGump() const { return false; }
    virtual bool IsButtonGump() const { return false; }
    virtual bool IsStatusGump() const { return false; }
    virtual bool IsTargetGump() const { return false; }
    virtual bool IsSkillGump() const { return false; }
    virtual bool IsCourseGump() const { return false; }
    virtual bool IsCharCreationGump() const { return false; }
    virtual bool IsRaceChangeGump() const { return false; }
    virtual bool IsOptionsGump() const { return false; }
    virtual bool IsToggleControl() const { return false; }
    virtual bool IsInputControl() const { return false; }
    virtual bool IsUnicodeInputControl() const { return false; }
    virtual bool IsBookGump() const { return false; }
    virtual bool IsSpellbookGump() const { return false; }
    virtual bool IsCombatAbilityBookGump() const { return false; }
    virtual bool IsMacroCmdGump() const { return false; }
    virtual bool IsBulletinBoardGump() const { return false; }
    virtual bool IsBulletinBoardLineGump() const { return false; }
    virtual bool IsBulletinBoardMessageGump() const { return false; }
    virtual bool IsFightingStyleGump() const { return false; }
    virtual bool IsMissileGump() const { return false; }
    virtual bool IsSignGump() const { return false; }
    virtual bool IsHueGump() const { return false; }
    virtual bool IsEditListGump() const { return false; }
    virtual bool IsUnicodeEditListGump() const { return false; }
    virtual bool IsSpellIconGump() const { return false; }
    virtual bool IsSkillIconGump() const { return false; }
    virtual bool IsAbilityIconGump() const { return false; }
    virtual bool IsWaitingGump() const { return false; }
    virtual bool IsRadarGump() const { return false; }
    virtual bool IsTradeGump() const { return false; }
    virtual bool IsTooltipGump() const { return false; }
    virtual bool IsProfileGump() const { return false; }
    virtual bool IsEscalateGump() const { return false; }
    virtual bool IsPointerGump() const { return false; }
    virtual bool IsSkillLockButtonGump() const { return false; }
    virtual bool IsHouseCustomizationGump() const { return false; }
    virtual bool IsPropertyGump() const { return false; }
    virtual bool IsListBoxControl() const { return false; }
    virtual bool IsMahjongBoardGump() const { return false; }
    virtual bool IsMahjongTextGump() const { return false; }
    virtual bool IsNameLabelGump() const { return false; }
    virtual bool IsBuffIconsGump() const { return false; }
    virtual bool IsReticleGump() const { return false; }
    virtual bool IsTargetStatusGump() const { return false; }
    virtual bool IsAcctLoginGump() const { return false; }

    // Button gumps keep the minimised state they are shown in; a button whose marker differs from
    // its parent's minimised field takes no clicks.
    virtual int MinimisedViewMarker() const { return 0; }

    // ---- Fields ---------------------------------------------------------------------------------

    // kLivenessGuard while alive, 0 once destroyed.
    uint32_t m_guard;
    const char* debugName = "normal gump";
    // Written by a command-reporting child button just before its callback runs.
    int32_t commandId = 0;
    // Set to 0 by every press and release of a child button; repeat actions count it up.
    int32_t pressRepeat = 0;
    int32_t currentFrame = 0;
    // Pixels per bitmap row of the gump's own bitmap (a drawing hint; each frame knows its width).
    int32_t rowPitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t minimisedWidth = 0;
    int32_t minimisedHeight = 0;
    // Relative to the parent (top level: to the client area, or the world view when anchored).
    int32_t x = 0;
    int32_t y = 0;
    // The world object the gump shows, or null; not owned. It may outlive its object: read it
    // through LiveOwner.
    CWorldObject* ownerObject = nullptr;
    // The serial of the object the gump shows (set with the owner object), or of the object it
    // follows by serial only.
    uint32_t ownerSerial = 0;
    std::vector<std::unique_ptr<GumpImage>> frames;
    // Siblings: next lies toward the back (drawn earlier), prev toward the front.
    CGump* next = nullptr;
    CGump* prev = nullptr;
    // The front-most child, the parent (null at top level) and the back-most child.
    CGump* firstChild = nullptr;
    CGump* parent = nullptr;
    CGump* lastChild = nullptr;
    int32_t artId = -1;
    // 0 = on every page; a child on another page than its parent's takes no input.
    uint8_t page = 0;
    bool backgroundSaved = false;
    int32_t minimised = 0;
    bool visible = true;
    // Where a drag of the gump started (local point).
    int32_t pressX = 0;
    int32_t pressY = 0;
    // The place before minimising, and the place while minimised.
    int32_t savedX = 0;
    int32_t savedY = 0;
    int32_t iconX = 0;
    int32_t iconY = 0;
    // The free screen place taken while minimised; (0, 0) when none.
    int32_t reservedX = 0;
    int32_t reservedY = 0;
    static constexpr int32_t kNoTooltip = -123;
    int32_t tooltipCliloc = kNoTooltip;
    // When set, ContainsPoint answers false.
    bool noHit = false;

private:
    void UnlinkFromSiblings();
    // Out of the live registry and out of its list (the first steps of every deletion).
    void LeaveLists();
    // True while the gump sits in a sibling list.
    bool linked_ = false;
    // True while the reserved place is held in the manager's table (the coordinates outlive it).
    bool placeReserved_ = false;
};

// A window's operation as a control's callback: GumpAction(&CMyWindow::OnOk).
template <typename Window> GumpCallback GumpAction(void (Window::*operation)())
{
    static_assert(std::is_base_of_v<CGump, Window>, "a callback is an operation of a gump");
    return static_cast<GumpCallback>(operation);
}

// True for a live gump: registered by its constructor, not yet destroyed, guard word intact. A
// freed gump's memory is never read.
bool IsValidGump(const CGump* gump);
// Gumps alive now (tests and benchmarks read it).
size_t LiveGumpCount();
// Deletes the gump: the close answer of questions and the tooltip's leave.
void DeleteGumpCallback(CGump& gump);

// A place in a walk over a gump list. While the walk runs, a gump deleted under it moves it on to
// its next sibling, so the walk never stands on a freed gump, however deep the deletions nest.
class GumpWalkCursor {
public:
    enum Direction { kTowardBack, kTowardFront };
    GumpWalkCursor(CGump* start, Direction direction);
    ~GumpWalkCursor();
    GumpWalkCursor(const GumpWalkCursor&) = delete;
    GumpWalkCursor& operator=(const GumpWalkCursor&) = delete;

    // The gump the walk visits next (null at the end).
    CGump* Get() const { return next_; }
    void Set(CGump* gump) { next_ = gump; }
    // Moves every cursor standing on a gump that leaves its list (deleted or moved) to its sibling
    // in the cursor's direction.
    static void OnGumpLeaving(const CGump* gump);

private:
    CGump* next_;
    Direction direction_;
    GumpWalkCursor* outer_;
};

// Calls `step` for every gump from `first` on in the direction, taking the next one before the call,
// so a step may delete or move gumps. The walk ends at a gump that is not alive.
template <typename Step> void ForEachGump(CGump* first, GumpWalkCursor::Direction direction, Step step)
{
    GumpWalkCursor walk(first, direction);
    while (CGump* gump = walk.Get()) {
        if (!IsValidGump(gump))
            return;
        walk.Set(direction == GumpWalkCursor::kTowardBack ? gump->next : gump->prev);
        step(gump);
    }
}

// {left, top, right, bottom} rectangles, right and bottom exclusive.
bool RectsIntersect(const GumpRect& a, const GumpRect& b);
// The overlap; false (and an empty rectangle) when there is none.
bool IntersectRects(const GumpRect& a, const GumpRect& b, GumpRect& out);
// Copies rows of pixels, leaving colour 0 out; steps are in pixels.
void CopyPixelRows(
    int rows, int width, const uint16_t* source, uint16_t* destination, int sourceStep, int destinationStep);

// The framework's entry points (the manager, the mouse and the cursor) and its later parts' least
// forms, so that a caller of the gump layer needs this one include.
#include "gump/cursor.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/mouse_input.h"
