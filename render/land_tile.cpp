/*
 * Keeps and draws the ground, as a flat 44-pixel diamond or as a texture over two triangles.
 * SetTile stores the shape; for stretched land it also prepares the light, the split and the
 * highest corners, so that Draw and IsHidden need not read the map's heights again. PlaceInGrid
 * sets the keys and files the tile in its cell, and UpdateBounds turns the column key and heights
 * into the world rectangle that Draw shifts by the scroll. Decoded textures sit in one cache
 * shared by the stretched tiles.
 */
#include "render/land_tile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <vector>

#include "data/data_files.h"
#include "data/def_table.h"
#include "data/map.h"
#include "data/tile_data.h"
#include "render/art_transform.h"
#include "render/draw_grid.h"
#include "render/world_pass.h"
#include "world/movement/walk_test.h"
#include "world/object_pools.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kNeverDrawnLand = 2;

bool DrawsGrey(const CWorldObject& tile)
{
    const CPlayerMobile* player = GetPlayer();
    return (player && player->IsDead()) || (IsRangeColorEnabled() && !tile.IsInUpdateRange());
}

// The cells that share each corner, as offsets from the tile's cell.
constexpr int kCornerCells[4][4][2] = {
    { { -1, -1 }, { 0, -1 }, { -1, 0 }, { 0, 0 } },
    { { 0, -1 }, { 1, -1 }, { 0, 0 }, { 1, 0 } },
    { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } },
    { { -1, 0 }, { 0, 0 }, { -1, 1 }, { 0, 1 } },
};

// Textures decoded once from their little-endian records; a record that moved or changed size
// (an edit server rewrote it) is decoded again.
struct LandTexture {
    // Points into the file data and is not owned; it is kept for comparison with the next lookup.
    const uint8_t* record = nullptr;
    int32_t length = 0;
    // 0 for a 64 x 64 texture, 1 for 128 x 128.
    int sizeClass = 0;
    std::vector<uint16_t> texels;
};

// The entry stays owned by the cache. Its address survives later insertions, but its texels are
// overwritten when the record is decoded again, so callers use it at once. A record under 8192
// bytes yields null.
const LandTexture* GetLandTexture(int id)
{
    static std::unordered_map<int, LandTexture> cache;
    int32_t length = 0;
    const uint8_t* record = LookupIdxRecord(kFileTexIdx, kFileTexMaps, id, &length, nullptr);
    if (!record || length < 64 * 64 * 2)
        return nullptr;
    LandTexture& entry = cache[id];
    // Mappings come and go (a data file mapped again may land at the same address), so a sample of
    // the texels is compared as well.
    bool same = entry.record == record && entry.length == length;
    // Compares 32 evenly spaced texels: every 128th of 4096, or every 512th of 16384. A new entry
    // has a null record, so same is already false and the loop never runs on empty texels.
    for (size_t i = 0; same && i < entry.texels.size(); i += entry.texels.size() / 32)
        same = entry.texels[i] == static_cast<uint16_t>(record[2 * i] | (record[2 * i + 1] << 8));
    if (!same) {
        entry.record = record;
        entry.length = length;
        // A length from 32768 bytes up selects the large size; anything shorter is read as 64 x 64
        // from its first 8192 bytes.
        entry.sizeClass = length >= 128 * 128 * 2 ? 1 : 0;
        const int side = 64 << entry.sizeClass;
        entry.texels.resize(static_cast<size_t>(side) * side);
        for (size_t i = 0; i < entry.texels.size(); ++i)
            entry.texels[i] = static_cast<uint16_t>(record[2 * i] | (record[2 * i + 1] << 8));
    }
    return &entry;
}

} // namespace

int ComputeVertexLight(const int8_t (&cellCorners)[4][4])
{
    int sum[3] = { 0, 0, 0 };
    for (const auto& h : cellCorners) {
        sum[0] += 88 * (h[3] - h[1]);
        sum[1] += 88 * (h[0] - h[2]);
        sum[2] += 968;
    }
    double n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = sum[i] >> 2;
    // The vertical part is 968 whatever the heights, so the length cannot be zero.
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    int scaled[3];
    for (int i = 0; i < 3; ++i)
        scaled[i] = static_cast<int>(n[i] * 256.0 / length);
    // If h3 - h1 is 4 in all four cells and h0 equals h2, the normal is (352, 0, 968), scaled to
    // (87, 0, 240), and gives 14220 / 1000 = 14. The opposite slope gives -3, which the clamp
    // raises to 0.
    const int light = (100 * scaled[0] - 30 * scaled[1] + 23 * scaled[2]) / 1000;
    return std::clamp(light, 0, 15);
}

