/*
 * Turns server records into world objects and keeps those objects current from tick to tick. An
 * update for a known mobile normally waits in that mobile's move queue, and the refresh later
 * takes it out and plays it as a slide between cells, while items take their new state directly.
 * The refresh also destroys top-level objects outside the update range, so its walks must fetch
 * the successor before the current object can go. Use and pick-up act on a single object; a lift
 * copies the item into the one shared drag record before destroying it.
 */
#include "world/object_updates.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/hook_trace.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/journal.h"
#include "data/anim_data.h"
#include "data/language.h"
#include "data/map.h"
#include "data/map_view.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/name_label_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/animated_objects.h"
#include "world/item_queries.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/movement/walk_test.h"
#include "world/multi_components.h"
#include "world/overhead_texts.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
DragRecord g_drag;
LastUsedObject g_lastUsed;
// Kept as a serial and looked up again when needed, so a defender destroyed in the meantime is
// simply not found.
uint32_t g_swingDefender = 0;
int g_lastSkill = -1;

// In cells, measured from either edge of the wrapping area.
constexpr int kWrapMargin = 18;
constexpr uint32_t kRestAfterMs = 2000;
// Counted from the last walk request, so the automatic turn does not interfere with a player who
// is walking.
constexpr uint32_t kFaceDelayMs = 4000;

// Wraps a coordinate near the facet edge so that objects across the edge lie beside the player.
int WrapNearEdge(int value, int player, int size)
{
    // A player outside the wrapping area gets coordinates unchanged.
    if (player >= size)
        return value;
    // With size 1000 and the player at 5, a value of 990 becomes -10, which is 15 cells away
    // instead of 985.
    if (player < kWrapMargin && value > size - kWrapMargin)
        return value - size;
    // The opposite edge: with size 1000 and the player at 990, a value of 10 becomes 1010, 20
    // cells away.
    if (player >= size - kWrapMargin && value <= kWrapMargin)
        return value + size;
    return value;
}

// Bodies that keep animating at rest (and a held light on a human).
bool KeepsAnimatingAtRest(const CMobile* mobile)
{
    const int body = mobile->m_graphic;
    if (body == 13 || body == 15 || body == 16 || body == 574)
        return true;
    // The light counts only in layer 2 and only for bodies from 400 up; an empty layer gives null
    // and ends the test.
    const CDynamicItem* held = mobile->GetLayer(2);
    return body >= 400 && held && (held->GetTileFlags() & kTileFlagGivesLight);
}

void UpdateNameLabel(CDynamicItem* object)
{
    // The label may end itself here (its object left the screen); its destructor clears the link.
    if (auto* label = dynamic_cast<CNameLabelGump*>(object->m_nameLabel); label && IsValidGump(label))
        label->UpdatePosition();
}

void SetMobileHueKeepingDisplay(CMobile* mobile, uint16_t hue)
{
    // RecomputeArtGraphic runs between the save and the restore, so whatever it does to the
    // display hue is undone and only the base hue changes.
    const uint16_t display = mobile->m_displayHue;
    mobile->m_hue = hue;
    mobile->RecomputeArtGraphic();
    mobile->m_displayHue = display;
}

// The cell deltas of the eight directions, north first, clockwise.

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// Steps toward the next object of the world list past every object that has a parent: destroying a
// container or a mobile destroys its contents and its worn items, which may be anywhere later on.
CDynamicItem* NextTopLevel(CDynamicItem* next)
{
    // Returns null when only parented objects remain. For a bag followed by two coins inside it
    // and then a door, the walk goes on at the door.
    while (next && next->m_parent)
        next = next->m_worldNext;
    return next;
}

