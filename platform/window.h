#pragma once
// The client's one top-level window: an SDL window whose input arrives as window messages through
// the message queue, handed to a window procedure. Holds the "window:Varnhold Online" marker while
// it exists, so other programs can tell a client window is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/frame_presenter.h"
#include "platform/input_messages.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"

struct SDL_Window;

namespace platform {

inline constexpr const char* kMainWindowMarker = "window:Varnhold Online";

// lParam of WM_WINDOWPOSCHANGING points at one of these; the procedure may change cx and cy
// (window size; frame and caption are 0 here, SDL sizes are client sizes).
struct WindowPos {
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
    uint32_t flags = 0;
};

// Frame and caption sizes the window-size arithmetic adds to a client size. SDL sizes windows by
// their client area, so all are 0.
struct FrameMetrics {
    int frameWidth = 0;
    int frameHeight = 0;
    int captionHeight = 0;
};
inline FrameMetrics GetFrameMetrics() { return {}; }

using WindowProcedure = std::function<intptr_t(const WindowMessage&)>;

class MainWindow {
public:
    MainWindow();
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The procedure gets WM_CREATE during Create, so set it first. Without one, messages go to
    // DefaultWindowProcedure.
    void SetProcedure(WindowProcedure procedure) { procedure_ = std::move(procedure); }

    // Creates the hidden, resizable window with a client area of the given size, its renderer and
    // its input source on `queue`; sends WM_CREATE, then WM_SIZE with the client size. False when
    // video or the window cannot start.
    bool Create(std::string_view titleUtf8, int clientWidth, int clientHeight, MessageQueue& queue = MainMessageQueue());
    // Sends WM_DESTROY, then closes the window and releases the marker. Safe when not created.
    void Destroy();
    bool Exists() const { return window_ != nullptr; }
    WindowId Id() const { return id_; }
    SDL_Window* Handle() const { return window_; }

    // Calls the procedure now (a sent message).
    intptr_t Send(uint32_t id, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Hands a message taken from the queue to the procedure; messages of other windows and thread
    // messages give 0.
    intptr_t Dispatch(const WindowMessage& message);

    void SetTitle(std::string_view utf8);
    void SetTitle(std::u16string_view text);
    std::string Title() const;

    void Show();
    void Raise();
    bool IsMaximized() const;
    void Maximize();

    // The drawing area's size: the window's, or in full screen the picture's.
    void GetClientSize(int& width, int& height) const;
    // Also remembered by the translator, so a restore after minimising reports it.
    void SetClientSize(int width, int height);
    void SetMinimumClientSize(int width, int height);
    void GetPosition(int& x, int& y) const;
    void SetPosition(int x, int y);
    void SetBordered(bool bordered);

    // Full screen over the whole desktop showing a picture of width x height, scaled; WM_SIZE then
    // reports that picture size, not the desktop's.
    bool EnterFullScreen(int width, int height);
    bool LeaveFullScreen();
    bool IsFullScreen() const { return fullScreen_; }

    void ShowSystemCursor(bool show);
    // Keeps delivering button releases outside the window while a button is held. Not every video
    // driver can; failing is harmless.
    void CaptureMouse(bool capture);
    void TakeKeyboardFocus();
    bool HasKeyboardFocus() const;

    FramePresenter& Presenter() { return presenter_; }
    EventTranslator& Translator() { return translator_; }

private:
    class SdlSource;
    void OnResizeRequested(int& width, int& height);

    SDL_Window* window_ = nullptr;
    WindowId id_ = 0;
    WindowProcedure procedure_;
    FramePresenter presenter_;
    EventTranslator translator_;
    std::unique_ptr<SdlSource> source_;
    MessageQueue* queue_ = nullptr;
    NamedMarker marker_;
    bool fullScreen_ = false;
    int fullScreenWidth_ = 0, fullScreenHeight_ = 0;
    bool destroying_ = false;
    // The last corrective size asked of the window manager, to avoid asking again when it keeps
    // refusing it.
    int requestedWidth_ = 0, requestedHeight_ = 0;
    int refusedFromWidth_ = 0, refusedFromHeight_ = 0;
};

// The pointer shape of a program that is starting (an arrow with an hourglass), keeping the shape
// shown before; RestorePreviousCursor brings that one back. Nothing happens without video.
void ShowStartingCursor();
void RestorePreviousCursor();

// What a window does with a message its procedure leaves alone: WM_CLOSE destroys the window.
intptr_t DefaultWindowProcedure(MainWindow& window, const WindowMessage& message);

} // namespace platform
