// The house designer's tools: arming the target cursor, the placement rules, the previews that
// follow the pointer, and the placing, erasing and picking of components.

#include <algorithm>
#include <array>

#include "app/session_commands.h"
#include "app/utilities.h"
#include "data/tile_data.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "housing/house_customization_gump.h"
#include "housing/house_designer.h"
#include "housing/house_preview_item.h"
#include "render/picking.h"
#include "render/world_object.h"
#include "world/multi_target_preview.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Turns pointer movement and clicks into edits of the house being designed, steered by the mode in
// one shared state record: 0, 2 and 4 place a single piece, 3 places a multi, 1 erases and 5
// picks. Arming enters target mode and installs HouseDesignerClickCallback, which dispatches a
// click by mode. Between clicks the preview methods keep hueMarks in step with the components
// under the pointer, and ClearMarks takes them back. An edit sends its command and then changes
// the local component list at once, without waiting for a reply. Marks and placement tests use
// world coordinates, while commands and component records use offsets from the house.
HouseDesignerState& S() { return CHouseDesigner::State(); }

// Only the low 14 bits choose the tile, so 0x4001 reads entry 1. An id without tile data has
// height 0 and so counts as flat.
int TileHeight(int graphic)
{
    const StaticTileData* t = LookupStaticTileData(graphic & 0x3FFF);
    return t ? t->height : 0;
}

uint32_t TileFlags(int graphic)
{
    const StaticTileData* t = LookupStaticTileData(graphic & 0x3FFF);
    return t ? t->flags : 0;
}

// The lowered ids sit 3 further down than other roof pieces, the same extra 3 that
// ArmPlacementTool and PlaceComponent take off the roof level.
int RoofDrop(int graphic) { return CHouseDesigner::HasLoweredRoofOffset(graphic) ? 6 : 3; }

// z within low..high, a roof piece 3 (6 for the lowered ids) lower.
bool InZRange(int graphic, int z, int low, int high)
{
    // Both ends shift together, so the range keeps its length: for 7..26 an ordinary roof piece
    // matches z 4..23 and a lowered one 1..20.
    if (IsRoofPiece(graphic))
        return z >= low - RoofDrop(graphic) && z <= high - RoofDrop(graphic);
    return z >= low && z <= high;
}

// dx, dy and dz are offsets from the house, while the object's own m_x, m_y and m_z are world
// positions. The object is borrowed, so it must not be used once its component has been removed.
struct Component {
    CStaticItem* object;
    int dx, dy, dz;
};

// The live components of a house, copied so that a caller may change the list while it walks.
std::vector<Component> ComponentsOf(CDynamicItem* house)
{
    std::vector<Component> out;
    if (!house || !house->m_componentList)
        return out;
    // Nodes without a live multi component are left out, so callers may use the object of an entry
    // without testing it.
    for (CMultiComponentList::Node* node = house->m_componentList->m_first; node; node = node->next)
        if (node->object && IsLiveObject(node->object) && node->object->IsMultiComponent())
            out.push_back({ node->object, node->x, node->y, node->z });
    return out;
}

// Marks are matched by graphic and world position, not by object, so identical components in one
// spot share a mark. The pointer leads into the vector and is stale after any mark is added or
// removed.
ComponentMark* FindMark(int graphic, int x, int y, int z)
{
    for (ComponentMark& mark : S().hueMarks)
        if (mark.graphic == graphic && mark.x == x && mark.y == y && mark.z == z)
            return &mark;
    return nullptr;
}

// Does not redraw anything; the caller has to invalidate the object that loses its mark.
void RemoveMark(int graphic, int x, int y, int z)
{
    auto& marks = S().hueMarks;
    marks.erase(std::remove_if(marks.begin(), marks.end(),
                    [&](const ComponentMark& m) { return m.graphic == graphic && m.x == x && m.y == y && m.z == z; }),
        marks.end());
}

void ArmCommon()
{
    LeaveTargetMode();
    // Whatever cursor the server asked for is forgotten: the designer owns the cursor now.
    TargetModeState& target = GetTargetModeState();
    target.cursorId = 0;
    target.type = 0;
    target.flags = 0;
    CHouseDesigner::ClearMarks();
    EnterTargetMode();
    // DisarmTool and IsHouseDesignerPlacing compare against this pointer to tell the designer's
    // own target from another one.
    TargetCallback() = HouseDesignerClickCallback;
    // Forgetting the last cell and pick makes the next update over a real cell or object run even
    // if the pointer has not moved. The values -1 and null also stand for pointing at nothing,
    // which needs no work because the marks are already cleared.
    S().lastPreviewX = S().lastPreviewY = -1;
    S().lastErasePick = nullptr;
}