void PlaceMultiComponentsByRange()
{
    // Components stay in the multi list whether placed or not; only their presence in the world
    // changes. That lets a later pass place them again at their stored coordinates when the player
    // returns within 18 cells.
    WorldLists& lists = GetWorldLists();
    for (CStaticItem* item = lists.multiHead; item;) {
        if (!IsLiveObject(item))
            break;
        // Read before the item is placed or lifted, so the walk does not depend on what those
        // calls do to the item.
        CStaticItem* next = item->m_multiNext;
        const bool near = item->IsWithinRangeOfPlayer(18);
        if (near && item->IsOffWorld())
            item->PlaceAt(item->m_x, item->m_y, item->m_z);
        else if (!near && !item->IsOffWorld())
            item->RemoveFromWorld();
        item = next;
    }
}

void SendPickUpRequest(uint32_t serial, uint16_t amount)
{
    // Nothing is sent when the builder reports failure.
    std::array<uint8_t, 7> b {};
    if (BuildPickUpItemMessage(b, serial, amount))
        SendGameMessage(b);
}

// One step of another mobile in the refresh; false when the mobile must be destroyed at the end of
// the pass (its death ended).
bool RefreshMobile(CMobile* mobile, uint32_t now)
{
    // Remembers that the mobile left the grid, so that it goes back exactly once, after its
    // position and offsets are final. A mobile that was not placed stays out.
    bool tookOut = false;
    bool stepPassed = false;
    if (mobile->m_stepCountdown > 0 || mobile->m_moveCount > 0) {
        // Pushes the rest timer forward while steps are playing or waiting, so the two seconds
        // start only after the last movement.
        mobile->m_lastActivity = now;
        if (mobile->m_placed) {
            // Done while the mobile still has its old position, so the area its lights covered
            // there is redrawn.
            mobile->InvalidateEquipmentLights();
            mobile->RemoveFromGrid();
            tookOut = true;
        }
        // A nonzero result means the death animation is over. The mobile is left out of the grid
        // here, because the caller destroys it at the end of the pass.
        if (mobile->m_animation.running && RemoveAnimatedObject(mobile, true) != 0)
            return false;
        ++mobile->m_frameCounter;
    } else if (mobile->m_atRest) {
        if (!mobile->m_warMode && !mobile->m_animation.running)
            PlayRandomIdleAnimation(mobile);
        // Other resting mobiles keep their frame counter and stay in the grid untouched, which
        // spares the work of taking them out and back.
        if (KeepsAnimatingAtRest(mobile)) {
            if (mobile->m_placed) {
                mobile->RemoveFromGrid();
                tookOut = true;
            }
            ++mobile->m_frameCounter;
        }
    } else if (TickDelta(now, mobile->m_lastActivity) > kRestAfterMs || mobile->m_graphic == 80
        || mobile->m_graphic == 81) {
        // Reached by a mobile with no step in progress and none waiting: after more than 2000 ms
        // without activity, or at once for graphics 80 and 81.
        if (mobile->m_placed) {
            mobile->RemoveFromGrid();
            tookOut = true;
        }
        mobile->m_atRest = 1;
        mobile->m_frameCounter = 3;
    }

    // The countdown is lowered before the queue is looked at, so a step that ends in this pass
    // lets the next one begin in the same pass, without a standing tick between them.
    if (mobile->m_stepCountdown > 0) {
        --mobile->m_stepCountdown;
        stepPassed = true;
    }

    if (mobile->m_stepCountdown == 0 && mobile->m_moveCount > 0) {
        const MobileMove move = mobile->m_moveQueue[0];
        // The low seven bits are the direction and bit 7 is the running flag, so 0x82 means
        // direction 2, running.
        mobile->m_direction = move.direction & 0x7F;
        // Positive when going down. From height 30 to 5 the drop is 25 and the drop step is set;
        // from 30 to 9 it is 21, which is not enough. A climb gives a negative value.
        const int drop = mobile->m_z - move.z;
        mobile->m_dropSize = drop;
        mobile->m_dropStep = drop > 21 ? 1 : 0;
        mobile->m_running = (move.direction & 0x80) ? 1 : 0;
        mobile->m_graphic = move.graphic & 0x3FFF;
        // The old position must be saved before the new one is written, since the distance test
        // below compares the two.
        mobile->m_previousX = mobile->m_x;
        mobile->m_previousY = mobile->m_y;
        mobile->m_previousZ = mobile->m_z;
        mobile->m_x = move.x;
        mobile->m_y = move.y;
        mobile->m_z = move.z;
        SetMobileHueKeepingDisplay(mobile, move.hue);
        SetObjectFlags(mobile, move.flags);
        const int dx = std::abs(mobile->m_x - mobile->m_previousX);
        const int dy = std::abs(mobile->m_y - mobile->m_previousY);
        // Only a move to one of the eight neighbouring cells slides. From (100,100) to (101,99)
        // both distances are 1 and the countdown starts; a move to (103,100), or one that changes
        // only the height, takes effect at once.
        if (dx < 2 && dy < 2 && (dx != 0 || dy != 0))
            mobile->m_stepCountdown = mobile->GetStepTime() - 1;
        else
            mobile->m_stepCountdown = 0;
        // Shifts the waiting moves forward so that slot 0 is again the oldest. The played move was
        // copied out above, so overwriting its slot is harmless.
        for (int i = 1; i < mobile->m_moveCount; ++i)
            mobile->m_moveQueue[i - 1] = mobile->m_moveQueue[i];
        --mobile->m_moveCount;
    }

    if (mobile->m_stepCountdown == 0) {
        mobile->m_stepOffsetX = 0;
        mobile->m_stepOffsetY = 0;
    } else {
        // The offset shrinks to zero with the countdown. With a step time of 4, countdowns 3, 2
        // and 1 give half values 16, 11 and 5 and full values 33, 22 and 11, after integer
        // division. Even directions use the half value on both axes and odd ones the full value on
        // a single axis, so direction 2 at countdown 3 gives (16,16) and direction 1 gives (33,0).
        const int n = mobile->m_stepCountdown;
        const int c = mobile->GetStepTime(); // at least 1
        const int half = 22 * n / c;
        const int full = 44 * n / c;
        static constexpr int kHalfX[8] = { 1, 0, 1, 0, -1, 0, -1, 0 };
        static constexpr int kHalfY[8] = { -1, 0, 1, 0, 1, 0, -1, 0 };
        static constexpr int kFullX[8] = { 0, 1, 0, 0, 0, -1, 0, 0 };
        static constexpr int kFullY[8] = { 0, 0, 0, 1, 0, 0, 0, -1 };
        const int d = mobile->m_direction & 7;
        mobile->m_stepOffsetX = kHalfX[d] * half + kFullX[d] * full;
        mobile->m_stepOffsetY = kHalfY[d] * half + kFullY[d] * full;
    }

    if (tookOut) {
        // The draw height follows the new position and step offsets, so it is computed after them
        // and before the mobile returns to the grid.
        mobile->ComputeStepDrawZ();
        mobile->PlaceInGrid();
        // The second of two calls: the earlier one covered the lights at the old place, this one
        // covers them at the new.
        if (stepPassed)
            mobile->InvalidateEquipmentLights();
    }
    if (stepPassed && mobile->m_firstOverheadText) {
        // The barks first move with their owner and are then stacked again, since restacking has
        // to work from their new positions.
        for (CBarkGump* bark = mobile->m_firstOverheadText; bark; bark = bark->GetNextBark())
            bark->FollowOwner();
        CBarkGump::RestackBarks(mobile->m_firstOverheadText);
    }
    UpdateNameLabel(mobile);
    return true;
}

