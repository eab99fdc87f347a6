/*
 * Holds one shared set of preview components in g_preview and turns it into world items under the
 * pointer. A loader fills the set with offsets relative to an anchor cell;
 * PlaceMultiPreviewUnderPointer maps the pointer to a cell, and PlaceAt then makes one item per
 * component there. The set keeps no pointers to those items: RemoveMultiPreviewItems finds them
 * through the world's preview list, so the set outlives them and can be placed again.
 */
#include "world/multi_target_preview.h"

#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "housing/house_designer.h"
#include "render/world_object.h"
#include "world/multi_components.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// An anchorX of -1 marks a set that has not been placed. The loaders reset only that field, so
// anchorY and anchorZ mean nothing until PlaceAt has run.
struct PreviewState {
    bool created = false;
    bool hasSet = false;
    bool active = false;
    std::string name;
    std::vector<MultiPreviewComponent> components;
    int anchorX = -1;
    int anchorY = 0;
    int anchorZ = 0;
    int currentHeight = 0;
    bool placing = false;
};

PreviewState g_preview;

// Has to list the same modes for which PlaceAt takes its base from the designer's floor, otherwise
// the pointer shift and the placement height disagree.
bool DesignerPlacesPreview(int mode) { return mode == 0 || mode == 2 || mode == 3 || mode == 4; }

} // namespace

bool CMultiTargetPreview::LoadFromMultiFile(int multiId, int xOffset, int yOffset, int zOffset)
{
    const MultiRecords records = GetMultiRecords(multiId);
    if (records.count <= 0)
        return false;
    g_preview.components.clear();
    g_preview.components.reserve(static_cast<size_t>(records.count));
    for (int i = 0; i < records.count; ++i) {
        const MultiFileRecord r = records.Get(i);
        // Multi records carry no hue, so each component starts at 0 until SetHue changes it.
        // Offsets are subtracted as int and narrowed again: x 3 with xOffset 1 is stored as 2.
        g_preview.components.push_back({ static_cast<int16_t>(r.x - xOffset), static_cast<int16_t>(r.y - yOffset),
            static_cast<int16_t>(r.z - zOffset), r.graphic, 0 });
    }
    g_preview.name = "multi";
    g_preview.hasSet = true;
    g_preview.anchorX = -1;
    g_preview.active = true;
    return true;
}

bool CMultiTargetPreview::LoadFromObjectList(int count, std::span<const int16_t> values, int xOffset, int yOffset, int zOffset)
{
    g_preview.components.clear();
    // Only whole components of the values given are taken, whatever the count says.
    const size_t n = std::min<size_t>(count < 0 ? 0 : static_cast<size_t>(count), values.size() / 5);
    // With a count of 3 and 12 values, n is min(3, 12 / 5) = 2 and the last two values are
    // ignored. A negative count gives an empty set, which still exists.
    g_preview.components.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const int16_t* v = values.data() + i * 5;
        g_preview.components.push_back({ static_cast<int16_t>(v[2] - xOffset), static_cast<int16_t>(v[3] - yOffset),
            static_cast<int16_t>(v[4] - zOffset), static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]) });
    }
    g_preview.name = "objlist";
    g_preview.hasSet = true;
    g_preview.anchorX = -1;
    g_preview.active = true;
    return true;
}

void CMultiTargetPreview::PlaceAt(int x, int y)
{
    if (!g_preview.hasSet)
        return;
    int base = 0;
    bool fromCell = false;
    // Without an active designer the mode is -1, which matches neither floor branch and so ends at
    // the cell's surface height.
    const int mode = CHouseDesigner::IsActive() ? CHouseDesigner::GetMode() : -1;
    int low = 0, high = 0;
    if (mode == 0 || mode == 2 || mode == 3) {
        CHouseDesigner::GetFloorZRange(low, high, -1);
        base = low;
    } else if (mode == 4) {
        CHouseDesigner::GetFloorZRange(low, high, CHouseDesigner::CanPlaceAt(x, y) ? 0 : -1);
        base = low;
    } else {
        base = GetSurfaceZAt(x, y);
        fromCell = true;
    }
    g_preview.placing = true;
    for (const MultiPreviewComponent& c : g_preview.components) {
        // Must be set before the item is constructed, because the constructor gets no height
        // argument. With a base of 7 and a component z of 5 it is 12.
        g_preview.currentHeight = base + c.z;
        auto* item = new CMultiPreviewItem(c.graphic, x + c.x, y + c.y, c.hue, fromCell);
        // The object before it in its cell is drawn over the space the item takes.
        InvalidateWorldObject(item->m_prev);
    }
    g_preview.placing = false;
    g_preview.anchorX = x;
    g_preview.anchorY = y;
    // The anchor height is the base alone, without any component's z offset.
    g_preview.anchorZ = base;
}

