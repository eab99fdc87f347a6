#pragma once
// The gump manager: the top-level gumps in z-order, the per-frame update, the redraw over the world
// with its save-under list, the gump under a screen point, the keyboard focus and the modal gump,
// the factory by gump art id, the window of an object, the close families, the free screen places
// of minimised windows and the bounded file of the windows a server opens. Free functions over
// main-thread globals.

#include <cstdint>

#include "gump/gump.h"

class CWorldObject;

// ---- Start-up and shut-down ---------------------------------------------------------------------------

// Clears every list, pointer and table of the manager, sets the cascade point to (16, 16) and makes
// the save-under plane for 640 x 480.
void GumpSystemStartup();
// Deletes every top-level gump (front first) and frees the save-under plane.
void GumpSystemShutdown();

// ---- The top-level list ---------------------------------------------------------------------------------

// The front-most top-level gump; walk toward the back with each gump's next link.
CGump* TopLevelGumpList();
// The back-most top-level gump; walk toward the front with each gump's prev link.
CGump* TopLevelGumpTail();
// The drawing area's size in pixels (the gumps' screen).
void GetGumpScreenSize(int& width, int& height);
// Where the game view lies on the screen; world-anchored gumps are placed relative to it.
void GetWorldViewOffset(int& x, int& y);

// Raised while a gump deletes its children: releasing the focus then tells nobody, the software
// cursor is not drawn and world objects skip part of their clean-up.
bool BulkDeletionFlag();
class BulkDeletionScope {
public:
    BulkDeletionScope();
    ~BulkDeletionScope();
    BulkDeletionScope(const BulkDeletionScope&) = delete;
    BulkDeletionScope& operator=(const BulkDeletionScope&) = delete;

private:
    bool saved_;
};

// ---- Per frame ------------------------------------------------------------------------------------------

// Expired overhead texts go, every top-level gump runs its Update (front to back; a gump may delete
// itself or others), damage numbers rise, and the all-names labels follow Ctrl+Shift.
void UpdateGumps();
void CloseExpiredOverheadGumps();
// Re-places the overhead gumps after the view scrolled.
void RelayoutOverheadGumps();
// Saves the world under every top-level gump, draws them back to front and, with `present`,
// presents the frame and puts the world pixels back.
void RedrawGumps(const GumpRect& clip, int present);

// ---- Finding gumps --------------------------------------------------------------------------------------

// The gump under a screen point: only the modal gump (and its children) while there is one;
// with `passThrough` overhead texts over things other than mobiles and corpses let the point
// through.
CGump* GumpAtPoint(int x, int y, CGump* excluded, bool passThrough);
// The modal gump when it contains the point, else the first visible top-level gump from the front
// that contains it and is no overhead text.
CGump* GumpAtPointForRightClick(int x, int y);
// True for an overhead text over a mobile or a corpse.
bool IsInteractiveBarkGump(const CGump* gump);
// The window that shows the object (see the wants), searching the list and its children depth
// first; null when none.
CGump* FindGumpForObject(const CWorldObject* object, bool wantPaperdoll, bool wantShop, CGump* list, bool wantStatus);
// The first top-level gump bound to the object, or null.
CGump* FindGumpForObject(const CWorldObject* object);
// The paperdoll of the mobile that wears the object, or the container gump of the container it
// lies in; null otherwise.
CGump* GetGumpForObject(const CWorldObject* object);

// ---- Focus and the modal gump -----------------------------------------------------------------------------

CGump* KeyboardFocusGump();
// True when the keyboard focus is on the gump or on one of its descendants.
bool KeyboardFocusWithin(const CGump* gump);
// Releases the old focus first; nothing when the gump already has it.
void SetKeyboardFocus(CGump* gump);
// Clears the focus and tells the former holder that editing ended (not during a bulk deletion).
void ReleaseKeyboardFocus();
// A dying gump's share: the focus is cleared without calling into the gump.
void ReleaseKeyboardFocusOf(const CGump* gump);
// While set, only it (and its children) takes the mouse. Deleting it clears it.
CGump*& ModalGump();
// A dying gump's share of the manager: every pointer the manager keeps to it is cleared.
void ForgetManagerPointers(const CGump* gump);

// ---- Factory and close families -------------------------------------------------------------------------

// The window of the owner when one is open (brought to the front, restored, kept on screen), or a
// new one by art id, linked under the parent (top level when null). Null when none can be made.
CGump* CreateGumpByArtId(CWorldObject* owner, int artId, CGump* parent, bool container, bool status);
// The menu and window commands' short form: no owner, top level.
CGump* CreateGumpByArtId(int artId);

void CloseEffectGumps();
void CloseAllClosableGumps();
void CloseClosableGumps();
void CloseWorldGumps();
void CloseAllGumpsExceptView();
void CloseGenericGumpsByType(uint32_t typeId, int button);
// Shifts every graphical effect with the view's scroll.
void MoveEffectGumps(int dx, int dy);

// ---- Back buffer and screen places ----------------------------------------------------------------------

// Makes the back buffer for the client size, marks presenting ready and keeps the game view inside
// the client area.
void RecreateBackBufferDC();
// True until RecreateBackBufferDC has run once; frames are not presented before.
bool IsBackBufferDCPending();
// The first free place for a minimised window (column by column); false when none is free.
bool FindFreeScreenPosition(int& x, int& y);
void ReleaseScreenPosition(int x, int y);
// The next container position when windows cascade (OffsetGumps).
void GetContainerCascadePoint(int& x, int& y);

// The help-text pop-up while it is open, else null (its window sets and clears it).
CGump*& HelpTextPopupGump();

// ---- Windows a server opens -------------------------------------------------------------------------------

// A server may send the messages that open these windows as often as it likes. Each kind keeps a
// bounded number open and, where the server decides how large the picture is, a bounded sum of picture
// bytes; past either bound the kind's oldest window closes as its player would close it.
enum class ServerWindowKind : uint8_t {
    kGenericGump,
    kTipNotice,
    kStringQuery,
    kItemMenu,
    kTrade,
    kProfile,
    kDyePicker,
    kErrorBox,
    kSign,
    kCount
};
struct ServerWindowBound {
    size_t windows;
    // 0: the pictures are not summed (their size does not follow the message).
    size_t pictureBytes;
};
ServerWindowBound GetServerWindowBound(ServerWindowKind kind);
// Closes a window the way its player would, with the answer its server waits for where it has one.
using ServerWindowClose = void (*)(CGump* window);
// The open window of the kind filed under the key, or null.
CGump* FindServerWindow(ServerWindowKind kind, uint64_t key);
// Files a window a server message has just opened under its kind and key. While the kind is past its
// bound, its oldest other window is closed with the closer it was filed with (and deleted when the
// closer leaves it open). A window leaves the file when it is deleted, however that happens.
void AdmitServerWindow(ServerWindowKind kind, uint64_t key, CGump* window, ServerWindowClose close);
// The bytes of the pictures (every frame) of a gump and its children.
size_t GumpPictureBytes(const CGump* gump);
