#include "gump/gump_services_stand_in.h"

#include <string>
#include <utility>

#include "app/hook_trace.h"
#include "app/main_window.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "gump/gump.h"
#include "gumps/character/character_gumps_stand_in.h"
#include "gumps/social/bark_gump.h"
#include "platform/pointer_timer.h"
#include "render/view_state.h"

namespace {
int g_lastMacro = -1;
} // namespace

void HandleLeftButtonDown(int x, int y)
{
    TraceHook("HandleLeftButtonDown " + std::to_string(x) + "," + std::to_string(y));
}
void HandleLeftButtonUp(int x, int y)
{
    TraceHook("HandleLeftButtonUp " + std::to_string(x) + "," + std::to_string(y));
}
void HandleRightButtonDown(int x, int y)
{
    TraceHook("HandleRightButtonDown " + std::to_string(x) + "," + std::to_string(y));
}
void HandleRightButtonUp(int x, int y)
{
    TraceHook("HandleRightButtonUp " + std::to_string(x) + "," + std::to_string(y));
}
void HandleMouseWheel(int notches) { TraceHook("HandleMouseWheel " + std::to_string(notches)); }

std::vector<MacroKey>& MacroKeyList()
{
    static std::vector<MacroKey> list;
    return list;
}

void StartMacro(int index)
{
    g_lastMacro = index;
    TraceHook("StartMacro " + std::to_string(index));
}

int LastStartedMacro() { return g_lastMacro; }
void MacroTick() { TraceHook("MacroTick"); }

void UpdateMouseHover() { TraceHook("UpdateMouseHover"); }
void UpdateGumps()
{
    TraceHook("UpdateGumps");
    // A gump's frame work may delete it or create others, so the list is walked from a copy and
    // each gump is called only while it is still listed (compared by address, never read).
    std::vector<CGump*> gumps;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        gumps.push_back(g);
    for (CGump* gump : gumps) {
        bool listed = false;
        for (CGump* g = TopLevelGumpList(); g && !listed; g = g->next)
            listed = g == gump;
        if (listed)
            gump->OnFrame();
    }
    ExpireSystemLineTexts(GetFrameMilliseconds());
}
void RedrawGumps(const platform::SurfaceRect&, int) { TraceHook("RedrawGumps"); }

bool& BuffIconRebuildRequest()
{
    static bool request = false;
    return request;
}

void ShowBuffIconsGump() { TraceHook("ShowBuffIconsGump"); }

bool& ReopenQueueHold()
{
    static bool hold = false;
    return hold;
}

void ProcessReopenQueue() { TraceHook("ProcessReopenQueue"); }
void SendPendingPropertyRequests() { TraceHook("SendPendingPropertyRequests"); }

void RecreateBackBufferDC()
{
    TraceHook("RecreateBackBufferDC");
    const MainWindowState& state = GetMainWindowState();
    BackBufferState& buffer = BackBuffer();
    if (buffer.width != state.clientWidth || buffer.height != state.clientHeight)
        CreateBackBuffer(state.clientWidth, state.clientHeight);
}

void SaveDesktop()
{
    TraceHook("SaveDesktop");
    SaveConfigFiles();
}

void CreateGumpByArtId(int artId) { TraceHook("CreateGumpByArtId " + std::to_string(artId)); }

CGump* CreateGumpByArtId(
    CWorldObject* object, int artId, int /*x*/, int /*y*/, bool /*asContainer*/, bool /*statusFlag*/)
{
    TraceHook("CreateGumpByArtId " + std::to_string(artId));
    if (CGump* existing = FindGumpForObject(object)) {
        existing->BringToFront(0);
        return existing;
    }
    auto* gump = new CGump();
    gump->ownerObject = object;
    gump->AddToParent(nullptr, 0);
    return gump;
}

CGump* ShowMessageBox(const char* text)
{
    TraceHook(std::string("ShowMessageBox ") + (text ? text : ""));
    return nullptr;
}

namespace {
std::vector<std::string> g_shownBoxes;
CGump* g_modal = nullptr;
} // namespace

CMessageBoxGump* ShowMessageBox(const std::string& text, CGump* owner, bool okShown, bool secondFlag)
{
    auto* box = new CMessageBoxGump;
    box->text = text;
    box->owner = owner;
    box->okShown = okShown;
    box->secondFlag = secondFlag;
    box->AddToParent(nullptr, 0);
    g_shownBoxes.push_back(text);
    TraceHook("ShowMessageBox " + text);
    return box;
}

std::vector<std::string> TakeShownMessageBoxes() { return std::exchange(g_shownBoxes, {}); }

void CloseAllGumpsExceptView()
{
    TraceHook("CloseAllGumpsExceptView");
    CGump* view = GetWorldViewGump();
    // From the front each time: a gump's destructor may take others with it.
    for (;;) {
        CGump* gump = TopLevelGumpList();
        while (gump && gump == view)
            gump = gump->next;
        if (!gump)
            break;
        delete gump;
    }
    g_modal = nullptr;
}

CGump*& ModalGump()
{
    // A deleted modal gump must not stay modal: the modal gump is always a top-level one.
    bool listed = false;
    for (CGump* gump = TopLevelGumpList(); gump && !listed; gump = gump->next)
        listed = gump == g_modal;
    if (!listed)
        g_modal = nullptr;
    return g_modal;
}

void ShowWorldViewGump() { TraceHook("ShowWorldViewGump"); }
bool LoadDesktopLayout()
{
    TraceHook("LoadDesktopLayout");
    return false;
}
void ClearObjectPropertyCache() { TraceHook("ClearObjectPropertyCache"); }

platform::CriticalSection& PresentLock()
{
    static platform::CriticalSection lock;
    return lock;
}

void MouseTimerCallback()
{
    // Only the pointer position is read here; drawing the software cursor is the framework's.
    std::lock_guard<platform::CriticalSection> hold(PresentLock());
    (void)platform::GetPointerPosition();
}
