/*
 * Picks the cursor's table row from its kind, the pointer's direction around the game view's
 * centre and war mode, and draws that row's image in software. MouseStartup fills the table and
 * LoadCursorImages then completes it. At each present, ComposeCursorIntoBackBuffer draws the
 * cursor over saved pixels and RemoveCursorFromBackBuffer puts them back. Between presents,
 * MouseTimerCallback follows the pointer and posts a message, and RedrawCursorOnScreen does the
 * drawing on the main thread. The threads share the position, row and image size under three
 * locks, and the view and flags as atomics.
 */
#include "gump/cursor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "audio/sound_lock.h"
#include "gump/cursor_images.h"
#include "gump/gump_manager.h"
#include "platform/message_queue.h"
#include "platform/pointer_timer.h"
#include "render/view_state.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Lock = std::lock_guard<platform::CriticalSection>;

platform::CriticalSection g_positionLock;
platform::CriticalSection g_cursorLock;
platform::CriticalSection g_imageLock;

// Guarded by the position lock: the top-left corner of the cursor image in client coordinates.
int g_pointerX = 0;
int g_pointerY = 0;
// Guarded by the cursor lock.
int g_row = -1;
int g_imageArt = -1;
// Guarded by the image lock.
int g_imageWidth = 0;
int g_imageHeight = 0;
// Unlike the two sizes above, the rows are copied, replaced and searched for hot spots under the
// cursor lock.
std::array<CursorRow, kCursorRows> g_table;

std::atomic<int> g_kind { kCursorAutomatic };
std::atomic<bool> g_changed { true };
int g_busy = 0;
std::atomic<bool> g_softwareCursor { false };
std::atomic<bool> g_timerRunning { false };
// True from the posting of a cursor-moved message until the main thread handles it, which keeps a
// burst of moves down to one queued message.
std::atomic<bool> g_movePosted { false };

// The main thread's state the timer thread reads, copied by RefreshCursorContext.
std::atomic<int> g_viewLeft { 0 }, g_viewTop { 0 }, g_viewWidth { 640 }, g_viewHeight { 480 };
std::atomic<bool> g_warMode { false };

// The table's art ranges: rows 0-22 war mode, rows 23-45 the same cursors in peace mode.
void FillTableRanges()
{
    ResetCursorTable();
    auto set = [](int row, int first, int last) {
        g_table[static_cast<size_t>(row)].firstArt = first;
        g_table[static_cast<size_t>(row)].lastArt = last;
    };
    // Each direction fills a far row and a near row with the same art, and both again in peace
    // mode with row and art 23 higher. Direction 3 gives rows 3 and 11 art 24662, and rows 26 and
    // 34 art 24685.
    for (int d = 0; d < 8; ++d) {
        set(d, 24659 + d, 24659 + d);
        set(8 + d, 24659 + d, 24659 + d);
        set(23 + d, 24682 + d, 24682 + d);
        set(31 + d, 24682 + d, 24682 + d);
    }
    set(16, 24667, 24667);
    set(17, 24668, 24669);
    for (int row = 18; row <= 22; ++row)
        set(row, 24652 + row, 24652 + row);
    set(39, 24690, 24690);
    set(40, 24691, 24692);
    for (int row = 41; row <= 45; ++row)
        set(row, 24652 + row, 24652 + row);
}

struct ViewGeometry {
    int centreX;
    int centreY;
    int left, top, right, bottom;
};

ViewGeometry CurrentViewGeometry()
{
    const int left = g_viewLeft.load(std::memory_order_relaxed);
    const int top = g_viewTop.load(std::memory_order_relaxed);
    const int width = g_viewWidth.load(std::memory_order_relaxed);
    const int height = g_viewHeight.load(std::memory_order_relaxed);
    return { left + width / 2, top + height / 2, left, top, left + width, top + height };
}

// The 64-bit products keep large distances from overflowing. Against the limit 409600 (640
// squared) the ellipse reaches 640 / 3, about 213 pixels, sideways and 640 / 4 = 160 pixels up or
// down.
int64_t EllipseValue(int dx, int dy) { return 9 * int64_t(dx) * dx + 16 * int64_t(dy) * dy; }

} // namespace

// ---- Start-up ----------------------------------------------------------------------------------------------

void ResetCursorTable()
{
    // Takes no lock itself; MouseStartup reaches it with the cursor lock held.
    for (CursorRow& row : g_table)
        row = CursorRow {};
}

