#include "render/lighting.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "app/options.h"
#include "data/light_files.h"
#include "data/tile_data.h"
#include "render/draw_grid.h"
#include "render/mobile_draw.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "world/world_objects.h"
#include "world/world_store.h"

int32_t GlobalLightLevel = 0;
int32_t PersonalLightLevel = 0;

namespace {

constexpr int kNoLight = 100;
constexpr uint32_t kTileFlagNoLightCover = 0x4;

constexpr std::array<uint8_t, 32> kCurve1 = { 0, 1, 2, 4, 6, 8, 11, 14, 17, 20, 23, 26, 29, 30, 31, 31, 31, 31, 31, 31,
    31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31 };
constexpr std::array<uint8_t, 32> kCurve2
    = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 17, 19, 21, 23, 25, 27 };
constexpr std::array<uint8_t, 32> kCurve3
    = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28 };
constexpr std::array<uint8_t, 32> kCurve4
    = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 };

struct TintRange {
    uint16_t first;
    uint16_t last;
    uint8_t kind;
};
// Tested top to bottom; the last matching row decides.
constexpr TintRange kTintRanges[] = { { 0x0FAC, 0x0FAC, 30 }, { 0x0FB1, 0x0FB1, 60 }, { 0x1647, 0x1647, 61 },
    { 0x19BB, 0x19BB, 40 }, { 0x1F2B, 0x1F2B, 40 }, { 0x09FB, 0x0A14, 30 }, { 0x0A15, 0x0A29, kTintWhite },
    { 0x0B1A, 0x0B28, kTintWhite }, { 0x0DE1, 0x0DEA, 31 }, { 0x1849, 0x1850, 61 }, { 0x1853, 0x185A, 61 },
    { 0x197A, 0x19A9, 60 }, { 0x19AB, 0x19B6, 60 }, { 0x1ECD, 0x1ED2, 1 }, { 0x1FD4, 0x1FD4, 2 }, { 0x0F6C, 0x0F6C, 2 },
    { 0x0E2D, 0x0E30, 62 }, { 0x0E31, 0x0E33, 40 }, { 0x0E5C, 0x0E6A, 6 }, { 0x12EE, 0x134D, 31 },
    { 0x306A, 0x329B, 31 }, { 0x343B, 0x346C, 31 }, { 0x3547, 0x354C, 31 }, { 0x3914, 0x3929, 1 },
    { 0x3946, 0x3964, 6 }, { 0x3967, 0x397A, 6 }, { 0x398C, 0x399F, 31 }, { 0x3E02, 0x3E0B, 1 },
    { 0x3E27, 0x3E3A, 31 } };

// What one light value v takes from the red, green and blue darkness, by tint kind. A darkening
// (negative) value gives negative amounts, which add darkness; the curves read only 0..31.
void TintAmounts(int kind, int v, int& r, int& g, int& b)
{
    r = g = b = 0;
    switch (kind) {
    case 1:
        g = GetTintCurve(3, v);
        break;
    case 2:
        r = v >> 1;
        g = v >> 1;
        b = v;
        break;
    case 6:
        r = GetTintCurve(4, v);
        b = GetTintCurve(3, v);
        break;
    case 30:
        r = GetTintCurve(1, v);
        g = GetTintCurve(1, v) / 2;
        break;
    case 31:
        r = GetTintCurve(3, v);
        g = GetTintCurve(3, v) / 2;
        break;
    case 40:
        r = v;
        break;
    case 60:
        r = GetTintCurve(3, v);
        g = r;
        break;
    case 61:
        r = GetTintCurve(2, v);
        g = r;
        break;
    case 62:
        r = GetTintCurve(2, v);
        g = r;
        b = r;
        break;
    default:
        r = g = b = v;
        break;
    }
}

// What one light value subtracts from the red, green and blue darkness, by tint kind, for each of
// the 256 byte values of a light image (-128..127, so every amount fits a signed byte).
struct TintTable {
    std::array<int8_t, 256> r, g, b;
};

