#include "housing/house_preview_item.h"

#include "housing/house_designer.h"
#include "render/item_draw.h"

CHousePreviewItem::CHousePreviewItem(int x, int y, int z, uint16_t hue)
{
    m_graphicOffset = 0;
    SetGraphic(kMarkerGraphic);
    m_hue = hue;
    m_displayHue = hue;
    PlaceAt(x, y, z);
}

CHousePreviewItem::~CHousePreviewItem() { CHouseDesigner::ForgetFloorMarker(this); }

void CHousePreviewItem::Draw(const WorldRect& clip)
{
    // The translucent bit is added for this draw only; the tile data stays as it is.
    ItemTileFlagsScope flags(kTileFlagTranslucent, 0);
    CStaticItem::Draw(clip);
}
