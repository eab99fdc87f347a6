// Effect sequences: what a recording keeps, how often and in which order it plays, what a step
// waits for, and what happens to steps whose mobiles are gone.

#include <string>
#include <vector>

#include "app/report.h"
#include "gump/message_box.h"
#include "render/animated_objects.h"
#include "tests/world/effects/effects_fixture.h"

namespace effects_test {
namespace {

    using namespace datakit::effects;

    class SequenceTest : public EffectsTest {
    protected:
        void SetUp() override
        {
            EffectsTest::SetUp();
            ResetAnimatedObjectsForTest();
            (void)TakeShownMessageBoxes();
        }
        void TearDown() override
        {
            ResetAnimatedObjectsForTest();
            EffectsTest::TearDown();
        }
        static void FixedAt(int dx, uint16_t graphic, uint8_t duration)
        {
            CreateEffect(kEffectFixedAtLocation, nullptr, nullptr, graphic, { kPlayerX + dx, kPlayerY, 0 }, {}, 10,
                duration, 0, 0, 0, 0);
        }
        static void Sound(int id)
        {
            EffectStep step;
            step.type = kStepSound;
            step.sound = static_cast<uint16_t>(id);
            step.source = { kPlayerX, kPlayerY, 0 };
            GetRecordingSequence()->AddStep(step);
        }
        // What is shown, update by update: the graphic of the front effect, or 0.
        static std::vector<int> Shown(int updates)
        {
            std::vector<int> shown;
            for (int i = 0; i < updates; ++i) {
                const std::vector<CMissileGump*> effects = Effects();
                shown.push_back(effects.empty() ? 0 : effects[0]->m_firstGraphic);
                Updates(1);
            }
            return shown;
        }
        static size_t TracedSounds()
        {
            size_t count = 0;
            for (const std::string& call : TakeHookTrace())
                count += call.rfind("PlaySoundAt", 0) == 0 ? 1 : 0;
            return count;
        }
    };

    TEST_F(SequenceTest, ARecordingPlaysItsStepsInTurnAsOftenAsAsked)
    {
        ApplySequenceMessage(0);
        FixedAt(0, kSparkles, 2);
        FixedAt(1, kFireColumn, 3);
        // Nothing is shown while the sequence records.
        EXPECT_TRUE(Effects().empty());
        ASSERT_EQ(GetRecordingSequence()->Steps().size(), 2u);
        EXPECT_EQ(GetRecordingSequence()->Steps()[1].type, kStepFixedAtLocation);

        ApplySequenceMessage(3);
        EXPECT_EQ(GetRecordingSequence(), nullptr);
        // Each effect plays its duration; the next starts when it ends, three passes in all.
        const int a = kSparkles, b = kFireColumn;
        EXPECT_EQ(Shown(17), (std::vector<int> { a, a, b, b, b, a, a, b, b, b, a, a, b, b, b, 0, 0 }));
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, SoundsDoNotWaitAndAWholePassOfThemPlaysAtOnce)
    {
        SetHookTracing(true);
        ApplySequenceMessage(0);
        for (int i = 0; i < 500; ++i)
            Sound(100 + i % 7);
        ApplySequenceMessage(255);
        // 500 sounds, 255 times over, in one go; the sequence is gone at once.
        EXPECT_EQ(TracedSounds(), 500u * 255u);
        EXPECT_EQ(CountEffectSequences(), 0);

        // Sounds between effects play as their turn comes, without waiting.
        ApplySequenceMessage(0);
        Sound(5);
        FixedAt(0, kSparkles, 2);
        Sound(6);
        Sound(7);
        ApplySequenceMessage(2);
        EXPECT_EQ(TracedSounds(), 1u);
        Updates(2);
        EXPECT_EQ(TracedSounds(), 3u); // the first pass's last two, then the second pass's first
        Updates(2);
        EXPECT_EQ(TracedSounds(), 2u);
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, StepsOfMobilesThatAreGoneAreSkipped)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        ApplySequenceMessage(0);
        CreateEffect(kEffectFixedOnMobile, wolf, nullptr, kSparkles, {}, {}, 10, 4, 0, 0, 0, 0);
        // Recorded without the mobile it needs: skipped when played.
        CreateEffect(kEffectLightning, nullptr, nullptr, 0, {}, {}, 0, 0, 0, 0, 0, 0);
        FixedAt(0, kFireColumn, 2);
        ASSERT_EQ(GetRecordingSequence()->Steps().size(), 3u);
        wolf->Destroy();
        ApplySequenceMessage(1);
        // The wolf's step and the empty lightning are passed over at once: the fire plays now.
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(Effects()[0]->m_firstGraphic, kFireColumn);
        Updates(2);
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, OnlyOneRecordingAtATimeAndNoEndWithoutOne)
    {
        ApplySequenceMessage(0);
        FixedAt(0, kSparkles, 2);
        const CEffectSequence* first = GetRecordingSequence();
        ApplySequenceMessage(0);
        EXPECT_EQ(GetRecordingSequence(), first);
        EXPECT_EQ(first->Steps().size(), 1u);
        ApplySequenceMessage(1);
        ApplySequenceMessage(4);
        EXPECT_EQ(TakeShownMessageBoxes(), (std::vector<std::string> { "already sequencing!", "not sequencing!" }));
        // A recording of nothing ends at once.
        Updates(2);
        ApplySequenceMessage(0);
        ApplySequenceMessage(9);
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, AnEndlessRecordingKeepsItsFirstStepsOnly)
    {
        SetReportEcho(false);
        ApplySequenceMessage(0);
        for (size_t i = 0; i < kMaxSequenceSteps + 50; ++i)
            FixedAt(0, kSparkles, 1);
        EXPECT_EQ(GetRecordingSequence()->Steps().size(), kMaxSequenceSteps);
        EXPECT_NE(GetLastReportText().find("step dropped"), std::string::npos);
        // 255 passes of them play one effect at a time.
        ApplySequenceMessage(255);
        EXPECT_EQ(Effects().size(), 1u);
        Updates(3000);
        EXPECT_EQ(Effects().size(), 1u);
        EXPECT_EQ(CountEffectSequences(), 1);
    }