const TintTable& TintTableOf(int kind)
{
    static const std::array<TintTable, 11> tables = [] {
        std::array<TintTable, 11> t {};
        constexpr int kKinds[11] = { kTintWhite, 1, 2, 6, 30, 31, 40, 60, 61, 62, -1 };
        for (size_t k = 0; k < t.size(); ++k)
            for (int byte = 0; byte < 256; ++byte) {
                int r = 0, g = 0, b = 0;
                TintAmounts(kKinds[k], static_cast<int8_t>(byte), r, g, b);
                t[k].r[static_cast<size_t>(byte)] = static_cast<int8_t>(r);
                t[k].g[static_cast<size_t>(byte)] = static_cast<int8_t>(g);
                t[k].b[static_cast<size_t>(byte)] = static_cast<int8_t>(b);
            }
        return t;
    }();
    switch (kind) {
    case 1:
        return tables[1];
    case 2:
        return tables[2];
    case 6:
        return tables[3];
    case 30:
        return tables[4];
    case 31:
        return tables[5];
    case 40:
        return tables[6];
    case 60:
        return tables[7];
    case 61:
        return tables[8];
    case 62:
        return tables[9];
    default:
        return tables[0];
    }
}

// One light image placed in game-view coordinates for the rectangle being lit.
struct PlacedLight {
    LightImage image;
    int left = 0;
    int top = 0;
    const TintTable* tint = nullptr;
    bool darkens = false;
};

// The object the light stands at: the source itself, or for a worn or contained item its owner.
const CWorldObject* LightAnchorObject(const CStaticItem& source)
{
    if (source.IsDynamic())
        if (const CDynamicItem* outer = GetOutermostParent(static_cast<const CDynamicItem*>(&source)); outer != &source)
            return outer;
    return &source;
}

bool LitAtOwner(const CStaticItem& source) { return LightAnchorObject(source) != &source; }

// The light id by the rules of the pass: the own light byte, or the tile data's third word for an
// item lit at its owner; the quality byte replaces it for tiles flagged 0x10 (`qualityRule`), and
// the coloured pass lights a few flame graphics with image 2.
int LightIdOf(const CStaticItem& source, bool qualityRule, bool coloured)
{
    const StaticTileData* tile = LookupStaticTileData(source.GetTileIndex());
    int id = source.m_direction;
    if (LitAtOwner(source))
        id = tile ? tile->value3 : kNoLight;
    if (qualityRule && tile && (tile->flags & kTileFlagWall))
        id = tile->quality;
    const int g = source.m_graphic;
    if (coloured && ((g >= 0x3E02 && g <= 0x3E0B) || (g >= 0x3914 && g <= 0x3929)))
        id = 2;
    return id;
}

// The anchor of the light in game-view coordinates.
void LightAnchor(const CWorldObject& object, int* x, int* y)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    if (object.IsMobile()) {
        const auto& mobile = static_cast<const CMobile&>(object);
        const MobileMotion motion = GetMobileMotion(mobile);
        *x = (mobile.m_x - mobile.m_y + GetDrawFacetWidth()) * 22 - grid.scrollX + motion.offsetX + 1;
        *y = (mobile.m_x + mobile.m_y) * 22 + 20 - 4 * mobile.m_z - grid.scrollY + motion.offsetY;
        return;
    }
    *x = object.m_columnKey * 22 - grid.scrollX;
    *y = object.m_depthKey * 22 - 4 * object.m_z - grid.scrollY + 43;
}

// Something higher than the source stands in the cell diagonally in front of it.
bool IsLightCovered(const CWorldObject& at)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    for (const CWorldObject* e = grid.cells[DrawGridCellIndex(at.m_x + 1, at.m_y + 1)]; e; e = e->m_next) {
        if (e->m_z <= at.m_z + 4 || e->IsMobile() || e->IsDrawProxy() || e->IsHidden())
            continue;
        if (!e->IsLand() && (e->GetTileFlags() & kTileFlagNoLightCover))
            continue;
        return true;
    }
    return false;
}

bool HasDarkeningValues(const LightImage& image)
{
    for (uint8_t b : image.bytes)
        if (static_cast<int8_t>(b) < 0)
            return true;
    return false;
}

