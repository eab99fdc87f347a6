#pragma once
// Synthetic gump art and data of the skills window, the options window with its macro and filter
// pages, and the fighting style window; the demo's "options" table of rows, and keynames.txt.

#include <string>

#include "testkit/datakit/datakit.h"
#include "testkit/datakit/string_table_writer.h"

namespace datakit {

// The skills window: the strip 8000-8003 (kSkillsWidth wide), the group arrows (2086, 2087), the
// thumb (2088), the resize hover (2095), the ornaments (2100, 2102), the use button (2103, 2104)
// and the minimised icon (2105).
inline constexpr int kSkillsWidth = 344;
void AddSkillsArt(IdxMulPair& gumps);

// The options window: 5000/5001, its side pieces 202 and 203 (kOptionsSideWidth wide each), the
// colour swatch (212), the tabs (217-237), the bottom buttons (238-246; Cancel and OK are the
// notices'), the password fields and buttons (2440,
// 2450-2455, 2472-2474), the word and ignore lists (2430-2434), the check toggles (2151-2154), the macro buttons
// (2460-2471) and the drop-down list strip (2485-2489).
inline constexpr int kOptionsSideWidth = 50;
void AddOptionsArt(IdxMulPair& gumps);

// The fighting style window (2110), its buttons (2111-2116, 2119-2130) and icon (2131); its thumb is
// the hue picker's (2117, 2118).
void AddFightingStyleArt(IdxMulPair& gumps);

// The demo's options table: a tab header and rows for the settings a player changes most.
StringTableContent DemoOptionsTable();
// keynames.txt: the 89 key names of the platform's table, one a line.
std::string KeyNamesFile();

} // namespace datakit
