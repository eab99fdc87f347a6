#include "world/world_objects.h"

#include <new>
#include <utility>

#include "app/utilities.h"
#include "data/art_access.h"
#include "data/def_table.h"
#include "data/tile_data.h"
#include "gump/gump.h"
#include "gumps/character/trade_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/social/bark_gump.h"
#include "render/animated_objects.h"
#include "render/draw_grid.h"
#include "render/draw_proxy.h"
#include "render/mobile_draw.h"
#include "render/view_state.h"
#include "world/effects/effect_sequence.h"
#include "world/effects/missile_gump.h"
#include "world/item_queries.h"
#include "world/multi_components.h"
#include "world/multi_target_preview.h"
#include "world/object_pools.h"
#include "world/spells/spell_catalogue.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

const StaticTileData* LookupStaticTileData(int index)
{
    // GetStaticTileData answers null outside 0..16383; a graphic plus a negative offset or an
    // offset past the last graphic lands there.
    return GetStaticTileData(index);
}

uint32_t GetStaticTileFlags(int index)
{
    const StaticTileData* record = LookupStaticTileData(index);
    return record ? record->flags : 0;
}

namespace {
const CDefTable* ArtRemapTable() { return GetDefTableSet().Get(CDefTableSet::kArt); }
} // namespace

// ---- CStaticItem ----

CStaticItem::CStaticItem() = default;

CStaticItem::~CStaticItem() { ReleaseStaticParts(); }

void CStaticItem::ReleaseStaticParts()
{
    if (!m_offWorld)
        CStaticItem::RemoveFromWorld();
    DeleteOverheadTexts(this);
    LeaveMultiComponents();
}

void CStaticItem::Destroy()
{
    // Every plain static joins the pool's free list, also one made on its own for a multi.
    this->~CStaticItem();
    ReturnStaticItemStorage(this);
}

void CStaticItem::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    if (!m_shown)
        return;
    int key = m_z;
    if (GetTileFlags() & kTileFlagBackground)
        --key;
    if (GetTileHeight() > 0)
        ++key;
    m_sortKey = key;
    ComputePlacementKeys();
    const int n = HasCellShift() ? static_cast<CContainerItem*>(this)->m_cellShift : 0;
    FileInCell(this, m_x + n, m_y - n);
}

uint32_t CStaticItem::GetTileFlags() const { return GetStaticTileFlags(GetTileIndex()); }

int CStaticItem::GetSurfaceZ() const
{
    const int height = GetTileHeight();
    return (GetTileFlags() & kTileFlagBridge) ? m_z + height / 2 : m_z + height;
}

int CStaticItem::GetTileHeight() const
{
    const StaticTileData* record = LookupStaticTileData(GetTileIndex());
    return record ? record->height : 0;
}

int CStaticItem::GetTileWord16() const
{
    const StaticTileData* record = LookupStaticTileData(GetTileIndex());
    return record ? record->value3 : 0;
}

int CStaticItem::GetArtImageId() const
{
    if (m_artGraphic > 0x4000)
        return -1;
    int id;
    if (IsPileGraphic())
        id = m_artGraphic + (m_amount <= 1 ? 0 : (m_amount <= 5 ? 1 : 2));
    else
        id = m_artGraphic + m_graphicOffset;
    // Static art is indexed id + 0x4000 in a 16-bit index space.
    return id < 0 || id >= 0x10000 - 0x4000 ? -1 : id;
}

const ArtEntry* CStaticItem::GetArtImage() const
{
    const int id = GetArtImageId();
    return id < 0 ? nullptr : GetArtCache()->GetStaticArtEntry(id);
}

bool CStaticItem::IsStackOfSeveral() const
{
    return (GetTileFlags() & kTileFlagStackable) && !IsPileGraphic() && m_amount > 1;
}

bool CStaticItem::IsPileGraphic() const { return IsPileGraphicId(m_graphic); }