// Whether a light id's image darkens anywhere, worked out once per id: scanning an image costs as
// much as lighting a block, and the pass runs for every dirty rectangle. What was worked out holds
// while the same mapping of the light files does.
bool LightImageDarkens(int id, const LightImage& image)
{
    struct Known {
        bool valid = false;
        uint32_t generation = 0;
        const uint8_t* bytes = nullptr;
        size_t size = 0;
        bool darkens = false;
    };
    static std::array<Known, kNoLight> known;
    Known& k = known[static_cast<size_t>(id)];
    const uint32_t generation = GetLightFilesGeneration();
    if (!k.valid || k.generation != generation || k.bytes != image.bytes.data() || k.size != image.bytes.size())
        k = { true, generation, image.bytes.data(), image.bytes.size(), HasDarkeningValues(image) };
    return k.darkens;
}

std::vector<PlacedLight> PlaceLights(bool coloured)
{
    std::vector<PlacedLight> lights;
    for (const CStaticItem* source = GetWorldLists().lightHead; source; source = source->m_lightNext) {
        const CWorldObject* at = LightAnchorObject(*source);
        if (!at->m_placed || at->IsHidden() || IsLightCovered(*at))
            continue;
        const int id = LightIdOf(*source, coloured, coloured);
        PlacedLight light;
        if (id < 0 || id >= kNoLight || !LookupLightImage(id, light.image))
            continue;
        int ax = 0;
        int ay = 0;
        LightAnchor(*at, &ax, &ay);
        light.left = ax - (light.image.width >> 1);
        light.top = ay - (light.image.height >> 1) - 22;
        light.tint = &TintTableOf(coloured ? GetLightTintKind(source->m_graphic) : kTintWhite);
        light.darkens = LightImageDarkens(id, light.image);
        lights.push_back(light);
    }
    return lights;
}

// The overlap of a light with a block, in game-view coordinates; false when there is none.
bool Overlap(const PlacedLight& light, const WorldRect& block, WorldRect& out)
{
    out.left = std::max(block.left, light.left);
    out.top = std::max(block.top, light.top);
    out.right = std::min(block.right, light.left + light.image.width);
    out.bottom = std::min(block.bottom, light.top + light.image.height);
    return out.left < out.right && out.top < out.bottom;
}

// The darkness maps of one block, one plane per channel (the monochrome pass uses the first).
struct BlockMaps {
    std::array<int8_t, kLightBlockWidth * kLightBlockHeight> plane[3];
};

// Subtracts the overlap of a light from the planes (limited to 0 .. 31 in the monochrome pass,
// at 0 from below in the coloured one, where a darkness above 31 still counts against later lights;
// there the byte's own 127 bounds it, so that darkening lights never wrap round into light).
void SubtractLight(const PlacedLight& light, const WorldRect& block, const WorldRect& o, BlockMaps& maps, int planes)
{
    const int w = block.right - block.left;
    const int high = planes == 1 ? 31 : 127;
    const int8_t* tables[3] = { light.tint->r.data(), light.tint->g.data(), light.tint->b.data() };
    for (int y = o.top; y < o.bottom; ++y) {
        const uint8_t* src
            = &light.image.bytes[static_cast<size_t>((y - light.top) * light.image.width + (o.left - light.left))];
        for (int c = 0; c < planes; ++c) {
            int8_t* m = &maps.plane[c][static_cast<size_t>((y - block.top) * w + (o.left - block.left))];
            const int8_t* table = tables[c];
            const int n = o.right - o.left;
            for (int i = 0; i < n; ++i) {
                const int v = m[i] - table[src[i]];
                m[i] = static_cast<int8_t>(v < 0 ? 0 : (v > high ? high : v));
            }
        }
    }
}

// Channel c of a 5-5-5 pixel darkened by d is c x (32 - d) / 32, truncated: the darkening table's
// value, worked out with two multiplications for the whole pixel.
inline uint16_t DarkenUniform555(uint16_t p, int m)
{
    return static_cast<uint16_t>(((((p & 0x7C1F) * m) >> 5) & 0x7C1F) | ((((p & 0x03E0) * m) >> 5) & 0x03E0));
}

