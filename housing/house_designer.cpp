#include "housing/house_designer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "app/report.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/tile_data.h"
#include "gump/gump_manager.h"
#include "housing/house_customization_gump.h"
#include "housing/house_preview_item.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "render/dirty_rects.h"
#include "render/world_object.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

HouseDesignerState g_state;

constexpr int kNoBaseZ = -999;
constexpr int kCommitRefusedHue = 946;
constexpr int kCommitRefusedFont = 1;
constexpr uint16_t kDrawNormal = 0;
constexpr uint16_t kDrawHidden = 4;
constexpr uint16_t kDrawTranslucent = 8;

int TileHeight(int graphic)
{
    const StaticTileData* t = LookupStaticTileData(graphic & 0x3FFF);
    return t ? t->height : 0;
}

// The live component objects of a house with their offsets.
template <typename F> void ForEachComponent(CDynamicItem* house, F&& visit)
{
    if (!house || !house->m_componentList)
        return;
    for (CMultiComponentList::Node* node = house->m_componentList->m_first; node;) {
        CMultiComponentList::Node* next = node->next;
        CStaticItem* object = node->object;
        if (object && IsLiveObject(object) && object->IsMultiComponent())
            visit(object, *node);
        node = next;
    }
}

bool GetMultiBounds(int& minX, int& minY, int& maxX, int& maxY, int multiId, bool exact)
{
    const MultiRecords records = GetMultiRecords(multiId);
    if (records.count <= 0)
        return false;
    minX = minY = 0x7FFFFFFF;
    maxX = maxY = -0x7FFFFFFF;
    for (int i = 0; i < records.count; ++i) {
        const MultiFileRecord r = records.Get(i);
        minX = std::min<int>(minX, r.x), maxX = std::max<int>(maxX, r.x);
        minY = std::min<int>(minY, r.y), maxY = std::max<int>(maxY, r.y);
    }
    // The row in front of the house belongs to it.
    if (!exact)
        ++maxY;
    return true;
}

void FloorSizes(int& width, int& depth, bool& ok)
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    ok = CHouseDesigner::GetHouseBounds(minX, minY, maxX, maxY, 0);
    width = std::abs(maxX - minX) + 1;
    depth = std::abs(maxY - minY);
}

void RedrawToolWindow()
{
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        window->Redraw();
}

} // namespace

HouseDesignerState& CHouseDesigner::State() { return g_state; }

bool CHouseDesigner::HasLoweredRoofOffset(int graphic)
{
    switch (graphic) {
    case 1436:
    case 1454:
    case 1466:
    case 1481:
    case 1527:
    case 9953:
    case 9983:
    case 10425:
    case 10447:
        return true;
    default:
        return false;
    }
}

CDynamicItem* CHouseDesigner::GetHouse() { return g_state.houseSerial ? FindObjectBySerial(g_state.houseSerial) : nullptr; }

// ---- Bounds, floors and budgets ----

bool CHouseDesigner::GetHouseBounds(int& minX, int& minY, int& maxX, int& maxY, uint32_t serial)
{
    const bool designed = serial == 0 || serial == g_state.houseSerial;
    auto& cache = g_state.bounds;
    if (designed && g_state.houseSerial && (cache[0] || cache[1] || cache[2] || cache[3])) {
        minX = cache[0], minY = cache[1], maxX = cache[2], maxY = cache[3];
        return true;
    }
    CDynamicItem* house = FindObjectBySerial(serial ? serial : g_state.houseSerial);
    if (!house || !house->m_componentList)
        return false;
    if (!GetMultiBounds(minX, minY, maxX, maxY, house->m_componentList->m_multiId, false))
        return false;
    minX += house->m_x, maxX += house->m_x;
    minY += house->m_y, maxY += house->m_y;
    if (designed && g_state.houseSerial)
        cache = { minX, minY, maxX, maxY };
    return true;
}

int CHouseDesigner::GetFloorCount()
{
    int w = 0, d = 0;
    bool ok = false;
    FloorSizes(w, d, ok);
    return ok && (w >= 14 || d >= 14) ? 4 : 3;
}

int CHouseDesigner::GetMaxComponents()
{
    int w = 0, d = 0;
    bool ok = false;
    FloorSizes(w, d, ok);
    if (!ok)
        return 0;
    const int f = (w >= 14 || d >= 14) ? 4 : 3;
    const int inner = (d - 1) * (w - 1);
    return f * (inner + 2 * (d + w) - 4) + (f * inner) / 4 + 2 * d + 3 * w - 5;
}

