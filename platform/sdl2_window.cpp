/*
 * Runs the main window: creates and destroys it, passes messages to its procedure and wraps SDL's
 * size, focus, cursor and full-screen calls. Events flow from SDL through SdlSource and the
 * translator into the queue; Dispatch hands queued messages to the procedure, while Send calls it
 * directly. A resize takes a detour, as the translator calls OnResizeRequested so that the
 * procedure can correct the size before WM_SIZE is made. Without a window, the title, size and
 * focus calls do nothing or give empty results.
 */
#include "platform/window.h"

#include <SDL.h>

#include "app/text_utf.h"
#include "platform/display.h"

namespace platform {

// Feeds SDL's events through the window's translator into the queue.
class MainWindow::SdlSource final : public MessageSource {
public:
    SdlSource(EventTranslator& translator, FramePresenter& presenter)
        : translator_(translator)
        , presenter_(presenter)
        , wakeEvent_(SDL_RegisterEvents(1))
    {
    }

    // Empties SDL's queue without waiting. Reset events also tell the presenter what was lost,
    // with true for the whole device and false for render targets only.
    void Pump(std::vector<WindowMessage>& out) override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
                presenter_.MarkLost(event.type == SDL_RENDER_DEVICE_RESET);
            translator_.Translate(event, out);
        }
    }

    // The null pointer leaves the event that ends the wait in SDL's queue, where the next Pump
    // finds it.
    void Wait(uint32_t timeoutMs) override { SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)); }

    // Pushes an event of a registered type just to end a Wait; the translator makes no message
    // from it. SDL_RegisterEvents gives -1 when no type is left, and then there is nothing to
    // push.
    void Wake() override
    {
        if (wakeEvent_ == static_cast<Uint32>(-1))
            return;
        SDL_Event event {};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
    }

private:
    EventTranslator& translator_;
    FramePresenter& presenter_;
    Uint32 wakeEvent_;
};

MainWindow::MainWindow() = default;
MainWindow::~MainWindow() { Destroy(); }

// Fails if a window already exists. The queue is kept by pointer and must stay alive until Destroy
// has unhooked the source. The window starts hidden, so Show has to follow.
bool MainWindow::Create(std::string_view titleUtf8, int clientWidth, int clientHeight, MessageQueue& queue)
{
    if (window_ || clientWidth < 1 || clientHeight < 1 || !InitVideo())
        return false;
    std::string title(titleUtf8);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, clientWidth, clientHeight,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_)
        return false;
    // A failed attach removes the window again, so a later Create can start afresh.
    if (!presenter_.Attach(window_)) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    id_ = SDL_GetWindowID(window_);
    translator_.SetWindow(id_);
    translator_.SetClientSize(clientWidth, clientHeight);
    translator_.SetResizeHook([this](int& width, int& height) { OnResizeRequested(width, height); });
    source_ = std::make_unique<SdlSource>(translator_, presenter_);
    queue_ = &queue;
    queue_->SetSource(source_.get());
    // Another client's window may hold it already; whether two may run is start-up's decision.
    marker_.Create(kMainWindowMarker);
    SDL_StartTextInput();
    // As a new window gets them, and so that the first size message arrives even on a display
    // that reports no size change for a window created at its requested size.
    Send(WM_CREATE);
    // The procedure may have destroyed the window while handling WM_CREATE; Create then returns
    // false.
    if (window_)
        Send(WM_SIZE, SIZE_RESTORED, MakeLParam(clientWidth, clientHeight));
    return window_ != nullptr;
}

void MainWindow::Destroy()
{
    if (!window_ || destroying_)
        return;
    // Stops a second pass when the WM_DESTROY handler calls Destroy itself. That message goes out
    // first, while the window and its id are still valid.
    destroying_ = true;
    Send(WM_DESTROY);
    // The queue must let go of the source before the source is freed, and the presenter must
    // detach before its window goes.
    if (queue_)
        queue_->SetSource(nullptr);
    queue_ = nullptr;
    source_.reset();
    presenter_.Detach();
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    id_ = 0;
    translator_.SetWindow(0);
    translator_.SetResizeHook(nullptr);
    marker_.Release();
    fullScreen_ = false;
    destroying_ = false;
}

// Calls the procedure at once, past the queue, and returns its answer. The modifiers come from the
// shared value, not from the translator.
intptr_t MainWindow::Send(uint32_t id, uintptr_t wParam, intptr_t lParam)
{
    WindowMessage message { id_, id, wParam, lParam, CurrentKeyModifiers() };
    if (procedure_)
        return procedure_(message);
    return DefaultWindowProcedure(*this, message);
}

// Queued messages can outlive their window; those whose id no longer matches are dropped here.
intptr_t MainWindow::Dispatch(const WindowMessage& message)
{
    if (!window_ || message.window != id_)
        return 0;
    if (procedure_)
        return procedure_(message);
    return DefaultWindowProcedure(*this, message);
}