inline uint16_t Darken555(uint16_t p, int mr, int mg, int mb)
{
    return static_cast<uint16_t>(
        ((((p & 0x7C00) * mr) >> 5) & 0x7C00) | ((((p & 0x03E0) * mg) >> 5) & 0x03E0) | (((p & 0x001F) * mb) >> 5));
}

uint16_t Darken565(uint16_t p, int red, int green, int blue)
{
    return static_cast<uint16_t>(
        (Darken(red, (p >> 11) & 31) << 11) | (Darken(green, (p >> 6) & 31) << 6) | Darken(blue, p & 31));
}

// Darkens the block's pixels: by one darkness for all when `uniform`, else by the planes.
void ApplyBlock(
    const RenderTarget& target, const WorldRect& block, const BlockMaps& maps, int planes, bool uniform, int ambient)
{
    const bool is565 = IsBackBuffer565();
    const int w = block.right - block.left;
    for (int y = block.top; y < block.bottom; ++y) {
        int x0 = block.left;
        int x1 = block.right;
        uint16_t* d = target.Row(y, x0, x1);
        if (!d)
            continue;
        const int n = x1 - x0;
        const size_t at = static_cast<size_t>((y - block.top) * w + (x0 - block.left));
        if (is565) {
            for (int i = 0; i < n; ++i) {
                const int r = uniform ? ambient : maps.plane[0][at + static_cast<size_t>(i)];
                const int g = uniform ? ambient : maps.plane[planes == 3 ? 1 : 0][at + static_cast<size_t>(i)];
                const int b = uniform ? ambient : maps.plane[planes == 3 ? 2 : 0][at + static_cast<size_t>(i)];
                d[i] = Darken565(d[i], std::min(r, 31), std::min(g, 31), std::min(b, 31));
            }
        } else if (uniform) {
            const int m = 32 - ambient;
            for (int i = 0; i < n; ++i)
                d[i] = DarkenUniform555(d[i], m);
        } else if (planes == 1) {
            const int8_t* k = &maps.plane[0][at];
            for (int i = 0; i < n; ++i)
                d[i] = DarkenUniform555(d[i], 32 - k[i]);
        } else {
            const int8_t* r = &maps.plane[0][at];
            const int8_t* g = &maps.plane[1][at];
            const int8_t* b = &maps.plane[2][at];
            for (int i = 0; i < n; ++i)
                d[i] = Darken555(
                    d[i], 32 - std::min<int>(r[i], 31), 32 - std::min<int>(g[i], 31), 32 - std::min<int>(b[i], 31));
        }
    }
}

template <typename BlockFn> void ForEachBlock(const WorldRect& rect, BlockFn&& fn)
{
    for (int top = rect.top; top < rect.bottom; top += kLightBlockHeight)
        for (int left = rect.left; left < rect.right; left += kLightBlockWidth)
            fn(WorldRect { left, top, std::min(left + kLightBlockWidth, rect.right),
                std::min(top + kLightBlockHeight, rect.bottom) });
}

// The pass over a rectangle: per block the ambient darkness, less every light image over it.
void LightRect(const WorldRect& rectIn, bool coloured)
{
    const RenderTarget target = GetRenderTarget().Clipped(rectIn);
    const WorldRect rect = target.clip;
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const int ambient = GetAmbientDarkness(coloured);
    const int planes = coloured ? 3 : 1;
    const std::vector<PlacedLight> lights = PlaceLights(coloured);
    BlockMaps maps;
    ForEachBlock(rect, [&](const WorldRect& block) {
        const size_t size = static_cast<size_t>((block.right - block.left) * (block.bottom - block.top));
        bool filled = false;
        for (const PlacedLight& light : lights) {
            WorldRect o;
            // In full light only a light that darkens changes anything.
            if (!Overlap(light, block, o) || (ambient == 0 && !light.darkens))
                continue;
            if (!filled) {
                for (int c = 0; c < planes; ++c)
                    std::fill_n(maps.plane[c].begin(), size, static_cast<int8_t>(ambient));
                filled = true;
            }
            SubtractLight(light, block, o, maps, planes);
        }
        if (filled || ambient != 0)
            ApplyBlock(target, block, maps, planes, !filled, ambient);
    });
}

