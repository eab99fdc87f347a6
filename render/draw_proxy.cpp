/*
 * Draws the lower part of a figure again from other grid cells. Each proxy is heap-made, heads its
 * owner's list and is filed in the grid; drawing it calls back into the owner's Draw with a
 * narrower clip while a shared flag is set. Drawing, hiding and unlinking all go through the
 * owner, so it must outlive its proxies.
 */
#include "render/draw_proxy.h"

#include <algorithm>

#include "app/report.h"
#include "render/draw_grid.h"
#include "world/world_objects.h"

namespace {
bool g_drawingThroughProxy = false;

// Keeps the flag set for the owner's Draw and clears it however that ends.
struct ProxyDrawScope {
    ProxyDrawScope() { g_drawingThroughProxy = true; }
    ~ProxyDrawScope() { g_drawingThroughProxy = false; }
};
} // namespace

bool IsDrawingThroughProxy() { return g_drawingThroughProxy; }

CDrawProxy::CDrawProxy(int cellX, int cellY, int bandTop, int bandBottom, CContainerItem* owner)
    : m_bandTop(bandTop)
    , m_bandBottom(bandBottom)
    , m_owner(owner)
{
    if (!owner)
        ReportFatal("CDrawProxy::CDrawProxy - no owner\n");
    m_x = static_cast<int16_t>(cellX);
    m_y = static_cast<int16_t>(cellY);
    m_z = owner->m_z;
    m_columnKey = owner->m_columnKey;
    m_depthKey = owner->m_depthKey;
    m_sortKey = owner->m_sortKey;
    m_bounds = { owner->m_bounds.left, bandTop, owner->m_bounds.right, bandBottom };
    m_nextProxy = static_cast<CDrawProxy*>(owner->m_firstDrawProxy);
    if (m_nextProxy)
        m_nextProxy->m_prevProxy = this;
    owner->m_firstDrawProxy = this;
    // Filing comes last because it may invalidate the bounds set above; it also replaces the
    // copied sort key with that of the cell's first land tile, if there is one.
    FileInCell(this, cellX, cellY);
}

CDrawProxy::~CDrawProxy()
{
    // Without a predecessor this proxy is the list head, so the owner's pointer moves on instead.
    if (m_prevProxy)
        m_prevProxy->m_nextProxy = m_nextProxy;
    else if (m_owner && m_owner->m_firstDrawProxy == this)
        m_owner->m_firstDrawProxy = m_nextProxy;
    if (m_nextProxy)
        m_nextProxy->m_prevProxy = m_prevProxy;
    m_nextProxy = m_prevProxy = nullptr;
    if (m_placed || GetFiledCell() >= 0)
        RemoveFromGrid();
}

void CDrawProxy::Destroy() { delete this; }

void CDrawProxy::Draw(const WorldRect& clip)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    WorldRect band = clip;
    // The band is in scroll space, the clip in screen space: rows 1000..1044 at scrollY 900 become
    // 100..144.
    band.top = std::max(band.top, m_bandTop - grid.scrollY);
    band.bottom = std::min(band.bottom, m_bandBottom - grid.scrollY);
    if (band.top >= band.bottom)
        return;
    ProxyDrawScope scope;
    m_owner->Draw(band);
}

bool CDrawProxy::IsHidden() const { return m_owner->IsHidden(); }

void DestroyDrawProxies(CContainerItem* owner)
{
    // Each destructor advances the head, which ends the loop.
    while (CWorldObject* proxy = owner->m_firstDrawProxy)
        proxy->Destroy();
}

// With foot 500 and bottom 600 the bands are 500..544, 544..588 and 588..600.
void CreateDrawProxies(CContainerItem* owner, int cellX, int cellY, bool mountBand)
{
    const int n = owner->m_cellShift;
    const int foot = owner->m_footLine;
    const int bottom = owner->m_bounds.bottom;
    if (mountBand && foot - 22 < bottom)
        new CDrawProxy(cellX + n + 1, cellY - n + 1, foot - 22, std::min(bottom, foot + 22), owner);
    // Bands beyond the 64-cell window would only wrap round it; a damaged frame height stops there.
    for (int k = 1; k <= 32 && foot + 44 * (k - 1) < bottom; ++k)
        new CDrawProxy(cellX + n + k, cellY - n + k, foot + 44 * (k - 1), std::min(bottom, foot + 44 * k), owner);
}
