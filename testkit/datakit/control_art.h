#pragma once
// Synthetic gump art for the controls every window is made of, drawn in code: the message box
// frame (2600-2608) and its buttons (1150-1155), the yes/no box (2070-2076), scroll parts
// (250-257), the slider (213-216), check boxes (210, 211), radio buttons (208, 209), input fields
// and arrows (2435-2446, 5009), an edit-list row (5031), the highlight bar (5109, 5110), list marks
// and sort buttons (2360-2371) and three more frames (3000-3008, 3500-3508, 5054-5062). Sizes are
// fixed, so tests can rely on them (see the constants).

#include "testkit/datakit/datakit.h"

namespace datakit {

// Corner sizes of the nine-piece frames; the edges and the centre are 16 pixels across.
inline constexpr int kMessageFrameCorner = 40; // 2600
inline constexpr int kFieldFrameCorner = 4; // 3000
inline constexpr int kPanelFrameCorner = 10; // 3500
inline constexpr int kNoticeFrameCorner = 12; // 5054
inline constexpr int kFramePieceMiddle = 16;
// The message box buttons (1150-1155) and the yes/no buttons (2071-2076).
inline constexpr int kBoxButtonWidth = 48;
inline constexpr int kBoxButtonHeight = 22;
inline constexpr int kQuestionButtonWidth = 46;
inline constexpr int kQuestionButtonHeight = 20;
// The yes/no box (2070).
inline constexpr int kQuestionWidth = 180;
inline constexpr int kQuestionHeight = 110;
// Scroll parts: 250-253 buttons 16 x 21, the thumb 254 16 x 16, track 255-257 16 wide.
inline constexpr int kScrollButtonHeight = 21;
inline constexpr int kScrollPartWidth = 16;
// Slider: 213 and 215 are 8 x 14, 214 is 28 x 14 (the track is 100 wide), the thumb 216 12 x 14.
inline constexpr int kSliderThumbWidth = 12;
// Check boxes 210 (off) and 211 (on), radio buttons 208 and 209: 15 x 15.
inline constexpr int kCheckBoxSize = 15;
// The input field 2443 and the drop-down field 2445, which the menu bar's buttons are drawn on.
inline constexpr int kMenubarWideButtonWidth = 72;
inline constexpr int kMenubarNarrowButtonWidth = 62;
inline constexpr int kMenubarButtonHeight = 22;
// The edit-list row art 5031: 136 x 16 (rows step 17 pixels).
inline constexpr int kEditRowArtHeight = 16;

// Adds every control art to a gump index/data pair.
void AddControlArt(IdxMulPair& gumps);
// The login screens: backdrop, picture, banner, panel crest, their buttons, the password box and the
// credits backdrop.
void AddLoginArt(IdxMulPair& gumps);

} // namespace datakit
