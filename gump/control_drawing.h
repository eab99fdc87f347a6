#pragma once
// Small drawing helpers the controls share: art straight to the screen, a frame's view, text hue
// colours and a scope that keeps the shared Unicode text state as it was.

#include <cstdint>

#include "gump/gump.h"
#include "render/spans.h"

// Text hues of the controls.
inline constexpr int kDefaultTextHue = 902;
inline constexpr int kHighlightTextHue = 33;
inline constexpr int kDisabledArtHue = 960;

// Draws a gump art at a screen point through the back buffer, clipped to `clip`; art id 0 draws
// nothing.
void DrawGumpArtOnScreen(SpanRoutine span, int artId, int x, int y, const GumpRect& clip);
// Copies an image's non-zero pixels to a screen point, clipped to `clip`.
void BlitImageOnScreen(const GumpImage& image, int x, int y, const GumpRect& clip);
// The width and height of a gump art (0, 0 when it has no record).
struct ArtSize {
    int width = 0;
    int height = 0;
};
ArtSize GumpArtSize(int artId);
// Colour 1 of a hue's colour table: the text colour a hue number gives 16-bit text.
uint16_t TextHueColour(int hue);
// A pixel value of the 5-5-5 files in the back buffer's format.
uint16_t ScreenColour(uint16_t colour555);

// Keeps the Unicode font, its space width and its edge shading, and restores them when it ends.
class UnicodeTextStateScope {
public:
    UnicodeTextStateScope();
    ~UnicodeTextStateScope();
    UnicodeTextStateScope(const UnicodeTextStateScope&) = delete;
    UnicodeTextStateScope& operator=(const UnicodeTextStateScope&) = delete;

private:
    int font_;
    int spaceWidth_;
    bool shading_;
};
