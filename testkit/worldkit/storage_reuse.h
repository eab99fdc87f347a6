#pragma once
// Tests of windows and services that follow a world object after it is deleted need the next
// object made in the deleted one's block. The pools always hand a returned block out again; the
// heap does so for a block of the same size freed just before, except under AddressSanitizer,
// whose quarantine holds freed blocks back. There such a test has nothing to show and is skipped.

#include <gtest/gtest.h>

namespace worldkit {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kHeapReusesFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kHeapReusesFreedBlocks = false;
#else
inline constexpr bool kHeapReusesFreedBlocks = true;
#endif
#else
inline constexpr bool kHeapReusesFreedBlocks = true;
#endif

} // namespace worldkit

// In a test body: the fresh object must lie in the block of the deleted one.
#define ASSERT_MADE_IN_SAME_BLOCK(fresh, deleted)                                                                      \
    do {                                                                                                               \
        if (static_cast<const void*>(fresh) != static_cast<const void*>(deleted)) {                                    \
            if (!worldkit::kHeapReusesFreedBlocks)                                                                     \
                GTEST_SKIP() << "this heap holds freed blocks back";                                                   \
            FAIL() << "the new object was not made in the deleted one's block";                                        \
        }                                                                                                              \
    } while (false)
