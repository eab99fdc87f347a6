// The entry of every test program: GoogleTest's, once the process has a marker namespace of its own.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/named_marker.h"

int main(int argc, char** argv)
{
    // Single-instance markers are per user. Under their plain names a test's start-up steps would meet
    // every client and every other test program running on this machine: the report facility would
    // count them as other copies, and the data-file set-up ends a second copy at once (exit code 3).
    // A namespace given by the process that started this one is kept.
    const char* given = std::getenv("VH_TEST_MARKER_NAMESPACE");
    if (!given || !*given)
        platform::SetMarkerNamespace("test-" + std::to_string(getpid()) + "-");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