void CStaticItem::SetGraphic(int graphic)
{
    m_graphic = static_cast<uint16_t>(graphic & 0x3FFF);
    RecomputeArtGraphic();
}

void CStaticItem::RecomputeArtGraphic()
{
    const int remapId = m_graphic + 0x4000;
    const CDefTable* table = ArtRemapTable();
    if (table && table->IsRemapped(remapId)) {
        m_artGraphic = static_cast<uint16_t>(table->PickAlternative(remapId, 0) & 0x3FFF);
        const DefEntry* entry = table->Find(remapId);
        m_displayHue = (m_hue == 0 && entry) ? static_cast<uint16_t>(entry->value) : m_hue;
    } else {
        m_artGraphic = m_graphic;
        m_displayHue = m_hue;
    }
}

void CStaticItem::SetHue(uint16_t hue)
{
    m_hue = NormalizeHue(hue);
    const CDefTable* table = ArtRemapTable();
    const DefEntry* entry = table && table->IsRemapped(m_graphic + 0x4000) ? table->Find(m_graphic + 0x4000) : nullptr;
    m_displayHue = (m_hue == 0 && entry) ? static_cast<uint16_t>(entry->value) : m_hue;
}

bool CStaticItem::GivesLight() const
{
    return (GetTileFlags() & kTileFlagGivesLight) || (m_graphic >= 15874 && m_graphic <= 15883)
        || (m_graphic >= 14612 && m_graphic <= 14633);
}

bool CStaticItem::IsWithinRange(int range, int x, int y) const
{
    if (IsPlayer())
        return true;
    // A multi reaches as far as its farthest component.
    if (IsDynamic()) {
        if (const CMultiComponentList* list = static_cast<const CDynamicItem*>(this)->m_componentList)
            range += list->m_radius;
    }
    int dx = 0;
    int dy = 0;
    GetDistanceToPoint(this, x, y, &dx, &dy);
    return dx <= range && dy <= range;
}

void CStaticItem::MoveTo(int x, int y, int z)
{
    if (!m_offWorld)
        RemoveFromWorld();
    PlaceAt(x, y, z);
}

// ---- CDynamicItem ----

CDynamicItem::CDynamicItem() { LinkIntoWorldList(this); }

CDynamicItem::~CDynamicItem() { ReleaseDynamicParts(); }

void CDynamicItem::ReleaseDynamicParts()
{
    // The player's combat target never outlives its object.
    if (CPlayerMobile* player = GetPlayer(); player && player->m_combatTarget == this)
        player->m_combatTarget = nullptr;
    // Nor does the highlight of the object under the pointer: the world draw would show the next
    // object made in this block highlighted.
    if (CMapGump* view = GetWorldViewGump(); view && (view->highlightedMobile == this || view->highlightedItem == this))
        view->ForgetHighlight(this);
    if (HighlightedObject() == this)
        HighlightedObject() = nullptr;
    // The list destroys its components (unless the world's teardown owns them).
    delete m_componentList;
    m_componentList = nullptr;
    // A message's line leaves its board; a book or a message window forgets the object.
    ReleaseAttachedWindows(this, true);
    // The label stays until its next update ends it; it must not hold this object meanwhile.
    if (CGump* label = std::exchange(m_nameLabel, nullptr); label && IsValidGump(label) && label->ownerObject == this)
        label->ownerObject = nullptr;
    m_attachedGumps[0] = m_attachedGumps[1] = nullptr;
    if (CGump* amount = std::exchange(m_stackGump, nullptr); amount && IsValidGump(amount))
        delete amount;
    if (!m_offWorld)
        CDynamicItem::RemoveFromWorld();
    LeaveMultiComponents();
    UnlinkFromWorldList(this);
    DeleteOverheadTexts(this);
    // A table that leaves the world for good takes its mahjong board along. Only here: an update
    // that places the table again goes through RemoveFromWorld and keeps the board open.
    if (const auto& closeTable = GetWorldWindowHooks().closeMahjongBoardOf)
        closeTable(GetSerial());
}

