#pragma once
// The least of the gump framework that the main window and the frame tick call before the
// framework is built: mouse dispatch, the macro keys and engine step, the per-frame gump work, the
// reopen queue, pending property requests, the back buffer's context, the desktop save, the gump
// factory, the message box and the present lock with the pointer timer's callback. The framework
// replaces this file with the same names.

#include <cstdint>
#include <string>
#include <vector>

#include "gump/gump.h"
#include "platform/back_buffer.h"
#include "platform/locks.h"

class CWorldObject;

// Mouse presses and the wheel (client x and y as signed 16-bit; the wheel in notches).
void HandleLeftButtonDown(int x, int y);
void HandleLeftButtonUp(int x, int y);
void HandleRightButtonDown(int x, int y);
void HandleRightButtonUp(int x, int y);
void HandleMouseWheel(int notches);

// One entry of the macro key list; its position is its macro index.
struct MacroKey {
    uint32_t virtualKey = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
};
std::vector<MacroKey>& MacroKeyList();
void StartMacro(int index);
// The index StartMacro last got, -1 before any.
int LastStartedMacro();
void MacroTick();

void UpdateMouseHover();
void UpdateGumps();
void RedrawGumps(const platform::SurfaceRect& rect, int flag);
// Set by the buff icons gump; the frame tick clears it and calls ShowBuffIconsGump.
bool& BuffIconRebuildRequest();
void ShowBuffIconsGump();
// Set while a container message or the desktop restore runs; keeps the frame tick from reopening.
bool& ReopenQueueHold();
void ProcessReopenQueue();
// Sends the pending property-list requests (once per world tick).
void SendPendingPropertyRequests();

// Re-creates the back buffer at its width and height (which the window code sets).
void RecreateBackBufferDC();
// Writes the desktop layout, then runs SaveConfigFiles.
void SaveDesktop();
// The gump factory by art id (5000 the options window, 5010 the radar).
void CreateGumpByArtId(int artId);
// The factory's full form: the existing gump of the object (brought to the front), else a new
// top-level gump of that art bound to the object; null when none can be made.
CGump* CreateGumpByArtId(CWorldObject* object, int artId, int x, int y, bool asContainer, bool statusFlag);
// A centred modal message box; here the text is recorded.
CGump* ShowMessageBox(const char* text);

// A message box gump: a text (UTF-8) with an OK button, owned by a window. The login steps use
// boxes without their OK button as wait boxes.
class CMessageBoxGump final : public CGump {
public:
    std::string text;
    CGump* owner = nullptr;
    bool okShown = true;
    bool secondFlag = false;
    bool centred = false;
};
// Creates the box at top level; it stays until it is deleted (its OK button deletes it).
CMessageBoxGump* ShowMessageBox(const std::string& text, CGump* owner, bool okShown, bool secondFlag = false);
// Every box shown since the last take, oldest first (the texts); tests read them.
std::vector<std::string> TakeShownMessageBoxes();

// Deletes every top-level gump but the world view and its fixed companions (none here).
void CloseAllGumpsExceptView();
// The modal gump: while set, only it takes input.
CGump*& ModalGump();

// A scrolling choice list: its entries' texts in the order shown.
class CScrollChoiceGump final : public CGump {
public:
    CScrollChoiceGump(CGump* owner, int artId)
        : owner(owner)
        , artId(artId)
    {
    }
    CGump* owner;
    int artId;
    std::vector<std::string> entries;
};

// The world view gump's visibility and the desktop layout (the layout file itself is the
// framework's).
void ShowWorldViewGump();
// Loads the desktop layout; true when it placed the main window.
bool LoadDesktopLayout();
// The property lists cached per object; emptied so that every list is asked for again.
void ClearObjectPropertyCache();

// Guards presentation, the full-screen switches and the pointer timer.
platform::CriticalSection& PresentLock();
// The software cursor put into the back buffer for the present and taken out after it; there is no
// software cursor yet, so both leave the buffer as it is.
void ComposeCursorIntoBackBuffer();
void RemoveCursorFromBackBuffer();
// The 25 ms pointer timer's work: moves the software cursor to the pointer.
void MouseTimerCallback();
