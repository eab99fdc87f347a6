#include "gump/gump_services_stand_in.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/settings_file.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"

namespace {
int g_lastMacro = -1;
std::vector<std::string> g_shownBoxes;
CDragGump* g_drag = nullptr;
TargetCallbackFunction g_targetCallback = nullptr;

constexpr int kBoxWidth = 300;
constexpr int kBoxHeight = 120;
// The box's plain look until the message box proper is built: a light border round a dark field.
constexpr uint16_t kBoxBorder = 0x6318;
constexpr uint16_t kBoxField = 0x0842;
constexpr int kBoxFont = 1;
} // namespace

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
void LoadMacros() { }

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

void SaveDesktop()
{
    TraceHook("SaveDesktop");
    SaveConfigFiles();
}

// ---- The message box ----------------------------------------------------------------------------------

CMessageBoxGump::CMessageBoxGump()
{
    debugName = "waiting gump";
    width = kBoxWidth;
    height = kBoxHeight;
    Render();
}

void CMessageBoxGump::Render()
{
    GumpImage* frame = AllocateFrame(0, kBoxWidth, kBoxHeight);
    const platform::SurfaceView view = frame->View();
    FillImageRect(0, 0, kBoxWidth - 1, kBoxHeight - 1, kBoxBorder, view);
    FillImageRect(2, 2, kBoxWidth - 3, kBoxHeight - 3, kBoxField, view);
    if (!IsAsciiFontLoaded(kBoxFont))
        return;
    const platform::SurfaceRect inside { 4, 4, kBoxWidth - 4, kBoxHeight - 4 };
    DrawAsciiTextWrapped(10, 12, kBoxFont, 0, text, kBoxWidth - 20, view, inside, 0, 0, true);
    // The OK button's place: a click anywhere on the box (or Enter) answers it.
    if (okShown)
        DrawAsciiTextWrapped(10, kBoxHeight - 28, kBoxFont, 0, "OK", kBoxWidth - 20, view, inside, 0, 0, true);
}

CMessageBoxGump::~CMessageBoxGump()
{
    ForgetLoginWaitBox(this);
    // The focus goes back to whoever had it, when that one is still there.
    ReleaseKeyboardFocusOf(this);
    if (!KeyboardFocusGump() && previousFocus && IsValidGump(previousFocus))
        SetKeyboardFocus(previousFocus);
}

void CMessageBoxGump::OnLeftButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    if (okShown)
        delete this;
}

void CMessageBoxGump::OnEnterKey()
{
    if (okShown)
        delete this;
}

void CMessageBoxGump::OnEscapeKey() { OnEnterKey(); }

void CMessageBoxGump::OnKey(int code)
{
    if (code == 13)
        OnEnterKey();
    else if (code == 27)
        OnEscapeKey();
}

namespace {

CMessageBoxGump* MakeMessageBox(const std::string& text, CGump* owner, bool okShown, bool secondFlag)
{
    auto* box = new CMessageBoxGump;
    box->text = text;
    box->owner = owner;
    box->okShown = okShown;
    box->secondFlag = secondFlag;
    box->centred = true;
    box->Render();
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    box->x = (screenW - box->width) / 2;
    box->y = (screenH - box->height) / 2;
    box->AddToParent(nullptr, 0);
    box->previousFocus = KeyboardFocusGump();
    ModalGump() = box;
    SetKeyboardFocus(box);
    return box;
}

} // namespace

CGump* ShowMessageBox(const char* text)
{
    TraceHook(std::string("ShowMessageBox ") + (text ? text : ""));
    return MakeMessageBox(text ? text : "", nullptr, true, false);
}

CMessageBoxGump* ShowMessageBox(const std::string& text, CGump* owner, bool okShown, bool secondFlag)
{
    g_shownBoxes.push_back(text);
    TraceHook("ShowMessageBox " + text);
    return MakeMessageBox(text, owner, okShown, secondFlag);
}

std::vector<std::string> TakeShownMessageBoxes() { return std::exchange(g_shownBoxes, {}); }

void ForgetWaitingGumpOwner(const CGump* gump)
{
    for (CGump* g = TopLevelGumpList(); g; g = g->next) {
        if (!IsValidGump(g))
            return;
        if (g->IsWaitingGump()) {
            auto* box = static_cast<CMessageBoxGump*>(g);
            if (box->owner == gump)
                box->owner = nullptr;
            if (box->previousFocus == gump)
                box->previousFocus = nullptr;
        }
    }
}

// ---- Drag gump, target callback, tooltips ------------------------------------------------------------------

CDragGump::CDragGump(int graphicId, uint16_t hueValue, int amountValue)
    : graphic(graphicId)
    , hue(hueValue)
    , amount(amountValue)
{
    debugName = "drag gump";
    // One drag at a time: a new drag replaces the old gump.
    delete g_drag;
    g_drag = this;
    AddToParent(nullptr, 0);
}

CDragGump::~CDragGump()
{
    if (g_drag == this)
        g_drag = nullptr;
}

CDragGump* GetDragGump() { return g_drag; }

TargetCallbackFunction& TargetCallback() { return g_targetCallback; }

std::u16string GetGumpArtTooltipText(int /*number*/) { return {}; }

void ShowWorldViewGump() { TraceHook("ShowWorldViewGump"); }
bool LoadDesktopLayout()
{
    TraceHook("LoadDesktopLayout");
    return false;
}
void ClearObjectPropertyCache() { TraceHook("ClearObjectPropertyCache"); }
