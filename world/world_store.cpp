/*
 * Keeps the world's objects in intrusive lists, a serial index and container or layer slots, and
 * moves them between these places. An object taken into the world list is also filed by serial,
 * while its place is a separate matter: the placed list, a parent's contents or a wearer's layer,
 * with m_offWorld telling whether it has one. Placing, containing and wearing take the object out
 * of its old place first, so it never stands in two. Side lists for light, animation and foliage
 * follow along, and windows, light level and draw grid are told of changes. Deaths link a corpse
 * to its mobile by serial, and a final check walks all these structures to prove that they agree.
 */
#include "world/world_store.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/options.h"
#include "app/report.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "gump/gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "render/animated_objects.h"
#include "render/draw_grid.h"
#include "render/lighting.h"
#include "render/view_state.h"
#include "world/movement/walk_queue.h"
#include "world/multi_components.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_window_hooks.h"

namespace {
WorldLists g_lists;
// A plain pointer that owns nothing. FindObjectBySerial tests it ahead of the index, so the player
// is found even while not in the world list.
CPlayerMobile* g_player = nullptr;

// Ties a corpse to the mobile that is dying. It holds serials, not pointers, so a record stays
// harmless when either object is gone: the lookup then just finds nothing.
struct DeathLink {
    uint32_t corpseSerial;
    uint32_t mobileSerial;
    uint8_t direction;
    int flag;
};
std::vector<DeathLink> g_deathLinks;

// Head-and-tail lists threaded through two link members of the objects.
template <typename T, T* T::*Next, T* T::*Prev> bool ListContains(T* head, const T* object)
{
    // Membership is read from the links alone: an object with no previous link belongs to the list
    // only if it is the head. This holds only while objects outside a list keep a null previous
    // link, which is why removal clears both links.
    return object && (head == object || object->*Prev != nullptr);
}

// Does not test for membership, so the caller must know that the object is not in the list yet;
// pushing a member again would cut off the part of the list before it. The tail changes only when
// the list was empty, and may be null for lists that keep none.
template <typename T, T* T::*Next, T* T::*Prev> void ListPushFront(T*& head, T** tail, T* object)
{
    object->*Prev = nullptr;
    object->*Next = head;
    if (head)
        head->*Prev = object;
    else if (tail)
        *tail = object;
    head = object;
}

// Does nothing for an object that is not in the list, so callers need not ask first. The head
// passed must belong to the list the object is really in: when the object is first or last, it is
// this head or tail that gets moved.
template <typename T, T* T::*Next, T* T::*Prev> void ListRemove(T*& head, T** tail, T* object)
{
    if (!ListContains<T, Next, Prev>(head, object))
        return;
    if (object->*Prev)
        (object->*Prev)->*Next = object->*Next;
    else
        head = object->*Next;
    if (object->*Next)
        (object->*Next)->*Prev = object->*Prev;
    else if (tail)
        *tail = object->*Prev;
    // Cleared links are what ListContains reads as not being a member.
    object->*Next = nullptr;
    object->*Prev = nullptr;
}

// Inserts before `before` (at the end when null) in a list that has a head only.
template <typename T, T* T::*Next, T* T::*Prev> void ListInsertBefore(T*& head, T* before, T* object)
{
    if (!before) {
        // With no tail to go by, the end is found by walking the whole list.
        T* last = head;
        while (last && last->*Next)
            last = last->*Next;
        object->*Next = nullptr;
        object->*Prev = last;
        if (last)
            last->*Next = object;
        else
            head = object;
        return;
    }
    object->*Next = before;
    object->*Prev = before->*Prev;
    if (before->*Prev)
        (before->*Prev)->*Next = object;
    else
        head = object;
    before->*Prev = object;
}

using S = CStaticItem;
// Each macro packs the object type and its two link members for the list templates. The placed
// links serve both the world's placed list and a container's contents, so an object can be in only
// one of them at a time, and m_parent tells which head to use.
#define PLACED_LINKS S, &S::m_placedNext, &S::m_placedPrev
#define LIGHT_LINKS S, &S::m_lightNext, &S::m_lightPrev
#define ANIMATED_LINKS S, &S::m_animatedNext, &S::m_animatedPrev
#define FOLIAGE_LINKS S, &S::m_foliageNext, &S::m_foliagePrev
#define MULTI_LINKS S, &S::m_multiNext, &S::m_multiPrev
#define WORLD_LINKS CDynamicItem, &CDynamicItem::m_worldNext, &CDynamicItem::m_worldPrev
#define MOBILE_LINKS CMobile, &CMobile::m_mobileNext, &CMobile::m_mobilePrev
#define PREVIEW_LINKS CMultiPreviewItem, &CMultiPreviewItem::m_previewNext, &CMultiPreviewItem::m_previewPrev

// Decides whether foliage is drawn. Seasons other than 3 and 4 always show it, and so does the
// treeCanopies option; otherwise only graphic 1 and graphics 15935 to 16108, both ends included,
// remain. In season 3 with the option off, graphic 16108 is shown and 16109 is not.
bool IsFoliageShown(const CStaticItem* item)
{
    const int season = GetEffectiveSeason();
    if (season != 3 && season != 4)
        return true;
    if (GetOptions().treeCanopies)
        return true;
    return item->m_graphic == 1 || (item->m_graphic >= 15935 && item->m_graphic <= 16108);
}

// m_inLightList mirrors membership and makes a second call harmless. It must change together with
// the list, since JoinLightList trusts it alone and would otherwise push a member twice or leave a
// light out.
void LeaveLightList(CStaticItem* item)
{
    if (!item->m_inLightList)
        return;
    ListRemove<LIGHT_LINKS>(g_lists.lightHead, &g_lists.lightTail, item);
    item->m_inLightList = 0;
    InvalidateObjectLight(item);
}

void JoinLightList(CStaticItem* item)
{
    if (item->m_inLightList)
        return;
    ListPushFront<LIGHT_LINKS>(g_lists.lightHead, &g_lists.lightTail, item);
    item->m_inLightList = 1;
    InvalidateObjectLight(item);
}

// Can be called for any object, whatever side lists it is in, because each removal ignores one
// that is not a member. The multi component list is not touched here.
void LeaveSideLists(CStaticItem* item)
{
    ListRemove<ANIMATED_LINKS>(g_lists.animatedHead, nullptr, item);
    LeaveLightList(item);
    ListRemove<FOLIAGE_LINKS>(g_lists.foliageHead, &g_lists.foliageTail, item);
}
} // namespace