// The selected piece's edge rule on the house's first row and column.
bool EdgeRuleAllows(int x, int y, int minX, int minY)
{
    const CSuppInfoTable& table = GetSuppInfoTable();
    const int piece = S().selectedItem;
    // The corner has to be tested first, since it also lies on both edges. With minX 10 and minY
    // 20, cell (10,20) needs a corner piece, (10,25) SupportsEast, (15,20) SupportsSouth, and
    // (15,25) has no edge rule.
    if (x == minX && y == minY)
        return table.IsCornerPiece(piece);
    if (x == minX)
        return table.SupportsEast(piece);
    if (y == minY)
        return table.SupportsSouth(piece);
    return true;
}

// Decides whether a new piece replaces an old one in the same spot. A roof never replaces a wall
// or the reverse, though both may be tall; otherwise heights 0 and 1 form one class and 2 and up
// the other.
bool IsSameComponentClass(int a, int b)
{
    const uint32_t fa = TileFlags(a), fb = TileFlags(b);
    if (((fa & kTileFlagRoof) && (fb & kTileFlagWall)) || ((fa & kTileFlagWall) && (fb & kTileFlagRoof)))
        return false;
    return (TileHeight(a) > 1) == (TileHeight(b) > 1);
}

bool OverlapsInHeight(const Component& c, int x, int y, int z, int window)
{
    if (c.dx != x || c.dy != y)
        return false;
    // For z 7 and window 20 a component matches at 7..26. A roof component matches from 4, with
    // the upper end unchanged.
    const int low = IsRoofPiece(c.object->m_graphic) ? z - 3 : z;
    return c.dz >= low && c.dz <= z + window - 1;
}

// The low z of a floor, 0 while there is no base z.
int FloorLow(int floor)
{
    int low = 0, high = 0;
    CHouseDesigner::GetFloorZRange(low, high, floor);
    return low;
}

} // namespace

// ---- Arming ----

void CHouseDesigner::ArmPlacementTool()
{
    HouseDesignerState& s = S();
    // Returning before ArmCommon leaves the current target mode and marks as they were.
    if (s.selectedItem == -1 || (s.mode != 0 && s.mode != 2 && s.mode != 4))
        return;
    ArmCommon();
    // Roof pieces are previewed at the chosen level: level 6 gives z 6, or 3 for a lowered id.
    // Outside roof mode z is 0.
    const int z = s.roofMode ? s.roofLevel - (HasLoweredRoofOffset(s.selectedItem) ? 3 : 0) : 0;
    const std::array<int16_t, 5> values = { static_cast<int16_t>(s.selectedItem), 0, 0, 0, static_cast<int16_t>(z) };
    CMultiTargetPreview::LoadFromObjectList(1, values, 0, 0, 0);
}

// Erasing needs no selected item and loads no preview piece; the marks set by UpdateErasePreview
// show what a click would hit.
void CHouseDesigner::ArmEraseTool()
{
    if (S().mode == 1)
        ArmCommon();
}

void CHouseDesigner::ArmPickTool()
{
    if (S().mode == 5)
        ArmCommon();
}

void CHouseDesigner::ArmStairsTool()
{
    if (S().mode != 3 || S().selectedItem == -1)
        return;
    ArmCommon();
    // In mode 3 selectedItem is a multi id, not a tile graphic, so the preview is loaded from the
    // multi file.
    CMultiTargetPreview::LoadFromMultiFile(S().selectedItem, 0, 0, 0);
}

void CHouseDesigner::DisarmTool()
{
    LeaveTargetMode();
    GetTargetModeState().flags = 0;
    // Cleared only while it is still the designer's, so a callback installed by other code
    // survives.
    if (TargetCallback() == HouseDesignerClickCallback)
        TargetCallback() = nullptr;
    ClearMarks();
}

