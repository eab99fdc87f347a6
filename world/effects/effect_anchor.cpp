#include "world/effects/effect_anchor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/art.h"
#include "render/art_transform.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/effects/missile_gump.h"
#include "world/world_objects.h"

namespace {

int ClampToInt(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The hue table index of an effect's hue (table indexes start at 0, hue numbers at 1).
int HueIndex(uint32_t hue) { return static_cast<int>(hue & 0x3FFF) - 1; }

// The eight ways an effect's static art is drawn: turned or not, hued or not, blended or not. The
// source rectangle is in the picture's own coordinates and is drawn at (x, y) (view pixels).
void DrawEffectPicture(const ArtImage& art, const platform::SurfaceRect& source, int x, int y, int heading,
    const WorldRect& clip, uint32_t hue, uint32_t renderMode)
{
    const bool blended = !IsPlainBlendMode(static_cast<int>(renderMode));
    if (blended)
        SelectBlendTable(static_cast<int>(renderMode));
    if (heading != 0) {
        if (hue == 0) {
            if (blended)
                DrawRotatedArtBlended(art, source, x, y, heading, clip);
            else
                DrawRotatedArt(art, source, x, y, heading, clip);
        } else if (blended) {
            DrawRotatedArtHuedBlended(art, source, x, y, heading, clip, HueIndex(hue));
        } else {
            DrawRotatedArtHued(art, source, x, y, heading, clip, HueIndex(hue));
        }
        return;
    }
    SpanRoutine span = SpanCopy;
    if (hue != 0) {
        SetCurrentHue(HueIndex(hue));
        span = blended ? SpanHueByGreenBlended : SpanHueByGreen;
    } else if (blended) {
        span = SpanBlendTable;
    }
    // Static art is stored as runs, so its transparent pixels are never handed to the span.
    DrawArtClipped(span, art, clip, x, y);
}

// The size of the effect's current picture: gump art for lightning, static art otherwise; 0 x 0
// when it has none.
void PictureSize(const CMissileGump& effect, int& width, int& height)
{
    width = height = 0;
    if (effect.m_lightning) {
        GetGumpArtSize(effect.m_currentGraphic, width, height);
        return;
    }
    if (const ArtImage art = GetArtImage(effect.m_currentGraphic + kStaticArtBase)) {
        width = art.width;
        height = art.height;
    }
}

} // namespace

CEffectAnchor::CEffectAnchor(CMissileGump* owner)
    : m_owner(owner)
{
}

CEffectAnchor::~CEffectAnchor()
{
    if (m_placed || GetFiledCell() >= 0)
        CWorldObject::RemoveFromGrid();
    if (m_owner)
        m_owner->ForgetAnchor(this);
}

namespace {

// Truncated toward zero into the 16-bit cell fields (a wild value wraps, as the cell fields do).
int16_t CellOf(double v) { return static_cast<int16_t>(static_cast<int64_t>(std::clamp(v, -1e15, 1e15)) & 0xFFFF); }

} // namespace

void CEffectAnchor::SetWorldPosition(double x, double y, double z)
{
    m_worldX = x;
    m_worldY = y;
    m_worldZ = z;
    m_x = CellOf(x);
    m_y = CellOf(y);
    m_z = CellOf(z);
}

void CEffectAnchor::MoveWorldPosition(double x, double y, double z)
{
    if (m_placed && m_sortKey == m_z && CellOf(x) == m_x && CellOf(y) == m_y && CellOf(z) == m_z) {
        m_worldX = x;
        m_worldY = y;
        m_worldZ = z;
        RedrawInPlace();
        return;
    }
    RemoveFromGrid();
    SetWorldPosition(x, y, z);
    PlaceInGrid();
}

void CEffectAnchor::Refile()
{
    if (m_placed && m_sortKey == m_z)
        RedrawInPlace();
    else
        PlaceInGrid();
}

void CEffectAnchor::RedrawInPlace()
{
    if (!IsHidden())
        InvalidateWorldObject(this);
    UpdateBounds();
    if (!IsHidden())
        InvalidateWorldObject(this);
}

void CEffectAnchor::UpdateBounds()
{
    if (!m_owner) {
        m_bounds = {};
        return;
    }
    const CMissileGump& effect = *m_owner;
    int width = 0, height = 0;
    PictureSize(effect, width, height);
    const int left = ClampToInt(int64_t { effect.x } - (width >> 1));
    const int top = ClampToInt(int64_t { effect.y } - height);
    WorldRect rect { left, top, ClampToInt(int64_t { left } + width), effect.y };
    if (effect.m_heading != 0 && width > 0)
        RotateRectBounds(effect.m_heading, rect);
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    m_bounds = { ClampToInt(int64_t { rect.left } + grid.scrollX), ClampToInt(int64_t { rect.top } + grid.scrollY),
        ClampToInt(int64_t { rect.right } + grid.scrollX), ClampToInt(int64_t { rect.bottom } + grid.scrollY) };
}

void CEffectAnchor::Draw(const WorldRect& clip)
{
    if (!m_owner)
        return;
    const CMissileGump& effect = *m_owner;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int left = m_bounds.left - grid.scrollX;
    const int top = m_bounds.top - grid.scrollY;
    if (!InDrawRange(left, top))
        return;
    if (effect.m_lightning) {
        const GumpArtRecord record = GetGumpArtRecord(effect.m_currentGraphic);
        if (!record || record.width == 0)
            return;
        DrawGumpArtRecord(SpanCopyNonZero, record, left, top, GetRenderTarget().Clipped(clip));
        return;
    }
    const ArtImage art = GetArtImage(effect.m_currentGraphic + kStaticArtBase);
    if (!art)
        return;
    // The turned rectangle in the picture's own coordinates: where the unturned picture's top-left
    // corner lies, the rectangle's corner is at (left - ux, top - uy).
    const int ux = effect.x - (art.width >> 1);
    const int uy = effect.y - art.height;
    const platform::SurfaceRect source { left - ux, top - uy, left - ux + (m_bounds.right - m_bounds.left),
        top - uy + (m_bounds.bottom - m_bounds.top) };
    DrawEffectPicture(art, source, left, top, effect.m_heading, clip, effect.m_hue, effect.m_renderMode);
}

void DrawItemArtInRect(
    int graphic, int heading, const WorldRect& rect, const WorldRect& clip, uint32_t hue, uint32_t renderMode)
{
    const ArtImage art = GetArtImage(graphic + kStaticArtBase);
    if (!art)
        return;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int x = rect.left - grid.scrollX;
    const int y = rect.top - grid.scrollY;
    if (!InDrawRange(x, y))
        return;
    DrawEffectPicture(art, { 0, 0, art.width, art.height }, x, y, heading & 255, clip, hue, renderMode);
}

void DrawMobileFixedEffects(const CMobile& mobile, const WorldRect& clip)
{
    const WorldRect& b = mobile.m_bounds;
    const int centreX = (b.left + b.right) >> 1;
    const int centreY = (b.top + b.bottom) >> 1;
    for (const CMissileGump* effect = mobile.m_effects; effect; effect = effect->NextOnMobile()) {
        const ArtImage art = GetArtImage(effect->m_currentGraphic + kStaticArtBase);
        if (!art)
            continue;
        const int left = centreX - (art.width >> 1);
        const int top = centreY - (art.height >> 1);
        DrawItemArtInRect(effect->m_currentGraphic, effect->m_heading,
            { left, top, left + art.width, top + art.height }, clip, effect->m_hue, effect->m_renderMode);
    }
}

void WidenForFixedEffects(const CMobile& mobile, WorldRect& rect, int32_t& widenX, int32_t& widenY)
{
    widenX = widenY = 0;
    for (const CMissileGump* effect = mobile.m_effects; effect; effect = effect->NextOnMobile()) {
        const ArtImage art = GetArtImage(effect->m_currentGraphic + kStaticArtBase);
        if (!art)
            continue;
        // Grown by the same amount on both sides (half the difference, rounded up), so the centre
        // the picture is drawn on stays where it was.
        if (const int wider = art.width - (rect.right - rect.left); wider > 0) {
            const int half = (wider + 1) / 2;
            rect.left -= half;
            rect.right += half;
            widenX += half;
        }
        if (const int taller = art.height - (rect.bottom - rect.top); taller > 0) {
            const int half = (taller + 1) / 2;
            rect.top -= half;
            rect.bottom += half;
            widenY += half;
        }
    }
}