void MouseStartup()
{
    Lock position(g_positionLock);
    Lock cursor(g_cursorLock);
    Lock image(g_imageLock);
    g_pointerX = g_pointerY = 0;
    g_row = -1;
    g_imageArt = -1;
    g_imageWidth = g_imageHeight = 0;
    g_busy = 0;
    g_kind.store(kCursorAutomatic);
    g_changed.store(true);
    g_movePosted.store(false);
    g_viewLeft.store(0);
    g_viewTop.store(0);
    g_viewWidth.store(GetGameWindowWidth());
    g_viewHeight.store(GetGameWindowHeight());
    g_warMode.store(false);
    FillTableRanges();
}

void MouseShutdown()
{
    FreeCursorImages();
    Lock cursor(g_cursorLock);
    g_row = -1;
}

const CursorRow& GetCursorRow(int row)
{
    static const CursorRow none;
    return row >= 0 && row < kCursorRows ? g_table[static_cast<size_t>(row)] : none;
}

void LoadCursorImages()
{
    // The images are built from a copy, so the cursor lock is not held during that work and the
    // timer thread can go on using the old rows until the whole table is replaced.
    std::array<CursorRow, kCursorRows> table;
    {
        Lock cursor(g_cursorLock);
        table = g_table;
    }
    BuildCursorImages(table);
    Lock cursor(g_cursorLock);
    g_table = table;
}

void EnableSoftwareCursor(bool on) { g_softwareCursor.store(on); }
bool IsSoftwareCursorEnabled() { return g_softwareCursor.load(); }

// ---- Kinds -----------------------------------------------------------------------------------------------

int GetCursorKind() { return g_kind.load(); }

void SetCursorKind(int kind)
{
    if (!IsInGame())
        kind = kCursorNormal;
    // Asking for busy raises the counter itself, so a later kind shows only after PopBusyCursor
    // has brought it back to 0. Outside the game the request has already become the normal pointer
    // and raises nothing.
    if (kind == kCursorBusy && g_busy == 0)
        g_busy = 1;
    if (g_busy > 0)
        kind = kCursorBusy;
    // Setting the kind already in force does not mark the image dirty.
    if (g_kind.exchange(kind) != kind)
        g_changed.store(true);
}

// Push and pop move only the counter; the kind follows at the next SetCursorKind.
void PushBusyCursor() { ++g_busy; }
void PopBusyCursor() { g_busy = std::max(g_busy - 1, 0); }
int GetBusyCounter() { return g_busy; }
bool IsCursorImageDirty() { return g_changed.load(); }

// ---- Position and image ------------------------------------------------------------------------------------

void GetMouseHotSpot(int& x, int& y)
{
    Lock position(g_positionLock);
    Lock cursor(g_cursorLock);
    x = g_pointerX;
    y = g_pointerY;
    // The stored position is the image's corner, so the hot spot is added back: corner (95, 197)
    // with hot spot (5, 3) designates (100, 200). A row that is not valid counts as hot spot (0,
    // 0).
    if (g_row >= 0 && g_row < kCursorRows && g_table[static_cast<size_t>(g_row)].valid) {
        x += g_table[static_cast<size_t>(g_row)].hotX;
        y += g_table[static_cast<size_t>(g_row)].hotY;
    }
}

void GetCursorImageSize(int& width, int& height)
{
    Lock image(g_imageLock);
    width = g_imageWidth;
    height = g_imageHeight;
}

int GetCurrentCursorRow()
{
    Lock cursor(g_cursorLock);
    return g_row;
}

void SetPointerPosition(int x, int y)
{
    {
        Lock position(g_positionLock);
        Lock cursor(g_cursorLock);
        int hotX = 0, hotY = 0;
        if (g_row >= 0 && g_row < kCursorRows && g_table[static_cast<size_t>(g_row)].valid) {
            hotX = g_table[static_cast<size_t>(g_row)].hotX;
            hotY = g_table[static_cast<size_t>(g_row)].hotY;
        }
        g_pointerX = x - hotX;
        g_pointerY = y - hotY;
    }
    // Called after the block has released both locks, since it takes the position and cursor locks
    // again itself.
    UpdateCursorImage();
}

