#include "render/present.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "gump/cursor.h"
#include "gump/cursor_images.h"
#include "platform/message_box.h"
#include "render/pixel_format.h"

namespace {

platform::PresentSurface* g_testSurface = nullptr;

constexpr int kBaseModeWidth = 640, kBaseModeHeight = 480;

platform::PixelFormat16 FormatOf(bool is565)
{
    return is565 ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555;
}

// The windowed copy: the whole buffer at once when the ring starts at its first pixel, else the
// four pieces (a) to (d) that undo it.
bool UploadRing(platform::PresentSurface& surface, BackBufferState& b, int32_t screenStart)
{
    const int pitchBytes = b.width * 2;
    if (screenStart == 0)
        return surface.Upload({ 0, 0, b.width, b.height }, b.StartOfPixels(), pitchBytes);
    bool ok = true;
    for (const RingPiece& piece : SplitAtRing({ 0, 0, b.width, b.height }, screenStart)) {
        const uint16_t* source = b.StartOfPixels() + static_cast<ptrdiff_t>(piece.memoryY) * b.width + piece.memoryX;
        ok = surface.Upload(piece.rect, source, pitchBytes) && ok;
    }
    return ok;
}

// The locked copy: two linear pieces, from the screen start to the end of the memory and from the
// memory's start.
void CopyRingLinear(uint16_t* surface, int pitch, BackBufferState& b, int32_t screenStart, bool convert)
{
    const int32_t size = b.width * b.height;
    const auto copy = convert ? CopyRingToSurface565 : CopyRingToSurface;
    copy(surface, b.StartOfPixels(), 0, screenStart, pitch, size - screenStart);
    if (screenStart != 0)
        copy(surface, b.StartOfPixels(), size - screenStart, 0, pitch, screenStart);
}

// Reads "<width>x<height>" as "%dx%d" does: each number after optional blanks and sign; reading
// stops at the first field that does not parse, which keeps its value. A number too large for an
// int does not parse.
void ParseModeText(std::string_view text, int& width, int& height)
{
    const char* at = text.data();
    const char* end = text.data() + text.size();
    const auto number = [&](int& out) {
        while (at < end && std::isspace(static_cast<unsigned char>(*at)))
            ++at;
        if (at < end && *at == '+')
            ++at;
        int value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc {})
            return false;
        out = value;
        at = next;
        return true;
    };
    if (number(width) && at < end && *at == 'x') {
        ++at;
        number(height);
    }
}

// The locked copy when the surface shows less than the buffer (a display mode smaller than the game
// view): row by row, each row's screen pixels cut at the surface's width, rows past its height left
// out, so nothing is written past the surface.
void CopyRingRowsClipped(uint16_t* surface, int pitch, int shownWidth, int shownHeight, BackBufferState& b,
    int32_t screenStart, bool convert)
{
    const int32_t size = b.width * b.height;
    const auto copy = convert ? CopyRingToSurface565 : CopyRingToSurface;
    for (int y = 0; y < shownHeight; ++y) {
        const int32_t ring = static_cast<int32_t>((static_cast<int64_t>(screenStart) + int64_t(y) * b.width) % size);
        const int32_t screen = y * b.width;
        const int32_t first = std::min<int32_t>(shownWidth, size - ring);
        copy(surface, b.StartOfPixels(), screen, ring, pitch, first);
        if (first < shownWidth)
            copy(surface, b.StartOfPixels(), screen + first, 0, pitch, shownWidth - first);
    }
}

template <typename Copy>
void CopyRingPieces(uint16_t* surface, const uint16_t* backBuffer, int32_t screenIndex, int32_t ringIndex, int pitch,
    int32_t count, Copy copyPiece)
{
    const int width = BackBuffer().width;
    if (!surface || !backBuffer || width <= 0 || count <= 0 || screenIndex < 0 || ringIndex < 0)
        return;
    while (count > 0) {
        const int row = screenIndex / width, column = screenIndex % width;
        const int piece = std::min(width - column, count);
        copyPiece(surface + column + static_cast<ptrdiff_t>(pitch) * row, backBuffer + ringIndex, piece);
        screenIndex += piece;
        ringIndex += piece;
        count -= piece;
    }
}

// The picture about to be shown, without the cursor and with the ring undone, kept so that the
// pointer timer can move the cursor over it between frames. It is copied straight into the kept
// picture: a copy of its own, copied again, cost a second frame of memory and of copying.
void KeepShownPicture()
{
    const auto [width, height] = ShownPictureSize();
    if (!BackBuffer().HasPixels() || width <= 0 || height <= 0) {
        KeepPresentedFrame(0, 0);
        return;
    }
    CopyScreenRectOut({ 0, 0, width, height }, KeepPresentedFrame(width, height), width);
}

} // namespace

platform::PresentSurface& CurrentPresentSurface()
{
    return g_testSurface ? *g_testSurface : GetMainWindow().Presenter();
}

void SetPresentSurfaceForTest(platform::PresentSurface* surface) { g_testSurface = surface; }

void CopyRingToSurface(uint16_t* surface, const uint16_t* backBuffer, int32_t firstScreenIndex, int32_t firstRingIndex,
    int pitch, int32_t count)
{
    CopyRingPieces(surface, backBuffer, firstScreenIndex, firstRingIndex, pitch, count,
        [](uint16_t* to, const uint16_t* from, int n) { std::memcpy(to, from, static_cast<size_t>(n) * 2); });
}