int CHouseDesigner::GetMaxFixtures() { return GetMaxComponents() / 20; }
int CHouseDesigner::GetDesignCost() { return g_state.componentCount * 500; }

bool CHouseDesigner::GetFloorZRange(int& low, int& high, int floor)
{
    if (floor == -1)
        floor = GetCurrentFloor();
    const int b = g_state.baseZ;
    if (b == kNoBaseZ) {
        low = high = 0;
        return false;
    }
    if (floor <= 0) {
        low = b;
        high = b + 6;
    } else {
        low = b + 20 * floor - 13;
        high = b + 20 * floor + 6;
    }
    return true;
}

int CHouseDesigner::GetCurrentFloor()
{
    if (!IsActive())
        return 0;
    CDynamicItem* house = GetHouse();
    const CPlayerMobile* player = GetPlayer();
    if (!house || !player)
        return 0;
    if (g_state.baseZ == kNoBaseZ)
        g_state.baseZ = house->m_z;
    const int d = player->m_z - g_state.baseZ;
    if (d < 7)
        return 0;
    if (d < 27)
        return 1;
    if (d < 47)
        return 2;
    if (d < 67)
        return 3;
    return 4;
}

bool CHouseDesigner::IsOnFloor(int graphic, int z, int floor)
{
    int low = 0, high = 0;
    GetFloorZRange(low, high, floor);
    if (IsRoofPiece(graphic)) {
        const int drop = HasLoweredRoofOffset(graphic) ? 6 : 3;
        return z >= low - drop && z <= high - drop;
    }
    return z >= low && z <= high;
}

int CHouseDesigner::GetViewZShift()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player || g_state.baseZ == kNoBaseZ)
        return 0;
    return (player->m_z - g_state.baseZ) * 4;
}

// ---- Design mode ----

bool CHouseDesigner::IsActive()
{
    if (!g_state.houseSerial || g_state.mode == -1)
        return false;
    CDynamicItem* house = GetHouse();
    if (!house)
        return false;
    if (!house->m_componentList)
        return true;
    const CPlayerMobile* player = GetPlayer();
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!player || !GetHouseBounds(minX, minY, maxX, maxY, 0))
        return false;
    return player->m_x >= minX && player->m_x <= maxX && player->m_y >= minY && player->m_y <= maxY;
}

void CHouseDesigner::LoadCatalogues() { g_state.catalogues.Reload(); }

void CHouseDesigner::Begin(uint32_t serial)
{
    // A window still open from an earlier start ends that one before this one is set up.
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        delete window;
    LoadCatalogues();
    g_state.houseSerial = serial;
    g_state.componentCount = g_state.fixtureCount = 0;
    g_state.shownComponentCount = g_state.shownFixtureCount = -1;
    g_state.bounds = {};
    g_state.grid.reset();
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (GetHouseBounds(minX, minY, maxX, maxY, serial)) {
        CDynamicItem* house = FindObjectBySerial(serial);
        g_state.grid = std::make_unique<CHouseDesignGrid>(
            house->m_x, house->m_y, house->m_z, minX, maxX, minY, maxY, GetFloorCount());
    }
    RecountComponents();
    if (g_state.grid)
        g_state.grid->Rebuild(serial);
    new CHouseCustomizationGump(50, 50);
    RefreshFloorTiles();
    RequestFullRedraw();
}

void CHouseDesigner::SetMode(int mode)
{
    g_state.mode = mode;
    if (mode != -1)
        return;
    SetFloorDisplayMode(0, 0, true);
    ClearMarks();
    LeaveTargetMode();
    g_state.baseZ = kNoBaseZ;
    g_state.selectedItem = -1;
    g_state.houseSerial = 0;
}

namespace {

// The clearing End and Clear share.
void ClearDesignState()
{
    g_state.houseSerial = 0;
    g_state.componentCount = g_state.fixtureCount = 0;
    g_state.shownComponentCount = g_state.shownFixtureCount = -1;
    g_state.bounds = {};
    g_state.grid.reset();
    CHouseDesigner::DeleteFloorMarkers();
    RequestFullRedraw();
}

} // namespace

