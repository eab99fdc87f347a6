/*
 * Drives single passes of the main loop and single frames on a fake clock, and reads from the hook
 * trace which steps ran and how often. Two clocks matter: the tick counter decides whether a pass
 * runs a frame, and the system milliseconds decide which timed steps inside that frame are due.
 * Tests of pacing therefore move the clock and call Pass, while tests of the timed steps call
 * FrameAt and skip the pacing. The trace, message queue, options and loop state are shared by the
 * whole process, so the fixture resets them around every test, and taking the trace also empties
 * it.
 */
#include <filesystem>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/movie_player.h"
#include "testkit/datakit/movie_writer.h"
#include "app/server_config_sync.h"
#include "app/utilities.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gumps/character/buff_icons_gump.h"
#include "net/connection_registry.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "session_test_support.h"
#include "world/spells/weapon_abilities.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace platform;

// The loop and the frame tick driven on a settable clock: the tick counter paces frames, the
// system milliseconds are the frame clock.
class MainLoopTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        // The fake clock goes in before the loop state is reset and stays until TearDown has reset
        // that state again, so neither reset sees the real time.
        clockScope_ = std::make_unique<ScopedFakeClock>(clock_);
        ResetMainLoopForTest();
        MainMessageQueue().Clear();
        GetOptions().frameSkipping = false;
        GetOptions().reduceFramerate = false;
        SetHookTracing(true);
    }
    void TearDown() override
    {
        SetHookTracing(false);
        MainMessageQueue().Clear();
        AutoTargetPending() = false;
        ActionDelay() = 0;
        BuffIconRebuildRequest() = false;
        // The gump exists only if a test asked for a rebuild; deleting a null pointer does
        // nothing.
        delete GetBuffIconsGump();
        ResetMoviePlayerForTest();
        SetInGameFlag(false);
        ResetMainLoopForTest();
        clockScope_.reset();
        SessionFixture::TearDown();
    }

    bool Pass()
    {
        // The exit code is dropped here; the quit test calls RunMainLoopPass itself because it
        // needs the code.
        int code = 0;
        return RunMainLoopPass(code);
    }
    static int Count(const std::vector<std::string>& trace, const std::string& name)
    {
        // Names are compared whole, so a trace line that carries arguments after the name would
        // not be counted.
        return static_cast<int>(std::count(trace.begin(), trace.end(), name));
    }
    // Runs the frame tick at the given frame clock and returns what it called.
    std::vector<std::string> FrameAt(uint32_t systemMs, int catchUp = 0)
    {
        clock_.SetSystemMilliseconds(systemMs);
        // Throws away what earlier calls traced, so the returned list holds this frame alone.
        TakeHookTrace();
        RunFrame(catchUp);
        return TakeHookTrace();
    }

    // In order: tick counter, system milliseconds, system seconds. The tests write their expected
    // times as offsets from these values.
    FakeClock clock_ { 100000, 5000000, 1700000000 };
    std::unique_ptr<ScopedFakeClock> clockScope_;
};

TEST_F(MainLoopTest, FramesRunEvery50MillisecondsAndALateFrameKeepsTheBeat)
{
    StartFramePacing();
    // 49 ms after the start, one short of the interval, so the pass must leave frameStart alone.
    clock_.SetTicks(100049);
    TakeHookTrace();
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "UpdateGumps"), 0);
    EXPECT_EQ(GetMainLoopState().frameStart, 100000u);

    clock_.SetTicks(100050);
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "UpdateGumps"), 1);
    EXPECT_EQ(GetMainLoopState().frameStart, 100050u);

    // 60 ms late: one frame, and the start moves on by exactly one interval.
    clock_.SetTicks(100050 + 60);
    clock_.Advance(0);
    // The tick counter only makes the frame due. UpdateGumps also needs 33 ms on the system clock,
    // and this puts it 100 ms past the previous frame.
    clock_.SetSystemMilliseconds(5000100);
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "UpdateGumps"), 1);
    EXPECT_EQ(GetMainLoopState().frameStart, 100100u);
    // So the next frame is due 40 ms later.
    clock_.SetTicks(100149);
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "RenderFrame"), 0);
    clock_.SetTicks(100150);
    clock_.SetSystemMilliseconds(5000150);
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "RenderFrame"), 1);
}

