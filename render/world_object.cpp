/*
 * Ties an object's life to the live-object registry and to its place in the draw grid.
 * Construction registers it, PlaceInGrid computes its keys and files it in a cell, and
 * RemoveFromGrid requests a redraw before unlinking it. Bounds are kept in world pixels; the
 * current scroll is subtracted only when a screen rectangle is needed.
 */
#include "render/world_object.h"

#include <cstdlib>

#include "app/utilities.h"
#include "data/map.h"
#include "render/dirty_rects.h"
#include "render/draw_grid.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
// The freed-heap fill the invalidation helpers refuse, as their callers expect.
const CWorldObject* const kFreedHeapFill = reinterpret_cast<const CWorldObject*>(static_cast<uintptr_t>(0xFEEEFEEEu));
}

CWorldObject::CWorldObject()
    : m_guard(kLivenessGuard)
{
    RegisterLiveObject(this, LiveKind::kWorldObject);
}

CWorldObject::~CWorldObject()
{
    // Derived parts are already gone here, so IsHidden inside RemoveFromGrid answers with the base
    // version, and a class's own hiding rule no longer holds back the invalidation.
    if (m_placed || m_filedCell >= 0)
        CWorldObject::RemoveFromGrid();
    UnregisterLiveObject(this);
    m_guard = 0;
    m_bounds = WorldRect {};
    m_next = nullptr;
    m_prev = nullptr;
}

void CWorldObject::Destroy() { delete this; }

void CWorldObject::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    m_sortKey = m_z;
    ComputePlacementKeys();
    FileInCell(this, m_x, m_y);
}

void CWorldObject::RemoveFromGrid()
{
    // Must precede the unlinking: InvalidateWorldObject ignores an object that is no longer
    // placed.
    if (m_placed && !InvalidationsIgnored() && !IsHidden())
        InvalidateWorldObject(this);
    UnlinkFromGrid(this);
}

bool CWorldObject::IsWithinRange(int range, int x, int y) const
{
    // A square, edges included: with range 18, a difference of 18 passes and 19 fails.
    return std::abs(x - m_x) <= range && std::abs(y - m_y) <= range;
}

bool CWorldObject::IsWithinRangeOfPlayer(int range) const
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return false;
    return IsWithinRange(range, player->m_x, player->m_y);
}

bool CWorldObject::IsInUpdateRange() const
{
    const CPlayerMobile* player = GetPlayer();
    return IsWithinRangeOfPlayer(player ? player->GetUpdateRange() : kDefaultUpdateRange);
}

int CWorldObject::GetScreenX() const { return (m_x - m_y + GetDrawFacetWidth()) * 22 - GetWorldDrawGrid().scrollX; }

// At x 10, y 5, z 10 without scroll this gives 330 - 40 + 20 = 310.
int CWorldObject::GetScreenY() const { return (m_x + m_y) * 22 - 4 * m_z - GetWorldDrawGrid().scrollY + 20; }

int GetDrawFacetWidth() { return GetMapDimensions().width; }

void InvalidateWorldObject(const CWorldObject* object)
{
    if (!object || object == kFreedHeapFill || !object->m_placed)
        return;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    WorldRect screen = object->m_bounds;
    screen.left -= grid.scrollX;
    screen.right -= grid.scrollX;
    screen.top -= grid.scrollY;
    screen.bottom -= grid.scrollY;
    InvalidateRect(screen);
}

void TileToScreen(int x, int y, int* screenX, int* screenY)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    *screenX = (GetDrawFacetWidth() + x - y) * 22 - grid.scrollX;
    *screenY = (x + y) * 22 - grid.scrollY + 20;
}
