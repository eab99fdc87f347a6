#pragma once
// The shop messages: the answer to a purchase (0x3B), the prices and names of a vendor's goods
// (0x74) and the items a vendor will buy (0x9E).

#include <cstdint>
#include <span>
#include <vector>

#include "gumps/character/shop_gump.h"

class CDefTable;
class CMessageReader;

void HandleBuyItemsMessage(std::span<const uint8_t> message); // 0x3B
void HandleBuyListMessage(std::span<const uint8_t> message); // 0x74
void HandleSellListMessage(std::span<const uint8_t> message); // 0x9E

// An entry whose static art has no art of its own takes the remapped graphic, and the remap's hue
// when it has none. Nothing without a table.
void RemapSellEntry(SellListEntry& entry, const CDefTable* art);
// The entries of a sell list after the vendor serial and count, remapped through the art table.
// Stops at the first entry the message does not hold.
std::vector<SellListEntry> ReadSellListEntries(CMessageReader& reader, uint16_t count, const CDefTable* art);

void RegisterShopHandlers();