// ---- The serial index ----

// Keeps every object of the world list reachable by serial. Objects sharing a serial are chained
// newest first (by the order in which they were linked into the world list), so a lookup gives
// the one nearest the head of the list, as a walk from the head would.
class CSerialIndex {
public:
    // Files an object in its serial's chain by descending m_worldSequence, so that must be set
    // beforehand. With 9 and 4 already in the chain, an object of sequence 7 goes between them,
    // and lookups still give 9.
    void Add(CDynamicItem* object)
    {
        CDynamicItem*& head = map_[object->m_serial];
        // Walking with a pointer to the link, not to the object, lets the front, middle and end of
        // the chain be handled by the same assignment.
        CDynamicItem** link = &head;
        while (*link && (*link)->m_worldSequence > object->m_worldSequence)
            link = &(*link)->m_sameSerialOlder;
        object->m_sameSerialOlder = *link;
        *link = object;
    }
    // Looks in the chain of the object's current serial, so it must run before the serial changes.
    // An object that is not found leaves the chain as it was.
    void Remove(CDynamicItem* object)
    {
        auto it = map_.find(object->m_serial);
        if (it == map_.end())
            return;
        CDynamicItem** link = &it->second;
        while (*link && *link != object)
            link = &(*link)->m_sameSerialOlder;
        if (*link)
            *link = object->m_sameSerialOlder;
        object->m_sameSerialOlder = nullptr;
        // An emptied chain gives up its map entry, so Find and SerialCount see only serials that
        // are in use.
        if (!it->second)
            map_.erase(it);
    }
    CDynamicItem* Find(uint32_t serial) const
    {
        auto it = map_.find(serial);
        return it == map_.end() ? nullptr : it->second;
    }
    void Clear() { map_.clear(); }
    // Counts distinct serials, not objects: two objects that share one serial count as one.
    size_t SerialCount() const { return map_.size(); }

private:
    std::unordered_map<uint32_t, CDynamicItem*> map_;
};

namespace {
CSerialIndex g_serialIndex;
// Raised before each use, so the first object linked gets 1 and a later one always gets a higher
// number.
uint64_t g_worldSequence = 0;
} // namespace

WorldLists& GetWorldLists() { return g_lists; }
CPlayerMobile* GetPlayer() { return g_player; }
void SetPlayer(CPlayerMobile* player) { g_player = player; }
int GetMobileCount() { return g_lists.mobileCount; }

// Linking an object that is already in the list does nothing and keeps its sequence number. The
// number is assigned before the index sees the object, because Add sorts by it.
void LinkIntoWorldList(CDynamicItem* object)
{
    if (object->m_inWorldList)
        return;
    ListPushFront<WORLD_LINKS>(g_lists.worldHead, &g_lists.worldTail, object);
    object->m_inWorldList = true;
    object->m_worldSequence = ++g_worldSequence;
    g_serialIndex.Add(object);
}

void UnlinkFromWorldList(CDynamicItem* object)
{
    if (!object->IsInWorldList())
        return;
    ListRemove<WORLD_LINKS>(g_lists.worldHead, &g_lists.worldTail, object);
    g_serialIndex.Remove(object);
    object->m_inWorldList = false;
}