void CHouseDesigner::ClearMarks()
{
    HouseDesignerState& s = S();
    if (!s.hueMarks.empty()) {
        // The redraw must come before the clear, because FindMark needs the marks to tell which
        // components were tinted. Without a house the loop is empty and the marks are still
        // dropped.
        for (const Component& c : ComponentsOf(GetHouse()))
            if (FindMark(c.object->m_graphic, c.object->m_x, c.object->m_y, c.object->m_z))
                InvalidateWorldObject(c.object);
        s.hueMarks.clear();
    }
    if (s.highlightedMarker) {
        CStaticItem* marker = s.highlightedMarker;
        // savedHue belongs to this one marker. The pointer is reset below so that the hue is not
        // written back a second time.
        marker->m_hue = marker->m_displayHue = s.savedHue;
        InvalidateWorldObject(marker);
    }
    s.highlightedMarker = nullptr;
}

// ---- Queries ----

bool CHouseDesigner::HasComponentInBox(bool surface, bool tall, bool stairs, int x1, int y1, int z1, int x2, int y2, int z2)
{
    CDynamicItem* house = GetHouse();
    if (!house)
        return false;
    // The box is in world coordinates with both corners included. The three flags widen the
    // search: a component counts as soon as it meets one that is set.
    for (const Component& c : ComponentsOf(house)) {
        const int x = house->m_x + c.dx, y = house->m_y + c.dy, z = house->m_z + c.dz;
        if (x < x1 || x > x2 || y < y1 || y > y2 || z < z1 || z > z2)
            continue;
        const int graphic = c.object->m_graphic;
        const int height = TileHeight(graphic);
        if ((surface && height < 2) || (tall && height >= 2) || (stairs && IsStairsPiece(S().catalogues, graphic)))
            return true;
    }
    return false;
}

// The record's x, y and z are world coordinates here, unlike the offsets in records given to
// AddComponent. Its graphic matters only with matchGraphic, and the first match in list order
// wins.
CStaticItem* CHouseDesigner::FindComponentAt(const DesignRecord& r, bool matchGraphic, bool tallOnly)
{
    CDynamicItem* house = GetHouse();
    if (!house)
        return nullptr;
    for (const Component& c : ComponentsOf(house)) {
        if (house->m_x + c.dx != r.x || house->m_y + c.dy != r.y || house->m_z + c.dz != r.z)
            continue;
        if (matchGraphic && c.object->m_graphic != r.graphic)
            continue;
        if (tallOnly && TileHeight(c.object->m_graphic) <= 1)
            continue;
        return c.object;
    }
    return nullptr;
}

CDynamicItem* CHouseDesigner::FindHouseAt(int x, int y)
{
    for (CDynamicItem* item = GetWorldLists().worldHead; item; item = item->m_worldNext) {
        if (!IsLiveObject(item) || !item->m_componentList)
            continue;
        int minX = 0, minY = 0, maxX = 0, maxY = 0;
        // Both edges of the bounds count as inside. An item whose bounds cannot be found is passed
        // over, and the first match ends the walk.
        if (GetHouseBounds(minX, minY, maxX, maxY, item->GetSerial()) && x >= minX && x <= maxX && y >= minY
            && y <= maxY)
            return item;
    }
    return nullptr;
}

bool CHouseDesigner::GetCellUnderCursor(int& x, int& y)
{
    int px = 0, py = 0;
    GetMouseHotSpot(px, py);
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    // UpdatePlacementPreview gets its cell by the same conversion, so a click lands on the cell
    // that was previewed.
    return GetTileAtScreenPoint(px - viewX, py - viewY + GetViewZShift(), x, y);
}

// ---- Placement rules ----

