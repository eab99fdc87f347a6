#include "gump/control_drawing.h"

#include "gump/gump_redraw.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/unicode_fonts.h"

void DrawGumpArtOnScreen(SpanRoutine span, int artId, int x, int y, const GumpRect& clip)
{
    if (artId == 0)
        return;
    const platform::SurfaceView screen = ScreenView(clip);
    if (screen.Width() > 0)
        DrawGumpArt(span, artId, x, y, screen);
}

void BlitImageOnScreen(const GumpImage& image, int x, int y, const GumpRect& clip)
{
    const platform::SurfaceView screen = ScreenView(clip);
    if (screen.Width() > 0 && !image.pixels.empty())
        BlitImageInto(SpanCopyNonZero, image.pixels.data(), image.width, image.height, x, y, MakeRenderTarget(screen));
}

ArtSize GumpArtSize(int artId)
{
    ArtSize size;
    GetGumpArtSize(artId, size.width, size.height);
    return size;
}

uint16_t TextHueColour(int hue) { return HueColour(hue > 0 ? hue - 1 : 0, 1); }

uint16_t ScreenColour(uint16_t colour555) { return IsBackBuffer565() ? Convert555To565(colour555) : colour555; }

UnicodeTextStateScope::UnicodeTextStateScope()
    : font_(GetUnicodeFontIndex())
    , spaceWidth_(GetUnicodeSpaceWidth())
    , shading_(GetUnicodeEdgeShading())
{
}

UnicodeTextStateScope::~UnicodeTextStateScope()
{
    SelectUnicodeFont(font_);
    if (GetUnicodeSpaceWidth() != spaceWidth_)
        SetUnicodeSpaceWidth(spaceWidth_);
    SetUnicodeEdgeShading(shading_);
}