    TEST_F(SequenceTest, AnAnimationStepWaitsForTheAnimationsEnd)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        ApplySequenceMessage(0);
        wolf->PlayAnimation(2, 3, 0, 5, true, true);
        FixedAt(0, kSparkles, 2);
        EXPECT_FALSE(wolf->m_animation.running);
        ApplySequenceMessage(1);
        // The recorded action, frame count and delay from frame 0; the repeat count, reverse and
        // bounce are not applied.
        EXPECT_TRUE(wolf->m_animation.running);
        EXPECT_EQ(wolf->m_animation.action, 2);
        EXPECT_EQ(wolf->m_animation.frame, 0);
        EXPECT_FALSE(wolf->m_animation.backward);
        EXPECT_TRUE(Effects().empty());
        for (int i = 0; i < 20 && wolf->m_animation.running; ++i)
            TickAnimatedObjects();
        EXPECT_FALSE(wolf->m_animation.running);
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(Effects()[0]->m_firstGraphic, kSparkles);
    }

    TEST_F(SequenceTest, TwoAnimationsOfOneMobilePlayOneAfterTheOther)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        ApplySequenceMessage(0);
        wolf->PlayAnimation(2, 3, 0, 1, false, false);
        wolf->PlayAnimation(8, 4, 0, 1, false, false);
        ApplySequenceMessage(2);
        // The end of each animation starts the next on the same mobile, which must be stepped too.
        std::vector<int> actions;
        for (int i = 0; i < 100 && CountEffectSequences() > 0; ++i) {
            if (actions.empty() || actions.back() != wolf->m_animation.action)
                actions.push_back(wolf->m_animation.action);
            TickAnimatedObjects();
        }
        EXPECT_EQ(actions, (std::vector<int> { 2, 8, 2, 8 }));
        EXPECT_EQ(CountEffectSequences(), 0);
        EXPECT_FALSE(IsAnimatedObject(wolf));
    }

    TEST_F(SequenceTest, AMobileThatGoesMidSequenceLetsItEndWithoutTouchingIt)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        ApplySequenceMessage(0);
        wolf->PlayAnimation(2, 3, 0, 1, false, false);
        CreateEffect(kEffectFixedOnMobile, wolf, nullptr, kSparkles, {}, {}, 10, 4, 0, 0, 0, 0);
        wolf->PlayAnimation(3, 3, 0, 1, false, false);
        ApplySequenceMessage(200);
        ASSERT_TRUE(IsAnimatedObject(wolf));
        // Releasing the animation moves the sequence on to the wolf's next steps while it goes: they
        // are skipped, pass after pass, and the sequence ends.
        wolf->Destroy();
        EXPECT_EQ(GetAnimatedObjectCount(), 0);
        EXPECT_TRUE(Effects().empty());
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, ASequenceWhoseAnimationIsTakenOverMovesOn)
    {
        CMobile* wolf = Mobile(kPlayerX - 2, kPlayerY);
        ApplySequenceMessage(0);
        wolf->PlayAnimation(2, 50, 10, 1, false, false);
        FixedAt(0, kSparkles, 2);
        ApplySequenceMessage(1);
        ApplySequenceMessage(0);
        wolf->PlayAnimation(3, 3, 0, 1, false, false);
        ApplySequenceMessage(1);
        // The second sequence's animation replaced the first one's: the first goes on to its effect.
        EXPECT_EQ(wolf->m_animation.action, 3);
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_EQ(Effects()[0]->m_firstGraphic, kSparkles);
        for (int i = 0; i < 20 && wolf->m_animation.running; ++i)
            TickAnimatedObjects();
        Updates(2);
        EXPECT_EQ(CountEffectSequences(), 0);
    }

    TEST_F(SequenceTest, TheProgramEndsSequencesBeforeTheGumpsGo)
    {
        ApplySequenceMessage(0);
        FixedAt(0, kSparkles, 50);
        ApplySequenceMessage(255);
        ASSERT_EQ(Effects().size(), 1u);
        ShutdownEffectSequences();
        // The effect is left without its sequence: deleting it plays nothing more.
        EXPECT_EQ(Effects()[0]->GetSequence(), nullptr);
        CloseEffectGumps();
        EXPECT_TRUE(Effects().empty());
        EXPECT_EQ(CountEffectSequences(), 0);
    }

} // namespace
} // namespace effects_test
