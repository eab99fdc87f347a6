/*
 * Holds one circle in game-area pixels and fades art inside it by squared distance from the
 * centre. The setters change the radius or centre and then rebuild the squared radius, shift and
 * box that the blend and the overlap test read. DrawArtThroughCircle stores the caller's span in a
 * file-wide variable and hands the art blitter a wrapping span, which works out each pixel's
 * position from its address.
 */
#include "render/transparency_circle.h"

#include <algorithm>

#include "app/options.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
TransparencyCircle g_circle;
// The span the circle blend wraps while DrawArtThroughCircle runs.
SpanRoutine g_innerSpan = SpanCopy;

int GameWidth() { return GetGameWindowWidth(); }
int GameHeight() { return GetGameWindowHeight(); }

uint16_t BlendChannelwise(uint16_t s, uint16_t t, int d)
{
    const int rr = g_circle.radiusSquared;
    auto channel = [&](int sc, int tc) {
        // With radius 64 and d = 1024, a source channel of 20 over 8 gives (1024 * 20 + 3072 * 8)
        // >> 12 = 11.
        const int mixed = d * sc + (rr - d) * tc;
        return g_circle.shift >= 0 ? mixed >> g_circle.shift : mixed / rr;
    };
    return static_cast<uint16_t>((channel(RedOf(s), RedOf(t)) << kRedShift)
        | (channel(GreenOf(s), GreenOf(t)) << kGreenShift) | channel(BlueOf(s), BlueOf(t)));
}

// The span handed to the clipped art blitter: finds where its destination lies from the render
// target and blends each pixel inside the circle.
void BlendSpanThroughCircle(uint16_t* dest, const uint16_t* src, int count)
{
    const RenderTarget& target = GetRenderTarget();
    const ptrdiff_t index = dest - target.memory - target.origin;
    // Division rounds down for addresses before the origin too: with pitch 800, index -1 is row
    // -1, column 799.
    const ptrdiff_t row = index >= 0 ? index / target.pitch : -((-index + target.pitch - 1) / target.pitch);
    const int y = static_cast<int>(row);
    const int x0 = static_cast<int>(index - row * target.pitch);
    const int dy = y - g_circle.centreY;
    const int rr = g_circle.radiusSquared;
    // On a row wholly outside the circle a plain copy needs no distance test per pixel.
    if (g_innerSpan == SpanCopy && dy * dy > rr) {
        SpanCopy(dest, src, count);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const int dx = x0 + i - g_circle.centreX;
        const int d = dx * dx + dy * dy;
        if (d > rr) {
            g_innerSpan(dest + i, src + i, 1);
        } else if (g_innerSpan == SpanCopy) {
            dest[i] = BlendChannelwise(src[i], dest[i], d);
        } else {
            // The inner span draws on a copy of the target pixel, so a pixel it skips blends the
            // target with itself and keeps its colour.
            uint16_t drawn = dest[i];
            g_innerSpan(&drawn, src + i, 1);
            dest[i] = BlendChannelwise(drawn, dest[i], d);
        }
    }
}
} // namespace

const TransparencyCircle& GetTransparencyCircle() { return g_circle; }

void InitTransparencyCircle()
{
    g_circle.radius = 64;
    g_circle.centreX = GameWidth() / 2;
    g_circle.centreY = GameHeight() / 2;
    RebuildTransparencyCircle();
}

void SetCircleTransRadius(int radius)
{
    // The lower limit keeps the squared radius, a divisor in the blend, above 0.
    g_circle.radius = std::clamp(radius, 2, 256);
    RebuildTransparencyCircle();
}

void SetCircleTransCentre(int x, int y)
{
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    g_circle.centreX = std::clamp(x, 0, std::max(GameWidth() - 1, 0));
    g_circle.centreY = std::clamp(y, 0, std::max(GameHeight() - 1, 0));
    RebuildTransparencyCircle();
}

void RebuildTransparencyCircle()
{
    const int r = g_circle.radius;
    g_circle.radiusSquared = r * r;
    g_circle.shift = -1;
    for (int s = 0; s < 31; ++s)
        if ((1 << s) == g_circle.radiusSquared)
            g_circle.shift = s;
    g_circle.left = g_circle.centreX - (r + 1);
    g_circle.right = g_circle.centreX + (r + 1);
    g_circle.top = g_circle.centreY - (r + 1);
    g_circle.bottom = g_circle.centreY + (r + 1);
}

void InvalidateTransparencyCircle()
{
    InvalidateRect({ g_circle.left, g_circle.top, g_circle.right, g_circle.bottom });
}

bool IsCircleTransEnabled() { return GetOptions().useCircleTrans; }

bool IsCutByTransparencyCircle(const CWorldObject* object)
{
    if (!object || object->IsDynamic() || !object->IsGameObject())
        return false;
    // The cast relies on the tests above having turned away dynamic and non-game objects.
    const auto* item = static_cast<const CStaticItem*>(object);
    if (item->m_graphic >= 6038 && item->m_graphic <= 6066)
        return false;
    const CPlayerMobile* player = GetPlayer();
    // With the player at height 0, an item at 0 that is 5 high is left whole and one 6 high can be
    // cut.
    if (!player || item->m_z + item->GetTileHeight() <= player->m_z + 5)
        return false;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const WorldRect& b = object->m_bounds;
    // Bounds are in world pixels; subtracting the scroll brings them into the circle's game-area
    // coordinates.
    return b.left - grid.scrollX < g_circle.right && b.right - grid.scrollX > g_circle.left
        && b.top - grid.scrollY < g_circle.bottom && b.bottom - grid.scrollY > g_circle.top;
}

void DrawArtThroughCircle(SpanRoutine span, const ArtImage& image, const WorldRect& clip, int x, int y)
{
    g_innerSpan = span ? span : SpanCopy;
    DrawArtClipped(BlendSpanThroughCircle, image, clip, x, y);
    g_innerSpan = SpanCopy;
}

uint16_t CircleBlend(uint16_t source, uint16_t under, int distanceSquared)
{
    // Clamping keeps both blend weights from going negative.
    return BlendChannelwise(source, under, std::clamp(distanceSquared, 0, g_circle.radiusSquared));
}
