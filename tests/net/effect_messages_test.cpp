// The effect, weather, animation, sequence and death messages through the dispatcher's entries:
// fields against hand-made bytes, objects named by serials that are items, mobiles or nothing,
// and messages cut short.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/status_gump.h"
#include "net/packet_manager.h"
#include "render/animated_objects.h"
#include "render/draw_grid.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/effects/missile_gump.h"
#include "world/party.h"
#include "world/target_lists.h"
#include "world/weather/weather.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// The player and the wolf have serials in the mobile range and the bag one in the item range, so
// the tests can name either kind, or use a serial that nothing carries.
constexpr uint32_t kPlayerSerial = 0x1000;
constexpr uint32_t kWolfSerial = 0x2001;
constexpr uint32_t kBagSerial = 0x40000010;

// Sets a player at (100, 100), a wolf four tiles to one side and a bag three tiles to the other.
// Effects are top-level gumps, so the tests deliver a message and then search the gump list for
// what it made.
class EffectMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetReportEcho(false);
        InstallClientWiring();
        ResetWeather();
        GetSession().playerSerial = kPlayerSerial;
        player_ = new CPlayerMobile(kPlayerSerial, 400, 0);
        player_->PlaceAt(100, 100, 0);
        wolf_ = new CMobile(kWolfSerial, 225, 0);
        wolf_->PlaceAt(96, 100, 0);
        bag_ = CreateServerObject(kBagSerial, 0x0E75, 0);
        bag_->PlaceAt(103, 100, 0);
    }
    void TearDown() override
    {
        // Sequences and weather are shut down before the gumps are deleted, and the gumps go
        // before the world objects, since mobiles and effects refer to each other.
        ShutdownEffectSequences();
        ShutdownWeather();
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) { delete gump; });
        GetPartyMembers().Clear();
        ResetAnimatedObjectsForTest();
        worldkit::DestroyAllWorldObjects();
    }
    static void Deliver(const Bytes& message) { GetMessageHandler(message[0])(Delivered(message)); }
    // Walks the list afresh on each call. The pointers do not own the effects, so a test that
    // deletes one has to call again.
    static std::vector<CMissileGump*> Effects()
    {
        std::vector<CMissileGump*> out;
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (auto* e = g->IsMissileGump() ? dynamic_cast<CMissileGump*>(g) : nullptr)
                out.push_back(e);
        return out;
    }
    // The 28 bytes of an effect message: type, source, target, graphic, the two places, then speed,
    // duration, reverse, ping-pong, fixed direction and explode.
    static Wire Effect(uint8_t id, uint8_t type, uint32_t source, uint32_t target, uint16_t graphic, int8_t fromZ,
        int8_t toZ, uint8_t fixedDirection = 0, uint8_t explode = 0)
    {
        // Speed 2 and duration 10 are the same for every effect built here. 0x70 ends after these
        // 28 bytes; for 0xC0 and 0xC7 the caller appends the further fields.
        Wire w(id);
        w.U8(type).U32(source).U32(target).U16(graphic);
        w.U16(110).U16(95).U8(uint8_t(fromZ)).U16(90).U16(105).U8(uint8_t(toZ));
        return w.U8(2).U8(10).U8(0).U8(0).U8(fixedDirection).U8(explode);
    }
    static void ScreenPoint(const EffectLocation& at, int& x, int& y)
    {
        const WorldDrawGrid& grid = GetWorldDrawGrid();
        // The isometric projection: a step in x or y moves 22 pixels on both screen axes, and a
        // step in z lifts by 4. For (110, 95, -3), y is 205 * 22 + 12 + 43 = 4565 before
        // scrolling.
        x = (at.x - at.y + GetDrawFacetWidth()) * 22 - grid.scrollX;
        y = (at.x + at.y) * 22 - 4 * at.z - grid.scrollY + 43;
    }

    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    CMobile* wolf_ = nullptr;
    CDynamicItem* bag_ = nullptr;
};

TEST_F(EffectMessagesTest, ObjectsThatAreNoMobileFallBackToTheGivenPlaces)
{
    // The source names an item, the target nothing: from place to place, the z signed.
    Deliver(Effect(0x70, 0, kBagSerial, 0, 5000, -3, -20).Fixed());
    ASSERT_EQ(Effects().size(), 1u);
    CMissileGump* e = Effects()[0];
    EXPECT_EQ(e->GetTargetMobile(), nullptr);
    int x = 0, y = 0;
    ScreenPoint({ 110, 95, -3 }, x, y);
    // Read as unsigned, the source z of -3 would be 253 and the picture would start 1024 pixels
    // higher.
    EXPECT_EQ(std::pair(e->x, e->y), std::pair(x, y));
    EXPECT_EQ(e->m_targetLocation.x, 90);
    EXPECT_EQ(e->m_targetLocation.y, 105);
    EXPECT_EQ(e->m_targetLocation.z, -20);
    EXPECT_EQ(e->m_hue, 0u);
    // Deleted so that the next search finds only the effect made after it.
    delete e;

    // A serial that names a mobile is used: toward the wolf.
    Deliver(Effect(0x70, 0, 0x7777, kWolfSerial, 5000, 0, 0).Fixed());
    ASSERT_EQ(Effects().size(), 1u);
    // The source 0x7777 names nothing and falls back to its place, while the target is still
    // resolved: the two ends are looked up independently.
    EXPECT_EQ(Effects()[0]->GetTargetMobile(), wolf_);
}

