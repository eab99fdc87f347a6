#include "render/land_tile.h"

#include <algorithm>

#include "data/def_table.h"
#include "render/draw_grid.h"
#include "world/movement/walk_test.h"
#include "world/object_pools.h"

void CLandTile::SetTile(int graphic, int x, int y, int z)
{
    m_graphic = static_cast<uint16_t>(graphic);
    m_drawGraphic = m_graphic;
    if (const CDefTable* art = GetDefTableSet().Get(CDefTableSet::kArt); art && art->IsRemapped(graphic))
        m_drawGraphic = static_cast<uint16_t>(art->PickAlternative(graphic, 0));
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
}

void CLandTile::Destroy()
{
    this->~CLandTile();
    ReturnLandTileStorage(this);
}

void CLandTile::Draw(const WorldRect& /*clip*/)
{
    // FIXME: land drawing comes with the world draw pass.
}

void CLandTile::UpdateBounds()
{
    const int left = m_columnKey * 22 - 22;
    const int top = (m_x + m_y) * 22 - 4 * m_z;
    m_bounds = { left, top, left + 44, top + 44 };
}

void CLandTile::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    m_sortKey = m_z - 1;
    ComputePlacementKeys();
    FileInCell(this, m_x, m_y);
}

void CStretchedLandTile::SetTile(int graphic, int x, int y, int z, const int8_t corners[4])
{
    CLandTile::SetTile(graphic, x, y, z);
    std::copy(corners, corners + 4, m_corners);
}

void CStretchedLandTile::Destroy()
{
    this->~CStretchedLandTile();
    ReturnStretchedLandTileStorage(this);
}

void CStretchedLandTile::UpdateBounds()
{
    const int left = m_columnKey * 22 - 22;
    const int base = (m_x + m_y) * 22;
    const int tops[4] = { base - 4 * m_corners[0], base + 22 - 4 * m_corners[1], base + 44 - 4 * m_corners[2],
        base + 22 - 4 * m_corners[3] };
    m_bounds = { left, *std::min_element(tops, tops + 4), left + 44, *std::max_element(tops, tops + 4) };
}

void CStretchedLandTile::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    m_sortKey = GetSurfaceZ() - 1;
    ComputePlacementKeys();
    FileInCell(this, m_x, m_y);
}

int CStretchedLandTile::GetSurfaceZ() const { return GetLandCentreZ(m_corners); }

int CStretchedLandTile::GetMinZ() const { return *std::min_element(m_corners, m_corners + 4); }

int CStretchedLandTile::GetZAtBorderPoint(int direction) const { return GetLandBorderZ(m_corners, direction); }
