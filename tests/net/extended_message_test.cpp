// The extended message's sub-commands under the installed handler: walk keys by link, the windows
// closed by kind and serial, the dead flag, the movement mode, and counts that reach past the end.

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/session.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/property_cache.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/status_gump.h"
#include "net/connection_registry.h"
#include "net/packet_manager.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/storage_reuse.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Wire;

class ExtendedMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        player_ = new CPlayerMobile(0x1000, 400, 0);
        player_->PlaceAt(100, 100, 0);
        other_ = new CMobile(0x2000, 400, 0);
        other_->PlaceAt(101, 100, 0);
    }
    void TearDown() override
    {
        CloseAllGumpsExceptView();
        if (link_) {
            link_->connection = nullptr;
            DestroyShardLink(link_);
        }
        SetCurrentShardLink(nullptr);
        worldkit::DestroyAllWorldObjects();
    }
    static void Deliver(uint16_t sub, const std::function<void(Wire&)>& payload)
    {
        Wire w(0xBF, true);
        w.U16(sub);
        payload(w);
        const Bytes message = fakeshard::Delivered(w.Var());
        ASSERT_NE(GetMessageHandler(0xBF), nullptr);
        GetMessageHandler(0xBF)(message);
    }
    CStatusGump* StatusOf(CWorldObject* owner)
    {
        auto* mobile = dynamic_cast<CMobile*>(owner);
        auto* gump = new CStatusGump(mobile, mobile ? mobile->GetSerial() : 0, true);
        gump->AddToParent(nullptr, 0);
        return gump;
    }
    static int CountStatusGumps()
    {
        int n = 0;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            n += g->IsStatusGump() ? 1 : 0;
        return n;
    }

    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    CMobile* other_ = nullptr;
    CShardLink* link_ = nullptr;
};

TEST_F(ExtendedMessageTest, WalkKeysGoToThePlayerOrToTheSecondaryLinkThatSentThem)
{
    auto five = [](Wire& w) {
        for (uint32_t k = 1; k <= 5; ++k)
            w.U32(k * 11);
    };
    Deliver(0x01, five);
    EXPECT_EQ(player_->m_walkKeys[0], 11u);
    EXPECT_EQ(player_->m_walkKeys[4], 55u);

    // All five slots used: one more key is not pushed.
    Deliver(0x02, [](Wire& w) { w.U32(99); });
    for (uint32_t key : player_->m_walkKeys)
        EXPECT_NE(key, 99u);

    // Over a link that is not the game connection only that link's keys change.
    auto link = std::make_unique<CShardLink>();
    link->connection = reinterpret_cast<CGameConnection*>(&link); // any connection but the primary
    link_ = AddShardLink(std::move(link));
    SetCurrentShardLink(link_);
    Deliver(0x01, [](Wire& w) {
        for (uint32_t k = 1; k <= 5; ++k)
            w.U32(k * 7);
    });
    EXPECT_EQ(link_->walkKeys[2], 21u);
    EXPECT_EQ(player_->m_walkKeys[2], 33u);
}

TEST_F(ExtendedMessageTest, CloseWindowsByKindAndSerial)
{
    StatusOf(player_);
    StatusOf(other_);
    StatusOf(other_);
    auto* paperdoll = new CPaperdollGump(0, 0, nullptr, other_, "", false);
    paperdoll->AddToParent(nullptr, 0);

    // Kind 2 with a serial: only that mobile's status gumps, every one of them.
    Deliver(0x16, [](Wire& w) { w.U32(2).U32(0x2000); });
    EXPECT_EQ(CountStatusGumps(), 1);
    EXPECT_TRUE(IsValidGump(paperdoll));
    // An unknown kind closes nothing; kind 2 with serial 0 closes every status gump.
    Deliver(0x16, [](Wire& w) { w.U32(13).U32(0); });
    EXPECT_EQ(CountStatusGumps(), 1);
    Deliver(0x16, [](Wire& w) { w.U32(2).U32(0); });
    EXPECT_EQ(CountStatusGumps(), 0);
    EXPECT_TRUE(IsValidGump(paperdoll));
}