void CLandTile::SetTile(int graphic, int x, int y, int z)
{
    m_graphic = static_cast<uint16_t>(graphic);
    m_drawGraphic = m_graphic;
    // Only the drawn graphic is remapped; m_graphic keeps the tile's real number, which stretched
    // land uses to find its texture.
    if (const CDefTable* art = GetDefTableSet().Get(CDefTableSet::kArt); art && art->IsRemapped(graphic))
        m_drawGraphic = static_cast<uint16_t>(art->PickAlternative(graphic, 0));
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
}

void CLandTile::Destroy()
{
    // A tile can still be filed in a cell while not placed, so both are checked. The grid must be
    // told while the object is alive; after the next two lines the tile may not be touched.
    if (m_placed || GetFiledCell() >= 0)
        NoteLandLeavingGrid(this);
    this->~CLandTile();
    ReturnLandTileStorage(this);
}

void CLandTile::Draw(const WorldRect& clip)
{
    if (m_drawGraphic == kNeverDrawnLand)
        return;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    DrawLandImage(LandImageWithFallback(m_drawGraphic), m_bounds.left - grid.scrollX, m_bounds.top - grid.scrollY,
        GetRenderTarget().Clipped(clip), DrawsGrey(*this));
}

bool CLandTile::IsHidden() const
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // Land exactly at the cut still shows, unlike an item at that height.
    return m_placed == 0 || (grid.groundCut && m_z > grid.groundCutZ);
}

void CLandTile::UpdateBounds()
{
    const int left = m_columnKey * 22 - 22;
    // Each step in x or y moves the tile 22 pixels down and each unit of height 4 up: x + y = 150
    // at z 5 gives 3300 - 20 = 3280.
    const int top = (m_x + m_y) * 22 - 4 * m_z;
    m_bounds = { left, top, left + 44, top + 44 };
}

void CLandTile::PlaceInGrid()
{
    // A tile being moved leaves its old place before its keys change and it is filed again.
    if (m_placed)
        RemoveFromGrid();
    m_sortKey = m_z - 1;
    ComputePlacementKeys();
    FileLandInCell(this, m_x, m_y);
}

void CStretchedLandTile::SetTile(int graphic, int x, int y, int z, const int8_t corners[4])
{
    CLandTile::SetTile(graphic, x, y, z);
    std::copy(corners, corners + 4, m_corners);
    // Depends on m_corners, so it follows the copy above.
    m_backFacing = IsBackFacing() ? 1 : 0;

    // The corner heights of the nine cells round this one, from the map.
    int8_t around[3][3][4];
    // The tile's own cell is read from the map as well, so the light follows the map's heights
    // even if the corners passed in differ.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            std::copy_n(GetCornerHeights(x + dx, y + dy), 4, around[dy + 1][dx + 1]);
    for (int corner = 0; corner < 4; ++corner) {
        int8_t cells[4][4];
        // Offsets run from -1 to 1, so adding 1 makes them indexes; the row (y) comes first in
        // around and second in the table.
        for (int i = 0; i < 4; ++i)
            std::copy_n(around[kCornerCells[corner][i][1] + 1][kCornerCells[corner][i][0] + 1], 4, cells[i]);
        m_vertexLight[corner] = ComputeVertexLight(cells);
    }

    static constexpr int32_t kSplitA[2][3] = { { 0, 1, 2 }, { 2, 3, 0 } };
    static constexpr int32_t kSplitB[2][3] = { { 0, 1, 3 }, { 1, 2, 3 } };
    // Corners 0 to 3 are the top, right, bottom and left of the diamond. The first split cuts from
    // top to bottom, the second from left to right.
    const bool other = IsLandQuadSplitOnOtherDiagonal(m_corners[0], m_corners[1], m_corners[2], m_corners[3]);
    for (int t = 0; t < 2; ++t) {
        std::copy_n(other ? kSplitA[t] : kSplitB[t], 3, m_triangles[t]);
        // On equal heights the earlier corner stays, which is harmless because only the height
        // there is compared with the cut.
        int highest = m_triangles[t][0];
        for (int i = 1; i < 3; ++i)
            if (m_corners[m_triangles[t][i]] > m_corners[highest])
                highest = m_triangles[t][i];
        m_highestCorner[t] = highest;
    }
}