void RefreshPlayer(CPlayerMobile* player)
{
    // An off-world player also skips the label update at the end.
    if (player->IsOffWorld())
        return;
    if (player->m_atRest) {
        if (KeepsAnimatingAtRest(player)) {
            if (player->m_placed) {
                // The frame counter changes while the player is out of the grid, the same order
                // that other mobiles follow. No queue is played here: the player's own steps are
                // not part of this refresh.
                player->RemoveFromGrid();
                ++player->m_frameCounter;
                player->PlaceInGrid();
            } else {
                ++player->m_frameCounter;
            }
        }
        // In war mode the turn toward the opponent takes the place of the idle animation.
        if (player->m_warMode)
            FaceSwingTarget();
        else if (!player->m_animation.running)
            PlayRandomIdleAnimation(player);
    }
    UpdateNameLabel(player);
}

// The animated statics as the animation step walks them.
class AnimatedStaticTile final : public IAnimatedTile {
public:
    // Not owned. One adapter is pointed at a new static for every request, so a tile handed out
    // earlier must not be used after the next one is asked for.
    CStaticItem* item = nullptr;
    bool IsHidden() const override { return item->IsHidden(); }
    uint16_t GetGraphic() const override { return item->m_graphic; }
    void RemoveFromGrid() override { item->RemoveFromGrid(); }
    void SetGraphicOffset(int8_t offset) override { item->m_graphicOffset = offset; }
    void PlaceInGrid() override { item->PlaceInGrid(); }
};

