// A randomised soak of the object store: creation, moves, containers, layers and destruction in
// any order, with every object checked to stand in exactly one place.

#include <random>

#include <gtest/gtest.h>

#include "app/utilities.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

TEST(WorldSoakTest, HundredThousandOperationsKeepEveryObjectInOnePlace)
{
    worldkit::WorldEnvironment env;
    env.Tile(3701).flags = kTileFlagContainer;
    env.Tile(3702).flags = kTileFlagGivesLight;
    env.Tile(3703).flags = kTileFlagFoliage | kTileFlagStackable;

    std::mt19937 rng(20240611);
    auto below = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    // Serials are drawn from small ranges so that lookups hit, miss and meet duplicates.
    auto randomSerial = [&]() -> uint32_t { return below(4) == 0 ? 1 + below(200) : kItemSerialBit + below(2000); };
    const int graphics[] = { 100, 3701, 3702, 3703, kCorpseGraphic, 3834 };

    auto* player = new CPlayerMobile(0x7FFF0000, 400, 0);
    player->PlaceAt(100, 100, 0);
    const size_t liveAtStart = GetObjectRegistry()->LiveCount();

    const char* problem = nullptr;
    for (int op = 0; op < 100000; ++op) {
        CDynamicItem* object = FindObjectBySerial(randomSerial());
        switch (below(10)) {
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
            CDynamicItem* target = FindObjectBySerial(randomSerial());
            if (object && target && target->HasCellShift() && object != player)
                object->AddToContainer(static_cast<CContainerItem*>(target), below(100), below(100), 0);
            break;
        }
        case 6: {
            CDynamicItem* target = below(3) == 0 ? player : FindObjectBySerial(1 + below(200));
            if (object && target && target->IsMobile() && object != player)
                object->AttachToLayer(static_cast<CMobile*>(target), below(34));
            break;
        }
        case 7:
            if (object && object != player)
                object->RemoveFromWorld();
            break;
        case 8:
            if (object && object != player)
                object->SetSerial(randomSerial());
            break;
        default:
            if (object && object != player)
                object->Destroy();
            break;
        }
        if (op % 1000 == 999) {
            ASSERT_TRUE(CheckWorldInvariants(&problem)) << problem << " after operation " << op;
        }
    }
    ASSERT_TRUE(CheckWorldInvariants(&problem)) << problem;

    worldkit::DestroyAllWorldObjects();
    EXPECT_EQ(GetObjectRegistry()->LiveCount(), liveAtStart - 1); // only the player of the soak was left
}

} // namespace
