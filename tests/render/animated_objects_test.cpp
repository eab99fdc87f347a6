// Server-ordered animations: frames forwards and backwards, repeats, bouncing, pacing by the delay,
// and the end of a death.

#include <vector>

#include <gtest/gtest.h>

#include "render/animated_objects.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Plays animations on one mobile and records what it shows. The list of animated objects outlives
// a single test, so it is emptied before the mobile is made and again afterwards.
class AnimatedObjectsTest : public ::testing::Test {
protected:
    AnimatedObjectsTest()
    {
        ResetAnimatedObjectsForTest();
        mobile = new CMobile(0x20, 400, 0);
        mobile->PlaceAt(100, 100, 0);
    }
    // Runs before the members are destroyed, so the list is emptied while the world is still
    // there.
    ~AnimatedObjectsTest() override { ResetAnimatedObjectsForTest(); }

    // (action + repeat index, frame) after each step until the animation ends.
    std::vector<std::pair<int, int>> Run(int action, int frames, int repeats, bool backward, bool bounce)
    {
        // The third argument is the delay; 0 leaves pacing out, as the loop steps the mobile
        // directly.
        mobile->PlayAnimation(action, frames, 0, repeats, backward, bounce);
        std::vector<std::pair<int, int>> shown;
        // The state is recorded before each step, so the starting frame is included. The limit of
        // 100 stops an animation that would never leave the list.
        for (int guard = 0; guard < 100 && IsAnimatedObject(mobile); ++guard) {
            shown.push_back(
                { mobile->m_animation.action + mobile->m_animation.repeatCounter, mobile->m_animation.frame });
            mobile->StepAnimation();
        }
        return shown;
    }
    // The expected result of a single pass, in which the action stays the same.
    static std::vector<std::pair<int, int>> Frames(int action, std::initializer_list<int> frames)
    {
        std::vector<std::pair<int, int>> out;
        for (int f : frames)
            out.push_back({ action, f });
        return out;
    }

    // A member is built before the constructor body runs, so the world exists when the mobile is
    // created.
    worldkit::WorldEnvironment env;
    CMobile* mobile = nullptr;
};

TEST_F(AnimatedObjectsTest, ForwardsBouncingAndBackwards)
{
    EXPECT_EQ(Run(9, 5, 1, false, false), Frames(9, { 0, 1, 2, 3, 4 }));
    EXPECT_FALSE(mobile->m_animation.running);
    // The turning frame 4 is shown once, so five frames bounce in 2 * 5 - 1 = 9 steps.
    EXPECT_EQ(Run(9, 5, 1, false, true), Frames(9, { 0, 1, 2, 3, 4, 3, 2, 1, 0 }));
    // A backward pass starts at the last frame, 4 - 1 = 3.
    EXPECT_EQ(Run(9, 4, 1, true, false), Frames(9, { 3, 2, 1, 0 }));
    EXPECT_EQ(Run(9, 3, 1, true, true), Frames(9, { 2, 1, 0, 1, 2 }));
}

TEST_F(AnimatedObjectsTest, EachRepeatAdvancesTheAction)
{
    // The first number is the action plus the repeat counter, 5 + 0, 5 + 1 and 5 + 2, with two
    // frames each.
    const std::vector<std::pair<int, int>> expected = { { 5, 0 }, { 5, 1 }, { 6, 0 }, { 6, 1 }, { 7, 0 }, { 7, 1 } };
    EXPECT_EQ(Run(5, 2, 3, false, false), expected);
}

TEST_F(AnimatedObjectsTest, DamagedOrdersStillEnd)
{
    // No passes and no frames count as one of each.
    EXPECT_EQ(Run(4, 0, 0, false, false).size(), 1u);
    // Zero repeats still give one full backward pass over frames 2, 1 and 0.
    EXPECT_EQ(Run(4, 3, 0, true, false).size(), 3u);
}

TEST_F(AnimatedObjectsTest, TheTickStepsOnceTheDelayHasPassed)
{
    // A delay of 2 with five frames: eight ticks reach only frame 2, so the mobile is still listed
    // afterwards.
    mobile->PlayAnimation(4, 5, 2, 1, false, false);
    std::vector<int> frames;
    for (int tick = 0; tick < 8; ++tick) {
        TickAnimatedObjects();
        frames.push_back(mobile->m_animation.frame);
    }
    // The counter must pass the delay: the first step on the fourth tick, then every fourth.
    EXPECT_EQ(frames, (std::vector<int> { 0, 0, 0, 1, 1, 1, 1, 2 }));
    // The mobile is already in the list, and adding it again must not make a second entry.
    AddAnimatedObject(mobile);
    EXPECT_EQ(GetAnimatedObjectCount(), 1);
}

TEST_F(AnimatedObjectsTest, TheEndOfADeathLetsTheCorpseBeDrawn)
{
    CDynamicItem* corpse = CreateServerObject(0x40000050, kCorpseGraphic, 0);
    corpse->PlaceAt(100, 101, 0);
    mobile->StartDeath(0x40000050, 0);
    // Read after StartDeath, because the link is looked up by the serial the mobile has from then
    // on. The local copy also lets the last check do without the mobile once it has been removed.
    const uint32_t dyingSerial = mobile->GetSerial();
    ASSERT_TRUE(IsInDeathLinks(0x40000050, dyingSerial));
    EXPECT_EQ(RemoveAnimatedObject(mobile, true), 1);
    EXPECT_FALSE(IsInDeathLinks(0x40000050, dyingSerial));

    // The player's own death keeps its link.
    auto* player = new CPlayerMobile(0x30, 400, 0);
    player->PlaceAt(102, 102, 0);
    player->StartDeath(0, 0);
    // The result tells the two cases apart: 1 when a corpse link was released, 0 for the player.
    EXPECT_EQ(RemoveAnimatedObject(player, true), 0);
}

} // namespace