void StepStaticAnimations()
{
    AnimatedStaticTile tile;
    CStaticItem* cursor = GetWorldLists().animatedHead;
    AdvanceStaticAnimations([&]() -> IAnimatedTile* {
        // Null tells the animation step that the list has ended; an object that is no longer live
        // ends it as well.
        if (!cursor || !IsLiveObject(cursor))
            return nullptr;
        tile.item = cursor;
        // Advanced before the tile is handed out, so taking the static out of the grid and putting
        // it back cannot disturb the walk.
        cursor = cursor->m_animatedNext;
        return &tile;
    });
}
} // namespace

void SendUseRequest(uint32_t serial)
{
    std::array<uint8_t, 5> b {};
    if (BuildUseObjectMessage(b, serial))
        SendGameMessage(b);
}

DragRecord& GetDragRecord() { return g_drag; }
LastUsedObject& GetLastUsedObject() { return g_lastUsed; }
uint32_t& LastSwingDefenderSerial() { return g_swingDefender; }
int& LastUsedSkill() { return g_lastSkill; }

void ResetObjectUpdatesForTest()
{
    // The picture goes first, while the record still refers to it.
    delete GetDragGump();
    g_drag = DragRecord {};
    g_lastUsed = LastUsedObject {};
    g_swingDefender = 0;
    g_lastSkill = -1;
}

// ---- Updates ----