int GetDirectionFromMouse(bool anyPlace)
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    const ViewGeometry view = CurrentViewGeometry();
    if (!anyPlace && (hx < view.left || hx >= view.right || hy < view.top || hy >= view.bottom))
        return -1;
    // Screen y grows downward, so direction 0 is up and the numbers run clockwise. Lines of slope
    // 2 and 1/2 part the sectors: dx 100, dy -30 fails dy < -200 and -60 < -100 but passes -60 <
    // 100, giving 2 (right).
    const int dx = hx - view.centreX;
    const int dy = hy - view.centreY;
    if (dx > 0) {
        if (dy < -2 * dx)
            return 0;
        if (2 * dy < -dx)
            return 1;
        if (2 * dy < dx)
            return 2;
        return dy >= 2 * dx ? 4 : 3;
    }
    // The left half also takes dx = 0: straight down gives 4, and straight up or the exact centre
    // gives 0. For dx -100, dy -150 every test fails, which leaves 7 (up and left).
    if (dy > -2 * dx)
        return 4;
    if (2 * dy > -dx)
        return 5;
    if (2 * dy > dx)
        return 6;
    return dy <= 2 * dx ? 0 : 7;
}

bool IsMouseNearViewCentre()
{
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    const ViewGeometry view = CurrentViewGeometry();
    // For whole numbers this is the exact opposite of the > 409600 test in UpdateCursorImage, so a
    // point on the ellipse counts as near.
    return EllipseValue(hx - view.centreX, hy - view.centreY) < 409601;
}

void UpdateCursorImage()
{
    int row = g_kind.load();
    if (row == kCursorAutomatic) {
        const int direction = GetDirectionFromMouse(false);
        if (direction == -1) {
            row = kCursorNormal;
        } else {
            int hx = 0, hy = 0;
            GetMouseHotSpot(hx, hy);
            const ViewGeometry view = CurrentViewGeometry();
            // A hot spot 300 pixels right of the centre gives 810000, so the far row 2; at 100
            // pixels it gives 90000, so the near row 10.
            row = EllipseValue(hx - view.centreX, hy - view.centreY) > 409600 ? direction : direction + 8;
        }
    }
    // The peace rows repeat the war rows 23 further on: the target kind 19 becomes row 42.
    if (!g_warMode.load(std::memory_order_relaxed))
        row += 23;
    // Rows outside the table leave the image as it is.
    if (row < -1 || row >= kCursorRows)
        return;
    // Held until size, row and art are all stored, so TakeSnapshot, which takes all three locks,
    // cannot mix two rows.
    Lock cursor(g_cursorLock);
    if (row == g_row)
        return;
    g_changed.store(true);
    const CursorRow none;
    const CursorRow& entry = row >= 0 ? g_table[static_cast<size_t>(row)] : none;
    {
        Lock image(g_imageLock);
        g_imageWidth = entry.largestWidth;
        g_imageHeight = entry.largestHeight;
    }
    g_row = row;
    g_imageArt = entry.firstArt;
}

void RefreshCursorContext()
{
    int left = 0, top = 0;
    GetWorldViewOffset(left, top);
    g_viewLeft.store(left, std::memory_order_relaxed);
    g_viewTop.store(top, std::memory_order_relaxed);
    // The game area's own size (GamePlayWindowSize): its centre is where the player stands.
    g_viewWidth.store(GetGameWindowWidth(), std::memory_order_relaxed);
    g_viewHeight.store(GetGameWindowHeight(), std::memory_order_relaxed);
    const CPlayerMobile* player = GetPlayer();
    // Without a player the peace cursors are used.
    g_warMode.store(player && player->m_warMode != 0, std::memory_order_relaxed);
}

// ---- Drawing --------------------------------------------------------------------------------------------------

namespace {

// A copy of the shared cursor state, so that drawing runs after the locks are released.
struct CursorSnapshot {
    int x = 0, y = 0;
    int row = -1;
    int art = -1;
    int width = 0, height = 0;
};

CursorSnapshot TakeSnapshot()
{
    CursorSnapshot s;
    Lock position(g_positionLock);
    Lock cursor(g_cursorLock);
    Lock image(g_imageLock);
    s.x = g_pointerX;
    s.y = g_pointerY;
    s.row = g_row;
    s.art = g_imageArt;
    s.width = g_imageWidth;
    s.height = g_imageHeight;
    return s;
}

// The back-buffer pixels under the cursor at the last compose.
struct BackBufferSave {
    bool valid = false;
    GumpRect rect;
    std::vector<uint16_t> pixels;
};
BackBufferSave g_backSave;

} // namespace

