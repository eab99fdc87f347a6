// ZeroedArray: zero from the start and after every AssignZero, both for arrays small enough to come
// from the heap and for those mapped on their own; moving hands the storage over.

#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/zeroed_array.h"

namespace {

struct Slot {
    uint64_t key = 0;
    void* node = nullptr;
    uint32_t generation = 0;
};

bool AllZero(const platform::ZeroedArray<Slot>& array)
{
    return std::all_of(
        array.begin(), array.end(), [](const Slot& s) { return s.key == 0 && s.node == nullptr && s.generation == 0; });
}

TEST(ZeroedArrayTest, StartsZeroAndIsZeroAgainAfterAssignZero)
{
    // 100 slots come from the heap; 100,000 (2.4 MB) are mapped.
    for (size_t count : { size_t(100), size_t(100000) }) {
        platform::ZeroedArray<Slot> array(count);
        ASSERT_EQ(array.size(), count);
        EXPECT_TRUE(AllZero(array)) << count;
        for (Slot& s : array)
            s = { 7, &s, 9 };
        array.AssignZero(count);
        EXPECT_TRUE(AllZero(array)) << count;
        array.AssignZero(count / 2);
        EXPECT_EQ(array.size(), count / 2);
        EXPECT_TRUE(AllZero(array)) << count;

        platform::ZeroedArray<Slot> moved(std::move(array));
        EXPECT_EQ(moved.size(), count / 2);
        EXPECT_TRUE(array.empty());
        EXPECT_EQ(array.data(), nullptr);
        array = std::move(moved);
        EXPECT_EQ(array.size(), count / 2);
        array.Clear();
        EXPECT_TRUE(array.empty());
    }
    platform::ZeroedArray<Slot> none(0);
    EXPECT_TRUE(none.empty());
}

} // namespace