void CHouseDesigner::End()
{
    ClearDesignState();
    if (GetPlayer())
        SendCommand(kHouseCommandEnd);
}

void CHouseDesigner::Clear()
{
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        delete window;
    ClearDesignState();
}

void CHouseDesigner::RecountComponents()
{
    g_state.shownComponentCount = g_state.shownFixtureCount = -1;
    g_state.componentCount = g_state.fixtureCount = 0;
    ForEachComponent(FindObjectBySerial(g_state.houseSerial), [](CStaticItem* object, const auto&) {
        if (object->m_graphic <= 1)
            return;
        ++g_state.componentCount;
        if (IsFixture(object->m_graphic))
            ++g_state.fixtureCount;
    });
}

bool CHouseDesigner::CountsChanged()
{
    if (g_state.componentCount == g_state.shownComponentCount && g_state.fixtureCount == g_state.shownFixtureCount)
        return false;
    g_state.shownComponentCount = g_state.componentCount;
    g_state.shownFixtureCount = g_state.fixtureCount;
    return true;
}

void CHouseDesigner::AddComponent(uint32_t serial, const DesignRecord& original)
{
    CDynamicItem* house = FindObjectBySerial(serial);
    if (!house || !house->m_componentList)
        return;
    if (house->m_componentList->Find(original.x, original.y, original.z, original.graphic))
        return;
    DesignRecord record = original;
    if (g_state.roofMode) {
        record.z = static_cast<int16_t>(record.z + g_state.roofLevel - (HasLoweredRoofOffset(record.graphic) ? 3 : 0));
    }
    int radius = house->m_componentList->m_radius;
    CreateMultiComponent(house, record.x, record.y, record.z, record.graphic, &radius, false, true, record.hue);
    house->m_componentList->m_radius = radius;
    GetMultiCache().AddComponent(serial, record);
    if (TileHeight(original.graphic) < 2)
        RemoveFloorMarkersAt(house->m_x + original.x, house->m_y + original.y, house->m_z + original.z);
    house->MoveTo(house->m_x, house->m_y, house->m_z);
    house->PlaceMultiComponents(house->m_x, house->m_y, house->m_z);
    if (original.graphic > 1) {
        ++g_state.componentCount;
        if (IsFixture(original.graphic))
            ++g_state.fixtureCount;
    }
    if (g_state.grid)
        g_state.grid->Rebuild(serial);
}

void CHouseDesigner::RemoveComponent(uint32_t serial, const DesignRecord& record)
{
    CDynamicItem* house = FindObjectBySerial(serial);
    if (!house || !house->m_componentList || !house->m_componentList->RemoveMatching(record))
        return;
    GetMultiCache().RemoveComponent(serial, record);
    if (TileHeight(record.graphic) < 2)
        AddFloorMarker(house->m_x + record.x, house->m_y + record.y, house->m_z + record.z);
    house->MoveTo(house->m_x, house->m_y, house->m_z);
    house->PlaceMultiComponents(house->m_x, house->m_y, house->m_z);
    if (record.graphic > 1) {
        g_state.componentCount = std::max(0, g_state.componentCount - 1);
        if (IsFixture(record.graphic))
            g_state.fixtureCount = std::max(0, g_state.fixtureCount - 1);
    }
    if (g_state.grid)
        g_state.grid->Rebuild(serial);
}

void CHouseDesigner::SelectFloor(int floor)
{
    if (floor < 1 || floor > 4)
        return;
    SendCommand(kHouseCommandSelectFloor, { floor });
    ResetFloorDisplayModes();
    SetFloorDisplayMode(0, 0, true);
}

// ---- Floor display modes ----

void CHouseDesigner::SetFloorDisplayMode(int floor, int mode, bool force)
{
    if (mode < 0 || mode > 6 || (!force && (floor < 1 || floor > 4)) || !g_state.houseSerial)
        return;
    CDynamicItem* house = GetHouse();
    if (!house || !house->m_componentList)
        return;
    // Tall pieces, then floor-like ones: normal, translucent or not drawn.
    static constexpr uint16_t kTall[7] = { kDrawNormal, kDrawTranslucent, kDrawHidden, kDrawNormal, kDrawNormal,
        kDrawTranslucent, kDrawHidden };
    static constexpr uint16_t kFlat[7] = { kDrawNormal, kDrawNormal, kDrawNormal, kDrawTranslucent, kDrawHidden,
        kDrawTranslucent, kDrawHidden };
    ForEachComponent(house, [&](CStaticItem* object, const auto&) {
        if (!force && !IsOnFloor(object->m_graphic, object->m_z, floor))
            return;
        object->m_extraDrawFlags = TileHeight(object->m_graphic) > 1 ? kTall[mode] : kFlat[mode];
        InvalidateWorldObject(object);
    });
}