bool CHouseDesigner::CanPlaceAt(int x, int y)
{
    HouseDesignerState& s = S();
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!GetHouseBounds(minX, minY, maxX, maxY, 0))
        return false;
    // Fixtures have a limit of their own, so they are taken out of the component count.
    const int components = s.componentCount - s.fixtureCount;
    switch (s.mode) {
    case 0:
    case 2: {
        // The row y == maxY is refused here and is the only row mode 4 accepts. With minY 20 and
        // maxY 27, modes 0 and 2 may use rows 20..26 and mode 4 row 27.
        if (x < minX || x > maxX || y < minY || y >= maxY)
            return false;
        const CPlayerMobile* player = GetPlayer();
        // The player's own height picks the level being built on; without a player it is 0.
        const int pz = player ? player->m_z : 0;
        if (HasComponentInBox(false, false, true, x, y, pz, x, y, pz))
            return false;
        CDynamicItem* house = GetHouse();
        int wall = 0, floor = 0;
        // Finds the tall or roof piece and the flat piece already in the cell, with the last match
        // of each kind winning and 0 meaning none. The body uses house unchecked because
        // ComponentsOf gives an empty list for null.
        for (const Component& c : ComponentsOf(house)) {
            if (house->m_x + c.dx != x || house->m_y + c.dy != y || house->m_z + c.dz != pz)
                continue;
            const int g = c.object->m_graphic;
            if (TileHeight(g) > 1 || IsRoofPiece(g))
                wall = g;
            else
                floor = g;
        }
        const int piece = s.selectedItem;
        // Swapping like for like does not raise a count, so it is allowed even at the limit. Both
        // must be fixtures or neither, or the swap would move one from one count to the other.
        if (floor && IsSurfaceLikeItem(floor) && IsSurfaceLikeItem(piece) && IsFixture(floor) == IsFixture(piece))
            return true;
        // A wall swap also skips the limits but still has to satisfy the edge rule.
        if (wall && !IsSurfaceLikeItem(wall) && !IsSurfaceLikeItem(piece) && IsFixture(wall) == IsFixture(piece))
            return EdgeRuleAllows(x, y, minX, minY);
        // The new piece would add one, so a count equal to the limit already refuses it.
        if (IsFixture(piece) ? s.fixtureCount >= GetMaxFixtures() : components >= GetMaxComponents())
            return false;
        return EdgeRuleAllows(x, y, minX, minY);
    }
    case 3: {
        if (s.selectedItem == -1 || GetCurrentFloor() >= GetFloorCount())
            return false;
        const MultiRecords records = GetMultiRecords(s.selectedItem);
        if (records.count <= 0)
            return false;
        // Refuses a multi that would take the total past the limit. With a limit of 100 and 10
        // records, 90 components pass (90 + 9 is 99) and 91 do not.
        if (s.componentCount + (records.count - 1) - s.fixtureCount >= GetMaxComponents())
            return false;
        // The extremes start inverted so that the first record sets all four.
        int left = 0x7FFFFFFF, top = 0x7FFFFFFF, right = -0x7FFFFFFF, bottom = -0x7FFFFFFF;
        for (int i = 0; i < records.count; ++i) {
            const MultiFileRecord r = records.Get(i);
            left = std::min(left, x + r.x), right = std::max(right, x + r.x);
            top = std::min(top, y + r.y), bottom = std::max(bottom, y + r.y);
        }
        // The footprint must keep off the first column, the first row and the last row, but may
        // touch the last column.
        if (!(minX < left && minY < top && right <= maxX && bottom < maxY))
            return false;
        int low = 0, high = 0;
        const bool hasBase = GetFloorZRange(low, high, -1);
        // The box spans 40 z levels from the floor's low, so 7 gives 7..46, and 0..20 when there
        // is no base. Tall components inside it block the stairs; flat ones do not.
        const int z1 = hasBase ? low : 0, z2 = hasBase ? low + 39 : 20;
        return !HasComponentInBox(false, true, false, left, top, z1, right, bottom, z2);
    }
    case 4: {
        const int floor = GetCurrentFloor();
        // Mode 4 pieces go only on the row y == maxY, not in the first column, and only while
        // floor 0 or 1 is current.
        return x > minX && x <= maxX && y == maxY && (floor == 0 || floor == 1) && components < GetMaxComponents();
    }
    default:
        return false;
    }
}

// ---- Previews ----

void CHouseDesigner::UpdatePreviewAtCursor(bool force)
{
    CDynamicItem* house = GetHouse();
    if (!house || !house->m_componentList)
        return;
    int px = 0, py = 0;
    GetMouseHotSpot(px, py);
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    px -= viewX;
    py -= viewY;
    const int mode = S().mode;
    // Mode 5 has no preview. force matters only for placement; the erase preview always compares
    // the picked object.
    if (mode == 0 || mode == 2 || mode == 3 || mode == 4)
        UpdatePlacementPreview(house, px, py, force);
    else if (mode == 1)
        UpdateErasePreview(house, px, py);
}