void UpdateWorldObject(const UpdateRecord& record)
{
    // Wrapping is relative to the centre of the map view, so the same record can yield different
    // coordinates depending on which side of the edge the view lies.
    const MapViewState& view = GetMapViewState();
    const MapDimensions& dims = GetMapDimensions();
    const int x = WrapNearEdge(record.x, view.centerX, dims.wrapWidth);
    const int y = WrapNearEdge(record.y, view.centerY, dims.wrapHeight);
    const int z = record.z;

    int graphic = record.graphic;
    int multiId = -1;
    // A value of 0x4005 gives multi 5, and the object itself is created with the placeholder
    // graphic 1. An id of -1 marks an ordinary object.
    if (graphic > 0x3FFF) {
        multiId = graphic - 0x4000;
        graphic = 1;
    }

    CDynamicItem* object = FindObjectBySerial(record.serial);
    // A known item leaves the world while it still has its old position and is placed again
    // further down. Mobiles and multis with components are excluded here.
    if (object && !object->IsMobile() && object->m_componentList == nullptr)
        object->RemoveFromWorld();

    bool isNew = false;
    if (!object) {
        object = CreateServerObject(record.serial, graphic, record.graphicOffset);
        if (!object)
            return;
        isNew = true;
        if (object->IsMobile()) {
            auto* mobile = static_cast<CMobile*>(object);
            // A new mobile takes its whole state at once, since it has no earlier cell to slide
            // from. A new item gets its fields here, but its place comes from the branch it shares
            // with known items.
            mobile->m_direction = record.direction & 0x7F;
            mobile->m_running = (record.direction & 0x80) ? 1 : 0;
            mobile->m_stepOffsetX = 0;
            mobile->m_stepOffsetY = 0;
            mobile->SetHue(record.hue);
            mobile->m_drawZ = z;
            mobile->PlaceAt(x, y, z);
            SetObjectFlags(mobile, record.flags);
            mobile->m_atRest = 0;
        } else {
            object->m_direction = record.direction;
            object->SetHue(record.hue);
            object->m_amount = record.amount;
            SetObjectFlags(object, record.flags);
        }
    }

    if (object->IsMobile()) {
        auto* mobile = static_cast<CMobile*>(object);
        mobile->m_lastActivity = GetFrameMilliseconds();
        if (mobile->m_moveCount >= kMoveQueueSize) {
            // A fifth move while four wait: the mobile jumps to it and forgets the queue.
            const bool wasPlaced = mobile->m_placed != 0;
            // The mobile leaves the grid before its coordinates change and returns after, because
            // it is filed there under its old position.
            if (wasPlaced)
                mobile->RemoveFromGrid();
            mobile->m_x = static_cast<int16_t>(x);
            mobile->m_y = static_cast<int16_t>(y);
            mobile->m_z = static_cast<int16_t>(z);
            mobile->m_direction = record.direction & 0x7F;
            // One remaining tick makes the next refresh treat the mobile as moving: it counts down
            // to 0, finds the queue empty, clears the step offsets and lets the overhead texts
            // follow to the new cell.
            mobile->m_stepCountdown = 1;
            mobile->m_graphic = record.graphic & 0x3FFF;
            mobile->m_moveCount = 0;
            mobile->SetHue(record.hue);
            mobile->RecomputeArtGraphic();
            SetObjectFlags(mobile, record.flags);
            mobile->m_atRest = 0;
            if (wasPlaced)
                mobile->PlaceInGrid();
        } else {
            if (mobile->m_atRest) {
                // Any update wakes a resting mobile, even one that repeats its present state and
                // queues nothing.
                mobile->m_atRest = 0;
                if (mobile->m_placed) {
                    mobile->RemoveFromGrid();
                    mobile->PlaceInGrid();
                }
            }
            // Compares with where the mobile will end up: the last queued move, or its present
            // state when none waits. With (100,100) and (101,100) queued, a repeated (101,100) is
            // dropped, while (100,100) is kept as a step back.
            bool same;
            if (mobile->m_moveCount > 0) {
                const MobileMove& last = mobile->m_moveQueue[mobile->m_moveCount - 1];
                same = last.x == x && last.y == y && last.z == z && last.direction == record.direction
                    && last.graphic == record.graphic && last.hue == record.hue && last.flags == record.flags;
            } else {
                same = mobile->m_x == x && mobile->m_y == y && mobile->m_z == z
                    && mobile->m_direction == (record.direction & 0x7F)
                    && mobile->m_running == ((record.direction & 0x80) ? 1 : 0) && mobile->m_graphic == record.graphic
                    && mobile->m_hue == record.hue && mobile->m_flags == record.flags;
            }
            if (!same) {
                // The index is in bounds, because this branch runs only with fewer than
                // kMoveQueueSize moves waiting.
                MobileMove& move = mobile->m_moveQueue[mobile->m_moveCount++];
                move.x = static_cast<int16_t>(x);
                move.y = static_cast<int16_t>(y);
                move.z = static_cast<int16_t>(z);
                move.graphic = record.graphic;
                move.direction = record.direction;
                move.flags = record.flags;
                move.hue = record.hue;
            }
        }

        CPlayerMobile* player = GetPlayer();
        if (player && player != mobile && player->m_following && player->m_followedSerial == mobile->GetSerial()
            && !mobile->IsWithinRangeOfPlayer(3)) {
            // The path leads to the end of the queue, not to the cell the mobile shows now, so the
            // player does not run to a place it is about to leave.
            int goalX = mobile->m_x;
            int goalY = mobile->m_y;
            int goalZ = mobile->m_z;
            if (mobile->m_moveCount > 0) {
                const MobileMove& last = mobile->m_moveQueue[mobile->m_moveCount - 1];
                goalX = last.x;
                goalY = last.y;
                goalZ = last.z;
            }
            // A false result ends the update here, before the range check and the target lists.
            if (!RepathToFollowedMobile(goalX, goalY, goalZ))
                return;
        }
    } else {
        object->m_graphicOffset = record.graphicOffset;
        object->m_direction = record.direction;
        object->m_amount = record.amount;
        SetObjectFlags(object, record.flags);
        object->m_hue = NormalizeHue(record.hue);
        object->SetGraphic(graphic);
        // Placement comes after the graphic is set, so the object enters the world with its new
        // look.
        if (multiId < 0)
            object->PlaceAt(x, y, z);
        else
            PlaceMulti(object, x, y, z, multiId);
        object->SetHue(record.hue);
    }

    if (isNew && !object->IsMobile())
        RestoreOverheadTexts(object);
    // An object outside the range does not survive its own update, even if it was created just
    // above. Multi components are exempt; their distance is handled by the placing pass.
    if (!object->IsInUpdateRange() && !object->IsMultiComponent())
        object->Destroy();
    else
        AddToTargetLists(object);
}