void CHouseDesigner::ApplyFloorDisplayModes()
{
    for (int floor = 1; floor <= 4; ++floor)
        SetFloorDisplayMode(floor, g_state.floorDisplayModes[static_cast<size_t>(floor - 1)], false);
}

void CHouseDesigner::CycleFloorDisplayMode(int floor)
{
    if (floor < 1 || floor > 4)
        return;
    int& mode = g_state.floorDisplayModes[static_cast<size_t>(floor - 1)];
    mode = mode >= 6 ? 0 : mode + 1;
    SetFloorDisplayMode(floor, mode, false);
}

int CHouseDesigner::GetFloorDisplayMode(int floor)
{
    return floor >= 1 && floor <= 4 ? g_state.floorDisplayModes[static_cast<size_t>(floor - 1)] : 0;
}

void CHouseDesigner::ResetFloorDisplayModes() { g_state.floorDisplayModes = {}; }

// ---- Floor markers ----

void CHouseDesigner::DeleteFloorMarkers()
{
    // Taken out of the list first, so that each destructor finds nothing left to forget.
    std::vector<CHousePreviewItem*> markers = std::exchange(g_state.floorMarkers, {});
    g_state.highlightedMarker = nullptr;
    for (CHousePreviewItem* marker : markers) {
        marker->m_markerSlot = CHousePreviewItem::kNoSlot;
        marker->Destroy();
    }
}

void CHouseDesigner::ForgetFloorMarker(CHousePreviewItem* marker)
{
    auto& markers = g_state.floorMarkers;
    const size_t slot = marker->m_markerSlot;
    if (slot < markers.size() && markers[slot] == marker) {
        // The order of the list means nothing: the last marker takes the slot.
        markers[slot] = markers.back();
        markers[slot]->m_markerSlot = slot;
        markers.pop_back();
    }
    marker->m_markerSlot = CHousePreviewItem::kNoSlot;
    if (g_state.highlightedMarker == marker)
        g_state.highlightedMarker = nullptr;
}

void CHouseDesigner::AddFloorMarker(int x, int y, int z)
{
    const int b = g_state.baseZ == kNoBaseZ ? 0 : g_state.baseZ;
    uint16_t hue = 0;
    if (z >= b + 67 && z <= b + 86)
        hue = 91;
    else if (z >= b + 47 && z <= b + 66)
        hue = 86;
    else if (z >= b + 27 && z <= b + 46)
        hue = 81;
    auto* marker = new CHousePreviewItem(x, y, z, hue);
    marker->m_markerSlot = g_state.floorMarkers.size();
    g_state.floorMarkers.push_back(marker);
    const CPlayerMobile* player = GetPlayer();
    if (player && player->m_z < z)
        marker->RemoveFromWorld();
}

void CHouseDesigner::RemoveFloorMarkersAt(int x, int y, int z)
{
    auto& markers = g_state.floorMarkers;
    for (size_t i = 0; i < markers.size();) {
        CHousePreviewItem* marker = markers[i];
        // Destroying it moves the last marker into slot i, which is looked at next.
        if (marker->m_x == x && marker->m_y == y && marker->m_z == z)
            marker->Destroy();
        else
            ++i;
    }
}

void CHouseDesigner::RefreshFloorTiles()
{
    CDynamicItem* house = GetHouse();
    if (!house || !house->m_componentList)
        return;
    DeleteFloorMarkers();
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!GetHouseBounds(minX, minY, maxX, maxY, 0))
        return;
    // The cells a floor-like piece already covers get no marker; looked up by position, so a large
    // house costs its cells plus its pieces rather than their product.
    auto key = [](int x, int y, int z) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 40)
            ^ (static_cast<uint64_t>(static_cast<uint32_t>(y) & 0xFFFFFF) << 16) ^ (static_cast<uint32_t>(z) & 0xFFFF);
    };
    std::unordered_set<uint64_t> covered;
    ForEachComponent(house, [&](CStaticItem* object, const CMultiComponentList::Node& node) {
        if (TileHeight(object->m_graphic) < 2)
            covered.insert(key(house->m_x + node.x, house->m_y + node.y, house->m_z + node.z));
    });
    const int floors = GetFloorCount();
    const int b = g_state.baseZ == kNoBaseZ ? 0 : g_state.baseZ;
    for (int level = b + 27; level <= b + 20 * floors - 13; level += 20)
        for (int y = minY + 1; y <= maxY - 1; ++y)
            for (int x = minX + 1; x <= maxX; ++x)
                if (!covered.contains(key(x, y, level)))
                    AddFloorMarker(x, y, level);
}

