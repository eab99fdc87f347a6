/*
 * Drives the speech limiter with a fake clock and checks when spoken lines go out. A line is sent
 * at once while the counter is below the limit and then adds its length; otherwise a notice is
 * shown and the line is queued. DecaySpamCounter lowers the counter by the limit per second of
 * elapsed time, and DrainSpamQueue then sends queued lines while the counter is below the limit.
 * The tests run decay before drain, as the second works on the counter the first leaves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "session_test_support.h"

namespace {

using session_test::SessionFixture;

class SpamLimiterTest : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        platform::SetClockSource(&clock_);
        GetOptions().spamLimit = 30;
        // Comes last, when the fake clock and the limit of 30 are already in place.
        ResetSpamLimiterForTest();
    }
    void TearDown() override
    {
        // The clock is a member of this fixture, so the platform must let go of it before the
        // fixture is destroyed.
        platform::SetClockSource(nullptr);
        SessionFixture::TearDown();
    }

    void Say(const std::string& line) { SpeakTextA(line.c_str(), static_cast<int>(line.size()), 0); }

    // World ticks every 100 ms until the given time; records when each speech message went out.
    void RunWorldTicksUntil(uint32_t until)
    {
        while (clock_.TickCount() < until) {
            clock_.Advance(100);
            DecaySpamCounter();
            const size_t before = sent_.size();
            DrainSpamQueue();
            // Only messages added by this drain are stamped, each with the tick in which it left.
            for (size_t i = before; i < sent_.size(); ++i)
                sentAt_.push_back({ SpeechText(sent_[i]), clock_.TickCount() });
        }
    }

    platform::FakeClock clock_ { 1000 };
    std::vector<std::pair<std::string, uint32_t>> sentAt_;
};

TEST_F(SpamLimiterTest, ALongLineThenQueuedLinesGoOutAsTheCounterFalls)
{
    // Longer than the limit, yet sent at once: the counter is compared before the line's own
    // length is added.
    const std::string longLine(40, 'x');
    Say(longLine);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(SpeechText(sent_[0]), longLine);
    EXPECT_EQ(GetSpamCounter(), 40);

    Say("hello");
    Say("again");
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(GetSpamQueueCount(), 2u);
    // The notice is shown before the line is queued: (40 + 0 - 30) / 30, then (40 + 5 - 30) / 30.
    EXPECT_EQ(lines_,
        (std::vector<std::string> { "[Spam detected, speech queued for 0 seconds] (hue 0, font 3)",
            "[Spam detected, speech queued for 0 seconds] (hue 0, font 3)" }));

    // 40 -> 37 -> 34 -> 31 -> 28: "hello" goes at 400 ms (counter 33); 30, then 27: "again" at 600 ms.
    RunWorldTicksUntil(2000);
    using Sent = std::pair<std::string, uint32_t>;
    EXPECT_EQ(sentAt_, (std::vector<Sent> { { "hello", 1400 }, { "again", 1600 } }));
    EXPECT_EQ(GetSpamQueueCount(), 0u);
}

TEST_F(SpamLimiterTest, QueuedLinesKeepTheirOrderAndTheNoticeCountsTheQueue)
{
    Say(std::string(100, 'a'));
    Say(std::string(20, 'b'));
    Say(std::string(20, 'c'));
    Say("d");
    // (100 + 40 - 30) / 30 = 3.
    EXPECT_EQ(lines_.back(), "[Spam detected, speech queued for 3 seconds] (hue 0, font 3)");
    // At 3 per tick, 100 falls to 28 after 24 ticks and 'b' makes it 48; 7 ticks later 27 lets 'c'
    // go, and 6 more bring 47 to 29 for "d".
    RunWorldTicksUntil(20000);
    ASSERT_EQ(sentAt_.size(), 3u);
    EXPECT_EQ(sentAt_[0].first[0], 'b');
    EXPECT_EQ(sentAt_[1].first[0], 'c');
    EXPECT_EQ(sentAt_[2].first, "d");
    EXPECT_LT(sentAt_[0].second, sentAt_[1].second);
}

TEST_F(SpamLimiterTest, QueuedUnicodeLinesAreCountedToo)
{
    Say(std::string(31, 'x'));
    const std::u16string first = u"first line of twenty", second = u"second line";
    SpeakText(first.c_str(), static_cast<int>(first.size()), 0);
    SpeakText(second.c_str(), static_cast<int>(second.size()), 0);
    EXPECT_EQ(GetSpamQueueCount(), 2u);
    clock_.Advance(100); // 31 -> 28: one line goes, and counts
    DecaySpamCounter();
    DrainSpamQueue();
    EXPECT_EQ(GetSpamQueueCount(), 1u);
    // The first line is 20 characters long. The resulting 48 is above the limit, which holds the
    // second line back.
    EXPECT_EQ(GetSpamCounter(), 28 + 20);
}

TEST_F(SpamLimiterTest, ALimitBelowOneCountsAsOne)
{
    GetOptions().spamLimit = 0;
    EXPECT_EQ(GetEffectiveSpamLimit(), 1);
    Say("ab");
    Say("cd");
    // After "ab" the counter is 2, so the notice says (2 + 0 - 1) / 1 = 1.
    EXPECT_EQ(lines_.back(), "[Spam detected, speech queued for 1 seconds] (hue 0, font 3)");
    GetOptions().spamLimit = -5;
    Say("ef");
    EXPECT_EQ(GetSpamQueueCount(), 2u);
    // At 1 per second a 100 ms tick is worth only a tenth, so fractions must carry over between
    // ticks. Each two-character line then takes 2 seconds to decay, and both are out after 4.
    RunWorldTicksUntil(clock_.TickCount() + 5000);
    EXPECT_EQ(GetSpamQueueCount(), 0u);
}

TEST_F(SpamLimiterTest, DecayNeverGoesBelowZeroNorWrapsOverLongPauses)
{
    AddSpamCount(1000);
    // 143165577 ms x 30 passes 2^32: a 32-bit product would leave the counter almost whole.
    clock_.Advance(143165577);
    DecaySpamCounter();
    EXPECT_EQ(GetSpamCounter(), 0);

    // The tick counter wrapping between two decays still gives the elapsed time.
    clock_.SetTicks(0xFFFFFF00u);
    // Run while the counter is 0, so the jump to this time is used up before the 100 is added.
    DecaySpamCounter();
    AddSpamCount(100);
    clock_.SetTicks(0x00000100u); // 512 ms later
    DecaySpamCounter();
    // 512 x 30 / 1000 is 15.36, of which the whole 15 is taken off.
    EXPECT_EQ(GetSpamCounter(), 100 - 15);
}

} // namespace