const char* AddObjectToContainer(const ContainerRecord& record)
{
    CPlayerMobile* player = GetPlayer();
    CDynamicItem* found
        = player && record.containerSerial == player->GetSerial() ? player : FindObjectBySerial(record.containerSerial);
    // This test must come before the cast below. An unknown container gives null, which the caller
    // sees as no refusal, so the record is dropped silently.
    if (!found || !found->HasCellShift())
        return nullptr;
    auto* container = static_cast<CContainerItem*>(found);

    // Replacing the object of the record's serial destroys it with its contents; when that object
    // is the container or holds it, the container would be gone before the new object goes in.
    for (const CDynamicItem* holder = container; holder; holder = holder->m_parent) {
        // With a bag of serial 5 inside a box of serial 9, a record for container 5 is refused for
        // serials 5 and 9.
        if (holder->GetSerial() == record.serial)
            return "it is the container or holds it";
    }
    // The player object lives for the whole session; a record never replaces it.
    if (player && record.serial == player->GetSerial())
        return "it is the player";

    delete FindStatusGumpBySerial(record.serial);

    // A vendor's item sent again into its container has changed, not left: it keeps its price and
    // name, and the open shops hear of it once, when it is back.
    uint32_t shopPrice = 0;
    std::string shopName;
    if (CDynamicItem* existing = FindObjectBySerial(record.serial)) {
        // Only the same container counts as a repeat; an item arriving from elsewhere starts with
        // price 0 and no name.
        const bool again = existing->m_parent == container;
        if (again) {
            shopPrice = existing->m_shopPrice;
            shopName = existing->m_shopName;
        }
        // The pause lasts until the end of this block, so it covers the destruction but not the
        // insertion further down.
        const ShopNoticePause pause(again ? record.serial : 0);
        existing->Destroy();
    }

    CDynamicItem* object = CreateServerObject(record.serial, record.graphic, record.graphicOffset);
    if (!object)
        return nullptr;
    // Price and name go in before the item joins the container, so they are already there when the
    // shops learn of it.
    object->m_shopPrice = shopPrice;
    object->m_shopName = std::move(shopName);
    object->SetHue(record.hue);
    object->m_amount = record.amount;
    object->AddToContainer(container, record.x, record.y, 0);
    AddToTargetLists(object);
    return nullptr;
}

// ---- The refresh ----

namespace {
// Destroys a top-level object that has left the update range; `next` then moves on to the next top-level
// object, past the contents the destruction takes with it.
bool DestroyIfOutOfRange(CDynamicItem* object, CDynamicItem*& next)
{
    // An object with a parent is not tested by itself; it goes when its top-level holder goes.
    if (object->m_parent || object->IsInUpdateRange())
        return false;
    // Must precede the destruction: skipping reads the parent of the following objects, and those
    // may be the very contents about to be deleted.
    next = NextTopLevel(next);
    object->Destroy();
    return true;
}
}