TEST_F(MainLoopTest, ALongStallRunsACatchUpFrameOnlyWithFrameSkipping)
{
    for (bool skipping : { true, false }) {
        SCOPED_TRACE(skipping ? "FrameSkipping on" : "FrameSkipping off");
        // The clock runs on from the first round into the second. Without this reset CheckTimers,
        // which needs 500 ms, would not be due again after a stall of 400.
        ResetMainLoopForTest();
        GetOptions().frameSkipping = skipping;
        StartFramePacing();
        clock_.Advance(400);
        TakeHookTrace();
        Pass();
        const auto trace = TakeHookTrace();
        // The catch-up frame runs the timed work but never draws; the normal frame that follows at
        // the same instant then finds no tick due. Without FrameSkipping the normal frame does the
        // work and draws.
        EXPECT_EQ(Count(trace, "CheckTimers"), 1);
        EXPECT_EQ(Count(trace, "UpdateGumps"), 1);
        EXPECT_EQ(Count(trace, "RenderFrame"), skipping ? 0 : 1);
        // After 400 ms the start jumps to the present tick, unlike the 60 ms delay, which moves it
        // by one interval of 50. The lost frames are not made up one by one.
        EXPECT_EQ(GetMainLoopState().frameStart, clock_.TickCount());
    }
}

