#pragma once
// The least of the shop windows that the shop messages and the status message call before those
// windows are built. The shop windows replace this file with the same names.

#include <cstdint>
#include <span>
#include <string>

class CGump;
class CMobile;

// One item a vendor will buy, from the sell list message.
struct SellListEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint16_t price = 0;
    std::string name;
};

// A purchase was taken: the shop window's chosen goods are cleared, its goods list and bill redrawn.
void ClearShopChoices(CGump* shop);
// The player's gold for the shop window's bill, which is redrawn.
void SetShopGold(CGump* shop, uint32_t gold);
// Creates the sell shop of the vendor from the entries at (x, y), adds it at top level and shows its
// bill.
void OpenSellShopGump(CMobile* vendor, int x, int y, std::span<const SellListEntry> entries);
