#pragma once
// Synthetic art and files of the windows over the world: the radar's colour file (radarcol.mul)
// and its two frames (5010 large, 5011 small, each a diamond window of the marker colour), the
// course map's frame (5170-5178), buttons (5016-5018), pin (5020) and compass (5021) with the world
// overview file multimap.rle, the buff icons (30010-30057), their bar backgrounds (30079-30082)
// and rotation button (30085, 30089), and the map item the demo player carries.

#include <cstdint>

#include "testkit/datakit/datakit.h"

namespace datakit {

// Radar frames: square, the map shows through a diamond that leaves a 4-pixel rim at its tips.
inline constexpr int kLargeRadarSide = 280;
inline constexpr int kSmallRadarSide = 160;
inline constexpr uint16_t kRadarMarkerColour = 1057;
// Buff icons are 24 x 24; the rotation button 16 x 16.
inline constexpr int kBuffIconSide = 24;
inline constexpr int kBuffRotationSide = 16;
// The course map's pin (9 x 9) and compass (36 x 36).
inline constexpr int kCoursePinSide = 9;
inline constexpr int kCourseCompassSide = 36;
// multimap.rle: one point per 4 x 4 cells of the 5120 x 4096 world.
inline constexpr int kMultiMapPointsWide = 1280;
inline constexpr int kMultiMapPointsHigh = 1024;

// The colours of radarcol.mul: land 0 to 0x3FFF and statics 0x4000 + graphic, 65536 in all.
Bytes RadarColourFile();
// True where the world overview shows land (world cells).
bool IsOverviewLand(int worldX, int worldY);
// multimap.rle of the overview above.
Bytes MultiMapFile();

void AddRadarArt(IdxMulPair& gumps);
void AddCourseMapArt(IdxMulPair& gumps);
void AddBuffIconArt(IdxMulPair& gumps);

} // namespace datakit