// Works out which components the piece would replace and compares that with the marks already
// held, so that just those whose mark changes are redrawn. Nothing happens while the pointer stays
// in one cell, unless force is set.
void CHouseDesigner::UpdatePlacementPreview(CDynamicItem* house, int x, int y, bool force)
{
    HouseDesignerState& s = S();
    int tx = 0, ty = 0;
    // Off every object there is no cell: nothing is under the piece, so every mark goes.
    if (!GetTileAtScreenPoint(x, y + GetViewZShift(), tx, ty))
        tx = ty = -1;
    if (tx == s.lastPreviewX && ty == s.lastPreviewY && !force)
        return;
    s.lastPreviewX = tx;
    s.lastPreviewY = ty;
    int low = 0, high = 0;
    // On floor 1 a mode 4 piece is placed at floor 0's height, so the components it would replace
    // are looked for there too.
    if (s.mode == 4 && GetCurrentFloor() == 1)
        GetFloorZRange(low, high, 0);
    else
        GetFloorZRange(low, high, -1);
    // Matches the 20 that ApplyLocalPlacement adds to its window in mode 3: 7..26 becomes 7..46.
    if (s.mode == 3)
        high += 20;
    const bool flatPiece = TileHeight(s.selectedItem) < 2;
    // The box starts empty, so a multi without records marks nothing. It is the bounding box of
    // all pieces, so a component between them can be marked as well.
    int fx1 = 0, fy1 = 0, fx2 = -1, fy2 = -1;
    if (s.mode == 3) {
        const MultiRecords records = GetMultiRecords(s.selectedItem);
        for (int i = 0; i < records.count; ++i) {
            const MultiFileRecord r = records.Get(i);
            if (i == 0)
                fx1 = fx2 = tx + r.x, fy1 = fy2 = ty + r.y;
            fx1 = std::min(fx1, tx + r.x), fx2 = std::max(fx2, tx + r.x);
            fy1 = std::min(fy1, ty + r.y), fy2 = std::max(fy2, ty + r.y);
        }
    }
    bool marked = false;
    for (const Component& c : ComponentsOf(house)) {
        CStaticItem* o = c.object;
        const int g = o->m_graphic;
        // Looked up before any change to the vector; RemoveMark and push_back below may invalidate
        // it, so it is not used after them.
        ComponentMark* mark = FindMark(g, o->m_x, o->m_y, o->m_z);
        // A flat piece marks nothing and only clears old marks. Mode 3 is excepted because
        // TileHeight says nothing useful about a multi id.
        if (flatPiece && s.mode != 3) {
            if (mark) {
                RemoveMark(g, o->m_x, o->m_y, o->m_z);
                InvalidateWorldObject(o);
            }
            continue;
        }
        bool candidate = false;
        if (s.mode == 3)
            candidate = o->m_x >= fx1 && o->m_x <= fx2 && o->m_y >= fy1 && o->m_y <= fy2 && InZRange(g, o->m_z, low, high);
        else
            candidate = o->m_x == tx && o->m_y == ty && InZRange(g, o->m_z, low, high) && g != s.selectedItem;
        if (candidate) {
            const uint16_t hue = (s.mode == 3 && mark && TileHeight(g) > 1) ? kEraseMarkHue : kReplaceMarkHue;
            if (!mark) {
                s.hueMarks.push_back({ static_cast<uint16_t>(g), kReplaceMarkHue, static_cast<int16_t>(o->m_x),
                    static_cast<int16_t>(o->m_y), static_cast<int16_t>(o->m_z) });
                InvalidateWorldObject(o);
            } else if (mark->hue != hue) {
                mark->hue = hue;
                InvalidateWorldObject(o);
            }
            marked = true;
        } else if (mark) {
            RemoveMark(g, o->m_x, o->m_y, o->m_z);
            InvalidateWorldObject(o);
        }
    }
    // The floor marker is highlighted only when no component is marked, so an earlier highlight
    // gets its saved hue back first.
    if (marked) {
        if (s.highlightedMarker) {
            s.highlightedMarker->m_hue = s.highlightedMarker->m_displayHue = s.savedHue;
            InvalidateWorldObject(s.highlightedMarker);
        }
        s.highlightedMarker = nullptr;
    } else {
        HighlightFloorMarker(tx, ty);
    }
    // The piece is tinted by the same test PlaceComponent applies, so its hue tells whether a
    // click would be accepted.
    CMultiTargetPreview::SetHue(CanPlaceAt(tx, ty) ? 0 : kEraseMarkHue);
}