void CHouseDesigner::HighlightFloorMarker(int x, int y)
{
    if (CHousePreviewItem* old = g_state.highlightedMarker) {
        old->m_hue = old->m_displayHue = g_state.savedHue;
        InvalidateWorldObject(old);
    }
    g_state.highlightedMarker = nullptr;
    int low = 0, high = 0;
    GetFloorZRange(low, high, -1);
    for (CHousePreviewItem* marker : g_state.floorMarkers) {
        if (marker->m_x != x || marker->m_y != y || marker->m_z != low)
            continue;
        g_state.highlightedMarker = marker;
        g_state.savedHue = marker->m_hue;
        marker->m_hue = marker->m_displayHue = kReplaceMarkHue;
        InvalidateWorldObject(marker);
        break;
    }
}

void CHouseDesigner::HideItemsAbovePlayer()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    for (CHousePreviewItem* marker : g_state.floorMarkers) {
        if (marker->m_z > player->m_z) {
            if (!marker->IsOffWorld())
                marker->RemoveFromWorld();
        } else if (marker->IsOffWorld()) {
            marker->PlaceAt(marker->m_x, marker->m_y, marker->m_z);
        }
    }
}

bool CHouseDesigner::ShouldHideObject(const CWorldObject* object)
{
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    if (!item || item->IsMultiPreview() || !IsActive())
        return false;
    CDynamicItem* house = GetHouse();
    const CPlayerMobile* player = GetPlayer();
    if (!house || !house->m_componentList || !player)
        return false;
    if (item->IsMultiComponent() && house->m_componentList->Find(item->m_x - house->m_x, item->m_y - house->m_y,
                                        item->m_z - house->m_z, item->m_graphic))
        return false;
    return object->m_z > player->m_z + 5;
}

int CHouseDesigner::GetComponentCode(const CWorldObject* object)
{
    if (g_state.mode == -1 || !object)
        return -1;
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    if (!item)
        return -1;
    if (IsActive())
        for (const ComponentMark& mark : g_state.hueMarks)
            if (mark.graphic == item->m_graphic && mark.x == item->m_x && mark.y == item->m_y && mark.z == item->m_z)
                return mark.hue;
    if (g_state.grid && !g_state.grid->IsComponentLegal(item->m_graphic, item->m_x, item->m_y, item->m_z))
        return kIllegalComponentHue;
    return -1;
}

// ---- Catalogues ----

bool CHouseDesigner::FindComponentType(int itemId, int& type, int& category, int& style, int& alternate)
{
    HouseComponentMatch match;
    if (!FindHouseComponentType(g_state.catalogues, itemId, match))
        return false;
    type = match.type, category = match.category, style = match.style, alternate = match.alternate;
    return true;
}

bool CHouseDesigner::IsFixture(int itemId) { return IsHouseFixture(g_state.catalogues, itemId); }

// ---- Commands ----

void CHouseDesigner::SendCommand(uint16_t command, std::initializer_list<int32_t> arguments)
{
    const CPlayerMobile* player = GetPlayer();
    std::vector<CEncodedValue> values;
    for (int32_t a : arguments) {
        CEncodedValue v;
        v.type = 0;
        // Negative offsets go as their 32-bit two's complement.
        v.value = static_cast<uint32_t>(a);
        values.push_back(v);
    }
    std::array<uint8_t, 64> buffer {};
    if (BuildEncodedCommandMessage(buffer, player ? player->GetSerial() : 0, command, values))
        SendGameMessage(buffer);
}

void CHouseDesigner::Commit()
{
    // Without a grid (the bounds failed when design mode began) the design cannot be tested.
    if (!g_state.grid || !g_state.grid->IsLegal()) {
        ShowSystemMessage(kCommitRefusedHue, kCommitRefusedFont, "House not legal, not committing!");
        return;
    }
    SendCommand(kHouseCommandCommit);
}