void CDynamicItem::Destroy()
{
    // The destructor runs the return steps; the storage then joins the free list, and the next
    // allocation constructs a fresh object in it, so nothing of this one is carried over.
    this->~CDynamicItem();
    ReturnDynamicItemStorage(this);
}

void CDynamicItem::LeaveWorldList() { UnlinkFromWorldList(this); }

bool CDynamicItem::EnsureMultiComponents(int multiId)
{
    if (!m_componentList)
        LoadMultiComponents(multiId, this);
    return m_componentList != nullptr;
}

bool CDynamicItem::PlaceMultiComponents(int x, int y, int z)
{
    if (!m_componentList)
        return false;
    m_componentList->PlaceAll(x, y, z);
    return true;
}

bool CDynamicItem::IsWorn() const
{
    if (!m_parent || !m_parent->IsMobile())
        return false;
    const auto* wearer = static_cast<const CMobile*>(m_parent);
    for (const CDynamicItem* slot : wearer->m_layers)
        if (slot == this)
            return true;
    return false;
}

bool CDynamicItem::IsMovable() const
{
    if (m_flags & 0x20)
        return true;
    const StaticTileData* record = LookupStaticTileData(GetTileIndex());
    return (record ? record->weight : 0) <= 90;
}

// ---- CContainerItem ----

CContainerItem::CContainerItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList)
{
    SetSerial(serial);
    m_graphicOffset = static_cast<int8_t>(graphicOffset);
    SetGraphic(graphic);
    if (!stayInWorldList)
        LeaveWorldList();
}

CContainerItem::~CContainerItem()
{
    if (!m_offWorld)
        CDynamicItem::RemoveFromWorld();
    DestroyDrawProxies(this);
    // The window goes with its container; it is told first that the container is gone, so it
    // leaves the contents and the object to this destruction.
    if (CGump* window = std::exchange(m_openGump, nullptr); window && IsValidGump(window)) {
        window->ownerObject = nullptr;
        delete window;
    }
    DestroyContents(this);
}

// ---- CMapItem ----

CMapItem::CMapItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList)
{
    SetSerial(serial);
    m_graphicOffset = static_cast<int8_t>(graphicOffset);
    SetGraphic(graphic);
    if (!stayInWorldList)
        LeaveWorldList();
}

CMapItem::~CMapItem()
{
    if (!m_offWorld)
        CDynamicItem::RemoveFromWorld();
    // The course window goes with its map; it is told first that the map is gone.
    if (CGump* window = std::exchange(m_courseGump, nullptr); window && IsValidGump(window)) {
        window->ownerObject = nullptr;
        delete window;
    }
}

int CMapItem::EditPin(int operation, int index, int x, int y)
{
    const int count = GetPinCount();
    const CoursePin pin { static_cast<int16_t>(x), static_cast<int16_t>(y) };
    switch (operation) {
    case 1:
        m_pins.push_back(pin);
        break;
    case 2:
        if (index >= 0 && index <= count)
            m_pins.insert(m_pins.begin() + index, pin);
        break;
    case 3:
        if (index >= 0 && index < count)
            m_pins[index] = pin;
        return GetPinCount();
    case 4:
        if (index >= 0 && index < count)
            m_pins.erase(m_pins.begin() + index);
        break;
    case 5:
        m_pins.clear();
        break;
    default:
        break;
    }
    return GetPinCount();
}

// ---- CCorpseItem ----

CCorpseItem::CCorpseItem(uint32_t serial, int graphic)
    : CContainerItem(serial, graphic, 0, true)
{
    m_direction = 0;
}

CCorpseItem::~CCorpseItem()
{
    if (!m_offWorld)
        CDynamicItem::RemoveFromWorld();
}

void CCorpseItem::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    if (!m_shown)
        return;
    m_sortKey = m_z + 1;
    ComputePlacementKeys();
    FileInShiftedCell(this, m_x, m_y, &m_cellShift);
    CreateDrawProxies(this, m_x, m_y, false);
}

