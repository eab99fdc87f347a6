/*
 * Checks the report functions (last report text, message boxes, fatal exit, text screen, count of
 * running copies) together with the utility layer: tick differences, version text, liveness checks
 * and memory release. The report tests share global state, so their fixture gives each test its
 * own marker namespace and resets the facility before and after. Some behaviour needs a second
 * process: one test forks a copy that holds the marker, another lets a child die in a fatal
 * report. The registry tests run from single objects up to a long pseudo-random comparison with a
 * std::map.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "app/report.h"
#include "app/utilities.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "platform/named_marker.h"

namespace {

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The pid keeps parallel runs of this suite (other builds, other worktrees) apart.
        savedNamespace_ = platform::GetMarkerNamespace();
        // The test name is added so that two tests of one process never meet on the same marker.
        platform::SetMarkerNamespace(std::string("test-") + std::to_string(getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
        ResetReportFacilityForTest();
        SetReportEcho(false);
    }
    void TearDown() override
    {
        // The reset comes first, while the test's own namespace is still set; the saved one goes
        // back afterwards.
        ResetReportFacilityForTest();
        platform::SetMarkerNamespace(savedNamespace_);
    }
    std::string savedNamespace_;
};

TEST_F(ReportTest, LongReportIsCutTo2047Characters)
{
    std::string longText(5000, 'x');
    ReportPlain("%s", longText.c_str());
    EXPECT_EQ(GetLastReportText().size(), 2047u);
}

TEST_F(ReportTest, NothingHappensWithoutCaptionAndFormat)
{
    platform::MessageBoxRecorder boxes;
    ReportPlain("before");
    // An empty va_list is enough here: with a null format there is nothing to read arguments for.
    va_list none {};
    ReportFormat(nullptr, nullptr, none);
    EXPECT_EQ(GetLastReportText(), "before");
    // An empty text is still a report and replaces "before", unlike the null format above, which
    // leaves the last text as it was.
    ReportPlain("%s", "");
    EXPECT_EQ(GetLastReportText(), "");
    ReportError("error %d", 5);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ReportTest, SecondHolderOfTheReportMarkerCountsOneOtherCopy)
{
    ReportInit();
    EXPECT_EQ(GetOtherInstanceCount(), 0u);
    // The marker that ReportInit made under the name "report" is still held, so a second Create in
    // the same process finds it.
    platform::NamedMarker other;
    EXPECT_EQ(other.Create("report"), platform::MarkerResult::AlreadyExisted);
}

TEST_F(ReportTest, ASecondRunningCopyCountsTheFirst)
{
    // The pipe orders the two processes: the child writes after its ReportInit, so the parent's
    // read returns once the child already holds the marker.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        close(ready[0]);
        ReportInit();
        // The count travels as one digit, so '0' means the child saw no other copy; this works for
        // counts up to 9.
        char count = static_cast<char>('0' + GetOtherInstanceCount());
        if (write(ready[1], &count, 1) != 1)
            _exit(2);
        // The child has to stay alive while the parent counts, and it must never run on into the
        // rest of the test program.
        for (;;)
            pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes read return 0
    // instead of blocking forever.
    close(ready[1]);
    char firstCount = 0;
    ASSERT_EQ(read(ready[0], &firstCount, 1), 1);
    close(ready[0]);
    ReportInit();
    EXPECT_EQ(firstCount, '0');
    EXPECT_EQ(GetOtherInstanceCount(), 1u);
    // The child sleeps without end, so it is killed, and waitpid then collects it so that no
    // zombie is left.
    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

TEST_F(ReportTest, FatalShowsBoxRunsTeardownsInReverseAndExitsNonZero)
{
    // The handlers hold references to boxes and order, so they must run before this block is left.
    // They run last registered first: "c" is appended, then the printing handler runs, and "b" and
    // "a" come after it. The printed order is therefore just "c".
    EXPECT_EXIT(
        {
            platform::MessageBoxRecorder boxes;
            std::string order;
            platform::RegisterExitHandler([&] { order += "a"; });
            platform::RegisterExitHandler([&] { order += "b"; });
            platform::RegisterExitHandler([&] {
                // The last line on stderr proves what happened before the process ended.
                bool box = boxes.Boxes().size() == 1 && boxes.Boxes()[0].caption == "fatal: "
                    && boxes.Boxes()[0].text == "broken 7";
                std::fprintf(stderr, "box=%d order=%s\n", box ? 1 : 0, order.c_str());
            });
            platform::RegisterExitHandler([&] { order += "c"; });
            ReportFatal("broken %d", 7);
        },
        ::testing::ExitedWithCode(kFatalExitCode), "box=1 order=c");
}

TEST_F(ReportTest, TextScreenScrollsOrWraps)
{
    ReportInit();
    SetTextScreenMode(2);
    // One newline more than it takes to reach the last row: the row stays at the bottom instead of
    // running past the screen.
    for (int i = 0; i < kTextScreenRows; ++i)
        TextScreenPutChar('\n');
    EXPECT_EQ(TextScreenRow(), kTextScreenRows - 1);
    TextScreenPutChar('Q');
    // Each cell takes two elements, character then attribute, so the first cell of row 24 starts
    // at 24 * 80 * 2 = 3840 and its attribute is at 3841.
    EXPECT_EQ(TextScreenCells()[(24 * 80) * 2], 'Q');
    EXPECT_EQ(TextScreenCells()[(24 * 80) * 2 + 1], 7);
    SetTextScreenMode(1);
    // In mode 1 the same newline on the last row goes back to row 0.
    TextScreenPutChar('\n');
    EXPECT_EQ(TextScreenRow(), 0);
}

TEST(Utilities, TickDeltaWrapsModulo2To32)
{
    // The result is first minus second in unsigned arithmetic: 5 - 10 gives 2^32 - 5 = 4294967291.
    // A counter that wrapped from 0xFFFFFFFE to 3 has still moved on by 5.
    EXPECT_EQ(TickDelta(5, 10), 4294967291u);
    EXPECT_EQ(TickDelta(10, 5), 5u);
    EXPECT_EQ(TickDelta(3, 0xFFFFFFFEu), 5u);
}

TEST(Utilities, VersionTextIsCachedInOneBuffer)
{
    const char* a = GetClientVersionString();
    EXPECT_STREQ(a, "5.0.2d");
    // On char pointers EXPECT_EQ compares addresses, so this checks that both calls return the
    // same buffer.
    EXPECT_EQ(a, GetClientVersionString());
}

struct Guarded {
    virtual ~Guarded() = default;
    uint32_t m_guard = kLivenessGuard;
};

TEST(Utilities, LivenessTestsRefuseNullFreedFillWrongGuardAndDestroyedObjects)
{
    EXPECT_FALSE(IsValidObject(nullptr, kLivenessGuard, __FILE__, __LINE__));
    EXPECT_FALSE(IsValidObject(kFreedMemoryFill, kLivenessGuard, __FILE__, __LINE__));
    int x = 0;
    // The int holds 0 and is still accepted: what is compared is the guard value passed in, not
    // the memory behind the pointer.
    EXPECT_TRUE(IsValidObject(&x, kLivenessGuard, __FILE__, __LINE__));
    EXPECT_FALSE(IsValidObject(&x, 0xFEEDBEEE, __FILE__, __LINE__));

    CreateObjectRegistry();
    auto* object = new Guarded;
    RegisterLiveObject(object, LiveKind::kWorldObject);
    EXPECT_TRUE(IsLiveObject(object));
    UnregisterLiveObject(object);
    delete object;
    // Under AddressSanitizer this would fail if the guard word were read.
    EXPECT_FALSE(IsLiveObject(object));
    DestroyObjectRegistry();
}

// A gump that took a dead world object's block is alive, guard word and all, but it is not the
// world object a holder of the old address means.
TEST(Utilities, AGumpAtADeadWorldObjectsAddressIsNotALiveWorldObject)
{
    CreateObjectRegistry();
    auto* object = new Guarded;
    RegisterLiveObject(object, LiveKind::kWorldObject);
    // The block is not freed; registering the same address again as a gump stands in for the
    // allocator handing it out anew.
    UnregisterLiveObject(object);
    RegisterLiveObject(object, LiveKind::kGump);
    EXPECT_FALSE(IsLiveObject(object));
    EXPECT_TRUE(GetObjectRegistry()->IsLive(object, LiveKind::kGump));
    EXPECT_TRUE(IsValidObject(object, object->m_guard, __FILE__, __LINE__));
    UnregisterLiveObject(object);
    RegisterLiveObject(object, LiveKind::kWorldObject);
    EXPECT_TRUE(IsLiveObject(object));
    UnregisterLiveObject(object);
    delete object;
    DestroyObjectRegistry();
}

// The registry's table against a plain map: addresses packed 16 bytes apart (as pooled objects lie)
// and spread wide, registered twice (the second time perhaps as the other kind), dropped in an
// order unlike their making and dropped when never made, through several growths. Every answer,
// kind included, and the count must agree with the map at every step.
TEST(Utilities, RegistryAgreesWithAMapThroughGrowthAndDropsInAnyOrder)
{
    CObjectRegistry registry;
    std::map<const void*, LiveKind> model;
    std::vector<const void*> made;
    // These addresses serve as keys and are never read through, so no objects need to exist there.
    alignas(16) static char packed[16 * 3000];
    for (int i = 0; i < 3000; ++i)
        made.push_back(packed + 16 * i);
    for (uintptr_t i = 1; i <= 1000; ++i)
        made.push_back(reinterpret_cast<const void*>(i * 0x10000 + 0x7F0000000000u));
    // A fixed seed makes every run take the same steps, so a failing round can be repeated.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    auto agree = [&] {
        if (registry.LiveCount() != model.size())
            return false;
        for (size_t i = 0; i < made.size(); i += 7) {
            const auto found = model.find(made[i]);
            // Asking for both kinds catches an entry that is present but filed under the wrong
            // one.
            for (LiveKind kind : { LiveKind::kGump, LiveKind::kWorldObject })
                if (registry.IsLive(made[i], kind) != (found != model.end() && found->second == kind))
                    return false;
            if (registry.IsLive(made[i]) != (found != model.end()))
                return false;
        }
        return true;
    };
    for (int round = 0; round < 20000; ++round) {
        const void* object = made[next() % made.size()];
        if (next() % 3 != 0) {
            const LiveKind kind = next() % 2 ? LiveKind::kGump : LiveKind::kWorldObject;
            registry.OnObjectCreated(object, kind);
            // Registering an address again overwrites its kind and leaves the count alone, just as
            // assigning to an existing map key does.
            model[object] = kind;
        } else {
            registry.OnObjectDestroyed(object);
            model.erase(object);
        }
        if (round % 500 == 0) {
            ASSERT_TRUE(agree()) << "round " << round;
        }
    }
    ASSERT_TRUE(agree());
    for (const void* object : made) {
        registry.OnObjectDestroyed(object);
        model.erase(object);
        EXPECT_FALSE(registry.IsLive(object));
    }
    EXPECT_EQ(registry.LiveCount(), 0u);
    EXPECT_FALSE(registry.IsLive(nullptr));
}

TEST(Utilities, MemFreeIgnoresNullAndFreedFill)
{
    MemFree(nullptr);
    // The fill constant is a pointer value that MemFree has to recognise and ignore; passing it on
    // to the allocator would be undefined.
    MemFree(const_cast<void*>(kFreedMemoryFill));
    void* p = MemAlloc(16);
    ASSERT_NE(p, nullptr);
    MemFree(p);
}

} // namespace