// The object leaves the index under its old serial before m_serial changes, or Remove would search
// the wrong chain and leave a stale entry. Its sequence number stays, so under the new serial it
// ranks by when it was linked, not by when it was renamed. An object outside the world list just
// takes the new value.
void CDynamicItem::SetSerial(uint32_t serial)
{
    if (serial == m_serial)
        return;
    if (m_inWorldList)
        g_serialIndex.Remove(this);
    m_serial = serial;
    if (m_inWorldList)
        g_serialIndex.Add(this);
}

void LinkIntoMobileList(CMobile* mobile)
{
    ListPushFront<MOBILE_LINKS>(g_lists.mobileHead, nullptr, mobile);
    ++g_lists.mobileCount;
}

// The membership test comes first so that a repeated call does not lower the count twice.
void UnlinkFromMobileList(CMobile* mobile)
{
    if (!ListContains<MOBILE_LINKS>(g_lists.mobileHead, mobile))
        return;
    ListRemove<MOBILE_LINKS>(g_lists.mobileHead, nullptr, mobile);
    --g_lists.mobileCount;
}

void LinkIntoPreviewList(CMultiPreviewItem* item) { ListPushFront<PREVIEW_LINKS>(g_lists.previewHead, nullptr, item); }
void UnlinkFromPreviewList(CMultiPreviewItem* item) { ListRemove<PREVIEW_LINKS>(g_lists.previewHead, nullptr, item); }

// The player wins over any other object that has the same serial. Otherwise the object linked last
// is returned, or null when the serial is unknown.
CDynamicItem* FindObjectBySerial(uint32_t serial)
{
    if (g_player && g_player->GetSerial() == serial)
        return g_player;
    return g_serialIndex.Find(serial);
}

// ---- Placing and removing ----

void CStaticItem::JoinMultiComponents()
{
    // The push does not look for duplicates itself, so this test is what makes joining twice
    // harmless.
    if (!IsInMultiComponentList())
        ListPushFront<MULTI_LINKS>(g_lists.multiHead, &g_lists.multiTail, this);
}

void CStaticItem::LeaveMultiComponents() { ListRemove<MULTI_LINKS>(g_lists.multiHead, &g_lists.multiTail, this); }

bool CStaticItem::IsInMultiComponentList() const { return ListContains<MULTI_LINKS>(g_lists.multiHead, this); }

// Puts the object straight into the world at the given coordinates, in the placed list, the grid
// and whichever side lists its tile calls for.
void CStaticItem::PlaceAt(int x, int y, int z)
{
    // An object stands in one place only; one still in the world leaves it first.
    if (!m_offWorld)
        RemoveFromWorld();
    ListPushFront<PLACED_LINKS>(g_lists.placedHead, &g_lists.placedTail, this);
    // The coordinates are stored before PlaceInGrid, which takes no arguments and has only the
    // object's own fields to go by.
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
    m_offWorld = 0;
    PlaceInGrid();
    if (GetStaticTileFlags(m_graphic) & kTileFlagAnimation)
        ListPushFront<ANIMATED_LINKS>(g_lists.animatedHead, nullptr, this);
    if (GetTileFlags() & kTileFlagFoliage) {
        // Foliage that is not shown still joins the foliage and placed lists and leaves only the
        // grid. Being in the world and being filed in the grid are therefore separate conditions.
        ListPushFront<FOLIAGE_LINKS>(g_lists.foliageHead, &g_lists.foliageTail, this);
        if (!IsFoliageShown(this))
            RemoveFromGrid();
    }
    if (GivesLight())
        JoinLightList(this);
    // The player's own light change counts while the player is placed;
    // CDynamicItem::RemoveFromWorld applies the same amount with the opposite sign.
    if (IsPlayer()) {
        const auto* player = static_cast<const CPlayerMobile*>(this);
        if (player->m_lightChange != 0)
            ApplyGlobalLightChange(player->m_lightChange);
    }
}

void CStaticItem::RemoveFromWorld()
{
    // Hidden foliage is in the placed list without being in the grid, so the grid is left only
    // when m_placed says so.
    if (m_placed)
        RemoveFromGrid();
    LeaveSideLists(this);
    ListRemove<PLACED_LINKS>(g_lists.placedHead, &g_lists.placedTail, this);
    m_offWorld = 1;
}

