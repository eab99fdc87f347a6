#pragma once
// A lookup table of fixed key names matched without regard to ASCII case. A settings reader asks it for
// every line it reads, so it answers by binary search over names folded once, not by walking a list.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ascii.h"

class NoCaseKeyIndex {
public:
    // Names with the value a match gives; when a name is listed twice the first one wins.
    explicit NoCaseKeyIndex(const std::vector<std::pair<std::string_view, int>>& names)
    {
        entries_.reserve(names.size());
        for (const auto& [name, value] : names) {
            std::string folded(name);
            for (char& c : folded)
                c = platform::FoldAscii(c);
            entries_.push_back({ std::move(folded), value });
        }
        std::stable_sort(
            entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    }

    // The value of the name equal to `key` ignoring ASCII case, or `missing`.
    int Find(std::string_view key, int missing = -1) const
    {
        auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
            [](const Entry& e, std::string_view k) { return Compare(e.name, k) < 0; });
        return at != entries_.end() && Compare(at->name, key) == 0 ? at->value : missing;
    }

private:
    struct Entry {
        std::string name; // folded
        int value;
    };
    // Orders a folded name against a key as if the key were folded too.
    static int Compare(std::string_view folded, std::string_view key)
    {
        const size_t n = std::min(folded.size(), key.size());
        for (size_t i = 0; i < n; ++i) {
            const unsigned char a = static_cast<unsigned char>(folded[i]);
            const unsigned char b = static_cast<unsigned char>(platform::FoldAscii(key[i]));
            if (a != b)
                return a < b ? -1 : 1;
        }
        return folded.size() < key.size() ? -1 : folded.size() > key.size() ? 1 : 0;
    }

    std::vector<Entry> entries_;
};
