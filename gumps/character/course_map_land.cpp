/*
 * Turns the run-length coded world picture into land counts per pixel for one rectangle of the
 * world. The header gives the picture's size in points, the rectangle is scaled from cells to
 * points, and the runs are then walked once from the top left. A cursor of column and row follows
 * every run, land or empty, because a run has no position of its own. Land points inside the
 * rectangle are mapped to a pixel and raise its count.
 */
#include "gumps/character/course_map_land.h"

#include <algorithm>

#include "app/report.h"

namespace {

// The caller must make sure that four bytes follow the position. Each byte is widened before its
// shift, since a plain byte would be promoted to a signed int and could reach the sign bit.
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16
        | uint32_t(bytes[at + 3]) << 24;
}

} // namespace

bool CountMultiMapLand(
    std::span<const uint8_t> file, int x1, int y1, int x2, int y2, int width, int height, std::vector<uint8_t>& counts)
{
    // Sized and zeroed before any check, so a failed call also leaves a blank picture. Negative
    // sizes count as 0.
    counts.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    if (file.size() < 8) {
        ReportError("CCourseGump::Render - multimap.rle is too short for its size\n");
        return false;
    }
    // 64-bit throughout: the sizes come from the file and the rectangle from the server.
    const int64_t pointsWide = ReadU32(file, 0), pointsHigh = ReadU32(file, 4);
    if (pointsWide == 0 || pointsHigh == 0 || width <= 0 || height <= 0) {
        ReportError("CCourseGump::Render - multimap.rle holds no points\n");
        return false;
    }
    // Cells become points: with 2560 points across, x1 = 1024 gives 1024 * 2560 / 5120 = 512.
    const int64_t fx1 = pointsWide * x1 / kMultiMapWorldWidth, fx2 = pointsWide * x2 / kMultiMapWorldWidth;
    const int64_t fy1 = pointsHigh * y1 / kMultiMapWorldHeight, fy2 = pointsHigh * y2 / kMultiMapWorldHeight;
    // Pixels per point in 1/256 steps. A width of 256 over 512 points gives 128, so two
    // neighbouring points share a pixel. An empty range divides by 1 instead of 0, and the loop
    // below then finds no point in it.
    const int64_t sx = int64_t(width) * 256 / (fx2 - fx1 == 0 ? 1 : fx2 - fx1);
    const int64_t sy = int64_t(height) * 256 / (fy2 - fy1 == 0 ? 1 : fy2 - fy1);

    int64_t px = 0, py = 0;
    // Each byte is one run; the runs end with the file or when every point is covered.
    for (size_t at = 8; at < file.size() && py < pointsHigh; ++at) {
        const bool land = (file[at] & 0x80) != 0;
        int64_t left = file[at] & 0x7F;
        while (left > 0 && py < pointsHigh) {
            // A run is cut at the row's end and its rest carries on in the next row, so the row
            // number holds for the whole piece.
            const int64_t take = std::min(left, pointsWide - px);
            if (land && py >= fy1 && py < fy2) {
                const int64_t row = (py * sy - fy1 * sy) / 256;
                for (int64_t x = std::max(px, fx1); x < std::min(px + take, fx2); ++x) {
                    const int64_t column = (x - fx1) * sx / 256;
                    if (column < 0 || column >= width || row < 0 || row >= height)
                        continue;
                    uint8_t& count = counts[static_cast<size_t>(row * width + column)];
                    // Stops at 255, because one more would wrap the byte to 0 and show dense land
                    // as empty.
                    if (count < 255)
                        ++count;
                }
            }
            px += take;
            left -= take;
            if (px >= pointsWide) {
                px = 0;
                ++py;
            }
        }
    }
    // Only reported: the counts gathered so far stand and the call still succeeds.
    if (py < pointsHigh)
        ReportError("CCourseGump::Render - multimap.rle ends before its last point\n");
    return true;
}
