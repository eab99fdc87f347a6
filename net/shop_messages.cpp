/*
 * Applies the shop traffic to the world's items and the open shop windows. A buy list writes
 * prices and names onto the goods in a container; a sell list is decoded into entries, remapped
 * through the art table and handed to a new window. The buy answer either notifies a vendor's
 * windows or closes them. Objects are looked up by serial in each message, and an unknown one
 * leaves the windows alone.
 */
#include "net/shop_messages.h"

#include "app/report.h"
#include "data/def_table.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/shop_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/stream_connection.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kStaticArtBase = 0x4000;

bool IsShopOf(const CGump* gump, const CDynamicItem* vendor)
{
    // By serial: a shop whose vendor was deleted still holds an address another mobile may have taken.
    return gump->IsShopGump() && gump->ownerSerial == vendor->GetSerial();
}

// Copies up to the first NUL, or the whole span when there is none, so the text needs no
// terminator.
std::string TextOf(std::span<const uint8_t> bytes)
{
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return std::string(reinterpret_cast<const char*>(bytes.data()), n);
}

} // namespace

void RemapSellEntry(SellListEntry& entry, const CDefTable* art)
{
    // Table keys are offset by 0x4000: graphic 0x0F00 is looked up as 0x4F00. Graphics from 0xC000
    // up would pass 0xFFFF and stay as they are.
    const int artId = entry.graphic + kStaticArtBase;
    if (!art || artId > 0xFFFF || !art->Find(artId))
        return;
    // Hue 0 counts as no hue; a hue sent by the server wins over the table's.
    if (entry.hue == 0)
        entry.hue = static_cast<uint16_t>(art->Find(artId)->value);
    // A pick outside the static art would wrap the graphic; the item keeps its own then.
    const int picked = art->PickAlternative(artId, 0);
    if (picked >= kStaticArtBase && picked <= 0xFFFF)
        entry.graphic = static_cast<uint16_t>(picked - kStaticArtBase);
}

void HandleBuyItemsMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint8_t flag = reader.Byte();
    CDynamicItem* vendor = FindObjectBySerial(serial);
    if (!vendor)
        return;
    if (flag == 1) {
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
            if (IsShopOf(gump, vendor))
                static_cast<CShopGump*>(gump)->OrderAnswered();
        });
    } else if (flag == 0) {
        // The server closed the shop: the windows go without telling it so.
        const bool quitting = IsQuittingFlagSet();
        // The earlier state is put back after the walk, so a flag that was already set stays set.
        SetQuittingFlag(true);
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
            if (IsShopOf(gump, vendor))
                delete gump;
        });
        SetQuittingFlag(quitting);
    }
}

void HandleBuyListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint8_t count = reader.Byte();
    if (serial == 0)
        return;
    // The cast also gives null for an unknown serial, so one test covers a missing object and one
    // that is no container.
    auto* container = dynamic_cast<CContainerItem*>(FindObjectBySerial(serial));
    if (!container)
        return;
    // Cleared first, so that goods past the end of a short or truncated list do not keep an old
    // price.
    for (CStaticItem* item = container->m_contents; item; item = item->m_placedNext)
        if (auto* goods = dynamic_cast<CDynamicItem*>(item)) {
            goods->m_shopPrice = 0;
            goods->m_shopName.clear();
        }
    CStaticItem* item = container->m_contents;
    // Records carry no serial: the first belongs to the first item in the contents, and so on. An
    // item that takes no price still uses up its record, which keeps the later pairs in step.
    for (int i = 0; i < count && item; ++i, item = item->m_placedNext) {
        const uint32_t price = reader.UInt32();
        const uint8_t length = reader.Byte();
        std::span<const uint8_t> name = reader.ReadBytes(length);
        if (reader.HasOverrun()) {
            ReportError("Buy list (0x74): %u entries announced, %d in the message\n", count, i);
            return;
        }
        // The last byte is taken as the end of the name when it is not a NUL already.
        if (!name.empty())
            name = name.first(name.size() - 1);
        auto* goods = dynamic_cast<CDynamicItem*>(item);
        if (!goods)
            continue;
        goods->m_shopPrice = price;
        goods->m_shopName = TextOf(name);
    }
}

std::vector<SellListEntry> ReadSellListEntries(CMessageReader& reader, uint16_t count, const CDefTable* art)
{
    std::vector<SellListEntry> entries;
    for (int i = 0; i < count; ++i) {
        SellListEntry entry;
        entry.serial = reader.UInt32();
        entry.graphic = reader.UInt16();
        entry.hue = reader.UInt16();
        entry.amount = reader.UInt16();
        entry.price = reader.UInt16();
        const uint16_t length = reader.UInt16();
        entry.name = TextOf(reader.ReadBytes(length));
        // The check comes after the whole record is read, so a half-read entry is never added.
        // With 3 announced and 2 held, the first 2 are returned.
        if (reader.HasOverrun()) {
            ReportError("Sell list (0x9E): %u entries announced, %d in the message\n", count, i);
            break;
        }
        RemapSellEntry(entry, art);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void HandleSellListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t count = reader.UInt16();
    if (serial == 0 || count == 0)
        return;
    const std::vector<SellListEntry> entries
        = ReadSellListEntries(reader, count, GetDefTableSet().Get(CDefTableSet::kArt));
    CDynamicItem* vendor = FindObjectBySerial(serial);
    // The mobile test is what makes the static_cast to CMobile below valid.
    if (!vendor || !vendor->IsMobile())
        return;
    // The walk only notes the first match; the deletion waits until it is over. Deleting null does
    // nothing, so no shop needs to be open.
    CGump* open = nullptr;
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (!open && IsShopOf(gump, vendor))
            open = gump;
    });
    delete open;
    CShopGump* shop = CShopGump::CShopGumpFromSellList(100, 0, static_cast<CMobile*>(vendor), entries);
    shop->AddToParent(nullptr);
    if (shop->bill && IsValidGump(shop->bill))
        shop->bill->BringToFront();
}

void RegisterShopHandlers()
{
    RegisterMessageHandler(0x3B, HandleBuyItemsMessage);
    RegisterMessageHandler(0x74, HandleBuyListMessage);
    RegisterMessageHandler(0x9E, HandleSellListMessage);
}
