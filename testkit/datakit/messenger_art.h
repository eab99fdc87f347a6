#pragma once
// Synthetic gump art of the messenger windows, drawn in code: the mail icons (4000 with unread
// mail, 4001), the labelled buttons of the standard button types (4002-4031, each normal, disabled
// and pressed), the resize grip 2703 and the close button 2708-2709, and the styled OK and
// Cancel states (241, 242, 247, 248). Sizes are fixed, so tests can rely on them.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kMessengerIconWidth = 40;
inline constexpr int kMessengerIconHeight = 28;
// Every labelled button (4002-4031).
inline constexpr int kMessengerButtonWidth = 60;
inline constexpr int kMessengerButtonHeight = 20;
// The close button 2708-2709 and the resize grip 2703.
inline constexpr int kMessengerWindowButtonSize = 14;

void AddMessengerArt(IdxMulPair& gumps);

} // namespace datakit
