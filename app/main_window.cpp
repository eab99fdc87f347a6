/*
 * Runs the client's one main window: its creation, its messages, its size and the change between
 * windowed and full-screen mode. Messages reach MainWindowProc through the procedure installed by
 * GetMainWindow, and it either handles them with the helpers above it or passes them to the
 * default handling. Key presses go through a fixed order of takers, while accelerators arrive as
 * commands. The helpers and the public functions share g_state, whose client size also sets the
 * back buffer's size. A mode switch holds the present lock while the window changes and marks
 * itself in g_state, so that losing the window during it does not end the program.
 */
#include "app/main_window.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "app/login_steps.h"
#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/settings_file.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/context_help_gump.h"
#include "comms/web_links.h"
#include "comms/outgoing_speech.h"
#include "comms/speech_entry_line.h"
#include "comms/system_messages.h"
#include "gump/cursor.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gumps/character/options_gump.h"
#include "gumps/login/login_flow.h"
#include "net/stream_connection.h"
#include "platform/accelerators.h"
#include "platform/clipboard.h"
#include "platform/display.h"
#include "platform/pointer_timer.h"
#include "render/present.h"
#include "render/view_state.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

using namespace platform;

namespace {

constexpr const char* kWindowName = "Varnhold Online";

MainWindowState g_state;
// Started by WM_CREATE when the mouseThread option is on; runs until StopMouseTimer.
PointerTimer g_mouseTimer;

// Adds 3 and clears the two low bits: 641 becomes 644, while 640 stays 640.
int RoundUpTo4(int value) { return (value + 3) & ~3; }

// Rebuilds the message from its parts; the key modifiers are read at this moment, not carried over
// from the original message.
intptr_t CallDefault(MainWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefaultWindowProcedure(
        window, WindowMessage { window.Id(), message, wParam, lParam, CurrentKeyModifiers() });
}

// The system cursor is hidden while the pointer is over the drawing area of the focused window;
// the software cursor is drawn there instead.
void UpdateSystemCursor(MainWindow& window)
{
    const PointerPoint p = GetPointerPosition();
    const bool over
        = g_state.fullScreen || (p.x >= 0 && p.x < g_state.clientWidth && p.y >= 0 && p.y < g_state.clientHeight);
    // Losing the focus brings the system cursor back even in full screen, where each pointer
    // position counts as over the drawing area.
    const bool show = !(over && window.HasKeyboardFocus());
    // This runs before every message, so the window is touched only when the wanted state changes.
    if (show == g_state.systemCursorShown)
        return;
    g_state.systemCursorShown = show;
    if (window.Exists())
        window.ShowSystemCursor(show);
}

bool PlayerInWarMode()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->m_warMode;
}

void OnSize(intptr_t lParam)
{
    g_state.firstSizeSeen = true; // no palette: the picture is always 16-bit
    // The low 16 bits hold the width and the high 16 the height: 0x01E00280 is 640 by 480.
    const int width = static_cast<uint16_t>(lParam & 0xFFFF);
    const int height = static_cast<uint16_t>((lParam >> 16) & 0xFFFF);
    if (width == 0 || height == 0)
        return; // minimised: the drawing area stays as it was
    ViewDrawStateValues& view = ViewDrawState();
    if (GetOptions().allowWindowResize) {
        // The size never falls below the game window and is a multiple of 4: with a game window
        // 800 wide, 1021 becomes 1024 and 700 becomes 800.
        g_state.clientWidth = RoundUpTo4(std::max(width, GetGameWindowWidth()));
        g_state.clientHeight = RoundUpTo4(std::max(height, GetGameWindowHeight()));
        view.scrollStartX = std::max(view.scrollStartX, 0);
        view.scrollStartY = std::max(view.scrollStartY, 0);
    } else {
        view.scrollStartX = 0;
        view.scrollStartY = 0;
        // With resizing off, the size in the message is ignored and the game window's own size is
        // used.
        g_state.clientWidth = GetGameWindowWidth();
        g_state.clientHeight = GetGameWindowHeight();
    }
    // The back buffer covers the drawing area.
    ::BackBuffer().width = g_state.clientWidth;
    ::BackBuffer().height = g_state.clientHeight;
    // Must follow the two size changes, since the buffer is rebuilt from them.
    RecreateBackBufferDC();
}