// Marks the picked object if it is a component within the current floor's range and unmarks the
// rest. The work is skipped while the pick stays the same; the remembered pointer is only compared
// here.
void CHouseDesigner::UpdateErasePreview(CDynamicItem* house, int x, int y)
{
    HouseDesignerState& s = S();
    CWorldObject* picked = PickWorldObjectAt(x, y, true, false);
    if (picked == s.lastErasePick)
        return;
    s.lastErasePick = picked;
    const int floor = GetCurrentFloor();
    int low = 0, high = 0, top = 0;
    // Floors 0 and 1 share one range, from the low of floor 0 to the high of floor 1. The second
    // call passes top just to discard floor 1's low.
    GetFloorZRange(low, high, floor <= 1 ? 0 : floor);
    if (floor <= 1)
        GetFloorZRange(top, high, 1);
    for (const Component& c : ComponentsOf(house)) {
        CStaticItem* o = c.object;
        const int g = o->m_graphic;
        const bool target = o == picked && InZRange(g, o->m_z, low, high);
        ComponentMark* mark = FindMark(g, o->m_x, o->m_y, o->m_z);
        if (target && !mark) {
            s.hueMarks.push_back({ static_cast<uint16_t>(g), kEraseMarkHue, static_cast<int16_t>(o->m_x),
                static_cast<int16_t>(o->m_y), static_cast<int16_t>(o->m_z) });
            InvalidateWorldObject(o);
        } else if (!target && mark) {
            RemoveMark(g, o->m_x, o->m_y, o->m_z);
            InvalidateWorldObject(o);
        }
    }
}

// ---- Placing and erasing ----

void CHouseDesigner::ApplyLocalPlacement(CDynamicItem* house, int x, int y, int z, int graphic, uint16_t hue, int window)
{
    if (!house)
        return;
    // Stairs clear a taller column: the window of 20 passed for them becomes 40.
    if (S().mode == 3)
        window += 20;
    const uint32_t serial = house->GetSerial();
    // The list is copied afresh after each removal, so no entry is used that the removal may have
    // made stale. The loop ends when a full pass finds nothing of the same class in the way, and
    // relies on RemoveComponent really taking the component out.
    bool removed = true;
    while (removed) {
        removed = false;
        for (const Component& c : ComponentsOf(house)) {
            if (!OverlapsInHeight(c, x, y, z, window) || !IsSameComponentClass(c.object->m_graphic, graphic))
                continue;
            RemoveComponent(serial, { c.object->m_graphic, c.object->m_hue, static_cast<int16_t>(c.dx),
                                        static_cast<int16_t>(c.dy), static_cast<int16_t>(c.dz) });
            removed = true;
            break;
        }
    }
    AddComponent(serial,
        { static_cast<uint16_t>(graphic), hue, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z) });
}

void CHouseDesigner::PlaceComponent(CDynamicItem* house)
{
    HouseDesignerState& s = S();
    // Arming again first keeps the tool ready for the next click, whether or not this one is
    // accepted.
    ArmPlacementTool();
    int tx = 0, ty = 0;
    if (!GetCellUnderCursor(tx, ty))
        return;
    if (!CanPlaceAt(tx, ty)) {
        // Arming has just cleared the marks, so the preview is forced to bring them back after a
        // refusal.
        UpdatePreviewAtCursor(true);
        return;
    }
    const int dx = tx - house->m_x, dy = ty - house->m_y;
    const int z = FloorLow(s.mode == 4 ? 0 : -1);
    const int dz = z - house->m_z;
    const int graphic = s.selectedItem;
    // Outside roof mode, placing the same graphic in the same spot again sends no command and
    // changes nothing.
    if (!s.roofMode && house->m_componentList && house->m_componentList->Find(dx, dy, dz, graphic))
        return;
    // The roof command carries its z and the ordinary one does not. At roof level 6 it sends 6, or
    // 3 for a lowered id.
    if (s.roofMode)
        SendCommand(kHouseCommandPlaceRoof, { graphic, dx, dy, s.roofLevel - (HasLoweredRoofOffset(graphic) ? 3 : 0) });
    else
        SendCommand(kHouseCommandPlace, { graphic, dx, dy });
    ApplyLocalPlacement(house, dx, dy, dz, graphic, 0, 20);
    house->PlaceMultiComponents(house->m_x, house->m_y, house->m_z);
}

void CHouseDesigner::PlaceStairs(CDynamicItem* house)
{
    HouseDesignerState& s = S();
    ArmStairsTool();
    int tx = 0, ty = 0;
    if (!GetCellUnderCursor(tx, ty))
        return;
    if (!CanPlaceAt(tx, ty)) {
        UpdatePreviewAtCursor(true);
        return;
    }
    const int dx = tx - house->m_x, dy = ty - house->m_y;
    const int dz = FloorLow(-1) - house->m_z;
    // One command names the whole multi; locally it is broken up into its pieces.
    SendCommand(kHouseCommandPlaceStairs, { s.selectedItem, dx, dy });
    PlaceStairsLocally(house, s.selectedItem, dx, dy, dz);
}