bool CStretchedLandTile::IsHidden() const
{
    if (m_placed == 0)
        return true;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    // One triangle at or below the cut keeps the tile visible; Draw then leaves out the other.
    return grid.groundCut && m_corners[m_highestCorner[0]] > grid.groundCutZ
        && m_corners[m_highestCorner[1]] > grid.groundCutZ;
}

void CStretchedLandTile::Draw(const WorldRect& clip)
{
    int graphic = m_graphic;
    if (const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kTextureErrors);
        table && table->IsRemapped(graphic))
        graphic = table->PickAlternative(graphic, 0);
    if (m_backFacing || graphic == kNeverDrawnLand)
        return;
    const LandTileData* data = GetLandTileData(graphic);
    const int textureId = data ? data->textureId : 0;
    if (textureId == 0 || textureId >= 0x4000)
        return;
    const LandTexture* texture = GetLandTexture(textureId);
    if (!texture)
        return;

    const WorldDrawGrid& grid = GetWorldDrawGrid();
    const int left = m_bounds.left - grid.scrollX;
    const int base = (m_x + m_y) * 22 - grid.scrollY;
    // A corner at height 5 is raised by 20 pixels. The points reach slightly past the 44-pixel
    // cell: the right one lies at left + 46.
    LandVertex corners[4]
        = { { left + 22, base - 4 * m_corners[0] - 1, 1 }, { left + 46, base - 4 * m_corners[1] + 22, 2 },
              { left + 23, base - 4 * m_corners[2] + 45, 3 }, { left, base - 4 * m_corners[3] + 22, 4 } };
    const RenderTarget target = GetRenderTarget();
    const bool grey = DrawsGrey(*this);
    const bool lifted = !grid.groundCut && m_corners[0] == m_corners[1] && m_corners[1] == m_corners[2]
        && m_corners[3] > m_corners[0] + 20;
    for (int t = 0; t < 2; ++t) {
        if (grid.groundCut && m_corners[m_highestCorner[t]] > grid.groundCutZ)
            continue;
        // Changes the local vertex after the first triangle is drawn, so the top corner moves one
        // pixel right for the second alone. It applies when corner 3 rises more than 20 above
        // three level corners.
        if (t == 1 && lifted)
            ++corners[0].x;
        const LandVertex v[3] = { corners[m_triangles[t][0]], corners[m_triangles[t][1]], corners[m_triangles[t][2]] };
        // Light values must follow the same corner order as the vertices.
        const int dark[3]
            = { m_vertexLight[m_triangles[t][0]], m_vertexLight[m_triangles[t][1]], m_vertexLight[m_triangles[t][2]] };
        if (grey)
            DrawTexturedLandTriangleGrey(target, texture->texels, texture->sizeClass, v, dark, clip);
        else
            DrawTexturedLandTriangle(target, texture->texels, texture->sizeClass, v, dark, clip);
    }
}

void CStretchedLandTile::Destroy()
{
    // Repeats the flat tile's steps instead of calling them, since the base version would return
    // this storage to the flat tiles' pool.
    if (m_placed || GetFiledCell() >= 0)
        NoteLandLeavingGrid(this);
    this->~CStretchedLandTile();
    ReturnStretchedLandTileStorage(this);
}

void CStretchedLandTile::UpdateBounds()
{
    const int left = m_columnKey * 22 - 22;
    const int base = (m_x + m_y) * 22;
    // With x + y = 150 and corners 0, 10, 0, 0 the points lie at 3300, 3282, 3344 and 3322, so the
    // rectangle runs from 3282 to 3344. A raised side corner can thus become the top.
    const int tops[4] = { base - 4 * m_corners[0], base + 22 - 4 * m_corners[1], base + 44 - 4 * m_corners[2],
        base + 22 - 4 * m_corners[3] };
    m_bounds = { left, *std::min_element(tops, tops + 4), left + 44, *std::max_element(tops, tops + 4) };
}

void CStretchedLandTile::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    // Sorted by the centre of the sloped surface rather than by m_z, which may differ from it.
    m_sortKey = GetSurfaceZ() - 1;
    ComputePlacementKeys();
    FileLandInCell(this, m_x, m_y);
}

int CStretchedLandTile::GetSurfaceZ() const { return GetLandCentreZ(m_corners); }

int CStretchedLandTile::GetMinZ() const { return *std::min_element(m_corners, m_corners + 4); }

int CStretchedLandTile::GetZAtBorderPoint(int direction) const { return GetLandBorderZ(m_corners, direction); }