TEST_F(EffectMessagesTest, HuedAndParticleEffectsCarryHueAndRenderMode)
{
    // 0xC0 adds two 32-bit fields to the common 28 bytes: the hue, then the render mode.
    Deliver(Effect(0xC0, 2, 0, 0, 5000, 4, 0).U32(1153).U32(3).Fixed());
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->m_hue, 1153u);
    EXPECT_EQ(Effects()[0]->m_renderMode, 3u);
    EXPECT_TRUE(Effects()[0]->m_fixed);
    // The remaining time is the message's duration of 10, not yet counted down.
    EXPECT_EQ(Effects()[0]->m_remaining, 10);
    delete Effects()[0];
    // The particle form's last 13 bytes are read and not used; graphics 0 and 1 show nothing.
    const auto particle = [&](uint16_t graphic) {
        return Effect(0xC7, 3, kWolfSerial, 0, graphic, 0, 0)
            .U32(33)
            .U32(2)
            .U16(1)
            .U16(2)
            .U16(3)
            .U32(4)
            .U8(5)
            .U8(6)
            .U8(7);
    };
    Deliver(particle(1).Fixed());
    Deliver(particle(0).Fixed());
    EXPECT_TRUE(Effects().empty());
    Deliver(particle(5000).Fixed());
    ASSERT_EQ(Effects().size(), 1u);
    // Type 3 hangs the effect on its source, here the wolf, besides putting it in the gump list.
    EXPECT_EQ(wolf_->m_effects, Effects()[0]);
    EXPECT_EQ(Effects()[0]->m_hue, 33u);
}

TEST_F(EffectMessagesTest, TheDragPictureFliesFromAContainerToAMobileAndFollowsIt)
{
    // graphic, offset, two unused words, source serial and place, target serial and place.
    const auto drag = [](uint32_t source, uint32_t target, int8_t toZ) {
        return Wire(0x23)
            .U16(0x0EED)
            .U8(2)
            .U16(0)
            .U16(0)
            .U32(source)
            .U16(103)
            .U16(100)
            .U8(0)
            .U32(target)
            .U16(96)
            .U16(100)
            .U8(uint8_t(toZ))
            .Fixed();
    };
    Deliver(drag(kBagSerial, kWolfSerial, 0));
    ASSERT_EQ(Effects().size(), 1u);
    CMissileGump* e = Effects()[0];
    // The picture is the graphic plus the offset: 0x0EED + 2 = 0x0EEF.
    EXPECT_EQ(e->m_currentGraphic, 0x0EEF);
    EXPECT_EQ(e->GetTargetMobile(), wolf_);
    EXPECT_EQ(e->m_pixelsPerUpdate, (5 + 3) * 2); // speed 5
    EXPECT_EQ(e->m_heading, 0); // one unturned picture
    EXPECT_FALSE(e->m_explode);
    // Kept before the wolf moves. The update has to take the target from the mobile's present
    // place, not from the place in the message.
    const int targetX = e->m_targetScreenX;
    wolf_->MoveTo(96, 104, 0);
    UpdateGumps();
    EXPECT_NE(e->m_targetScreenX, targetX);
    delete e;
    // Never recorded, even while a sequence records; a negative z lies below the ground.
    ApplySequenceMessage(0);
    // Serials 0 on both ends, so the flight uses the given places. The byte 0xF6 has to be read as
    // -10, not 246.
    Deliver(drag(0, 0, -10));
    ASSERT_EQ(Effects().size(), 1u);
    EXPECT_EQ(Effects()[0]->m_targetLocation.z, -10);
    // The effect is already in the gump list, and the open recording has no step from it.
    EXPECT_TRUE(GetRecordingSequence()->Steps().empty());
}