// The result tells whether a set is still there afterwards, not whether something was dropped.
// Preview items already in the world are left alone.
bool CMultiTargetPreview::Clear()
{
    if (!g_preview.hasSet)
        return false;
    if (!g_preview.active)
        return true;
    g_preview.components.clear();
    g_preview.name.clear();
    g_preview.hasSet = false;
    g_preview.active = false;
    g_preview.currentHeight = 0;
    g_preview.anchorZ = 0;
    return false;
}

// Changes the loaded set only, so it has to follow the load: loading again replaces the hues.
void CMultiTargetPreview::SetHue(uint16_t hue)
{
    for (MultiPreviewComponent& c : g_preview.components)
        c.hue = hue;
}

void CMultiTargetPreview::FreeComponents()
{
    g_preview.components.clear();
    // Clearing a vector keeps its capacity, so this asks for the memory back as well.
    g_preview.components.shrink_to_fit();
    g_preview.name.clear();
    g_preview.hasSet = false;
    g_preview.active = false;
}

bool CMultiTargetPreview::Exists() { return g_preview.hasSet; }
bool CMultiTargetPreview::IsActive() { return g_preview.hasSet && g_preview.active; }
const std::string& CMultiTargetPreview::Name() { return g_preview.name; }
const std::vector<MultiPreviewComponent>& CMultiTargetPreview::Components() { return g_preview.components; }
int CMultiTargetPreview::CurrentComponentHeight() { return g_preview.currentHeight; }
bool CMultiTargetPreview::IsPlacing() { return g_preview.placing; }

void CMultiTargetPreview::GetAnchor(int& x, int& y, int& z)
{
    x = g_preview.anchorX;
    y = g_preview.anchorY;
    z = g_preview.anchorZ;
}

void CMultiTargetPreview::SetForTest(bool exists, bool active)
{
    g_preview.components.clear();
    g_preview.hasSet = exists;
    // Keeps the rule that a set which does not exist is never active. Only this function can make
    // a set that exists but is inactive.
    g_preview.active = exists && active;
    g_preview.name = exists ? "objlist" : "";
}

void RemoveMultiPreviewItems()
{
    WorldLists& lists = GetWorldLists();
    while (CMultiPreviewItem* item = lists.previewHead) {
        // The item's neighbour in its cell is drawn over the space the item leaves.
        InvalidateWorldObject(item->m_prev);
        // Comes after the invalidation, which still needs the item's link to its neighbour.
        item->Destroy();
        if (lists.previewHead == item) // never loop on an item that failed to leave the list
            break;
    }
}

void PlaceMultiPreviewUnderPointer()
{
    if (!CMultiTargetPreview::Exists())
        return;
    int x = 0, y = 0;
    GetMouseHotSpot(x, y);
    const CGump* under = GumpAtPoint(x, y, nullptr, false);
    if (!under || !under->IsWorldViewGump())
        return;
    // The gump lookup above uses the unshifted pointer position, so the view offset comes off only
    // now. A pointer x of 300 with a view offset of 40 becomes 260.
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    x -= viewX;
    y -= viewY;
    if (CHouseDesigner::IsActive() && DesignerPlacesPreview(CHouseDesigner::GetMode()))
        y += CHouseDesigner::GetViewZShift();
    int cellX = 0, cellY = 0;
    // When no tile lies under the point, nothing is placed and the old anchor stays.
    if (GetTileAtScreenPoint(x, y, cellX, cellY))
        CMultiTargetPreview::PlaceAt(cellX, cellY);
}

void CreateMultiTargetPreview() { g_preview = PreviewState {}; g_preview.created = true; }

void FreeMultiTargetPreview()
{
    CMultiTargetPreview::FreeComponents();
    g_preview.created = false;
}
