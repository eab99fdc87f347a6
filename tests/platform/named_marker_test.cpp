/*
 * Checks that a marker name has one holder at a time and becomes free on Release or when the
 * holding process dies. Each test runs under its own marker namespace, built in SetUp from the
 * process id and the test name, so parallel runs do not collide. The second test forks a child as
 * the holder, and a pipe makes the parent wait until the child has tried to create the marker.
 */
#include <csignal>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/named_marker.h"

namespace {

class NamedMarkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedNamespace_ = platform::GetMarkerNamespace();
        platform::SetMarkerNamespace(std::string("test-") + std::to_string(getpid()) + "-"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
    }
    void TearDown() override { platform::SetMarkerNamespace(savedNamespace_); }
    std::string savedNamespace_;
};

TEST_F(NamedMarkerTest, SecondCreateSeesTheHolderAndReleaseFreesTheName)
{
    platform::NamedMarker first;
    ASSERT_EQ(first.Create("VhClientApp"), platform::MarkerResult::Created);
    EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));
    // Names are exact: another name is free.
    EXPECT_FALSE(platform::NamedMarker::Exists("VhPatchApp"));

    platform::NamedMarker second;
    EXPECT_EQ(second.Create("VhClientApp"), platform::MarkerResult::AlreadyExisted);
    EXPECT_FALSE(second.Held());
    // Asking twice must not disturb the holder.
    EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));
    EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));
    EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));

    first.Release();
    EXPECT_FALSE(platform::NamedMarker::Exists("VhClientApp"));
    // A failed Create leaves the object usable, so the same one can try again once the name is
    // free.
    EXPECT_EQ(second.Create("VhClientApp"), platform::MarkerResult::Created);
}

TEST_F(NamedMarkerTest, MarkerOfAKilledProcessIsGone)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        platform::NamedMarker held;
        char result = held.Create("VhClientApp") == platform::MarkerResult::Created ? 'y' : 'n';
        if (write(ready[1], &result, 1) != 1)
            _exit(2);
        // The child must not return into the test runner; it holds the marker until the signal
        // ends it.
        for (;;)
            pause();
    }
    // With its own copy of the write end open, the parent would block in read forever if the child
    // died before writing.
    close(ready[1]);
    char result = 0;
    ASSERT_EQ(read(ready[0], &result, 1), 1);
    close(ready[0]);
    EXPECT_EQ(result, 'y');

    EXPECT_TRUE(platform::NamedMarker::Exists("VhClientApp"));
    platform::NamedMarker mine;
    EXPECT_EQ(mine.Create("VhClientApp"), platform::MarkerResult::AlreadyExisted);

    // A crash gives no chance to clean up; the kernel must drop the name anyway.
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // kill only sends the signal; waitpid makes sure the child has ended before the name is looked
    // at.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_FALSE(platform::NamedMarker::Exists("VhClientApp"));
    EXPECT_EQ(mine.Create("VhClientApp"), platform::MarkerResult::Created);
}

} // namespace