TEST_F(EffectMessagesTest, SequenceWeatherAndAnimationMessagesReachTheWorld)
{
    Deliver(Wire(0x7B).U8(0).Fixed());
    ASSERT_NE(GetRecordingSequence(), nullptr);
    Deliver(Effect(0x70, 2, 0, 0, 5000, 0, 0).Fixed());
    Deliver(Wire(0x6E).U32(kWolfSerial).U16(12).U16(5).U16(1).U8(0).U8(0).U8(3).Fixed());
    // While the recording is open, the effect and the animation are stored as steps in order of
    // arrival instead of being played.
    ASSERT_EQ(GetRecordingSequence()->Steps().size(), 2u);
    EXPECT_EQ(GetRecordingSequence()->Steps()[1].type, kStepAnimation);
    EXPECT_EQ(GetRecordingSequence()->Steps()[1].animation[2], 3); // the frame delay
    Deliver(Wire(0x7B).U8(1).Fixed());
    EXPECT_EQ(GetRecordingSequence(), nullptr);
    // Ending the sequence plays the stored steps, and the recorded effect now stands in the gump
    // list.
    EXPECT_EQ(Effects().size(), 1u);

    // Animations: a mobile plays it; an item serial and one that names nothing are dropped.
    Deliver(Wire(0x6E).U32(kWolfSerial).U16(8).U16(4).U16(2).U8(1).U8(0).U8(1).Fixed());
    EXPECT_TRUE(wolf_->m_animation.running);
    EXPECT_EQ(wolf_->m_animation.action, 8);
    EXPECT_EQ(wolf_->m_animation.frameCount, 4);
    EXPECT_EQ(wolf_->m_animation.repeatCount, 2);
    // Backward comes from the first byte after the three words; the last byte is the delay.
    EXPECT_TRUE(wolf_->m_animation.backward);
    EXPECT_EQ(wolf_->m_animation.delay, 1);
    Deliver(Wire(0x6E).U32(kBagSerial).U16(8).U16(4).U16(2).U8(1).U8(0).U8(1).Fixed());
    Deliver(Wire(0x6E).U32(0x5555).U16(8).U16(4).U16(2).U8(1).U8(0).U8(1).Fixed());

    // Weather: rain; type 254 changes nothing shown.
    Deliver(Wire(0x65).U8(0).U8(30).U8(0).Fixed());
    EXPECT_EQ(GetWeatherStatus().state, kWeatherRain);
    EXPECT_EQ(GetWeatherStatus().liveCount, 23);
    Deliver(Wire(0x65).U8(254).U8(0).U8(uint8_t(-5)).Fixed());
    // Type 254 carries a count of 0, yet both the live count of 23 and the target of 30 from the
    // rain message stay.
    EXPECT_EQ(GetWeatherStatus().liveCount, 23);
    EXPECT_EQ(GetWeatherStatus().targetCount, 30);
}

TEST_F(EffectMessagesTest, ADeathStartsTheDyingAndClosesTheStatusBarUnlessInTheParty)
{
    auto* bar = new CStatusGump(wolf_, kWolfSerial, false);
    bar->AddToParent(nullptr);
    // The bar has to be linked to the wolf beforehand, since the checks below show that the death
    // removes both the link and the bar.
    ASSERT_EQ(wolf_->m_attachedGumps[0], bar);
    SetSelectedTarget(wolf_);
    ASSERT_EQ(GetSelectedTargetSerial(), kWolfSerial);
    Deliver(Wire(0xAF).U32(kWolfSerial).U32(0x40000500).U32(0).Fixed());
    // The dying mobile keeps its object but gets a changed serial, so the old serial no longer
    // names it.
    EXPECT_EQ(wolf_->GetSerial(), kWolfSerial | kDyingSerialBit);
    EXPECT_TRUE(wolf_->m_dying);
    // The link ties the corpse's serial to the changed serial, not to the one in the message.
    EXPECT_TRUE(IsInDeathLinks(0x40000500, kWolfSerial | kDyingSerialBit));
    EXPECT_EQ(wolf_->m_attachedGumps[0], nullptr);
    // The bar may be freed by now, so it is only asked about by address and not used.
    EXPECT_FALSE(IsValidGump(bar));
    EXPECT_EQ(GetSelectedTargetSerial(), 0u);

    // A party member keeps his bar.
    auto* friendly = new CMobile(0x2002, 400, 0);
    friendly->PlaceAt(98, 98, 0);
    // Entered before the death arrives; party membership is the one thing expected to save this
    // bar.
    GetPartyMembers().members[1].serial = 0x2002;
    auto* kept = new CStatusGump(friendly, 0x2002, false);
    kept->AddToParent(nullptr);
    Deliver(Wire(0xAF).U32(0x2002).U32(0).U32(1).Fixed());
    EXPECT_TRUE(IsValidGump(kept));
    // Membership spares the bar only; the dying itself starts as for the wolf.
    EXPECT_TRUE(friendly->m_dying);
}

TEST_F(EffectMessagesTest, ADeathOfThePlayerAndMessagesCutShortAreDropped)
{
    Deliver(Wire(0xAF).U32(kPlayerSerial).U32(0x40000501).U32(0).Fixed());
    EXPECT_EQ(player_->GetSerial(), kPlayerSerial);
    EXPECT_FALSE(player_->m_dying);
    // The message is dropped with a report, not silently.
    EXPECT_NE(GetLastReportText().find("for the player"), std::string::npos);

    // Each handler gets nothing but its id byte, handed over directly without Delivered, so every
    // field read would lie past the end.
    for (uint8_t id : { 0x23, 0x65, 0x6E, 0x70, 0x7B, 0xAF, 0xC0, 0xC7 })
        GetMessageHandler(id)(Bytes { id });
    EXPECT_TRUE(Effects().empty());
    EXPECT_EQ(GetRecordingSequence(), nullptr);
    EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
}

} // namespace
