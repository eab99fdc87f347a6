// Linked into every test program: its single-instance markers live in a namespace of its own. A
// client or another test program running meanwhile is then never counted as a second copy of the
// client, which would end this one as it ends a second client. A test that needs another
// namespace sets it and puts this one back; VH_TEST_MARKER_NAMESPACE, when set, is kept.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/named_marker.h"

namespace {

class OwnMarkerNamespace : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!std::getenv("VH_TEST_MARKER_NAMESPACE"))
            platform::SetMarkerNamespace("test-" + std::to_string(::getpid()) + "-");
    }
};

[[maybe_unused]] ::testing::Environment* const g_environment
    = ::testing::AddGlobalTestEnvironment(new OwnMarkerNamespace);

} // namespace