void CHouseDesigner::PlaceStairsLocally(CDynamicItem* house, int multiId, int dx, int dy, int dz)
{
    if (!IsActive())
        return;
    const MultiRecords records = GetMultiRecords(multiId);
    for (int i = 0; i < records.count; ++i) {
        const MultiFileRecord r = records.Get(i);
        // Each record is offset from the clicked cell, and each piece clears its own column of
        // components of its class before it is added.
        ApplyLocalPlacement(house, dx + r.x, dy + r.y, dz + r.z, r.graphic, 0, 20);
    }
}

void CHouseDesigner::DeleteComponent(CDynamicItem* house, CWorldObject* object)
{
    HouseDesignerState& s = S();
    auto* item = dynamic_cast<CStaticItem*>(object);
    // The cast gives null for a null object, so the test of item also guards the call on object.
    if (!item || !object->IsGameObject())
        return;
    if (s.mode == 1)
        ArmEraseTool();
    const int graphic = item->m_graphic;
    const int floor = GetCurrentFloor();
    int low = 0, high = 0, ignored = 0;
    // The same range as in UpdateErasePreview, so that a click erases what the preview marks.
    GetFloorZRange(low, high, floor <= 1 ? 0 : floor);
    if (floor <= 1)
        GetFloorZRange(ignored, high, 1);
    if (!InZRange(graphic, item->m_z, low, high))
        return;
    const int dx = item->m_x - house->m_x, dy = item->m_y - house->m_y, dz = item->m_z - house->m_z;
    // The object must still be in this house's list at that offset, so objects that are not part
    // of the house are ignored.
    if (!item->IsMultiComponent() || !house->m_componentList || !house->m_componentList->Find(dx, dy, dz, graphic))
        return;
    if (graphic == kFoundationTile)
        return;
    const bool roof = IsRoofPiece(graphic);
    SendCommand(roof ? kHouseCommandDeleteRoof : kHouseCommandDelete, { graphic, dx, dy, dz });
    const DesignRecord record { static_cast<uint16_t>(graphic), item->m_hue, static_cast<int16_t>(dx),
        static_cast<int16_t>(dy), static_cast<int16_t>(dz) };
    const uint32_t serial = house->GetSerial();
    // The object goes with the removal; only the record is used from here on.
    RemoveComponent(serial, record);
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    GetHouseBounds(minX, minY, maxX, maxY, 0);
    // On the row maxY, with floor 0 or 1 current, only the clicked step goes, as mode 4 places
    // steps there singly. Anywhere else the rest of the flight is removed too.
    if (IsStairsPiece(s.catalogues, graphic) && (floor > 1 || house->m_y + dy != maxY))
        RemoveStairFlight(record);
    // A flat piece erased on floor 1 is replaced by a foundation tile at the same offset, so the
    // cell does not stay open.
    if (floor == 1 && TileHeight(graphic) < 2 && !roof)
        AddComponent(serial, { kFoundationTile, 0, record.x, record.y, record.z });
}

void CHouseDesigner::RemoveTallComponentsAt(int dx, int dy, bool all)
{
    CDynamicItem* house = GetHouse();
    if (!house)
        return;
    int low = 0, high = 0;
    GetFloorZRange(low, high, -1);
    // Component heights are offsets from the house, so the world range is shifted to match. With
    // all set the range is not used.
    low -= house->m_z;
    high -= house->m_z;
    for (const Component& c : ComponentsOf(house)) {
        if (c.dx != dx || c.dy != dy || TileHeight(c.object->m_graphic) <= 1)
            continue;
        if (!all && (c.dz < low || c.dz > high))
            continue;
        RemoveComponent(house->GetSerial(), { c.object->m_graphic, c.object->m_hue, static_cast<int16_t>(c.dx),
                                                static_cast<int16_t>(c.dy), static_cast<int16_t>(c.dz) });
    }
}