// Edits the proposed size in place through the pointer in lParam, before the window takes it. A
// null pointer or a plain move, marked by the no-size flag, is left alone.
void OnPositionChanging(intptr_t lParam)
{
    auto* pos = reinterpret_cast<WindowPos*>(lParam);
    constexpr uint32_t kNoSize = 0x0001;
    if (!pos || (pos->flags & kNoSize))
        return;
    const FrameMetrics frame = GetFrameMetrics();
    const int frameX = 2 * frame.frameWidth;
    const int frameY = frame.captionHeight + 2 * frame.frameHeight;
    if (GetOptions().allowWindowResize) {
        // The limits apply to the drawing area, so the frame is taken off first and put back
        // after. With a frame of 8 in all, a proposed 1009 gives 1001, rounds up to 1004 and
        // becomes 1012.
        pos->cx = RoundUpTo4(std::max(pos->cx - frameX, GetGameWindowWidth())) + frameX;
        pos->cy = RoundUpTo4(std::max(pos->cy - frameY, GetGameWindowHeight())) + frameY;
        if (auto facts = GetDisplayFacts(); facts && facts->desktopWidth > 0 && facts->desktopHeight > 0) {
            // The desktop cap comes last, so it wins over both the minimum and the rounding. It is
            // skipped when the desktop size is unknown.
            pos->cx = std::min(pos->cx, facts->desktopWidth);
            pos->cy = std::min(pos->cy, facts->desktopHeight);
        }
    } else {
        pos->cx = GetGameWindowWidth() + frameX;
        pos->cy = GetGameWindowHeight() + frameY;
    }
}

// Drops the character message the key that started an Alt macro made, so the macro's key does not
// also type. Only a character message is taken: a key that made none must not cost the player an
// unrelated key release or click.
void DropMacroCharacter(MainWindow& window)
{
    MessageQueue& queue = MainMessageQueue();
    WindowMessage next;
    // This first look leaves the message in the queue; it is removed below only once its kind is
    // known.
    if (!queue.Peek(next, window.Id(), 0, 0, false))
        return;
    if (next.id == WM_CHAR || next.id == WM_SYSCHAR)
        queue.Peek(next, window.Id(), next.id, next.id, true);
}