bool PlayerIsDead()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->IsDead();
}

} // namespace

int GetAmbientDarkness(bool coloured)
{
    if (PlayerIsDead())
        return 0;
    const int level = GlobalLightLevel;
    // A personal light above the global level brightens, never darkens: d counts from 0.
    const int d = std::max(level - PersonalLightLevel, 0);
    if (!GetOptions().darkNights)
        return std::clamp(d, 0, 31);
    if (coloured)
        return level >= 12 && d >= 12 ? 30 : std::clamp(d, 0, 31);
    if (level <= 12)
        return std::clamp(d, 0, 31);
    const int e = d * (d >> 1);
    return e > 16 ? 24 : std::clamp(e, 0, 31);
}

void ApplyLighting(const WorldRect& rect) { LightRect(rect, false); }

void ApplyColoredLighting(const WorldRect& rect) { LightRect(rect, true); }

void ApplyLightingPass(const WorldRect& rect)
{
    if (GetOptions().coloredLighting)
        ApplyColoredLighting(rect);
    else
        ApplyLighting(rect);
}

void InvalidateObjectLight(const CWorldObject* object)
{
    if (!object || !object->IsGameObject())
        return;
    const auto& source = static_cast<const CStaticItem&>(*object);
    const int id = LightIdOf(source, true, false);
    LightImage image;
    if (id < 0 || id >= kNoLight || !LookupLightImage(id, image))
        return;
    int ax = 0;
    int ay = 0;
    LightAnchor(*LightAnchorObject(source), &ax, &ay);
    const int left = ax - image.width / 2;
    const int top = ay - image.height / 2 - 22;
    InvalidateRect({ left, top, left + image.width, top + image.height });
}

int GetLightTintKind(int graphic)
{
    int kind = kTintWhite;
    for (const TintRange& row : kTintRanges)
        if (graphic >= row.first && graphic <= row.last)
            kind = row.kind;
    return kind;
}

int GetTintCurve(int curve, int value)
{
    const size_t v = static_cast<size_t>(std::clamp(value, 0, 31));
    switch (curve) {
    case 1:
        return kCurve1[v];
    case 2:
        return kCurve2[v];
    case 3:
        return kCurve3[v];
    default:
        return kCurve4[v];
    }
}

void ApplyTint(int kind, int v, int8_t& red, int8_t& green, int8_t& blue)
{
    int r = 0, g = 0, b = 0;
    TintAmounts(kind, v, r, g, b);
    // The darkness bytes are signed: a darkening light saturates them rather than wrapping round
    // into light.
    red = static_cast<int8_t>(std::clamp(red - r, 0, 127));
    green = static_cast<int8_t>(std::clamp(green - g, 0, 127));
    blue = static_cast<int8_t>(std::clamp(blue - b, 0, 127));
}

const uint8_t* DarkeningTable()
{
    static const std::array<uint8_t, 32 * 32> table = [] {
        std::array<uint8_t, 32 * 32> t {};
        for (int d = 0; d < 32; ++d)
            for (int c = 0; c < 32; ++c)
                t[static_cast<size_t>(d * 32 + c)] = static_cast<uint8_t>((32 * c - d * c) / 32);
        return t;
    }();
    return table.data();
}

const uint32_t* DarkeningWords(int shift)
{
    static const std::array<std::array<uint32_t, 32 * 32>, 3> words = [] {
        std::array<std::array<uint32_t, 32 * 32>, 3> w {};
        for (size_t i = 0; i < 32 * 32; ++i)
            for (size_t s = 0; s < 3; ++s)
                w[s][i] = static_cast<uint32_t>(DarkeningTable()[i]) << (5 * s);
        return w;
    }();
    return words[static_cast<size_t>(std::clamp(shift / 5, 0, 2))].data();
}