void CHouseDesigner::RemoveStairFlight(const DesignRecord& piece)
{
    HouseDesignerState& s = S();
    CDynamicItem* house = GetHouse();
    if (!house)
        return;
    int d = GetStairPieceDirection(s.catalogues, piece.graphic);
    if (d == -1)
        return;
    const int x = house->m_x + piece.x, y = house->m_y + piece.y;
    int z = house->m_z + piece.z;
    const int floorLow = FloorLow(-1);
    // e counts how many steps of 5 the piece lies above the floor: z 17 over a low of 7 gives 2.
    int e = (z - floorLow) / 5;
    // Direction 0 tells nothing about which way the flight runs, so the search climbs 5 at a time
    // to a tall piece that has a direction. If none turns up before e reaches 3, or the column has
    // a gap, nothing more is removed.
    while (d == 0) {
        if (e >= 3)
            return;
        z += 5;
        ++e;
        CStaticItem* above = FindComponentAt({ 0, 0, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z) }, false, true);
        if (!above)
            return;
        d = GetStairPieceDirection(s.catalogues, above->m_graphic);
        if (d == -1)
            return;
    }
    int cx = piece.x, cy = piece.y, stepX = 0, stepY = 0;
    // A flight climbs one step per cell, so e is also the distance back to its lowest cell. For
    // direction 1 with piece.y 4 and e 2, the walk starts at 6 and visits 6, 5, 4 and 3.
    switch (d) {
    case 1:
        cy = piece.y + e, stepY = -1;
        break;
    case 3:
        cy = piece.y - e, stepY = 1;
        break;
    case 2:
        cx = piece.x - e, stepX = 1;
        break;
    case 4:
        cx = piece.x + e, stepX = -1;
        break;
    default:
        return;
    }
    const bool firstFloor = GetCurrentFloor() == 1;
    const int foundationDz = FloorLow(1) - house->m_z;
    // Tall components within the floor's range leave each of the four cells, and flat ones stay.
    // On floor 1 every cell also gets a foundation tile at that floor's height.
    for (int i = 0; i < 4; ++i, cx += stepX, cy += stepY) {
        RemoveTallComponentsAt(cx, cy, false);
        if (firstFloor)
            AddComponent(house->GetSerial(),
                { kFoundationTile, 0, static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(foundationDz) });
    }
}

// ---- Roof level ----

void CHouseDesigner::ChangeRoofLevel(int step)
{
    S().roofLevel = std::clamp(S().roofLevel + step, -3, 12);
    // Arming again reloads the preview piece at the new height; in a mode that does not place
    // single pieces it does nothing.
    ArmPlacementTool();
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        window->Redraw();
}

// Level -3 shows as 1, 0 as 2 and 12 as 6. The lower clamp of -3 keeps the sum from going below
// zero.
int CHouseDesigner::GetRoofLevelNumber() { return (S().roofLevel + 3) / 3 + 1; }
// Just stores the flag; a preview already loaded keeps its z until ArmPlacementTool runs again.
void CHouseDesigner::SetRoofMode(bool flag) { S().roofMode = flag; }

// ---- The target callback ----

void HouseDesignerClickCallback(CWorldObject* object)
{
    HouseDesignerState& s = CHouseDesigner::State();
    if (!s.houseSerial)
        return;
    CDynamicItem* house = CHouseDesigner::GetHouse();
    // When the house can no longer be found the serial is dropped, so later clicks return at the
    // first test.
    if (!house) {
        s.houseSerial = 0;
        return;
    }
    switch (s.mode) {
    case 0:
    case 2:
    case 4:
        CHouseDesigner::PlaceComponent(house);
        break;
    case 1:
        CHouseDesigner::DeleteComponent(house, object);
        break;
    case 3:
        CHouseDesigner::PlaceStairs(house);
        break;
    case 5: {
        auto* item = dynamic_cast<CStaticItem*>(object);
        int type = 0, category = 0, style = 0, alternate = 0;
        // Only a graphic that FindComponentType can place in a catalogue is handed to the window,
        // which then selects it; other picks are ignored.
        if (item && object->IsGameObject()
            && CHouseDesigner::FindComponentType(item->m_graphic, type, category, style, alternate))
            if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
                window->SelectPickedComponent(item->m_graphic, type, category, style, alternate);
        break;
    }
    default:
        break;
    }
}

bool IsHouseDesignerPlacing()
{
    // Mode 3 does not count as placing here, though it uses the same callback.
    const int mode = CHouseDesigner::GetMode();
    return GetTargetModeState().active && TargetCallback() == HouseDesignerClickCallback
        && (mode == 0 || mode == 2 || mode == 4);
}