// The mobile of a paperdoll goes (0x1D) and the next one comes in its block (0x78): the doll still
// belongs to the serial it was opened for, not to the newcomer.
TEST_F(ExtendedMessageTest, AWindowBelongsToItsSerialNotToTheObjectMadeInItsOwnersBlock)
{
    auto* paperdoll = new CPaperdollGump(0, 0, nullptr, other_, "", false);
    paperdoll->AddToParent(nullptr, 0);
    const void* block = other_;
    GetMessageHandler(0x1D)(Wire(0x1D).U32(0x2000).Fixed());
    other_ = nullptr;
    GetMessageHandler(0x78)(fakeshard::Delivered(
        Wire(0x78, true).U32(0x3000).U16(400).U16(102).U16(100).U8(0).U8(0).U16(0).U8(0).U8(1).U32(0).Var()));
    CDynamicItem* next = FindObjectBySerial(0x3000);
    ASSERT_NE(next, nullptr);
    ASSERT_MADE_IN_SAME_BLOCK(next, block);

    Deliver(0x16, [](Wire& w) { w.U32(1).U32(0x3000); });
    EXPECT_TRUE(IsValidGump(paperdoll));
    Deliver(0x16, [](Wire& w) { w.U32(1).U32(0x2000); });
    EXPECT_FALSE(IsValidGump(paperdoll));
}

TEST_F(ExtendedMessageTest, PropertyRevisionQueuesTheSerialAndPicksTheExtendedRequestForm)
{
    ResetPropertyCacheForTest();
    PropertyRequestForm() = 1;
    Deliver(0x10, [](Wire& w) { w.U32(0x40000001).U32(7); });
    EXPECT_EQ(PropertyRequestForm(), 0);
    EXPECT_TRUE(IsPropertyRequestPending(0x40000001));
    EXPECT_EQ(PendingPropertyRequestCount(), 1u);

    // A revision cut short is dropped.
    PropertyRequestForm() = 1;
    Deliver(0x10, [](Wire& w) { w.U32(0x40000002); });
    EXPECT_EQ(PropertyRequestForm(), 1);
    EXPECT_EQ(PendingPropertyRequestCount(), 1u);
    ResetPropertyCacheForTest();
}

TEST_F(ExtendedMessageTest, SmallSubCommandsAndShortPayloads)
{
    // 0x19: the dead flag of a known mobile; an unknown serial changes nothing.
    Deliver(0x19, [](Wire& w) { w.U8(1).U32(0x2000).U8(1); });
    EXPECT_TRUE(other_->IsDead());
    Deliver(0x19, [](Wire& w) { w.U8(2).U32(0x2000).U8(0).U8(0x3F); });
    EXPECT_FALSE(other_->IsDead());
    Deliver(0x19, [](Wire& w) { w.U8(1).U32(0x7777).U8(1); });
    // With type 2, the lock byte goes to the status gump that shows the mobile (strength in bits
    // 4-5, dexterity 2-3, intelligence 0-1); a lock of 3 leaves all three as they are.
    CStatusGump* bar = StatusOf(other_);
    Deliver(0x19, [](Wire& w) { w.U8(2).U32(0x2000).U8(0).U8(0x18); });
    EXPECT_EQ(std::vector<int>(bar->lockStates, bar->lockStates + 3), (std::vector<int> { 1, 2, 0 }));
    Deliver(0x19, [](Wire& w) { w.U8(2).U32(0x2000).U8(0).U8(0x1B); });
    EXPECT_EQ(std::vector<int>(bar->lockStates, bar->lockStates + 3), (std::vector<int> { 1, 2, 0 }));

    // 0x26: the movement mode byte.
    Deliver(0x26, [](Wire& w) { w.U8(2); });
    EXPECT_EQ(player_->m_movementMode, 2);

    // Counts and fields past the end read as 0 and end the reading: nothing hangs or changes.
    Deliver(0x18, [](Wire& w) { w.U32(0xFFFFFFFF).U32(1); });
    Deliver(0x01, [](Wire& w) { w.U32(5); });
    EXPECT_EQ(player_->m_walkKeys[0], 5u);
    EXPECT_EQ(player_->m_walkKeys[1], 0u);
    // Sub-commands nobody owns yet and unknown ones are taken without effect.
    for (uint16_t sub : { 0x03, 0x06, 0x14, 0x1B, 0x20, 0x22, 0x27, 0x29, 0x7F })
        Deliver(sub, [](Wire& w) { w.U32(1); });
    EXPECT_EQ(player_->m_movementMode, 2);
}

} // namespace
