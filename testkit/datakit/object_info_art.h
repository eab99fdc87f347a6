#pragma once
// Synthetic gump art and localised texts for the object information windows: the tooltip and
// property pop-up backgrounds (9274, with the pop-up's edges 9203 and band 9204), the collapsed
// pop-up and its icons (225, 227, 236) and close button (2710, 2711), the context menu frame
// (2620-2628) and its "more" button (5602, 5606), and the target reticle (30058-30078). Halves of the
// reticle share one width per half, their shapes centred in it, so every size class stands centred
// over its target.

#include <cstdint>
#include <vector>

#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kReticleWidth = 92;
inline constexpr int kUpperReticleHeight = 14;
inline constexpr int kLowerReticleHeight = 16;
inline constexpr int kPopupFrameCorner = 8;
inline constexpr int kCollapsedPopupSize = 24;

// The cliloc numbers the demo world's property lists and context menus use.
inline constexpr uint32_t kClilocAmountAndName = 1050039; // "~1_NUMBER~ ~2_ITEMNAME~"
inline constexpr uint32_t kClilocNamed = 1042971; // "~1_NOTHING~"
inline constexpr uint32_t kClilocLabelledValue = 1060658; // "~1_val~: ~2_val~"
inline constexpr uint32_t kClilocStrengthRequirement = 1061170; // "strength requirement ~1_val~"
// The wanderer's two context menu entries (text numbers 6123 and 6124 above 3000000).
inline constexpr uint16_t kMenuGreetNumber = 6123;
inline constexpr uint16_t kMenuAskWayNumber = 6124;

void AddObjectInfoArt(IdxMulPair& gumps);
// The texts above, in the demo's own words.
std::vector<ClilocEntry> ObjectInfoClilocs();

} // namespace datakit
