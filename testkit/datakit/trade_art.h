#pragma once
// Synthetic gump art for the trade and dialog windows: the buy and sell shops (2160, 2162) with
// their bills (2161, 2163), the list thumb (2088), the line separator (57-59), the bill's line
// buttons (55 more, 56 less), the secure trade window (2150) with its switches (2151-2154) and offer
// areas (82), the object picker (2320), the text picker's frame (5100-5108), check boxes (5002,
// 5003) and buttons (5200, 5201 cancel; 5042, 5043 OK). The string query uses the character
// password box's art (1140-1149, control art). Places inside each match the windows' layouts.

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kShopArtWidth = 260;
inline constexpr int kShopArtHeight = 250;
inline constexpr int kBillArtWidth = 260;
inline constexpr int kBillArtHeight = 230;
inline constexpr int kTradeArtWidth = 320;
inline constexpr int kTradeArtHeight = 200;
inline constexpr int kOfferAreaWidth = 100;
inline constexpr int kOfferAreaHeight = 84;
inline constexpr int kPickerArtWidth = 296;
inline constexpr int kPickerArtHeight = 130;
inline constexpr int kTradeSwitchSize = 20;

void AddTradeArt(IdxMulPair& gumps);

} // namespace datakit