void CCorpseItem::RemoveFromGrid()
{
    DestroyDrawProxies(this);
    if (m_placed && !IsHidden())
        InvalidateWorldObject(this);
    UnlinkFromGrid(this);
}

void CCorpseItem::SetEquipment(int layer, uint32_t serial)
{
    if (layer >= 1 && layer <= kCorpseEquipmentLayers)
        m_equipment[layer - 1] = serial;
}

// ---- CSpellbookItem ----

CSpellbookItem::CSpellbookItem(uint32_t serial, int graphic, int graphicOffset, bool stayInWorldList)
    : CContainerItem(serial, graphic, graphicOffset, stayInWorldList)
{
}

int CSpellbookItem::GetSpellId(int index) const
{
    return index >= 0 && index < GetSpellCount() ? m_spellIds[static_cast<size_t>(index)] : -1;
}

// ---- CMobile ----

CMobile::CMobile(uint32_t serial, int body, int graphicOffset)
    : CContainerItem(serial, body, graphicOffset, true)
{
    LinkIntoMobileList(this);
    m_lastActivity = GetFrameMilliseconds();
}

CMobile::~CMobile()
{
    // From here on the mobile takes no new animation or effect: releasing the old ones may run
    // code (an effect sequence advancing) that would otherwise attach new ones to it.
    m_leaving = 1;
    RemoveDeathLink(0, GetSerial(), true);
    if (m_placed)
        CMobile::RemoveFromGrid();
    if (IsAnimatedObject(this))
        RemoveAnimatedObject(this, true);
    // A sequence still waiting on it (its animation never started) moves on; so do the sequences of
    // its effects, which go now with every effect flying to it.
    ReleaseMobileSequence(this);
    DeleteEffectsOfMobile(this);
    m_effects = nullptr;
    // A trade with a mobile that is gone cannot finish: the server is told it is cancelled, and
    // the window goes without reaching back into the dying partner.
    if (CGump* trade = std::exchange(m_tradeGump, nullptr); trade && IsValidGump(trade)) {
        if (auto* window = dynamic_cast<CTradeGump*>(trade))
            window->SendCancel();
        trade->ownerObject = nullptr;
        delete trade;
    }
    if (CPlayerMobile* player = GetPlayer();
        player && player != this && player->m_following && player->m_followedSerial == GetSerial()) {
        player->m_following = 0;
        player->m_followedSerial = 0;
    }
    if (!m_offWorld)
        CDynamicItem::RemoveFromWorld();
    for (CDynamicItem*& slot : m_layers) {
        if (CDynamicItem* item = slot) {
            item->Destroy();
            slot = nullptr; // already cleared by the item's removal; kept for certainty
        }
    }
    UnlinkFromMobileList(this);
}

void CMobile::GetFilingCell(int* cx, int* cy) const
{
    *cx = m_x;
    *cy = m_y;
    if (m_stepCountdown == 0)
        return;
    switch (m_direction) {
    case 0:
    case 1:
        *cy = m_y + 1;
        break;
    case 5:
    case 6:
        *cx = m_x + 1;
        break;
    case 7:
        *cx = m_x + 1;
        *cy = m_y + 1;
        break;
    default:
        break;
    }
}

void CMobile::PlaceInGrid()
{
    if (m_placed)
        RemoveFromGrid();
    m_sortKey = m_z + (GetTileHeight() > 0 ? 1 : 0);
    ComputePlacementKeys();
    int cx = 0;
    int cy = 0;
    GetFilingCell(&cx, &cy);
    FileInShiftedCell(this, cx, cy, &m_cellShift);
    CreateMobileDrawProxies(this, cx, cy);
    PlayFootstepSound();
}

void CMobile::RemoveFromGrid()
{
    if (!m_placed)
        return;
    DestroyDrawProxies(this);
    if (!IsHidden())
        InvalidateWorldObject(this);
    UnlinkFromGrid(this);
}

