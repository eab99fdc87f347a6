/*
 * Decodes the cursor arts into 16-bit pictures, reads their hot spots from marker pixels, and
 * draws the cursor either into a caller's frame or onto the picture already in the window.
 * BuildCursorImages has to run before drawing; ImageFor then chooses the picture for both drawing
 * paths. The second path works from g_presented: KeepPresentedFrame hands out a buffer for the
 * frame, SetCursorRectOnScreen records where the cursor lies, and MoveCursorOnPresentedFrame uses
 * both to put the old place back and draw the new one.
 */
#include "gump/cursor_images.h"

#include <algorithm>
#include <vector>

#include "app/main_window.h"
#include "app/options.h"
#include "data/map.h"
#include "platform/window.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/view_state.h"

namespace {

struct CursorImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

// Both sets are indexed by art number minus kCursorFirstArt. After BuildCursorImages the pixels
// are in the back buffer's own format, with 0 still meaning transparent.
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
    // The part of the window the cursor covers now; empty means there is nothing to put back.
    GumpRect cursorRect;
};

PresentedFrame g_presented;

const CursorImage* ImageFor(int art, bool warMode)
{
    const int index = art - kCursorFirstArt;
    if (index < 0 || index >= kCursorImageCount)
        return nullptr;
    // Set B, untinted, belongs to peace mode away from facet 0; set A carries the war tint.
    // Set B is drawn as loaded: the facet colour remap it would pass through on those facets is a
    // table the world drawing does not have (see the README's list of what the client does not do).
    const bool useSetB = !warMode && GetCurrentFacet() != 0;
    const CursorImage& image = (useSetB ? g_images.setB : g_images.setA)[static_cast<size_t>(index)];
    // An art that did not load has no pixels, so callers see it as null and draw nothing.
    return image.pixels.empty() ? nullptr : &image;
}

// Loads one cursor art into an image (its width rounded down to even); false when it is missing.
bool LoadCursorArt(int art, CursorImage& image)
{
    const ArtImage source = GetArtImage(kStaticArtBase + art);
    if (!source || source.land || source.width <= 0 || source.height <= 0)
        return false;
    // Clearing the lowest bit turns 45 into 44. A width of 1 becomes 0 and is refused below,
    // before pixels are assigned.
    image.width = source.width & ~1;
    image.height = source.height;
    if (image.width == 0)
        return false;
    // Pixels the art does not cover stay 0, the colour that drawing skips.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    DrawArtInto(SpanCopy, source, 0, 0, MakeRenderTarget(image.pixels.data(), image.width, image.height));
    return true;
}

// The war-mode cursors take the combat colour: each pixel's red intensity scales its channels.
void TintImage(CursorImage& image, int32_t colour)
{
    const int red = (colour >> 10) & 31, green = (colour >> 5) & 31, blue = colour & 31;
    for (uint16_t& p : image.pixels) {
        if (p == 0)
            continue;
        // With a tint red of 16, a pixel of red 20 gets 20 * 16 / 32 = 10. The largest result is
        // 31 * 31 / 32 = 30, so a channel stays within its five bits.
        const int r = RedOf(p);
        p = Rgb555(r * red / 32, r * green / 32, r * blue / 32);
    }
}

// The hot spot is marked by pure green: the first such pixel of the top row gives x, of the left
// column y.
void FindHotSpot(const CursorImage& image, CursorRow& row)
{
    // All five green bits of a 555 pixel. The search therefore has to run on art that is neither
    // tinted nor converted to 565 yet.
    constexpr uint16_t kMarker = 0x03E0;
    for (int x = 0; x < image.width; ++x)
        if (image.pixels[static_cast<size_t>(x)] == kMarker) {
            // Capped to what the 8-bit field holds. Without a marker the row keeps the value it
            // had.
            row.hotX = static_cast<uint8_t>(std::min(x, 255));
            break;
        }
    for (int y = 0; y < image.height; ++y)
        if (image.pixels[static_cast<size_t>(y) * image.width] == kMarker) {
            row.hotY = static_cast<uint8_t>(std::min(y, 255));
            break;
        }
}

} // namespace

void BuildCursorImages(std::array<CursorRow, kCursorRows>& table)
{
    FreeCursorImages();
    for (CursorRow& row : table) {
        // A negative firstArt gives the row no arts at all.
        for (int art = row.firstArt; art >= 0 && art <= row.lastArt; ++art) {
            CursorImage image;
            if (!LoadCursorArt(art, image))
                continue;
            // Each art of the row may overwrite the hot spot, so the last marker found in the
            // range counts.
            FindHotSpot(image, row);
            row.valid = true;
            row.largestWidth = std::max(row.largestWidth, image.width);
            row.largestHeight = std::max(row.largestHeight, image.height);
        }
    }
    const int32_t combatColour = GetOptions().combatHueColor;
    for (int i = 0; i < kCursorImageCount; ++i) {
        CursorImage& a = g_images.setA[static_cast<size_t>(i)];
        if (!LoadCursorArt(kCursorFirstArt + i, a))
            continue;
        // Copied before the tint, which is what keeps set B in the art's own colours.
        g_images.setB[static_cast<size_t>(i)] = a;
        if (i < 23 && combatColour != 0)
            TintImage(a, combatColour);
        // Conversion comes last because TintImage works on 555 channels. Zero is passed through
        // unconverted so that it stays transparent.
        if (IsBackBuffer565()) {
            for (CursorImage* image : { &a, &g_images.setB[static_cast<size_t>(i)] })
                for (uint16_t& p : image->pixels)
                    p = p ? Convert555To565(p) : 0;
        }
        g_images.loaded = true;
    }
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
    // The source start skips what was clipped off. At x = -5, area.left is 0, so reading begins at
    // column 0 - (-5) = 5 of the image.
    CopyPixelRows(area.Height(), area.Width(),
        image->pixels.data() + static_cast<size_t>(area.top - y) * image->width + (area.left - x),
        target + static_cast<size_t>(area.top) * width + area.left, image->width, width);
    return area;
}

// The returned pointer leads into g_presented's own buffer and holds until the next call resizes
// or drops it.
uint16_t* KeepPresentedFrame(int width, int height)
{
    if (width <= 0 || height <= 0) {
        g_presented = PresentedFrame {};
        return nullptr;
    }
    g_presented.width = width;
    g_presented.height = height;
    g_presented.pixels.resize(static_cast<size_t>(width) * height);
    // A new picture has no cursor on it until SetCursorRectOnScreen says where one was drawn.
    g_presented.cursorRect = {};
    return g_presented.pixels.data();
}

void SetCursorRectOnScreen(const GumpRect& rect) { g_presented.cursorRect = rect; }

void MoveCursorOnPresentedFrame(int art, int x, int y, bool warMode)
{
    platform::MainWindow& window = GetMainWindow();
    if (!window.Exists() || g_presented.pixels.empty())
        return;
    platform::FramePresenter& presenter = window.Presenter();
    // A kept picture of another size does not match the presenter's coordinates, so nothing is
    // uploaded from it.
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
        // Composed in a separate buffer, so the kept picture stays free of the cursor and can
        // restore this place on the next move.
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
        // No image, or one wholly off the picture: the next move then has nothing to restore.
        area = {};
    }
    g_presented.cursorRect = area;
    // Shown once after both uploads, so the restored place and the new cursor go out together.
    presenter.Show();
}