TEST_F(MainLoopTest, SubTicksFireByElapsedFrameClock)
{
    const uint32_t t0 = 5000000;
    // After a reset every timed step is due at once, so this frame runs them all and makes t0
    // their common base.
    auto first = FrameAt(t0);
    for (const char* name : { "CheckTimers", "AutoWalkStep", "TickAnimations", "UpdateGumps", "RenderFrame" })
        EXPECT_EQ(Count(first, name), 1) << name;

    struct Step {
        uint32_t at;
        int timer, world, animation, fast;
    };
    // Each pair of rows brackets an interval: 33 ms for the fast step, 62 for animation, 76 for
    // the world and 500 for the timers. A step counts from its own last run: the fast one ran at
    // 33, so at 61 only 28 ms have passed and it waits, while at 75 it is 42 and it runs.
    const Step steps[] = {
        { 32, 0, 0, 0, 0 },
        { 33, 0, 0, 0, 1 },
        { 61, 0, 0, 0, 0 },
        { 62, 0, 0, 1, 0 },
        { 75, 0, 0, 0, 1 },
        { 76, 0, 1, 0, 0 },
        { 499, 0, 1, 1, 1 },
        { 500, 1, 0, 0, 0 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        const auto trace = FrameAt(t0 + s.at);
        EXPECT_EQ(Count(trace, "CheckTimers"), s.timer);
        EXPECT_EQ(Count(trace, "AutoWalkStep"), s.world);
        EXPECT_EQ(Count(trace, "TickAnimations"), s.animation);
        EXPECT_EQ(Count(trace, "UpdateGumps"), s.fast);
    }
}

TEST_F(MainLoopTest, WorldTickRunsItsStepsInOrder)
{
    AutoTargetPending() = true;
    ActionDelay() = 2;
    const auto trace = FrameAt(5000000);
    // Skips the one entry traced ahead of the world tick and takes the 14 after it. The trace must
    // hold at least 15 entries for this range to be valid.
    const std::vector<std::string> world(trace.begin() + 1, trace.begin() + 15);
    EXPECT_EQ(world,
        (std::vector<std::string> { "AutoWalkStep", "UpdateMusicFade", "UpdateSound", "AdvancePlayerWalk",
            "RefreshWorldObjects", "UpdateWeather", "MacroTick", "UpdateRangeTick", "ProcessAutoCastTarget",
            "UpdateCurrentWeapon", "ProcessPropertyRequests", "ProcessReopenQueue", "TickAnimations",
            "UpdateMouseHover" }));
    EXPECT_EQ(ActionDelay(), 1);

    // A buff-icon request is served once.
    BuffIconRebuildRequest() = true;
    const auto next = FrameAt(5000100);
    EXPECT_EQ(Count(next, "ShowBuffIconsGump"), 1);
    EXPECT_FALSE(BuffIconRebuildRequest());
    EXPECT_EQ(ActionDelay(), 0);
    FrameAt(5000200);
    // Each of these frames is a world tick, being 100 ms apart, and takes one off the delay: 2, 1,
    // 0. At zero it stays there instead of going negative.
    EXPECT_EQ(ActionDelay(), 0);
}

TEST_F(MainLoopTest, ReduceFramerateDrawsOnlyInWorldTicks)
{
    GetOptions().reduceFramerate = true;
    FrameAt(5000000);
    int draws = 0;
    // World ticks need 76 ms, so with frames 50 ms apart they fall on 100, 200 and so on up to
    // 1000, which gives 10 draws.
    for (uint32_t t = 50; t <= 1000; t += 50)
        draws += Count(FrameAt(5000000 + t), "RenderFrame");
    EXPECT_EQ(draws, 10); // every second frame

    GetOptions().reduceFramerate = false;
    draws = 0;
    for (uint32_t t = 1050; t <= 2000; t += 50)
        draws += Count(FrameAt(5000000 + t), "RenderFrame");
    EXPECT_EQ(draws, 20);
    // Never in a catch-up frame.
    EXPECT_EQ(Count(FrameAt(5003000, 1), "RenderFrame"), 0);
}

TEST_F(MainLoopTest, GumpsAreRedrawnOverAMovieBetweenWorldTicks)
{
    // Every drawn frame redraws the gumps as well; the movie adds a redraw of its own.
    auto movieRedraws = [&](uint32_t systemMs) {
        // Subtracting the drawn frames leaves just the redraws the movie caused.
        const auto trace = FrameAt(systemMs);
        return Count(trace, "RedrawGumps") - Count(trace, "RenderFrame");
    };
    // Frames are drawn while a game connection exists (the pump makes one on its first pass).
    ResetConnectionRegistryForTests();
    CreateGameConnection();
    // The process id keeps test runs going on at the same time from writing the same file.
    const std::string movie = (std::filesystem::temp_directory_path() / ("vh-loop-movie-" + std::to_string(getpid()) + ".avi")).string();
    datakit::MovieSpec spec;
    spec.frames = 2;
    spec.pixel = [](int, int, int) { return 0u; };
    ASSERT_TRUE(datakit::WriteMovieFile(movie, spec));
    InitMovieSound();
    ASSERT_EQ(OpenMovie(movie, 320, 160, true), 0);
    EXPECT_EQ(movieRedraws(5000000), 0); // a world tick
    // 50 ms after the world tick the next one is not yet due, so the movie's own redraw shows.
    EXPECT_EQ(movieRedraws(5000050), 1);
    CloseMovie();
    std::filesystem::remove(movie);
    EXPECT_EQ(movieRedraws(5000150), 0);
    ResetConnectionRegistryForTests();
}

TEST_F(MainLoopTest, GameClockStepsEverySecondAndWraps)
{
    SessionState& s = GetSession();
    FrameAt(5000000);
    EXPECT_EQ(s.gameSecondStep, 1);
    // 20 seconds add 20 steps to the first one. A minute takes 20 steps, so 21 steps read as
    // minute 1, step 1.
    for (uint32_t t = 50; t <= 20000; t += 50)
        FrameAt(5000000 + t);
    EXPECT_EQ(s.gameMinute, 1);
    EXPECT_EQ(s.gameSecondStep, 1);

    // One step before midnight: the next second takes the step from 19 to 20, which carries
    // through minute 60 and hour 24 to all zeros.
    s.gameHour = 23;
    s.gameMinute = 59;
    s.gameSecondStep = 19;
    const auto trace = FrameAt(5021000);
    EXPECT_EQ(s.gameHour, 0);
    EXPECT_EQ(s.gameMinute, 0);
    EXPECT_EQ(s.gameSecondStep, 0);
    EXPECT_EQ(Count(trace, "AgeSavedBarks"), 1);
    EXPECT_EQ(Count(FrameAt(5021050), "AgeSavedBarks"), 0);
}

TEST_F(MainLoopTest, FrameClockSteppingBackFiresEveryTickOnceAndRebases)
{
    FrameAt(5000000);
    EXPECT_EQ(GetFrameMilliseconds(), 5000000u);
    EXPECT_EQ(GetFrameSeconds(), 1700000000u);
    // The system time is set back an hour.
    const uint32_t back = 5000000 - 3600000;
    // As an unsigned 32-bit difference, an hour back is 4291367296 ms, far beyond all the
    // intervals.
    const auto trace = FrameAt(back);
    for (const char* name : { "CheckTimers", "AutoWalkStep", "TickAnimations", "UpdateGumps" })
        EXPECT_EQ(Count(trace, name), 1) << name;
    EXPECT_EQ(GetFrameMilliseconds(), back);
    // The base has to follow the clock back; measured from the old one, the next frames would look
    // overdue again.
    EXPECT_EQ(GetFrameTickState().lastWorldTick, back);
    // From the new base the ticks run on their normal intervals.
    EXPECT_EQ(Count(FrameAt(back + 50), "AutoWalkStep"), 0);
    EXPECT_EQ(Count(FrameAt(back + 100), "AutoWalkStep"), 1);

    // Across the 32-bit wrap of the frame clock nothing is lost.
    FrameAt(0xFFFFFFF0u);
    // The sum wraps to 84, yet the unsigned difference is still 100 ms, enough for a world tick.
    EXPECT_EQ(Count(FrameAt(0xFFFFFFF0u + 100), "AutoWalkStep"), 1);
}

TEST_F(MainLoopTest, SpamCounterDrainsInWorldTicks)
{
    GetOptions().spamLimit = 30;
    ResetSpamCounter();
    AddSpamCount(100);
    FrameAt(clock_.SystemMilliseconds());
    for (int i = 0; i < 10; ++i) {
        clock_.Advance(100);
        FrameAt(clock_.SystemMilliseconds());
    }
    // The last ten frames span 1000 ms, and 30 has gone from the counter, as much as the spamLimit
    // set above.
    EXPECT_EQ(GetSpamCounter(), 70);
    // Five more seconds at that rate would take 150 from the remaining 70, so this checks that the
    // counter stops at zero.
    for (int i = 0; i < 50; ++i) {
        clock_.Advance(100);
        FrameAt(clock_.SystemMilliseconds());
    }
    EXPECT_EQ(GetSpamCounter(), 0);
}

TEST_F(MainLoopTest, QuitEndsThePassBeforeTheRemainingMessages)
{
    MessageQueue& queue = MainMessageQueue();
    queue.Post({ 0, WM_USER, 0, 0, 0 });
    queue.PostQuit(3);
    queue.Post({ 0, WM_USER + 1, 0, 0, 0 });
    TakeHookTrace();
    int code = 0;
    EXPECT_FALSE(RunMainLoopPass(code));
    EXPECT_EQ(code, 3);
    const auto trace = TakeHookTrace();
    // One message was handled (each is followed by the sound and the translation link), and the
    // network was not pumped.
    EXPECT_EQ(trace, (std::vector<std::string> { "UpdateSound", "PollTranslationReplies" }));
    // The quit message itself was taken; the one posted behind it is still queued, and TearDown
    // clears it.
    EXPECT_EQ(queue.Size(), 1u);
}

TEST_F(MainLoopTest, APassPumpsTheNetworkAndChecksSettingsAndThePlayerSerial)
{
    StartFramePacing();
    TakeHookTrace();
    Pass();
    // The clock has not moved since pacing started, so no frame adds to this trace.
    EXPECT_EQ(TakeHookTrace(), (std::vector<std::string> { "UpdateSound", "PollTranslationReplies" }));

    GetSession().serverStoredFiles = true;
    SetInGameFlag(true);
    Pass();
    EXPECT_EQ(Count(TakeHookTrace(), "CheckFiles"), 1);

    GetSession().playerSerial = 0x1234;
    CPlayerMobile* player = CreatePlayerMobile();
    ASSERT_NE(player, nullptr);
    player->SetSerial(0x99);
    // Two passes have run since SetUp reset the loop, so these 97 make 99 and the next one is the
    // hundredth.
    for (int i = 0; i < 97; ++i)
        Pass();
    EXPECT_EQ(player->GetSerial(), 0x99u); // checked every 100th pass
    Pass();
    EXPECT_EQ(player->GetSerial(), 0x1234u);
    player->Destroy();
    EXPECT_EQ(GetPlayer(), nullptr);
}

} // namespace