// Offers the new size to the procedure, which may change it through the pointer in lParam; that
// pointer is valid only during the call. An unchanged size, or one below 1, leaves width and
// height alone.
void MainWindow::OnResizeRequested(int& width, int& height)
{
    WindowPos pos;
    GetPosition(pos.x, pos.y);
    pos.cx = width;
    pos.cy = height;
    Send(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<intptr_t>(&pos));
    if (pos.cx < 1 || pos.cy < 1 || (pos.cx == width && pos.cy == height))
        return;
    // A window manager that refuses the corrected size answers with the old one again; it is then
    // not asked again, and the corrected picture is scaled into the window it allows.
    const bool refusedBefore = pos.cx == requestedWidth_ && pos.cy == requestedHeight_ && width == refusedFromWidth_
        && height == refusedFromHeight_;
    // Say 800x650 is corrected to 800x600: both sizes are noted and SDL is asked once. If 800x650
    // comes back, all four numbers match and no new request goes out, which would otherwise repeat
    // without end.
    if (!refusedBefore && window_) {
        requestedWidth_ = pos.cx;
        requestedHeight_ = pos.cy;
        refusedFromWidth_ = width;
        refusedFromHeight_ = height;
        SDL_SetWindowSize(window_, pos.cx, pos.cy);
    }
    width = pos.cx;
    height = pos.cy;
}

void MainWindow::SetTitle(std::string_view utf8)
{
    if (window_)
        SDL_SetWindowTitle(window_, std::string(utf8).c_str());
}

void MainWindow::SetTitle(std::u16string_view text) { SetTitle(Utf16ToUtf8(text)); }

std::string MainWindow::Title() const { return window_ ? SDL_GetWindowTitle(window_) : std::string(); }

void MainWindow::Show()
{
    if (window_)
        SDL_ShowWindow(window_);
}

void MainWindow::Raise()
{
    if (window_)
        SDL_RaiseWindow(window_);
}

bool MainWindow::IsMaximized() const { return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED); }

void MainWindow::Maximize()
{
    if (window_)
        SDL_MaximizeWindow(window_);
}

// In full screen this is the size of the picture, not of the desktop it is scaled to.
void MainWindow::GetClientSize(int& width, int& height) const
{
    width = height = 0;
    if (fullScreen_) {
        width = fullScreenWidth_;
        height = fullScreenHeight_;
    } else if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
    }
}

void MainWindow::SetClientSize(int width, int height)
{
    if (!window_ || width < 1 || height < 1)
        return;
    SDL_SetWindowSize(window_, width, height);
    // Updates the translator at once, without waiting for SDL's size event.
    translator_.SetClientSize(width, height);
}

void MainWindow::SetMinimumClientSize(int width, int height)
{
    if (window_)
        SDL_SetWindowMinimumSize(window_, width, height);
}

void MainWindow::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (window_)
        SDL_GetWindowPosition(window_, &x, &y);
}

void MainWindow::SetPosition(int x, int y)
{
    if (window_)
        SDL_SetWindowPosition(window_, x, y);
}

void MainWindow::SetBordered(bool bordered)
{
    if (window_)
        SDL_SetWindowBordered(window_, bordered ? SDL_TRUE : SDL_FALSE);
}

bool MainWindow::EnterFullScreen(int width, int height)
{
    if (!window_ || width < 1 || height < 1)
        return false;
    // Desktop full screen rather than a mode change: desktops no longer switch to 16-bit modes,
    // so the fixed-size picture is scaled to the screen instead.
    translator_.SetFixedClientSize(width, height);
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        // Undone on failure, so that size messages go on following the real window.
        translator_.ClearFixedClientSize();
        return false;
    }
    fullScreen_ = true;
    fullScreenWidth_ = width;
    fullScreenHeight_ = height;
    return true;
}

bool MainWindow::LeaveFullScreen()
{
    if (!window_)
        return false;
    // From here on, size events report the window's own size again and pass through the resize
    // hook.
    translator_.ClearFixedClientSize();
    fullScreen_ = false;
    return SDL_SetWindowFullscreen(window_, 0) == 0;
}

namespace {
    SDL_Cursor* g_previousCursor = nullptr;
    SDL_Cursor* g_startingCursor = nullptr;
}

// A second call does nothing while the starting cursor is in place; otherwise it would record that
// cursor as the previous one.
void ShowStartingCursor()
{
    if (g_startingCursor || !VideoStarted())
        return;
    g_previousCursor = SDL_GetCursor();
    g_startingCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAITARROW);
    if (g_startingCursor)
        SDL_SetCursor(g_startingCursor);
}

void RestorePreviousCursor()
{
    if (!g_startingCursor)
        return;
    // The old cursor goes back before the starting one is freed. It came from SDL_GetCursor, which
    // passes no ownership, so it is not freed here.
    if (g_previousCursor)
        SDL_SetCursor(g_previousCursor);
    SDL_FreeCursor(g_startingCursor);
    g_startingCursor = nullptr;
    g_previousCursor = nullptr;
}

void MainWindow::ShowSystemCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void MainWindow::CaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

void MainWindow::TakeKeyboardFocus()
{
    if (window_ && !HasKeyboardFocus())
        SDL_SetWindowInputFocus(window_);
}

bool MainWindow::HasKeyboardFocus() const { return window_ && SDL_GetKeyboardFocus() == window_; }

// Send and Dispatch use this only when no procedure is set.
intptr_t DefaultWindowProcedure(MainWindow& window, const WindowMessage& message)
{
    if (message.id == WM_CLOSE)
        window.Destroy();
    return 0;
}

} // namespace platform
