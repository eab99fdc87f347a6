// The order worn layers are drawn in and the rules by which one worn item hides another.

#include <array>
#include <vector>

#include <gtest/gtest.h>

#include "render/equipment_order.h"
#include "testkit/worldkit/world_env.h"
#include "world/object_pools.h"
#include "world/world_objects.h"

namespace {

class EquipmentOrderTest : public ::testing::Test {
protected:
    // Wears an item whose graphic is 1000 + layer and whose animation id is `anim`.
    void Wear(int layer, int anim, int graphic = 0)
    {
        graphic = graphic ? graphic : 1000 + layer;
        env.Tile(graphic).animation = static_cast<uint16_t>(anim);
        CDynamicItem* item = AllocDynamicItem(0x40000000u + static_cast<uint32_t>(items.size()) + 1, graphic, 0);
        items.push_back(item);
        worn[static_cast<size_t>(layer)] = item;
    }
    int Position(const EquipmentOrder& order, int layer)
    {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == layer)
                return static_cast<int>(i);
        return -1;
    }

    worldkit::WorldEnvironment env;
    std::array<CDynamicItem*, kLayerCount> worn {};
    std::vector<CDynamicItem*> items;
};

TEST_F(EquipmentOrderTest, WorldOrdersByFacing)
{
    EXPECT_EQ(GetWorldEquipmentOrder(0, false)[24], 20);
    EXPECT_EQ(GetWorldEquipmentOrder(1, false)[24], 2);
    EXPECT_EQ(GetWorldEquipmentOrder(3, false)[1], 20);
    EXPECT_EQ(GetWorldEquipmentOrder(6, false), GetWorldEquipmentOrder(7, false));
    // The alternate set brings layer 13 forward to the second place (after 20 in the south-east list).
    const EquipmentOrder& alt = GetWorldEquipmentOrder(0, true);
    EXPECT_EQ(alt[0], 25);
    EXPECT_EQ(alt[1], 13);
    EXPECT_EQ(alt[6], 8);
    EXPECT_EQ(GetWorldEquipmentOrder(3, true)[2], 13);
    Wear(13, 923);
    EXPECT_TRUE(UsesAlternateEquipmentOrder(worn.data()));
}

TEST_F(EquipmentOrderTest, PaperdollOrderMoves)
{
    EquipmentOrder order;
    BuildEquipmentDrawOrder(order, worn.data());
    EXPECT_EQ(order[0], 20);
    EXPECT_EQ(order[24], 25);

    // A long skirt (920) with a shirt moves the legs to the shirt's other side; 568 goes after 12,
    // 896 after 22.
    Wear(5, 700);
    Wear(4, 920);
    Wear(17, 568);
    Wear(20, 896);
    BuildEquipmentDrawOrder(order, worn.data());
    EXPECT_EQ(Position(order, 4) + 1, Position(order, 5));
    EXPECT_EQ(Position(order, 17), Position(order, 12) + 1);
    EXPECT_EQ(Position(order, 20), Position(order, 22) + 1);

    // The default list draws 19 before 13; a layer-13 item with animation 538 chooses the second.
    EXPECT_LT(Position(order, 19), Position(order, 13));
    Wear(13, 538);
    BuildEquipmentDrawOrder(order, worn.data());
    EXPECT_GT(Position(order, 19), Position(order, 13));
}

TEST_F(EquipmentOrderTest, MoveLayerAfter)
{
    EquipmentOrder order = GetWorldEquipmentOrder(0, false);
    MoveLayerAfter(order, 1, 5); // backwards
    EXPECT_EQ(order[1], 5);
    EXPECT_EQ(order[2], 1);
    MoveLayerAfter(order, 5, 21); // forwards
    EXPECT_EQ(order[Position(order, 21) + 1], 5);
    const EquipmentOrder before = order;
    MoveLayerAfter(order, 7, 7);
    MoveLayerAfter(order, 7, 99);
    EXPECT_EQ(order, before);
}

TEST_F(EquipmentOrderTest, CoveringRules)
{
    EXPECT_FALSE(IsEquipmentLayerCovered(13, worn.data()));
    Wear(22, 600); // a robe
    EXPECT_TRUE(IsEquipmentLayerCovered(13, worn.data()));
    EXPECT_TRUE(IsEquipmentLayerCovered(19, worn.data()));
    EXPECT_FALSE(IsEquipmentLayerCovered(6, worn.data()));
    Wear(22, 600, 8270); // the hooded robe hides the hat and the hair
    EXPECT_TRUE(IsEquipmentLayerCovered(6, worn.data()));
    EXPECT_TRUE(IsEquipmentLayerCovered(11, worn.data()));

    Wear(4, 491); // a kilt
    EXPECT_TRUE(IsEquipmentLayerCovered(4, worn.data())); // under a robe other than 553
    Wear(22, 553);
    EXPECT_FALSE(IsEquipmentLayerCovered(4, worn.data()));
    Wear(23, 455);
    EXPECT_TRUE(IsEquipmentLayerCovered(23, worn.data()));
    Wear(24, 600);
    EXPECT_TRUE(IsEquipmentLayerCovered(4, worn.data()));
    EXPECT_TRUE(IsEquipmentLayerCovered(3, worn.data()));
    EXPECT_FALSE(IsEquipmentLayerCovered(1, worn.data()));
}

TEST_F(EquipmentOrderTest, NotorietyHues)
{
    auto* mobile = new CMobile(0x10, 400, 0);
    const int expected[] = { 0, 89, 63, 946, 946, 144, 34, 53, 0, 0 };
    for (int n = 0; n < 10; ++n) {
        mobile->m_notoriety = n;
        EXPECT_EQ(GetNotorietyHue(mobile), expected[n]) << n;
    }
    EXPECT_EQ(GetNotorietyHue(nullptr), 0);
}

} // namespace