// Offers a key to its takers in order: the options key field, the macros, the fixed F1 and Ctrl+V
// keys, then the focused gump or, without one, the speech line. Whoever takes it ends the search
// with 0, which keeps the default handling away. Tab alone acts first and still goes on down the
// list.
intptr_t OnKeyDown(MainWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    const uint32_t key = static_cast<uint32_t>(wParam);
    const bool inGame = IsInGame();
    if (key == VK_TAB) {
        if (GetOptions().holdTabForCombat && inGame) {
            // Key repeat calls this again and again while Tab is held; the two tests stop further
            // requests once war mode is on or already asked for.
            if (!PlayerInWarMode() && GetPendingWarModeRequest() != 1)
                SetWarMode(1);
        } else if (inGame && !(lParam & kKeyPreviousStateBit)) {
            // In toggle mode the previous-state bit filters out key repeat, so holding Tab flips
            // the mode once.
            SetWarMode(-1);
        }
    }

    CGump* focus = KeyboardFocusGump();
    // Asked before the macros, so that a key already bound to a macro can be entered in the
    // options without starting it.
    if (IsOptionsKeyField(focus)) {
        TakeOptionsKeyPress(focus, key, lParam);
        return 0;
    }

    const uint32_t mods = CurrentKeyModifiers();
    const bool ctrl = mods & kModCtrl, shift = mods & kModShift, alt = mods & kModAlt;
    const std::vector<Macro>& macros = MacroList();
    for (size_t i = 0; i < macros.size(); ++i) {
        const Macro& m = macros[i];
        // The modifiers must match exactly: a macro on F5 does not start with Ctrl+F5. When two
        // macros share a key, the first in the list wins.
        if (m.virtualKey == key && (m.ctrl != 0) == ctrl && (m.alt != 0) == alt && (m.shift != 0) == shift) {
            StartMacro(static_cast<int>(i));
            if (alt)
                DropMacroCharacter(window);
            return 0;
        }
    }

    if (key == VK_F1 && !ctrl && !shift && !alt) {
        OpenContextHelpForKey();
        return 0;
    }
    if (key == 'V' && ctrl && !shift && !alt) {
        PasteFromClipboard();
        return 0;
    }
    if (focus) {
        if ((key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE) {
            // Navigation keys reach the gump with 0xE000 added: the left arrow, 0x25, arrives as
            // 0xE025.
            focus->OnKey(0xE000 + static_cast<int>(key));
            return 0;
        }
    } else if (CSpeechEntryLine* line = GetSpeechEntryLine(); line && line->OnKeyDown(static_cast<int>(key), lParam)) {
        return 0;
    }
    if (key == VK_MENU || key == VK_F10)
        return 0; // no system menu
    return CallDefault(window, message, wParam, lParam);
}

void OnKeyUp(uintptr_t wParam)
{
    if (wParam != VK_TAB || !GetOptions().holdTabForCombat || !IsInGame())
        return;
    const int pending = GetPendingWarModeRequest();
    // A quick tap can release Tab before the player is shown in war mode; the request still
    // pending at 1 is then enough to ask for peace. With a peace request already pending at 0,
    // nothing more is sent.
    if ((PlayerInWarMode() && pending == -1) || pending == 1)
        SetWarMode(0);
}

// True means the command is dealt with, even when it was ignored because the player is not in the
// game; only unknown commands go on to the default handling.
bool OnCommand(MainWindow& window, uint16_t command)
{
    ConfigOptions& options = GetOptions();
    switch (command) {
    case kCommandClose:
        window.Send(WM_CLOSE);
        return true;
    case kCommandOptions:
    case kCommandOptions2:
        if (IsInGame())
            CreateGumpByArtId(5000);
        return true;
    case kCommandFullScreen:
    case kCommandToggleFullScreen:
        if (g_state.fullScreen)
            SwitchToWindowed();
        else
            SwitchToFullScreen();
        return true;
    case kCommandToggleMusic:
        SetMusicEnabled(!options.music);
        return true;
    case kCommandToggleSound:
        SetSoundEnabled(!options.sound);
        return true;
    case kCommandUndoKey:
    case kCommandAltZ:
        return true;
    case kCommandToggleWarMode:
        if (IsInGame())
            SetWarMode(-1);
        return true;
    case kCommandGoFullScreen:
        // Unlike the toggle commands this one only switches on, and does nothing when full screen
        // is already active.
        if (IsInGame())
            SetFullScreen(true);
        return true;
    case kCommandRadar:
        if (IsInGame())
            CreateGumpByArtId(5010);
        return true;
    case kCommandToggleObscenityFilter:
        options.obscenityFilter = !options.obscenityFilter;
        return true;
    case kCommandHelpRequest:
        SendHelpRequest();
        return true;
    case kCommandToggleFootsteps:
        options.footsteps = !options.footsteps;
        return true;
    default:
        return false;
    }
}

// The format must take exactly two ints, the client width and height. Text beyond the 96-byte
// buffer is cut off.
void ShowModeMessage(const char* format)
{
    if (!GetOptions().verboseDiagnostics)
        return;
    char text[96];
    std::snprintf(text, sizeof text, format, g_state.clientWidth, g_state.clientHeight);
    ShowSystemMessage(33, 3, text);
}

} // namespace

MainWindowState& GetMainWindowState() { return g_state; }

MainWindow& GetMainWindow()
{
    // Built on the first call, so the object can exist before its window does; that is why callers
    // test Exists(). The procedure is set here, ahead of Create, so that the creation messages
    // already reach MainWindowProc.
    static MainWindow* window = [] {
        auto* w = new MainWindow; // lives for the whole process; its SDL window is closed at shut-down
        w->SetProcedure([w](const WindowMessage& m) { return MainWindowProc(*w, m.id, m.wParam, m.lParam); });
        return w;
    }();
    return *window;
}