void ComposeCursorIntoBackBuffer()
{
    if (!g_softwareCursor.load())
        return;
    RefreshCursorContext();
    const platform::PointerPoint pointer = platform::GetPointerPosition();
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    // Moves the stored position when the pointer has left the hot spot; otherwise only the row may
    // need to change, for instance after a new kind or war mode.
    if (pointer.x != hx || pointer.y != hy)
        SetPointerPosition(pointer.x, pointer.y);
    else
        UpdateCursorImage();
    const CursorSnapshot s = TakeSnapshot();
    // Cleared before the early returns, so RemoveCursorFromBackBuffer cannot put back pixels saved
    // for an earlier frame.
    g_backSave.valid = false;
    if (s.row < 0 || s.art < 0)
        return;
    BackBufferState& buffer = BackBuffer();
    const GumpRect screen { 0, 0, buffer.width, buffer.height };
    GumpRect area;
    if (!IntersectRects({ s.x, s.y, s.x + s.width, s.y + s.height }, screen, area))
        return;
    // The back buffer is a ring: the screen pixels under the cursor are read and written where
    // presentation shows them, and the cursor is drawn over a copy of them.
    g_backSave.rect = area;
    // Only the part on the screen is saved. An image 20 wide at x -4 has an area from 0 to 16 and
    // is drawn from x -4 within it.
    g_backSave.pixels.resize(static_cast<size_t>(area.Width()) * area.Height());
    CopyScreenRectOut(area, g_backSave.pixels.data(), area.Width());
    g_backSave.valid = true;
    std::vector<uint16_t> composed = g_backSave.pixels;
    GumpRect drawn = DrawCursorImage(
        s.art, s.x - area.left, s.y - area.top, composed.data(), area.Width(), area.Height(), g_warMode.load());
    CopyScreenRectIn(area, composed.data(), area.Width());
    if (!drawn.Empty())
        drawn = drawn.Offset(area.left, area.top);
    // The drawn rectangle came back relative to the area, so it is shifted to screen coordinates
    // before it is passed on.
    SetCursorRectOnScreen(drawn);
}

void RemoveCursorFromBackBuffer()
{
    if (g_backSave.valid) {
        BackBufferState& buffer = BackBuffer();
        const GumpRect& area = g_backSave.rect;
        // The saved pixels are dropped if the back buffer has since become too small to hold their
        // rectangle.
        if (area.right <= buffer.width && area.bottom <= buffer.height)
            CopyScreenRectIn(area, g_backSave.pixels.data(), area.Width());
        g_backSave.valid = false;
    }
    g_changed.store(false);
}

void DrawSoftwareCursor(bool /*takePresentLock*/)
{
    if (!g_softwareCursor.load())
        return;
    {
        Lock cursor(g_cursorLock);
        if (g_row < 0)
            return;
    }
    // The screen belongs to the main thread: the move is drawn there, once per burst of moves.
    if (!g_movePosted.exchange(true))
        platform::MainMessageQueue().Post({ GetMainWindow().Id(), kCursorMovedMessage, 0, 0, 0 });
}

void RedrawCursorOnScreen()
{
    // Cleared before the drawing, so a move that comes in meanwhile posts a new message instead of
    // being lost.
    g_movePosted.store(false);
    // Taken before the snapshot's locks, which keeps the order present, position, cursor, image.
    std::lock_guard<platform::CriticalSection> present(PresentLock());
    if (BulkDeletionFlag() || !g_softwareCursor.load())
        return;
    const CursorSnapshot s = TakeSnapshot();
    if (s.row < 0)
        return;
    MoveCursorOnPresentedFrame(s.art, s.x, s.y, g_warMode.load());
    g_changed.store(false);
}

void MouseTimerCallback()
{
    // A tick that cannot enter is skipped; once entered, the call must reach LeaveSoundTimer at
    // the end.
    if (!TryEnterSoundTimer())
        return;
    // A tick that arrives while another is still at work does nothing.
    if (!g_timerRunning.exchange(true)) {
        const platform::PointerPoint pointer = platform::GetPointerPosition();
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        UpdateCursorImage();
        // A new row can have another hot spot, so a changed image has its corner placed again even
        // when the pointer has not moved.
        if (pointer.x != hx || pointer.y != hy || g_changed.load()) {
            SetPointerPosition(pointer.x, pointer.y);
            DrawSoftwareCursor(true);
        }
        g_timerRunning.store(false);
    }
    LeaveSoundTimer();
}

platform::CriticalSection& PresentLock()
{
    // Built on the first call, so it is ready however early another file's start-up code asks for
    // it.
    static platform::CriticalSection lock;
    return lock;
}
