#pragma once
// The GoogleTest form of the golden-picture comparison:
//     EXPECT_TRUE(imagekit::MatchesGolden("render/gump_art", image));
// Run with VH_UPDATE_GOLDEN=1 to (re)write the golden pictures, then look at them.

#include <gtest/gtest.h>

#include "testkit/imagekit/imagekit.h"

namespace imagekit {

inline ::testing::AssertionResult MatchesGolden(std::string_view name, const Image16& actual)
{
    GoldenResult result = CompareWithGolden(name, actual);
    if (result.matches)
        return ::testing::AssertionSuccess() << result.message;
    return ::testing::AssertionFailure() << result.message;
}

} // namespace imagekit
