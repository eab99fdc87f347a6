#pragma once
// Synthetic gump art of the status bars: the compact bars (2051 the player's, 2052 another
// mobile's, 2055 the player's in war mode), the bar background and fills (2053; 2054 blue, 2056
// green, 2057 yellow), the party bar pieces (40, 41), the stat lock marks (2437, 2092) and the
// expanded status window (10860). Sizes are fixed, so tests can rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kCompactBarWidth = 150;
inline constexpr int kCompactBarHeight = 60;
inline constexpr int kExpandedStatusWidth = 410;
inline constexpr int kExpandedStatusHeight = 172;
inline constexpr int kBarFillWidth = 109;
inline constexpr int kBarFillHeight = 11;

void AddStatusBarArt(IdxMulPair& gumps);

// The name label's nine-part frame (9400-9408, pieces of kNameLabelPiece square) and the status
// window's buff button (30008, 8 x 8).
inline constexpr int kNameLabelPiece = 4;
void AddNameLabelArt(IdxMulPair& gumps);

// The journal window's parchment: the top, two middle pieces and the bottom of its strip
// (2080-2083, kJournalWidth wide), the step buttons (2084, 2085), the end ornament (2090), the rules
// (2091), the minimise and resize corners (2093, 2094) and the minimised icon (2096). The follow
// mark is the stat lock mark 2092 of the status bars.
inline constexpr int kJournalWidth = 280;
void AddJournalArt(IdxMulPair& gumps);

// The target gump's frame (4200, kTargetGumpArtWidth x kTargetGumpArtHeight, grey so that a
// notoriety hue shows) and its health bar (4201, the same size, the bar from x 1 to 32), and the
// quest arrow's eight arrows (4500-4507, kPointerArtSize square), arrow k pointing k x 45 + 22.5
// degrees clockwise from straight up on the screen.
inline constexpr int kTargetGumpArtWidth = 36;
inline constexpr int kTargetGumpArtHeight = 8;
inline constexpr int kPointerArtSize = 24;
void AddTargetArt(IdxMulPair& gumps);

} // namespace datakit
