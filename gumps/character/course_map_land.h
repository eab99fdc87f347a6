#pragma once
// The land of the course map's world picture, from multimap.rle: a width and a height in points
// (little-endian u32 each), then runs of land (bit 7 set) and empty points (bit 7 clear), each of
// (byte & 0x7F) points, running on across row ends. The points cover a world of 5120 x 4096 cells.

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int kMultiMapWorldWidth = 5120;
inline constexpr int kMultiMapWorldHeight = 4096;

// Land points per pixel of a width x height picture of the world rectangle (x1, y1) to (x2, y2)
// in cells; every count stops at 255. A file shorter than its header, or of no points, counts
// nothing (false, with an error line); a file that ends before its last point counts what it held.
bool CountMultiMapLand(
    std::span<const uint8_t> file, int x1, int y1, int x2, int y2, int width, int height, std::vector<uint8_t>& counts);

// The picture entry of a count: 31 x (maximum - count) / maximum, so the densest pixels take entry 0.
inline int MultiMapShadeEntry(int count, int maximum) { return 31 * (maximum - count) / maximum; }
