#include "gump/gump_services_stand_in.h"

#include <algorithm>
#include <string>
#include <utility>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/settings_file.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"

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
    GumpImage* frame = AllocateFrame(0, kBoxWidth, kBoxHeight);
    for (int y = 0; y < kBoxHeight; ++y)
        for (int x = 0; x < kBoxWidth; ++x) {
            const bool border = x < 2 || y < 2 || x >= kBoxWidth - 2 || y >= kBoxHeight - 2;
            frame->pixels[static_cast<size_t>(y) * kBoxWidth + x] = border ? kBoxBorder : kBoxField;
        }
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