void CopyRingToSurface565(uint16_t* surface, const uint16_t* backBuffer, int32_t firstScreenIndex,
    int32_t firstRingIndex, int pitch, int32_t count)
{
    CopyRingPieces(surface, backBuffer, firstScreenIndex, firstRingIndex, pitch, count,
        [](uint16_t* to, const uint16_t* from, int n) {
            // Two pixels per 32-bit word, the odd last one alone.
            int i = 0;
            for (; i + 1 < n; i += 2) {
                uint32_t pair;
                std::memcpy(&pair, from + i, 4);
                pair = Convert555To565Pair(pair);
                std::memcpy(to + i, &pair, 4);
            }
            if (i < n)
                to[i] = Convert555To565(from[i]);
        });
}

void BlitBitmapToDC(platform::PresentSurface& target, int x, int y, int width, int height,
    const BackBufferBitmap* bitmap, int sourceX, int sourceY)
{
    if (!bitmap)
        return;
    // Only the part of the piece that lies inside the bitmap is taken.
    const platform::SurfaceRect source
        = platform::SurfaceRect { sourceX, sourceY, sourceX + width, sourceY + height }.Intersect(
            { 0, 0, bitmap->width, bitmap->height });
    if (source.Empty())
        return;
    const platform::SurfaceRect dest = source.Offset(x - sourceX, y - sourceY);
    target.Upload(dest, bitmap->pixels.data() + static_cast<ptrdiff_t>(source.top) * bitmap->width + source.left,
        bitmap->width * 2);
}

std::pair<int, int> ShownPictureSize()
{
    const BackBufferState& b = BackBuffer();
    int width = b.width, height = b.height;
    const platform::MainWindow& window = GetMainWindow();
    if (window.Exists()) {
        int clientWidth = 0, clientHeight = 0;
        window.GetClientSize(clientWidth, clientHeight);
        // A minimised window reports nothing: the picture keeps the buffer's size.
        if (clientWidth > 0 && clientHeight > 0) {
            width = std::min(width, clientWidth);
            height = std::min(height, clientHeight);
        }
    }
    return { width, height };
}

void PresentFrame()
{
    std::lock_guard<platform::CriticalSection> hold(PresentLock());
    BackBufferState& b = BackBuffer();
    KeepShownPicture();
    ComposeCursorIntoBackBuffer();
    if (b.HasPixels()) {
        platform::PresentSurface& surface = CurrentPresentSurface();
        const int32_t d = ScreenStart();
        const bool locked = b.fullScreenActive && !GetOptions().gdiFullScreen.value;
        const auto format = locked ? FormatOf(b.surfaceIs565) : FormatOf(IsBackBuffer565());
        const auto [shownWidth, shownHeight] = ShownPictureSize();
        if (surface.Lost()) {
            // Restored now; the next frame copies the whole buffer again, so nothing needs redrawing.
            surface.SetSourceSize(shownWidth, shownHeight, format);
        } else if (surface.SetSourceSize(shownWidth, shownHeight, format)) {
            if (!locked) {
                // Uploads are cut at the picture's edges, as a window cuts what is copied into it.
                if (UploadRing(surface, b, d))
                    surface.Show();
            } else {
                uint16_t* pixels = nullptr;
                int pitchBytes = 0;
                if (surface.Lock(pixels, pitchBytes)) {
                    const bool convert = b.surfaceIs565 && !IsBackBuffer565();
                    if (shownWidth == b.width && shownHeight == b.height)
                        CopyRingLinear(pixels, pitchBytes / 2, b, d, convert);
                    else
                        CopyRingRowsClipped(pixels, pitchBytes / 2, shownWidth, shownHeight, b, d, convert);
                    surface.Unlock();
                    surface.Show();
                }
            }
        }
    }
    RemoveCursorFromBackBuffer();
}

std::optional<std::pair<int, int>> ChooseFullScreenMode(
    bool loggedIn, std::string_view fullScreenRes, const std::function<bool(int width, int height)>& setMode)
{
    int width = kBaseModeWidth, height = kBaseModeHeight;
    if (loggedIn) {
        ParseModeText(fullScreenRes, width, height);
        if (setMode(width, height))
            return std::pair { width, height };
    }
    if (setMode(kBaseModeWidth, kBaseModeHeight))
        return std::pair { kBaseModeWidth, kBaseModeHeight };
    return std::nullopt;
}

void EnterFullScreen()
{
    platform::MainWindow& window = GetMainWindow();
    if (!window.Exists())
        return;
    // A mode is refused when the back buffer could not be that size or it is smaller than the
    // smallest game view.
    const auto setMode = [&window](int width, int height) {
        return width >= kBaseModeWidth && height >= kBaseModeHeight && width <= platform::BackBuffer::kMaxSide
            && height <= platform::BackBuffer::kMaxSide && window.EnterFullScreen(width, height);
    };
    const auto mode = ChooseFullScreenMode(IsInGame(), GetOptions().fullScreenRes, setMode);
    if (!mode)
        return;
    BackBufferState& b = BackBuffer();
    b.width = mode->first;
    b.height = mode->second;
    b.viewOffsetX = b.viewOffsetY = 0;
    RecreateBackBufferDC();
    // The full-screen surface's format is chosen by Use565; the buffer stays 5-5-5 and is converted
    // for a 5-6-5 surface as it is copied.
    const bool surfaceIs565 = GetOptions().use565.value;
    b.flipping = GetOptions().pageFlip.value;
    const auto [shownWidth, shownHeight] = ShownPictureSize();
    if (!CurrentPresentSurface().SetSourceSize(shownWidth, shownHeight, FormatOf(surfaceIs565))) {
        b.flipping = false;
        platform::ShowPlainMessageBox("Failed to create primary surface.", "Note!");
        return;
    }
    b.surfaceIs565 = surfaceIs565;
    b.fullScreenActive = true;
}

void LeaveFullScreen()
{
    BackBufferState& b = BackBuffer();
    GetMainWindow().LeaveFullScreen();
    b.flipping = false;
    b.surfaceIs565 = false;
    b.fullScreenActive = false;
}
