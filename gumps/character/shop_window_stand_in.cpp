/*
 * Gives three shop functions bodies that trace their own name and ignore their arguments.
 */
#include "gumps/character/shop_window_stand_in.h"

#include "app/hook_trace.h"

void ClearShopChoices(CGump*) { TraceHook("ClearShopChoices"); }
void SetShopGold(CGump*, uint32_t) { TraceHook("SetShopGold"); }
void OpenSellShopGump(CMobile*, int, int, std::span<const SellListEntry>) { TraceHook("OpenSellShopGump"); }
