#pragma once
// Synthetic gump art of the frame around the game area: 2700 the strip above and below it, 2701 the
// strip left and right of it. Each is a short piece with a pattern that shows where the copies meet.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kEdgeStripLength = 32;
inline constexpr int kEdgeStripThickness = 8;

void AddGameAreaEdgeArt(IdxMulPair& gumps);

} // namespace datakit