void SendHouseBackup() { CHouseDesigner::SendCommand(kHouseCommandBackup); }
void SendHouseRestore() { CHouseDesigner::SendCommand(kHouseCommandRestore); }
void SendHouseSynch() { CHouseDesigner::SendCommand(kHouseCommandSynch); }
void SendHouseClear() { CHouseDesigner::SendCommand(kHouseCommandClear); }
void SendHouseRevert() { CHouseDesigner::SendCommand(kHouseCommandRevert); }

// ---- Messages ----

// 0xBF 0x1D: u32 house serial; u32 revision.
void HandleHouseDesignRevision(CMessageReader& reader)
{
    const uint32_t serial = reader.UInt32();
    const int32_t revision = static_cast<int32_t>(reader.UInt32());
    if (reader.HasOverrun()) {
        ReportError("HandleHouseDesignRevision - the message is cut short; dropped\n");
        return;
    }
    CMultiCache& cache = GetMultiCache();
    CMultiCacheEntry* entry = cache.Find(serial);
    if (entry && entry->revision == revision) {
        cache.ApplyToObject(serial);
    } else {
        if (entry)
            cache.Remove(serial);
        std::array<uint8_t, 9> buffer {};
        if (BeginExtendedMessage(buffer, 0x1E) && AppendUInt32(buffer, serial))
            SendGameMessage(buffer);
    }
    if (CHouseDesigner::IsActive() && serial == g_state.houseSerial) {
        CHouseDesigner::ApplyFloorDisplayModes();
        CHouseDesigner::HideItemsAbovePlayer();
        RedrawToolWindow();
    }
}

// 0xBF 0x20: u32 house serial; byte form; u16 graphic; u16 x; u16 y; s8 z.
void HandleHouseCustomisation(CMessageReader& reader)
{
    const uint32_t serial = reader.UInt32();
    const uint8_t form = reader.Byte();
    const uint16_t graphic = reader.UInt16();
    const auto x = static_cast<int16_t>(reader.UInt16());
    const auto y = static_cast<int16_t>(reader.UInt16());
    const auto z = static_cast<int8_t>(reader.Byte());
    if (reader.HasOverrun()) {
        ReportError("HandleHouseCustomisation - the message is cut short; dropped\n");
        return;
    }
    const DesignRecord record { graphic, 0, x, y, z };
    switch (form) {
    case 1:
        CHouseDesigner::AddComponent(serial, record);
        break;
    case 2:
        CHouseDesigner::RemoveComponent(serial, record);
        break;
    case 3:
        if (CDynamicItem* house = FindObjectBySerial(serial); house && house->m_componentList) {
            house->m_componentList->RemoveAt(x, y, z);
            house->PlaceMultiComponents(house->m_x, house->m_y, house->m_z);
        }
        break;
    case 4:
        CHouseDesigner::Begin(serial);
        break;
    case 5:
        CHouseDesigner::Clear();
        break;
    default:
        break;
    }
}

void OnHouseDesignStored(uint32_t serial)
{
    if (!CHouseDesigner::IsActive() || serial != g_state.houseSerial)
        return;
    CHouseDesigner::ApplyFloorDisplayModes();
    CHouseDesigner::RecountComponents();
    if (g_state.grid)
        g_state.grid->Rebuild(serial);
    CHouseDesigner::RefreshFloorTiles();
    RedrawToolWindow();
}

// ---- Start-up and exit ----

void CreateHouseDesigner()
{
    CHouseDesigner::LoadCatalogues();
    LoadSuppInfo();
}

void CHouseDesigner::Shutdown()
{
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        delete window;
    DeleteFloorMarkers();
    g_state.grid.reset();
    g_state.catalogues.Clear();
    g_state.hueMarks.clear();
}

void FreeHouseDesigner() { CHouseDesigner::Shutdown(); }

void CHouseDesigner::ResetForTest()
{
    if (CHouseCustomizationGump* window = GetHouseCustomizationGump())
        delete window;
    DeleteFloorMarkers();
    HouseCatalogues keep;
    std::swap(keep, g_state.catalogues);
    g_state = HouseDesignerState {};
    std::swap(keep, g_state.catalogues);
}