void FocusMainWindow() { GetMainWindow().TakeKeyboardFocus(); }

// Only flag 0 creates the window; other values just refresh the title and show the window there
// is. The size starts at 640 by 480 and shrinks to a smaller desktop when its size is known.
bool CreateMainWindow(int flag)
{
    MainWindow& window = GetMainWindow();
    if (flag == 0) {
        g_state.clientWidth = 640;
        g_state.clientHeight = 480;
        if (auto facts = GetDisplayFacts()) {
            if (facts->desktopWidth > 0 && facts->desktopWidth < g_state.clientWidth)
                g_state.clientWidth = facts->desktopWidth;
            if (facts->desktopHeight > 0 && facts->desktopHeight < g_state.clientHeight)
                g_state.clientHeight = facts->desktopHeight;
        }
        g_state.textInputMode = 1;
        FixedBoolOption& unicode = GetOptions().unicodeSpeech;
        g_state.unicodeWindow = unicode.value;
        if (!window.Create(kWindowName, g_state.clientWidth, g_state.clientHeight)) {
            // Without the Unicode option there is nothing to fall back to, so one failure is
            // final; with it, a second attempt follows.
            if (!g_state.unicodeWindow)
                return false;
            // As the 8-bit fallback of a failed Unicode window: Unicode speech is given up.
            unicode.value = false;
            g_state.unicodeWindow = false;
            if (!window.Create(kWindowName, g_state.clientWidth, g_state.clientHeight))
                return false;
        }
    }
    const SessionState& session = GetSession();
    // Both parts are needed for a title suffix; if either is empty the window carries the bare
    // name.
    if (!session.acctId.empty() && !session.acctLastName.empty())
        SetMainWindowTitle((session.acctId + " " + session.acctLastName).c_str());
    else
        SetMainWindowTitle(nullptr);
    window.Show();
    // The command is a toggle and gives full screen here because g_state.fullScreen is still false
    // for a new window. Send runs it before the function returns.
    if (flag == 0 && GetOptions().fullScreen)
        window.Send(WM_COMMAND, kCommandToggleFullScreen);
    return window.Exists();
}

