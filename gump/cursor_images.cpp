#include "gump/cursor_images.h"

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "app/options.h"
#include "platform/window.h"
#include "render/view_state.h"

namespace {

struct CursorImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

struct CursorImages {
    std::array<CursorImage, kCursorImageCount> setA;
    std::array<CursorImage, kCursorImageCount> setB;
    bool loaded = false;
};

CursorImages g_images;

struct PresentedFrame {
    std::vector<uint16_t> pixels;
    int width = 0;
    int height = 0;
    GumpRect cursorRect;
};

PresentedFrame g_presented;

const CursorImage* ImageFor(int art, bool warMode)
{
    const int index = art - kCursorFirstArt;
    if (index < 0 || index >= kCursorImageCount)
        return nullptr;
    // FIXME: set B is used in peace mode on facets other than 0 once the facet colour remap exists.
    (void)warMode;
    const CursorImage& image = g_images.setA[static_cast<size_t>(index)];
    return image.pixels.empty() ? nullptr : &image;
}

// Loads one cursor art into an image; false when the art is missing.
bool LoadCursorArt(int /*art*/, CursorImage& /*image*/)
{
    // FIXME: the static art decoder comes with the art blitters; until then there are no images.
    return false;
}

} // namespace

void BuildCursorImages(std::array<CursorRow, kCursorRows>& table)
{
    FreeCursorImages();
    for (int i = 0; i < kCursorImageCount; ++i) {
        CursorImage& a = g_images.setA[static_cast<size_t>(i)];
        if (!LoadCursorArt(kCursorFirstArt + i, a))
            continue;
        g_images.setB[static_cast<size_t>(i)] = a;
        g_images.loaded = true;
    }
    (void)table;
}

void FreeCursorImages() { g_images = CursorImages {}; }
bool HaveCursorImages() { return g_images.loaded; }

GumpRect DrawCursorImage(int art, int x, int y, uint16_t* target, int width, int height, bool warMode)
{
    const CursorImage* image = ImageFor(art, warMode);
    GumpRect area;
    if (!image || !target
        || !IntersectRects({ x, y, x + image->width, y + image->height }, { 0, 0, width, height }, area))
        return {};
    CopyPixelRows(area.Height(), area.Width(),
        image->pixels.data() + static_cast<size_t>(area.top - y) * image->width + (area.left - x),
        target + static_cast<size_t>(area.top) * width + area.left, image->width, width);
    return area;
}

void KeepPresentedFrame(const uint16_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0) {
        g_presented = PresentedFrame {};
        return;
    }
    g_presented.width = width;
    g_presented.height = height;
    g_presented.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    g_presented.cursorRect = {};
}

void SetCursorRectOnScreen(const GumpRect& rect) { g_presented.cursorRect = rect; }

void MoveCursorOnPresentedFrame(int art, int x, int y, bool warMode)
{
    platform::MainWindow& window = GetMainWindow();
    if (!window.Exists() || g_presented.pixels.empty())
        return;
    platform::FramePresenter& presenter = window.Presenter();
    if (presenter.SourceWidth() != g_presented.width || presenter.SourceHeight() != g_presented.height)
        return;
    const int pitch = g_presented.width * 2;
    const GumpRect old = g_presented.cursorRect;
    if (!old.Empty()) {
        presenter.Upload(
            old, g_presented.pixels.data() + static_cast<size_t>(old.top) * g_presented.width + old.left, pitch);
    }
    // The new place: the kept picture with the cursor drawn over a copy of it.
    const CursorImage* image = ImageFor(art, warMode);
    GumpRect area;
    if (image
        && IntersectRects(
            { x, y, x + image->width, y + image->height }, { 0, 0, g_presented.width, g_presented.height }, area)) {
        std::vector<uint16_t> composed(static_cast<size_t>(area.Width()) * area.Height());
        for (int row = 0; row < area.Height(); ++row) {
            const uint16_t* from
                = g_presented.pixels.data() + static_cast<size_t>(area.top + row) * g_presented.width + area.left;
            std::copy(from, from + area.Width(), composed.data() + static_cast<size_t>(row) * area.Width());
        }
        CopyPixelRows(area.Height(), area.Width(),
            image->pixels.data() + static_cast<size_t>(area.top - y) * image->width + (area.left - x), composed.data(),
            image->width, area.Width());
        presenter.Upload(area, composed.data(), area.Width() * 2);
    } else {
        area = {};
    }
    g_presented.cursorRect = area;
    presenter.Show();
}