// Takes the object out of whichever place it has: a layer slot, a container's contents or the
// placed list. It stays in the world list and the serial index, so it can still be found by serial
// and placed again.
void CDynamicItem::RemoveFromWorld()
{
    // Kept in a local because m_parent is cleared halfway through, while the container windows and
    // shops still have to be told which parent lost the object.
    CContainerItem* parent = m_parent;
    if (parent) {
        if (parent->IsMobile() || parent->IsCorpse())
            InvalidateWorldObject(parent);
    } else if (m_placed) {
        RemoveFromGrid();
    }
    LeaveSideLists(this);
    if (parent) {
        // A mobile can hold an object in a layer or in its contents. Only the contents are
        // threaded through the placed links, so a worn object must not go through the list removal
        // and needs no container window redrawn.
        bool wasWorn = false;
        if (parent->IsMobile()) {
            auto* wearer = static_cast<CMobile*>(parent);
            for (CDynamicItem*& slot : wearer->m_layers) {
                if (slot == this) {
                    slot = nullptr;
                    wasWorn = true;
                }
            }
            if (const auto& redraw = GetWorldWindowHooks().redrawPaperdollsOf)
                redraw(wearer);
        }
        if (!wasWorn)
            ListRemove<PLACED_LINKS>(parent->m_contents, nullptr, this);
        m_parent = nullptr;
        if (!wasWorn)
            RedrawItemPlaceInContainerWindows(parent, this);
        NotifyShopsOfVendorItem(parent, GetSerial());
    } else {
        if (m_lightChange != 0)
            ApplyGlobalLightChange(-m_lightChange);
        ListRemove<PLACED_LINKS>(g_lists.placedHead, &g_lists.placedTail, this);
    }
    m_offWorld = 1;
    // The amount window of a pile that left its place has nothing left to split.
    if (CGump* amount = std::exchange(m_stackGump, nullptr); amount && IsValidGump(amount))
        delete amount;
    // A mobile that leaves its place keeps its attached windows; for any other object they are
    // sorted out as for an object that lives on.
    if (!IsMobile())
        ReleaseAttachedWindows(this, false);
}

// Goes through the window slots of an object that leaves its place or is destroyed. Each slot is
// emptied first, and only a window that is to stay attached is put back. A slot whose window is no
// longer valid is left empty.
void ReleaseAttachedWindows(CDynamicItem* item, bool destroying)
{
    for (CGump*& slot : item->m_attachedGumps) {
        CGump* window = std::exchange(slot, nullptr);
        if (!window || !IsValidGump(window))
            continue;
        if (window->IsBulletinBoardLineGump()) {
            RemoveBoardLine(window);
        } else if ((window->IsBookGump() && !window->IsSpellbookGump() && !window->IsCombatAbilityBookGump())
            || window->IsBulletinBoardMessageGump()) {
            // Either way the slot ends up empty. On destruction the window is only cut loose from
            // its owner and not deleted here; when the object merely moves, the window closes.
            if (destroying)
                window->ownerObject = nullptr;
            else
                delete window;
        } else {
            // A window that stays (a status bar, a paperdoll) forgets the dying object: the next
            // object made in its block is not the one it showed.
            if (destroying && window->ownerObject == item)
                window->ownerObject = nullptr;
            slot = window;
        }
    }
}

// Moves the object into a container's contents. A refusal comes before anything is changed, so the
// object then stays where it was.
void CDynamicItem::AddToContainer(CContainerItem* container, int x, int y, int z)
{
    // A container never ends up inside itself: the object may not be the container or hold it.
    if (!container || container == this || IsContainedIn(container, this)) {
        ReportError("CDynamicItem::AddToContainer - refused: 0x%08X would contain itself\n", GetSerial());
        return;
    }
    if (!m_offWorld)
        RemoveFromWorld();
    // Three kinds of container keep their contents sorted, and the loops look for the first entry
    // the new one must precede. Graphic 11000 sorts by rising x, 4006 by falling y, and spellbooks
    // by rising m_amount. With x values 10, 20 and 30, a new 20 lands before the old 20. If no
    // entry stops the loop, the object goes to the end; other containers take it at the front.
    CStaticItem* before = nullptr;
    bool sorted = true;
    if (container->m_graphic == 11000) {
        for (before = container->m_contents; before && !(before->m_x >= x); before = before->m_placedNext) { }
    } else if (container->m_graphic == 4006) {
        for (before = container->m_contents; before && !(before->m_y <= y); before = before->m_placedNext) { }
    } else if (container->IsMagerySpellbookGraphic()) {
        for (before = container->m_contents; before && !(before->m_amount >= m_amount); before = before->m_placedNext) {
        }
    } else {
        sorted = false;
    }
    if (sorted)
        ListInsertBefore<PLACED_LINKS>(container->m_contents, before, this);
    else
        ListPushFront<PLACED_LINKS>(container->m_contents, nullptr, this);
    m_parent = container;
    m_x = static_cast<int16_t>(x);
    m_y = static_cast<int16_t>(y);
    m_z = static_cast<int16_t>(z);
    m_offWorld = 0;
    RebuildSpellbookPages(container->m_openGump);
    RequestBoardMessageSummary(container, this);
    if (!container->IsMagerySpellbookGraphic())
        RedrawItemInContainerWindow(container, this);
    NotifyShopsOfVendorItem(container, GetSerial());
    // A corpse lying in the world is filed in the grid again when its contents grow. One that is
    // itself contained, or not filed, has no grid place to renew.
    if (!sorted && container->IsCorpse() && !container->m_parent && container->m_placed) {
        container->RemoveFromGrid();
        container->PlaceInGrid();
    }
}