bool CMobile::IsDead() const
{
    return m_graphic == 402 || m_graphic == 403 || m_graphic == 607 || m_graphic == 608 || m_dead;
}

void CMobile::SetNotoriety(int32_t notoriety)
{
    m_notoriety = notoriety;
    InvalidateWorldObject(this);
}

CDynamicItem* CMobile::GetLayer(int layer) const
{
    return layer >= 0 && layer < kLayerCount ? m_layers[layer] : nullptr;
}

// ---- CPlayerMobile ----

CPlayerMobile::CPlayerMobile(uint32_t serial, int body, int graphicOffset)
    : CMobile(serial, body, graphicOffset)
{
    m_warMode = 0;
    SetPlayer(this);
}

CPlayerMobile::~CPlayerMobile()
{
    // The player pointer is cleared before the mobile part is torn down.
    if (GetPlayer() == this)
        SetPlayer(nullptr);
}

void CPlayerMobile::SetPersonalLight(int32_t level)
{
    if (level == m_lightChange)
        return;
    // The light change counts in the global level only while the player is in the world (placing
    // adds it, leaving subtracts it), so off-world only the stored change moves.
    if (!IsOffWorld())
        ApplyGlobalLightChange(level - m_lightChange);
    m_lightChange = level;
}

void CPlayerMobile::GetFilingCell(int* cx, int* cy) const
{
    *cx = m_x;
    *cy = m_y;
    if (m_stepPhase == 0)
        return;
    switch (m_direction) {
    case 1:
    case 2:
        *cx = m_x + 1;
        break;
    case 3:
        *cx = m_x + 1;
        *cy = m_y + 1;
        break;
    case 4:
    case 5:
        *cy = m_y + 1;
        break;
    default:
        break;
    }
}

void CPlayerMobile::SetNotoriety(int32_t notoriety)
{
    m_notoriety = notoriety;
    for (CMobile* mobile = GetWorldLists().mobileHead; mobile; mobile = mobile->m_mobileNext)
        InvalidateWorldObject(mobile);
}

// ---- CMultiPreviewItem ----

CMultiPreviewItem::CMultiPreviewItem(int graphic, int x, int y, uint16_t hue, bool floorFlag)
    : m_floorFlag(floorFlag)
{
    LinkIntoPreviewList(this);
    m_graphicOffset = 0;
    SetGraphic(graphic);
    m_displayHue = hue;
    // While the placement preview makes its items it hands each its height.
    PlaceAt(x, y, CMultiTargetPreview::IsPlacing() ? CMultiTargetPreview::CurrentComponentHeight() : GetSurfaceZAt(x, y));
}

CMultiPreviewItem::~CMultiPreviewItem()
{
    if (!m_offWorld)
        CStaticItem::RemoveFromWorld();
    UnlinkFromPreviewList(this);
}

// ---- Creation ----

CDynamicItem* CreateServerObject(uint32_t serial, int graphic, int graphicOffset, bool worn)
{
    const uint32_t flags = GetStaticTileFlags(graphic & 0x3FFF);
    if (!worn) {
        if (!(serial & kItemSerialBit))
            return new (std::nothrow) CMobile(serial, graphic, graphicOffset);
        if ((graphic & 0x3FFF) == kCorpseGraphic)
            return new (std::nothrow) CCorpseItem(serial, graphic);
        if (flags & kTileFlagMap)
            return new (std::nothrow) CMapItem(serial, graphic, graphicOffset, true);
    }
    if (IsSpellbookGraphic(graphic & 0x3FFF))
        return new (std::nothrow) CSpellbookItem(serial, graphic, graphicOffset, true);
    if (flags & kTileFlagContainer)
        return new (std::nothrow) CContainerItem(serial, graphic, graphicOffset, true);
    return AllocDynamicItem(serial, graphic, graphicOffset);
}
