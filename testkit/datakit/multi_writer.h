#pragma once
// The data kit's multi writer: multi.idx/multi.mul pairs, the server's network-order component
// lists and design records, and Multicache.dat texts.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

// One multi of a multi.idx/multi.mul pair: entry `id` holds the components (MultiRecord layout).
struct MultiSpec {
    int id = 0;
    std::vector<MultiComponent> components;
};
// Writes multi.idx and multi.mul with every multi given; other entries hold no record.
void WriteMultiFiles(const InstallFolder& folder, std::span<const MultiSpec> multis);

// The server's multi data list: 12-byte records in network byte order.
Bytes MultiRecordNetworkOrder(std::span<const MultiComponent> components);

// One design component {graphic, hue, x, y, z}.
struct DesignComponent {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
};

// One cached design of Multicache.dat. `count` is written as given (-1: the number of components).
struct MultiCacheEntrySpec {
    int64_t serial = 0;
    int64_t revision = 0;
    int64_t count = -1;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int64_t useCount = 1;
    std::vector<DesignComponent> components;
};
// " ver N", then per entry its line and one line per component, TAB-separated, each line ended
// by `lineEnd`.
std::string MultiCacheText(std::span<const MultiCacheEntrySpec> entries, int version = 5, const std::string& lineEnd = "\n");

} // namespace datakit