void RefreshObjectsForRange()
{
    PlaceMultiComponentsByRange();
    for (CDynamicItem* object = GetWorldLists().worldHead; object;) {
        if (!IsLiveObject(object))
            break;
        CDynamicItem* next = object->m_worldNext;
        // The result is not needed, since there is no further work on the object and `next` is
        // correct in either case.
        DestroyIfOutOfRange(object, next);
        object = next;
    }
}

void RefreshWorldObjects()
{
    TraceHook("RefreshWorldObjects");
    PlaceMultiComponentsByRange();
    // One time for the whole pass, so rest is judged alike for every mobile.
    const uint32_t now = GetFrameMilliseconds();
    // Mobiles whose death ended in this pass. They are destroyed after the walk: destroying one
    // takes its worn items, which may be the next objects of the walk.
    std::vector<std::pair<CMobile*, uint32_t>> finished;
    for (CDynamicItem* object = GetWorldLists().worldHead; object;) {
        if (!IsLiveObject(object))
            break;
        CDynamicItem* next = object->m_worldNext;
        if (DestroyIfOutOfRange(object, next)) {
            object = next;
            continue;
        }
        // Tested before the mobile branch because the player is a mobile too and would otherwise
        // go through the queue playback.
        if (object->IsPlayer()) {
            RefreshPlayer(static_cast<CPlayerMobile*>(object));
        } else if (object->IsMobile()) {
            auto* mobile = static_cast<CMobile*>(object);
            if (!RefreshMobile(mobile, now))
                finished.emplace_back(mobile, mobile->GetSerial());
        }
        object = next;
    }
    // An earlier destruction in this loop can take a later entry with it. The live test guards
    // against that, and the serial against another object living at the same address.
    for (const auto& [mobile, serial] : finished)
        if (IsLiveObject(mobile) && mobile->GetSerial() == serial)
            mobile->Destroy();
    StepStaticAnimations();
}

void FaceSwingTarget()
{
    CPlayerMobile* player = GetPlayer();
    if (!player || IsPlayerStepPending())
        return;
    if (TickDelta(GetFrameMilliseconds(), GetLastWalkRequestTime()) < kFaceDelayMs)
        return;
    CDynamicItem* defender = g_swingDefender ? FindObjectBySerial(g_swingDefender) : nullptr;
    if (!defender || !defender->IsMobile() || defender->IsOffWorld() || defender == player)
        return;
    // Only the signs count: a defender 5 cells over on x and 1 on y gives (1,1), so it is treated
    // as diagonal.
    const int dx = Sign(defender->m_x - player->m_x);
    const int dy = Sign(defender->m_y - player->m_y);
    // Remains 7 when none of the first seven deltas matches.
    int direction = 7;
    for (int d = 0; d < 7; ++d) {
        if (kWalkDeltaX[d] == dx && kWalkDeltaY[d] == dy) {
            direction = d;
            break;
        }
    }
    // Walk requests number the directions from 1, so direction 3 is passed as 4. Nothing is
    // requested when the player already faces that way.
    if (direction != (player->m_direction & 7))
        RequestWalkStep(direction + 1, IsRunByCursorDistance(), 0);
}

// ---- Actions on an object under the pointer ----

void UseWorldItem(CStaticItem* object)
{
    if (!object || !object->IsDynamic())
        return;
    auto* item = static_cast<CDynamicItem*>(object);
    // Recorded before the choice below, so the macros can repeat the use whichever way it was
    // carried out.
    g_lastUsed = { item->GetSerial(), item->m_graphic };
    if (item->IsMapItem()) {
        // A map that is already open is only raised; the server is asked only when there is no
        // gump for it.
        if (CGump* shown = FindGumpForObject(item))
            shown->BringToFront(0);
        else
            SendUseRequest(item->GetSerial());
        return;
    }
    const int graphic = item->m_graphic;
    // Stays -1 for graphics not listed, which then take the plain use request. Graphic 3831, for
    // example, gives kind 2 and starts the scroll command with the item's serial.
    int kind = -1;
    if (graphic == 899 || graphic == 3831 || graphic == 3832)
        kind = 2;
    else if (graphic == 3827 || graphic == 3828)
        kind = 1;
    else if (graphic == 3829 || graphic == 3830 || graphic == 3833)
        kind = 0;
    if (kind >= 0)
        StartCommandTarget("scroll", kind, static_cast<int>(item->GetSerial()));
    else
        SendUseRequest(item->GetSerial());
}