// Puts the item into a wearer's layer slot and returns false, with nothing changed, when the
// wearer, the layer or the nesting is not acceptable. Valid layers run from 0 to kLayerCount - 1.
bool CDynamicItem::AttachToLayer(CMobile* wearer, int layer)
{
    if (!wearer || layer < 0 || layer >= kLayerCount) {
        ReportError("CDynamicItem::AttachToLayer - refused layer %d for 0x%08X\n", layer, GetSerial());
        return false;
    }
    // No parent cycle: the wearer is not the item and does not lie inside it.
    if (static_cast<CDynamicItem*>(wearer) == this || IsContainedIn(wearer, this)) {
        ReportError("CDynamicItem::AttachToLayer - refused: 0x%08X would wear its own wearer\n", GetSerial());
        return false;
    }
    if (!m_offWorld)
        RemoveFromWorld();
    // The slot holds one item: one already there leaves the world, so it is never in two places.
    if (CDynamicItem* previous = wearer->m_layers[layer]; previous && previous != this)
        previous->RemoveFromWorld();
    m_layer = static_cast<uint8_t>(layer);
    wearer->m_layers[layer] = this;
    m_parent = wearer;
    // A worn item is held by its slot and by no list, so its placed links must be null, or
    // ListContains would take it for a list member.
    m_placedNext = nullptr;
    m_placedPrev = nullptr;
    m_offWorld = 0;
    if (layer == 1 || layer == 2)
        wearer->m_weaponChanged = 1;
    if (layer == kMountLayer) {
        wearer->m_mounted = 1;
        if (wearer->IsPlayer())
            RefreshReticleIfSelected(wearer->GetSerial());
        // A mount being ridden plays no animation of its own; it is kept whatever the animation was.
        if (IsMobile())
            if (auto* mount = static_cast<CMobile*>(this); mount->m_animation.running)
                RemoveAnimatedObject(mount, true);
    }
    // An item in layer 0 is attached but neither joins the light list nor has paperdolls redrawn.
    if (layer == 0)
        return true;
    if (GivesLight())
        JoinLightList(this);
    if (const auto& redraw = GetWorldWindowHooks().redrawPaperdollsOf)
        redraw(wearer);
    return true;
}

// Looks through all levels of nesting but does not count an object as lying in itself, which is
// why callers that guard against cycles compare the two pointers as well. Null on either side
// gives false.
bool IsContainedIn(const CDynamicItem* object, const CDynamicItem* container)
{
    if (!object || !container)
        return false;
    for (const CDynamicItem* parent = object->m_parent; parent; parent = parent->m_parent)
        if (parent == container)
            return true;
    return false;
}

// Returns the object itself when it has no parent, and null only for null.
const CDynamicItem* GetOutermostParent(const CDynamicItem* object)
{
    while (object && object->m_parent)
        object = object->m_parent;
    return object;
}

// The new flags are stored last, because the windows are closed only when bit 0x80 goes from clear
// to set, and that needs the old value. Setting the same flags again closes nothing.
void SetObjectFlags(CDynamicItem* object, uint8_t flags)
{
    if (!object)
        return;
    if (object->IsMobile()) {
        auto* mobile = static_cast<CMobile*>(object);
        // A mobile that goes out of sight takes its windows with it, so nothing keeps showing what
        // the player may no longer see; its status bar stays, as it follows the mobile by serial.
        if (!mobile->IsPlayer() && (flags & 0x80) && !(object->m_flags & 0x80))
            ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [mobile](CGump* gump) {
                if (gump->LiveOwner() == mobile && !gump->IsStatusGump())
                    delete gump;
            });
        // A dead mobile is never put in war mode, even when bit 0x40 is set.
        mobile->m_warMode = (flags & 0x40) && !mobile->IsDead() ? 1 : 0;
    }
    object->m_flags = flags;
}

// Brings the low 14 bits into the range 0 to 2999 and treats the top two as flags. Index 0 keeps
// only bit 0x8000, so 0x4000 becomes 0. An index of 3000 or more turns into 1 with both flags
// kept: 0x8BB8 has index 3000 and becomes 0x8001.
uint16_t NormalizeHue(uint16_t hue)
{
    const int index = hue & 0x3FFF;
    if (index == 0)
        return hue & 0x8000;
    if (index >= 3000)
        return static_cast<uint16_t>((hue & 0xC000) | 1);
    return hue;
}

// The change is relative and the sum is clamped. The radar image and the whole view are refreshed
// even if the level ends up the same.
void ApplyGlobalLightChange(int32_t change)
{
    GlobalLightLevel = ClampLightLevel(GlobalLightLevel + change);
    RebuildRadarImage();
    RequestFullRedraw();
}

// ---- Death links ----