intptr_t MainWindowProc(MainWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    UpdateSystemCursor(window);
    switch (message) {
    case WM_CREATE:
        // The Running test keeps a window created again from starting a second timer.
        if (GetOptions().mouseThread.value && !g_mouseTimer.Running())
            g_mouseTimer.Start(25, MouseTimerCallback);
        return 0;
    case WM_DESTROY:
        // A window destroyed during a mode switch is not the end of the session: nothing is saved
        // and no quit is posted. Otherwise the posted quit makes RunMainLoopPass return false with
        // exit code 0.
        if (g_state.modeSwitch)
            return 0;
        SaveDesktop();
        SetQuittingFlag(true);
        MainMessageQueue().PostQuit(0);
        return 0;
    case WM_SIZE:
        OnSize(lParam);
        return 0;
    case WM_WINDOWPOSCHANGING:
        // The size is corrected first, so the default handling sees the corrected values.
        OnPositionChanging(lParam);
        return CallDefault(window, message, wParam, lParam);
    case WM_ACTIVATE:
        // Only the low 16 bits tell active from inactive; the rest of wParam is ignored.
        if ((wParam & 0xFFFF) != WA_INACTIVE) {
            g_state.active = true;
            if (GetTargetModeState().active)
                SetCursorKind(kCursorNormal);
        } else {
            g_state.active = false;
        }
        return CallDefault(window, message, wParam, lParam);
    case WM_PAINT:
        return 0;
    case WM_CLOSE:
        // During play the close request becomes QuitGame, and the default handling never sees it.
        if (IsInGame()) {
            QuitGame();
            return 0;
        }
        return CallDefault(window, message, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return OnKeyDown(window, message, wParam, lParam);
    case WM_KEYUP:
        OnKeyUp(wParam);
        return 0;
    case WM_CHAR:
        // Typed text arrives as 16-bit units, so no code-page conversion is needed.
        HandleTypedCharacter(static_cast<int>(wParam & 0xFFFF));
        return 0;
    case WM_COMMAND:
        if (OnCommand(window, static_cast<uint16_t>(wParam & 0xFFFF)))
            return 0;
        return CallDefault(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (window.Exists()) {
            // Capture lets the release arrive even when the pointer has left the window by then.
            // The middle button gets capture and focus but no further action.
            window.CaptureMouse(true);
            window.TakeKeyboardFocus();
        }
        if (message == WM_LBUTTONDOWN)
            HandleLeftButtonDown(LParamX(lParam), LParamY(lParam));
        else if (message == WM_RBUTTONDOWN)
            HandleRightButtonDown(LParamX(lParam), LParamY(lParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (window.Exists())
            window.CaptureMouse(false);
        if (message == WM_LBUTTONUP)
            HandleLeftButtonUp(LParamX(lParam), LParamY(lParam));
        else if (message == WM_RBUTTONUP)
            HandleRightButtonUp(LParamX(lParam), LParamY(lParam));
        return 0;
    case WM_MOUSEWHEEL:
        // Whole notches only: a delta of -240 gives -2, and 60 gives 0 because integer division
        // drops the fraction.
        HandleMouseWheel(WheelDelta(wParam) / WHEEL_DELTA);
        return 0;
    case MM_MCINOTIFY:
        // Only the end of the piece still open moves the music on; a notice of one closed since is stale.
        if (IsMusicNotificationCurrent(wParam, lParam))
            OnMusicFinished();
        return 0;
    case kCursorMovedMessage:
        RedrawCursorOnScreen();
        return 0;
    default:
        return CallDefault(window, message, wParam, lParam);
    }
}

void SetMainWindowTitle(const char* text)
{
    // Rebuilt from the bare name each time, so suffixes of earlier calls do not pile up. A null
    // text leaves just the name.
    g_state.title = kWindowName;
    // An empty text means the bare name too: the way back to the login screen passes one.
    if (text && *text) {
        g_state.title += " - ";
        g_state.title += text;
    }
    GetMainWindow().SetTitle(std::string_view(g_state.title));
}

void SwitchToFullScreen()
{
    // Set before the lock and cleared at the very end, so that WM_DESTROY is ignored throughout
    // the switch.
    g_state.modeSwitch = true;
    {
        std::lock_guard<CriticalSection> hold(PresentLock());
        MainWindow& window = GetMainWindow();
        window.SetBordered(false);
        // Noted before EnterFullScreen, since size messages may change the client size afterwards;
        // SwitchToWindowed restores these values.
        g_state.windowedWidth = g_state.clientWidth;
        g_state.windowedHeight = g_state.clientHeight;
        EnterFullScreen();
        g_state.fullScreen = true;
    }
    // The option is changed and saved after the present lock is released, so drawing is not held
    // up by the file write.
    GetOptions().fullScreen = true;
    SaveConfigFiles();
    ShowModeMessage("Switching to Full Screen Mode %dx%d");
    g_state.modeSwitch = false;
}

void SwitchToWindowed()
{
    g_state.modeSwitch = true;
    {
        std::lock_guard<CriticalSection> hold(PresentLock());
        MainWindow& window = GetMainWindow();
        // The order matters: leave full screen, restore the frame, then set the size. The flag is
        // cleared before the resize, so messages caused by it already see windowed mode.
        LeaveFullScreen();
        // A window's frame can change only outside full screen.
        window.SetBordered(true);
        g_state.fullScreen = false;
        window.SetClientSize(g_state.windowedWidth, g_state.windowedHeight);
    }
    GetOptions().fullScreen = false;
    SaveConfigFiles();
    ShowModeMessage("Switching to Windowed Mode %dx%d");
    g_state.modeSwitch = false;
}

void PostFullScreenToggle()
{
    // Posted, not sent: the switch happens when the main loop takes the message, not inside this
    // call.
    MainMessageQueue().Post(WindowMessage { GetMainWindow().Id(), WM_COMMAND, kCommandToggleFullScreen, 0, 0 });
}

void LeaveFullScreenIfActive()
{
    // Does nothing in windowed mode, so the settings are not saved again and no redraw is asked
    // for.
    if (!g_state.fullScreen)
        return;
    SwitchToWindowed();
    ViewDrawState().scrollStartX = 0;
    ViewDrawState().scrollStartY = 0;
    RequestFullRedraw();
}

void SetFullScreen(bool on)
{
    if (on == g_state.fullScreen)
        return;
    if (on)
        SwitchToFullScreen();
    else
        SwitchToWindowed();
    // The old scroll offsets belong to the previous mode's picture, so both go back to 0 before
    // the full redraw. The toggle commands call the switch functions directly and do not pass
    // through here.
    ViewDrawState().scrollStartX = 0;
    ViewDrawState().scrollStartY = 0;
    RequestFullRedraw();
}

// Feeds the clipboard through HandleTypedCharacter as if typed, so the text lands wherever typing
// would go. Without a focused gump the limit is 240 units, in an input control 80, and in other
// gumps 1000 with returns kept.
void PasteFromClipboard()
{
    const std::optional<std::u16string> text = GetClipboardText();
    if (!text)
        return;
    size_t limit = 240;
    bool stopAtReturn = true;
    if (const CGump* focus = KeyboardFocusGump()) {
        if (focus->IsInputControl() || focus->IsUnicodeInputControl()) {
            limit = 80;
        } else {
            limit = 1000;
            stopAtReturn = false;
        }
    }
    // The limit counts UTF-16 units of the source, including those skipped below: 100 units pasted
    // into an input control are cut to the first 80. Empty text pastes nothing.
    const size_t count = std::min(limit, text->size());
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = (*text)[i];
        // For one-line targets the paste ends at the first return: "one\rtwo" gives "one". A zero
        // unit ends it everywhere.
        if (c == 0 || (stopAtReturn && c == u'\r'))
            break;
        // Pasted text is text: a Backspace, Tab or Escape in it must not erase, move the focus or
        // cancel a target as the keys would.
        if (c == u'\b' || c == u'\t' || c == 27)
            continue;
        HandleTypedCharacter(c);
    }
}

void SetCursorForKind(int kind)
{
    // Kinds 1 to 8 and 31 to 38 select cursor 0; every other value, 0 and negatives included,
    // selects the normal cursor.
    SetCursorKind(((kind >= 1 && kind <= 8) || (kind >= 31 && kind <= 38)) ? 0 : kCursorNormal);
}

// True only when the browser was started. A false result may come without a message box, so
// callers cannot count on the player having been told.
bool OpenUrlInBrowser(const char* url)
{
    const platform::BrowserLaunch started = StartWebBrowser(url, "");
    if (started == platform::BrowserLaunch::kStarted)
        return true;
    // A working folder that is no folder is the caller's mistake, not a missing browser.
    if (started != platform::BrowserLaunch::kBadFolder && !g_state.suppressBrowserErrors)
        ShowMessageBox("Web browser not found!");
    return false;
}

void SetMainWindowClientRect(int x, int y, int width, int height)
{
    MainWindow& window = GetMainWindow();
    window.SetPosition(x, y);
    // SDL sizes windows by their client area: the frame adds nothing.
    window.SetClientSize(width, height);
}

void GetMainWindowPosition(int& left, int& top)
{
    // Zeroed first, so the caller gets 0, 0 if GetPosition writes nothing.
    left = top = 0;
    GetMainWindow().GetPosition(left, top);
}

void StopMouseTimer() { g_mouseTimer.Stop(); }
bool IsMouseTimerRunning() { return g_mouseTimer.Running(); }

void ResetMainWindowForTest()
{
    StopMouseTimer();
    GetMainWindow().Destroy();
    // Reset last, so that whatever the closing window's messages write into the state is wiped
    // too.
    g_state = MainWindowState {};
}
