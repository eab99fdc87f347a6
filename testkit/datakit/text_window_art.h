#pragma once
// Synthetic gump art of the text windows: the open book (510) with its page corners (511, 512);
// the bulletin board (2170), its line icon (5411), the expansion button's area (5401) and its
// collapsed and expanded looks (55, 56), the board thumb (2088), the new-post title (2179) and the
// reply and post buttons (2180, 2182); the tips window's titles (2506 tip, 2514 notice), minimised
// icons (2507, 2515), previous and next buttons (2508, 2509) and check box (2510, 2511); the
// profile's minimised icon (2516) and its two dividers (92-94, 95-97); and a sign (260). The message
// windows, tips and profile stand on the journal's parchment (status_art.h). Sizes are fixed, so
// tests can rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kBookArtWidth = 410;
inline constexpr int kBookArtHeight = 236;
inline constexpr int kBookCornerSize = 28;
inline constexpr int kBoardArtWidth = 392;
inline constexpr int kBoardArtHeight = 350;
inline constexpr int kBoardLineIconSize = 14;
inline constexpr int kBoardButtonArea = 16;
inline constexpr int kDemoSignArt = 260;
inline constexpr int kDemoSignWidth = 170;
inline constexpr int kDemoSignHeight = 115;

void AddTextWindowArt(IdxMulPair& gumps);

} // namespace datakit
