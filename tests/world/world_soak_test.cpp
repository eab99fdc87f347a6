// A randomised soak of the object store: creation, moves, containers, layers, destruction, server
// updates, mobiles moving, animating and dying, and the refresh tick in any order, with every
// object checked to stand in exactly one place.

#include <random>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "data/map_view.h"
#include "render/animated_objects.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_updates.h"
#include "world/overhead_texts.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Runs 100000 random operations on one world and checks its invariants after every thousand. Each
// round looks up an object by a random serial, which may find nothing, and then picks one of
// sixteen branches that create, move, contain, wear, rename, destroy, update or animate. The
// player is kept out of the destructive branches and serves as wearer, container and centre of the
// view. At the end everything is destroyed, and the count of live objects must be back to what it
// was before the player.
TEST(WorldSoakTest, HundredThousandOperationsKeepEveryObjectInOnePlace)
{
    worldkit::WorldEnvironment env;
    env.Tile(3701).flags = kTileFlagContainer;
    env.Tile(3702).flags = kTileFlagGivesLight;
    env.Tile(3703).flags = kTileFlagFoliage | kTileFlagStackable;

    // A fixed seed makes a failure repeat with the same build. Any added or removed draw shifts
    // all later ones, and compilers may evaluate the arguments of a call in different orders, so
    // another build can run another sequence.
    std::mt19937 rng(20240611);
    auto below = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    // Serials are drawn from small ranges so that lookups hit, miss and meet duplicates.
    auto randomSerial = [&]() -> uint32_t { return below(4) == 0 ? 1 + below(200) : kItemSerialBit + below(2000); };
    // Six entries, matching below(6) wherever a graphic is drawn. They cover a plain item, the
    // three flagged tiles above, a corpse and a spellbook.
    const int graphics[] = { 100, 3701, 3702, 3703, kCorpseGraphic, 3834 };

    // This serial lies outside both ranges of randomSerial, so no random record or new object can
    // take the player's place.
    auto* player = new CPlayerMobile(0x7FFF0000, 400, 0);
    player->PlaceAt(100, 100, 0);
    GetMapViewState().centerX = 100;
    GetMapViewState().centerY = 100;
    // Animated objects and saved barks are shared by the whole process, so leftovers of an earlier
    // test are dropped before counting starts.
    ResetAnimatedObjectsForTest();
    SavedBarks().clear();
    // Taken after the player was made and so counts it, which is why the last check subtracts one.
    const size_t liveAtStart = GetObjectRegistry()->LiveCount();
    uint32_t now = 1000000;
    SetFrameClocks(now, 0);

    const char* problem = nullptr;
    for (int op = 0; op < 100000; ++op) {
        CDynamicItem* object = FindObjectBySerial(randomSerial());
        switch (below(16)) {
        case 0:
        case 1: {
            CDynamicItem* created = CreateServerObject(randomSerial(), graphics[below(6)], below(3) - 1);
            ASSERT_NE(created, nullptr);
            created->m_amount = static_cast<uint16_t>(below(10));
            created->PlaceAt(below(150), below(150), below(20));
            break;
        }
        case 2:
        case 3:
            if (object && object != player)
                object->MoveTo(below(150), below(150), below(20));
            break;
        case 4:
        case 5: {
            // The target may be the object itself or something inside it, so the store's refusal
            // of loops is exercised here as well.
            CDynamicItem* target = FindObjectBySerial(randomSerial());
            if (object && target && target->HasCellShift() && object != player)
                object->AddToContainer(static_cast<CContainerItem*>(target), below(100), below(100), 0);
            break;
        }
        case 6: {
            // One time in three the player is the wearer; otherwise the serial comes from the
            // mobiles' range.
            CDynamicItem* target = below(3) == 0 ? player : FindObjectBySerial(1 + below(200));
            // The serial range does not prove the class, since the SetSerial branch can give an
            // item a mobile's serial. IsMobile must therefore be asked before the cast. Layers run
            // from 0 to 33, so 30 to 33 must be refused.
            if (object && target && target->IsMobile() && object != player)
                object->AttachToLayer(static_cast<CMobile*>(target), below(34));
            break;
        }
        case 7:
            // The object leaves its place but stays registered, so later rounds can find it
            // off-world and put it back.
            if (object && object != player)
                object->RemoveFromWorld();
            break;
        case 8:
            // The new serial may already be in use or belong to the other range, which gives
            // duplicates and mobiles with item serials.
            if (object && object != player)
                object->SetSerial(randomSerial());
            break;
        case 9:
            if (object && object != player)
                object->Destroy();
            break;
        case 10:
        case 11: {
            UpdateRecord r;
            r.serial = randomSerial();
            // One record in twenty carries a graphic from 0x4000 up, just past the last static
            // tile 0x3FFF. Otherwise items draw from the table and mobiles are 400.
            r.graphic = static_cast<uint16_t>(
                below(20) == 0 ? 0x4000 + below(10) : (r.serial & kItemSerialBit ? graphics[below(6)] : 400));
            r.graphicOffset = static_cast<int8_t>(below(3) - 1);
            r.amount = static_cast<uint16_t>(below(10));
            // 75 to 124 on both axes keeps updates near the player, whose own cells run from 90 to
            // 109.
            r.x = static_cast<int16_t>(75 + below(50));
            r.y = static_cast<int16_t>(75 + below(50));
            r.z = static_cast<int8_t>(below(20));
            r.direction = static_cast<uint8_t>(below(256));
            r.hue = static_cast<uint16_t>(below(4000));
            r.flags = static_cast<uint8_t>(below(256));
            UpdateWorldObject(r);
            break;
        }
        case 12: {
            ContainerRecord r;
            r.serial = randomSerial();
            r.graphic = static_cast<uint16_t>(graphics[below(6)]);
            r.amount = static_cast<uint16_t>(below(10));
            r.x = static_cast<int16_t>(below(100));
            r.y = static_cast<int16_t>(below(100));
            // One in eight goes to the player; the others may name a missing object, one that is
            // no container, or the item itself.
            r.containerSerial = below(8) == 0 ? player->GetSerial() : randomSerial();
            AddObjectToContainer(r);
            break;
        }
        case 13:
            now += 80;
            // The clocks are set before the refresh and the animation tick, so both work with the
            // new time.
            SetFrameClocks(now, 0);
            RefreshWorldObjects();
            TickAnimations();
            if (below(10) == 0)
                AgeSavedBarks();
            break;
        case 14:
            if (object && object->IsMobile() && object != player) {
                auto* mobile = static_cast<CMobile*>(object);
                // A mobile already dying is not killed a second time and plays an animation
                // instead. The corpse serial is 0 half the time and may otherwise match nothing.
                if (below(3) == 0 && !mobile->m_dying)
                    mobile->StartDeath(below(2) ? kItemSerialBit + below(2000) : 0, below(2));
                else
                    mobile->PlayAnimation(below(30), 1 + below(8), below(3), 1 + below(2), below(2), false);
            } else if (object && object != player) {
                object->AddOverheadText("soak", 0, 3, nullptr, below(4) == 0);
                if (below(2) == 0) {
                    // The texts are saved while the object that carries them still exists.
                    SaveOverheadTexts(object);
                    object->Destroy();
                }
            }
            break;
        default:
            if (below(4) == 0) {
                // The player moves, and the range refresh runs as when the range shrinks.
                player->MoveTo(90 + below(20), 90 + below(20), 0);
                // The view centre is copied after the move, so that the refresh measures from the
                // player's new cell.
                GetMapViewState().centerX = player->m_x;
                GetMapViewState().centerY = player->m_y;
                RefreshObjectsForRange();
            }
            break;
        }
        // The checks come after operations 999, 1999 and so on. The number in a failure marks the
        // end of the thousand in which the world broke, not the operation that broke it.
        if (op % 1000 == 999) {
            ASSERT_TRUE(CheckWorldInvariants(&problem)) << problem << " after operation " << op;
        }
    }
    ASSERT_TRUE(CheckWorldInvariants(&problem)) << problem;

    worldkit::DestroyAllWorldObjects();
    EXPECT_EQ(GetAnimatedObjectCount(), 0);
    SavedBarks().clear();
    EXPECT_EQ(GetObjectRegistry()->LiveCount(), liveAtStart - 1); // only the player of the soak was left
}

} // namespace
