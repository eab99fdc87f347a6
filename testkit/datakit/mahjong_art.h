#pragma once
// Synthetic gump art and texts for the mahjong table, drawn in code: the 670 x 670 board (11264)
// with its hand strips darker and its centre lighter, the control panel (11265), dice faces
// (11280-11285), the dealer marker of each seat (11300-11303), the wall break marker (11320), the
// score coin (11321), the tile back (11340) and 42 faces (11341-11382: three suits of nine, four
// winds, three dragons and eight flowers), the text buttons (11390-11392), the check boxes (11400,
// 11410, 9720, 9723), the pane's thumb (9780) and follow mark (2092), and the leave notice's OK
// and Cancel (249, 243). Sizes are fixed, so tests can rely on them (see the constants).

#include <vector>

#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kMahjongPanelWidth = 200;
inline constexpr int kMahjongPanelHeight = 520;
inline constexpr int kMahjongDieSize = 24;
inline constexpr int kMahjongCoinSize = 20;
inline constexpr int kMahjongFaceCount = 42;
inline constexpr int kMahjongButtonWidth = 160;
inline constexpr int kMahjongButtonHeight = 28;
inline constexpr int kMahjongCheckSize = 16;

void AddMahjongArt(IdxMulPair& gumps);
// The texts the board, its panel and its pieces show, in the demo's own words.
void AddMahjongTexts(std::vector<ClilocEntry>& texts);

} // namespace datakit