void ShowStaticItemName(CStaticItem* object)
{
    // An item that already shows a text is skipped, so repeated clicks do not pile up its name.
    if (!object || object->m_firstOverheadText || object->IsDynamic())
        return;
    SetJournalPrefix(kJournalPrefixYouSee, {});
    const CWideString name = object->GetName();
    const char16_t empty[1] = { 0 };
    // A name without a buffer is passed as an empty text instead of a null pointer.
    object->AddOverheadTextW(name.GetBuffer() ? name.GetBuffer() : empty, 995, 3, GetLanguageCode(), nullptr);
}

void PickUpWorldItem(CStaticItem* object, int amount)
{
    // Only server items can be lifted; the player is never one of them.
    if (!object || !object->IsDynamic() || object->IsPlayer())
        return;
    auto* item = static_cast<CDynamicItem*>(object);
    // Happens before the reach test, so the item leaves the target lists even when the lift is
    // then given up.
    RemoveObjectFromTargetLists(item);
    if (!CanPlayerReach(item))
        return;
    const uint32_t tileFlags = GetStaticTileFlags(item->GetTileIndex());
    // An amount of 0 means that no amount was chosen. For a stack of 50, Shift takes all 50;
    // without it the amount gump opens and this call ends with the item still in place. A call
    // with a nonzero amount skips the question.
    if (amount == 0 && (tileFlags & kTileFlagStackable) && item->m_amount > 1) {
        if (platform::CurrentKeyModifiers() & platform::kModShift) {
            amount = item->m_amount;
        } else {
            if (CGump* amountGump = CreateGumpByArtId(item, 49, nullptr, false, false))
                SetMouseCapture(amountGump);
            return;
        }
    }
    DragRecord& drag = g_drag;
    // One drag at a time: a picture left from an earlier lift goes first.
    delete drag.gump;
    // Resetting the whole record clears the wearer and container serials of an earlier lift, which
    // the code below fills only when they apply.
    drag = DragRecord {};
    drag.x = item->m_x;
    drag.y = item->m_y;
    drag.z = item->m_z;
    drag.graphic = item->m_graphic;
    drag.artGraphic = item->m_artGraphic;
    drag.graphicOffset = item->m_graphicOffset;
    drag.serial = item->GetSerial();
    drag.hue = NormalizeHue(item->m_hue);
    drag.displayHue = NormalizeHue(item->m_displayHue);
    drag.amount = static_cast<uint16_t>(amount == 0 ? item->m_amount : amount);
    drag.flags = item->m_flags;
    drag.tileFlags = tileFlags;
    // An item on the ground leaves both serials at 0; a worn one gets the wearer and layer, and
    // any other contained one gets its container.
    if (CContainerItem* parent = item->m_parent) {
        if (parent->IsMobile()) {
            const auto* wearer = static_cast<const CMobile*>(parent);
            for (int layer = 1; layer < kLayerCount; ++layer) {
                if (wearer->m_layers[layer] == item) {
                    drag.wearerSerial = wearer->GetSerial();
                    drag.layer = layer;
                }
            }
        } else {
            drag.containerSerial = parent->GetSerial();
        }
    }
    // The view must drop its reference while the item still exists.
    if (CMapGump* view = GetWorldViewGump())
        view->ForgetHighlight(item);
    // The item disappears before the server has agreed. From here on only the record may be read,
    // which is why the request takes its serial and amount from there.
    item->Destroy();
    drag.dragging = true;
    drag.awaitingAnswer = true;
    SendPickUpRequest(drag.serial, drag.amount);
    // The drag gump files itself in the record.
    new CDragGump();
}