int AddDeathLink(uint32_t corpseSerial, uint32_t mobileSerial, uint8_t direction, int flag)
{
    // A corpse has at most one record. A second call for the same corpse keeps the first record's
    // mobile, direction and flag.
    for (size_t i = 0; i < g_deathLinks.size(); ++i)
        if (g_deathLinks[i].corpseSerial == corpseSerial)
            return static_cast<int>(i);
    g_deathLinks.push_back({ corpseSerial, mobileSerial, direction, flag });
    return static_cast<int>(g_deathLinks.size());
}

bool IsInDeathLinks(uint32_t corpseSerial, uint32_t mobileSerial)
{
    for (const DeathLink& link : g_deathLinks)
        if (link.corpseSerial == corpseSerial || link.mobileSerial == mobileSerial)
            return true;
    return false;
}

// Uses the first record for the mobile. The result is null when there is no record, and also when
// the recorded corpse can no longer be found.
CDynamicItem* FindCorpseOfDyingMobile(uint32_t mobileSerial)
{
    for (const DeathLink& link : g_deathLinks)
        if (link.mobileSerial == mobileSerial)
            return FindObjectBySerial(link.corpseSerial);
    return nullptr;
}

// Removes every record that matches either serial, where 0 matches nothing, then turns the corpses
// and, unless keep is set, destroys the mobiles.
void RemoveDeathLink(uint32_t corpseSerial, uint32_t mobileSerial, bool keep)
{
    // The matching records leave the table before any object is touched: destroying a dying
    // mobile removes its own links again, which must find nothing left to do.
    std::vector<DeathLink> removed;
    for (size_t i = 0; i < g_deathLinks.size();) {
        const DeathLink& link = g_deathLinks[i];
        if ((corpseSerial != 0 && link.corpseSerial == corpseSerial)
            || (mobileSerial != 0 && link.mobileSerial == mobileSerial)) {
            // Copied before the erase, since erasing shifts the later records down and the
            // reference would then name another one. The index stays put for the same reason.
            removed.push_back(link);
            g_deathLinks.erase(g_deathLinks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    for (const DeathLink& link : removed) {
        if (CDynamicItem* corpse = FindObjectBySerial(link.corpseSerial)) {
            // The low three bits hold the direction, and 0x80 is added when the flag is 0.
            // Direction 5 becomes 0x85 with flag 0 and stays 5 with any other flag.
            corpse->m_direction = static_cast<uint8_t>((link.direction & 7) | (link.flag == 0 ? 0x80 : 0));
            if (corpse->m_placed) {
                corpse->RemoveFromGrid();
                corpse->PlaceInGrid();
            }
        }
        // The mobile is looked up only now, by serial, so one that vanished in the meantime is
        // simply skipped.
        if (!keep)
            if (CDynamicItem* mobile = FindObjectBySerial(link.mobileSerial))
                mobile->Destroy();
    }
}

int GetDeathLinkCount() { return static_cast<int>(g_deathLinks.size()); }

// ---- Heights and clearing ----

int GetSurfaceZAt(int x, int y)
{
    // The ground level is the mean of two corner heights, rounded towards zero: 5 and 2 give 3.
    // With the land cut away it counts as 0. Objects can only raise the result, so one whose top
    // lies below the ground changes nothing.
    int value = 0;
    if (!GetMapViewState().landCut) {
        const int8_t* corners = GetCornerHeights(x, y);
        value = (corners[1] + corners[3]) / 2;
    }
    for (CStaticItem* item = g_lists.placedTail; item; item = item->m_placedPrev) {
        if (item->m_x != x || item->m_y != y || item->IsHidden())
            continue;
        const StaticTileData* record = LookupStaticTileData(item->GetTileIndex());
        // An object without a tile record counts as flat. One at z 10 with height 5 gives a top of
        // 15.
        const int top = item->m_z + (record ? record->height : 0);
        if (top > value)
            value = top;
    }
    return value == -127 ? 0 : value;
}

// An object covers its z up to, but not including, z plus height: at z 5 with height 3 it is found
// for 5, 6 and 7. One of height 0 is never found. Where several overlap, the one placed last wins,
// as the list runs newest first.
CStaticItem* FindObjectAtHeight(int x, int y, int z)
{
    for (CStaticItem* item = g_lists.placedHead; item; item = item->m_placedNext)
        if (item->m_x == x && item->m_y == y && item->m_z <= z && item->m_z + item->GetTileHeight() > z)
            return item;
    return nullptr;
}

void ClearGridCellObjects(int x, int y)
{
    // The grid wraps every 64 tiles in both directions, so x 70 and y 3 give cell 6 + 64 * 3 =
    // 198. Only land is destroyed here; whatever else is filed in the cell stays.
    CWorldObject*& head = GetWorldDrawGrid().cells[(x & 63) + 64 * (y & 63)];
    // The search starts again from the head after each removal, since the tile just destroyed can
    // no longer lead to the next one.
    for (;;) {
        CWorldObject* land = head;
        while (land && !land->IsLand())
            land = land->m_next;
        if (!land)
            return;
        UnlinkFromGrid(land);
        land->Destroy();
    }
}

void DestroyPlacedObjectsExceptPlayer()
{
    // The first object is looked up afresh each round. Destroying one object may take others with
    // it, so a remembered next pointer could lead to freed memory.
    for (;;) {
        CStaticItem* item = g_lists.placedHead;
        while (item && item->IsPlayer())
            item = item->m_placedNext;
        if (!item)
            return;
        // A multi's placed components lie in this list as well: they go in their own turn, not
        // with their owner. Components never placed are still the multi's to destroy.
        if (item->IsDynamic())
            if (CMultiComponentList* list = static_cast<CDynamicItem*>(item)->m_componentList; list && list->m_placed)
                list->SetDiscarding(true);
        item->Destroy();
        CStaticItem* first = g_lists.placedHead;
        while (first && first->IsPlayer())
            first = first->m_placedNext;
        if (first == item) {
            // A well-formed object always leaves; never loop on one that did not.
            ReportError("A world object stayed in the placed list after it was destroyed");
            return;
        }
    }
}

// Empties the view for a change of world: the player is taken out but not destroyed, map statics
// and land go, and the record of loaded blocks is reset. Dynamic objects, multi components and
// designer floor markers are left in place.
void ClearWorldObjects()
{
    GlobalLightLevel = 0;
    PersonalLightLevel = 0;
    ViewDrawStateValues& draw = ViewDrawState();
    draw.scrollStartX = 0;
    draw.scrollStartY = 0;
    draw.dirtyRectState = 0;
    if (g_player) {
        // The light level has just been set to 0. Removing the player would take this change back
        // from it, so it is zeroed first.
        g_player->m_lightChange = 0;
        if (!g_player->IsOffWorld())
            g_player->RemoveFromWorld();
    }
    for (CStaticItem* item = g_lists.placedTail; item;) {
        // Map statics own nothing, so destroying one leaves its neighbours alone.
        CStaticItem* previous = item->m_placedPrev;
        if (!item->IsPlayer() && !item->IsDynamic() && !item->IsMultiComponent() && !item->IsDesignerFloorMarker())
            item->Destroy();
        item = previous;
    }
    MapViewState& view = GetMapViewState();
    view.windowBlockX = kNoStaticsWindow;
    view.windowBlockY = kNoStaticsWindow;
    for (int32_t& block : view.loadedBlocks)
        block = -1;
    view.regionByte = -1;
    for (int x = 0; x < kDrawGridSize; ++x)
        for (int y = 0; y < kDrawGridSize; ++y)
            ClearGridCellObjects(x, y);
    // Steps asked for in the old world mean nothing in the new one.
    ResetWalkState();
}

void ClearWorldListHeads() { g_lists = WorldLists {}; }

// Destroys what a container holds but not the container. A container nested inside counts as one
// object here, so its own contents are left to its Destroy.
void DestroyContents(CContainerItem* container)
{
    // Each destruction unlinks the object, so the head is read again each time.
    while (CStaticItem* content = container->m_contents) {
        content->Destroy();
        if (container->m_contents == content) {
            ReportError("DestroyContents - an object of 0x%08X stayed in its contents; the rest is left\n",
                container->GetSerial());
            // The head is freed memory now; the container must not lead anyone to it.
            container->m_contents = nullptr;
            return;
        }
    }
}

void RebuildLightAndAnimatedLists()
{
    // Both lists are drained before anything is added. The flag has to be cleared with the links,
    // or JoinLightList would take the object for a member and skip it.
    while (CStaticItem* item = g_lists.lightHead) {
        ListRemove<LIGHT_LINKS>(g_lists.lightHead, &g_lists.lightTail, item);
        item->m_inLightList = 0;
        InvalidateObjectLight(item);
    }
    while (CStaticItem* item = g_lists.animatedHead)
        ListRemove<ANIMATED_LINKS>(g_lists.animatedHead, nullptr, item);
    for (CStaticItem* item = g_lists.placedHead; item; item = item->m_placedNext) {
        if (GetStaticTileFlags(item->m_graphic) & kTileFlagAnimation)
            ListPushFront<ANIMATED_LINKS>(g_lists.animatedHead, nullptr, item);
        if (item->GivesLight())
            JoinLightList(item);
    }
}

// ---- Invariants (test support) ----

namespace {
// Always returns false, so a check can report and leave in one statement. The caller may pass null
// when the text is not wanted.
bool Fail(const char** problem, const char* text)
{
    if (problem)
        *problem = text;
    return false;
}

// Walks a list forwards, checking the back links; false on a broken or cyclic list.
template <typename T, T* T::*Next, T* T::*Prev> bool WalkList(T* head, std::unordered_set<const T*>& members)
{
    const T* previous = nullptr;
    for (T* e = head; e; e = e->*Next) {
        if (e->*Prev != previous || !members.insert(e).second)
            return false;
        previous = e;
    }
    return true;
}
} // namespace

// Stops at the first disagreement, with problem set to a fixed text, and returns true when all
// holds. It changes nothing, but its sets grow with the number of objects.
bool CheckWorldInvariants(const char** problem)
{
    std::unordered_set<const CDynamicItem*> world;
    if (!WalkList<WORLD_LINKS>(g_lists.worldHead, world))
        return Fail(problem, "world list broken");
    std::unordered_set<const CStaticItem*> placed;
    if (!WalkList<PLACED_LINKS>(g_lists.placedHead, placed))
        return Fail(problem, "placed list broken");
    std::unordered_set<const CMobile*> mobiles;
    if (!WalkList<MOBILE_LINKS>(g_lists.mobileHead, mobiles) || static_cast<int>(mobiles.size()) != g_lists.mobileCount)
        return Fail(problem, "mobile list broken or miscounted");
    std::unordered_set<const CStaticItem*> side;
    if (!WalkList<LIGHT_LINKS>(g_lists.lightHead, side) || !WalkList<FOLIAGE_LINKS>(g_lists.foliageHead, side))
        return Fail(problem, "light or foliage list broken");

    // Where each object stands: the placed list, a container's contents, or a layer slot.
    std::unordered_map<const CStaticItem*, int> places;
    for (const CStaticItem* item : placed) {
        ++places[item];
        if (item->IsDynamic() && static_cast<const CDynamicItem*>(item)->m_parent)
            return Fail(problem, "placed object has a parent");
    }
    for (const CDynamicItem* object : world) {
        if (!object->IsInWorldList())
            return Fail(problem, "world list member not flagged");
        if (FindObjectBySerial(object->GetSerial()) == nullptr)
            return Fail(problem, "serial index misses an object");
        // This test guards the cast: only an object that passes it is read as a container.
        if (object->HasCellShift()) {
            const auto* container = static_cast<const CContainerItem*>(object);
            std::unordered_set<const CStaticItem*> contents;
            if (!WalkList<PLACED_LINKS>(container->m_contents, contents))
                return Fail(problem, "contents list broken");
            for (const CStaticItem* content : contents) {
                ++places[content];
                if (!content->IsDynamic() || static_cast<const CDynamicItem*>(content)->m_parent != container)
                    return Fail(problem, "content's parent is not its container");
            }
        }
        if (object->IsMobile()) {
            const auto* mobile = static_cast<const CMobile*>(object);
            for (int layer = 0; layer < kLayerCount; ++layer) {
                const CDynamicItem* worn = mobile->m_layers[layer];
                if (!worn)
                    continue;
                ++places[worn];
                if (worn->m_parent != mobile || worn->m_layer != layer)
                    return Fail(problem, "worn item's parent or layer disagrees");
            }
        }
        // No object lies inside itself.
        int depth = 0;
        for (const CDynamicItem* parent = object->m_parent; parent; parent = parent->m_parent)
            if (parent == object || ++depth > 100000)
                return Fail(problem, "parent cycle");
    }
    // Places were counted over all world objects first, so the total is final here. An object must
    // have one place or none, and be off-world exactly when it has none.
    for (const CDynamicItem* object : world) {
        const int count = places.count(object) ? places[object] : 0;
        if (count > 1)
            return Fail(problem, "object in more than one place");
        if ((count == 1) == object->IsOffWorld())
            return Fail(problem, "off-world flag disagrees with the object's place");
    }
    // Every filed object is placed, in the cell it records, with consistent links.
    size_t filed = 0;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    for (int cell = 0; cell < kDrawGridCells; ++cell) {
        // The next cell's first object (most often its land tile) is fetched while this cell is walked.
        if (cell + 1 < kDrawGridCells && grid.cells[cell + 1])
            __builtin_prefetch(grid.cells[cell + 1]);
        const CWorldObject* previous = nullptr;
        for (const CWorldObject* e = grid.cells[cell]; e; e = e->m_next) {
            if (e->m_prev != previous || !e->m_placed || e->GetFiledCell() != cell)
                return Fail(problem, "draw grid cell list broken");
            if (e->IsGameObject()) {
                const auto* item = static_cast<const CStaticItem*>(e);
                if (item->IsOffWorld())
                    return Fail(problem, "off-world object filed in the grid");
                if (item->IsDynamic() && static_cast<const CDynamicItem*>(item)->m_parent)
                    return Fail(problem, "contained or worn object filed in the grid");
            }
            // The back link is checked against this on the next step, so a link that skips or
            // repeats an object shows up at once.
            previous = e;
            if (++filed > 10000000)
                return Fail(problem, "draw grid cycle");
        }
    }
    return true;
}

// Forgets all objects, links and the player without destroying anything, so whoever made the
// objects still has to delete them.
void ResetWorldStoreForTest()
{
    g_lists = WorldLists {};
    g_player = nullptr;
    g_deathLinks.clear();
    g_serialIndex.Clear();
}
