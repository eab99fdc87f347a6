/*
 * Plays scripted scenes with the client: a vendor's shop, a secure trade, and pickers or a text
 * query. Start returns the messages that open a scene; OnClientMessage reads the player's answer,
 * adds a note and returns the reply, or an empty list when the message does not belong to the
 * scene. The shop and the dialogs answer at once. The trade also queues messages, which come out
 * of TakeDue once their time has passed, and MillisecondsUntilDue tells how long that is.
 */
#include "testkit/fakeshard/demo_trade.h"

#include <algorithm>
#include <cstdio>

#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    using namespace datakit::demo;

    // Reads without a bounds check, so callers test the size first. The bytes are widened before
    // the shift because 0x80 or more moved up by 24 would not fit an int.
    uint32_t Big32(const std::vector<uint8_t>& m, size_t at)
    {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }
    uint16_t Big16(const std::vector<uint8_t>& m, size_t at) { return uint16_t(m[at] << 8 | m[at + 1]); }

    struct Good {
        uint32_t serial;
        uint16_t graphic;
        uint16_t amount;
        uint16_t hue;
        uint32_t price;
        const char* name;
    };
    // The vendor's stock, by x (his containers keep their goods in that order), and what he sells
    // once.
    const Good kStockGoods[] = {
        { DemoShop::kFirstGood, kIngots, 40, 0, 9, "iron ingots" },
        { DemoShop::kFirstGood + 1, kCrystal, 6, 0, 25, "crystal" },
        { DemoShop::kFirstGood + 2, kWoodenBox, 3, 0, 14, "wooden box" },
        { DemoShop::kFirstGood + 3, kBackpack, 2, kHueBlue, 20, "blue backpack" },
    };
    const Good kOnceGoods[] = { { DemoShop::kFirstGood + 4, kMapScroll, 1, 0, 120, "old map" } };
    // What the vendor buys of the player's backpack.
    const Good kWanted[] = { { 0x40000311, kIngots, 5, 0, 4, "iron ingots" },
        { 0x40000312, kWoodenBox, 1, kHueBlue, 7, "blue wooden box" } };

    // x runs 20, 30, 40 and so on, so goods sorted by x keep the table's order.
    Message Contents(uint32_t container, const Good* goods, size_t count)
    {
        Wire w(0x3C, true);
        w.U16(uint16_t(count));
        for (size_t i = 0; i < count; ++i)
            w.U32(goods[i].serial).U16(goods[i].graphic).U8(0).U16(goods[i].amount).U16(uint16_t(20 + 10 * i)).U16(20)
                .U32(container).U16(goods[i].hue);
        return w.Var();
    }

    Message PriceList(uint32_t container, const Good* goods, size_t count)
    {
        Wire w(0x74, true);
        w.U32(container).U8(uint8_t(count));
        for (size_t i = 0; i < count; ++i) {
            const std::string name = goods[i].name;
            // The name's length counts its NUL.
            w.U32(goods[i].price).U8(uint8_t(name.size() + 1)).Text(name, name.size() + 1);
        }
        return w.Var();
    }

    Message ContainerItem(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y,
        uint32_t container, uint16_t hue)
    {
        return Wire(0x25).U32(serial).U16(graphic).U8(0).U16(amount).U16(x).U16(y).U32(container).U16(hue).Fixed();
    }

    // The result points into the constant tables, so it stays valid; nullptr means the vendor does
    // not sell that serial.
    const Good* FindGood(uint32_t serial)
    {
        for (const Good& g : kStockGoods)
            if (g.serial == serial)
                return &g;
        for (const Good& g : kOnceGoods)
            if (g.serial == serial)
                return &g;
        return nullptr;
    }

    // What b and c hold depends on the action: zeros for 1, which closes the trade, and the two
    // tick boxes for 2, the player's first.
    Message Trade(uint8_t action, uint32_t a, uint32_t b, uint32_t c)
    {
        return Wire(0x6F, true).U8(action).U32(a).U32(b).U32(c).U8(0).Var();
    }

} // namespace

// ---- demo shop --------------------------------------------------------------------------------------------

std::vector<Message> DemoShop::Start()
{
    return {
        Wire(0x2E).U32(kStock).U16(kVendorStock).U8(0).U8(26).U32(kVendor).U16(0).Fixed(),
        Wire(0x2E).U32(kOnce).U16(kVendorStock).U8(0).U8(27).U32(kVendor).U16(0).Fixed(),
        Contents(kStock, kStockGoods, std::size(kStockGoods)),
        Contents(kOnce, kOnceGoods, std::size(kOnceGoods)),
        PriceList(kStock, kStockGoods, std::size(kStockGoods)),
        PriceList(kOnce, kOnceGoods, std::size(kOnceGoods)),
        Wire(0x24).U32(kVendor).U16(0x30).Fixed(),
        DemoSystemLine("The merchant shows his goods: double-click a line to put it on the bill, then sign it."),
    };
}

std::vector<Message> DemoShop::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    if (m.size() >= 8 && m[0] == 0x3B && Big32(m, 3) == kVendor) {
        // {u32 vendor, byte flag, per line {byte layer, u32 serial, u16 amount}}
        std::vector<Message> out { Wire(0x3B, true).U32(kVendor).U8(0).Var() };
        std::string note = "shop: buy order";
        uint32_t total = 0;
        int lines = 0;
        // Lines start at 8 and take 7 bytes, so a message of 22 bytes holds two; a cut-off last
        // line is left out.
        for (size_t at = 8; at + 7 <= m.size(); at += 7) {
            const uint32_t serial = Big32(m, at + 1);
            const uint16_t amount = Big16(m, at + 5);
            // Adds for example " 26:0x40000A10 x3": layer, serial and amount. Eight digits and the
            // NUL fill hex exactly.
            note += " " + std::to_string(m[at]) + ":0x" + [&] {
                char hex[9];
                std::snprintf(hex, sizeof hex, "%08X", serial);
                return std::string(hex);
            }() + " x" + std::to_string(amount);
            // A serial not in stock is noted but adds no price and delivers nothing. Bought goods
            // get new serials from nextBought_, which Start does not reset, so a second order does
            // not reuse those of the first. Three ingots at 9 and two crystals at 25 make 77.
            if (const Good* good = FindGood(serial)) {
                total += good->price * amount;
                out.push_back(ContainerItem(nextBought_++, good->graphic, amount, uint16_t(50 + 12 * lines), 60,
                    kDemoBackpackSerial, good->hue));
            }
            ++lines;
        }
        notes.push_back(note);
        out.push_back(DemoSystemLine("You bought " + std::to_string(lines) + " kind(s) of goods for "
            + std::to_string(total) + " gold. The merchant would buy from you too."));
        Wire sell(0x9E, true);
        sell.U32(kVendor).U16(uint16_t(std::size(kWanted)));
        for (const Good& g : kWanted) {
            // Unlike in PriceList, the name's length leaves out the NUL: "iron ingots" is 11 here
            // and 12 there.
            const std::string name = g.name;
            sell.U32(g.serial).U16(g.graphic).U16(g.hue).U16(g.amount).U16(uint16_t(g.price)).U16(uint16_t(name.size()));
            sell.Text(name, name.size());
        }
        out.push_back(sell.Var());
        return out;
    }
    if (m.size() >= 9 && m[0] == 0x9F && Big32(m, 3) == kVendor) {
        std::string note = "shop: sell order";
        uint32_t total = 0;
        const uint16_t count = Big16(m, 7);
        // Ends at the count or at the message's end, whichever comes first.
        for (size_t i = 0, at = 9; i < count && at + 6 <= m.size(); ++i, at += 6) {
            const uint32_t serial = Big32(m, at);
            const uint16_t amount = Big16(m, at + 4);
            char line[40];
            std::snprintf(line, sizeof line, " 0x%08X x%u", serial, amount);
            note += line;
            // Only serials in kWanted are paid for: five ingots at 4 and one box at 7 make 27.
            for (const Good& g : kWanted)
                if (g.serial == serial)
                    total += g.price * amount;
        }
        notes.push_back(note);
        return { Wire(0x3B, true).U32(kVendor).U8(0).Var(),
            DemoSystemLine("The merchant pays you " + std::to_string(total) + " gold.") };
    }
    return {};
}

// ---- demo trade -------------------------------------------------------------------------------------------

std::vector<Message> DemoTrade::Start()
{
    open_ = true;
    mine_ = partners_ = false;
    later_.clear();
    std::vector<Message> out {
        ContainerItem(kMyOffer, kTradeContainer, 1, 0, 0, kDemoPlayerSerial, 0),
        ContainerItem(kPartnerOffer, kTradeContainer, 1, 0, 0, kPartner, 0),
        Wire(0x6F, true).U8(0).U32(kPartner).U32(kMyOffer).U32(kPartnerOffer).U8(1).Text("Wanderer", 30).Var(),
    };
    // This entry must keep more than one message: OnClientMessage and TakeDue recognise the queued
    // acceptance by its being a single message.
    later_.push_back({ std::chrono::steady_clock::now() + std::chrono::milliseconds(kOfferDelayMs),
        { ContainerItem(kOfferedItem, kCrystal, 1, 30, 20, kPartnerOffer, kHueGreen),
            DemoSystemLine("Wanderer offers a green crystal. Tick your box to accept.") } });
    return out;
}

// Ends the trade from both sides. The crystal keeps the serial it had in the partner's container,
// so it changes place and no second one appears.
std::vector<Message> DemoTrade::Finish()
{
    open_ = false;
    later_.clear();
    return { Trade(1, kMyOffer, 0, 0), ContainerItem(kOfferedItem, kCrystal, 1, 70, 70, kDemoBackpackSerial, kHueGreen),
        DemoSystemLine("The trade is done: the green crystal is in your backpack.") };
}

std::vector<Message> DemoTrade::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    // {byte action, u32 container, u32 value, u32 value, byte 0}
    if (!open_ || m.size() < 16 || m[0] != 0x6F || Big32(m, 4) != kMyOffer)
        return {};
    const uint8_t action = m[3];
    if (action == 1) {
        notes.push_back("trade: cancelled by the player");
        open_ = false;
        // Keeps a queued offer or acceptance from arriving after the trade has closed.
        later_.clear();
        return { Trade(1, kMyOffer, 0, 0), DemoSystemLine("The trade is cancelled.") };
    }
    if (action != 2)
        return {};
    mine_ = Big32(m, 8) != 0;
    notes.push_back(std::string("trade: the player ") + (mine_ ? "accepts" : "takes back the acceptance"));
    // A new tick message drops an acceptance still on its way, so unticking calls it off and
    // ticking again restarts the wait instead of queuing a second one. The offer, with its two
    // messages, stays.
    std::erase_if(later_, [](const Later& l) { return l.messages.size() == 1; });
    std::vector<Message> out { Trade(2, kMyOffer, mine_ ? 1 : 0, partners_ ? 1 : 0) };
    // Even with a tick at the very start the crystal, due at 1000 ms, comes before the acceptance
    // at 1500 ms.
    if (mine_ && !partners_)
        later_.push_back({ std::chrono::steady_clock::now() + std::chrono::milliseconds(kAcceptDelayMs),
            { Trade(2, kMyOffer, 1, 1) } });
    return out;
}

// Hands out what is due in the order it was queued, so a late call still gives the offer before
// the acceptance.
std::vector<Message> DemoTrade::TakeDue(std::chrono::steady_clock::time_point now)
{
    std::vector<Message> out;
    bool finish = false;
    for (auto it = later_.begin(); it != later_.end();) {
        if (it->due > now) {
            ++it;
            continue;
        }
        // The wanderer's acceptance is the one message alone; both boxes ticked end the trade.
        if (it->messages.size() == 1) {
            partners_ = true;
            finish = mine_;
        }
        for (Message& message : it->messages)
            out.push_back(std::move(message));
        it = later_.erase(it);
    }
    // Waits until the loop is done, because Finish clears later_ and would leave the iterator
    // dangling. Its messages then follow the one that shows both boxes ticked.
    if (finish)
        for (Message& message : Finish())
            out.push_back(std::move(message));
    return out;
}

// Returns -1 for an empty queue, 0 if something is overdue, otherwise the shortest wait: 300 for
// entries due in 300 and 1200 ms. Fractions are dropped, so after exactly that wait an entry may
// still be a moment away.
int DemoTrade::MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const
{
    int soonest = -1;
    for (const Later& later : later_) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(later.due - now).count();
        const int wait = static_cast<int>(std::max<int64_t>(ms, 0));
        soonest = soonest < 0 ? wait : std::min(soonest, wait);
    }
    return soonest;
}

// ---- demo pick, demo menu, demo prompt ----------------------------------------------------------------------

std::vector<Message> DemoDialog::Start()
{
    struct Entry {
        uint16_t graphic;
        uint16_t hue;
        const char* text;
    };
    // Title and texts go out with a one-byte count and no NUL. Entries carry no number of their
    // own; the client's answer names them by place.
    const auto menu = [](uint32_t serial, uint16_t id, const std::string& title, std::initializer_list<Entry> entries) {
        Wire w(0x7C, true);
        w.U32(serial).U16(id).U8(uint8_t(title.size())).Text(title, title.size()).U8(uint8_t(entries.size()));
        for (const Entry& e : entries) {
            const std::string text = e.text;
            w.U16(e.graphic).U16(e.hue).U8(uint8_t(text.size())).Text(text, text.size());
        }
        return w.Var();
    };
    switch (kind_) {
    case kPictures:
        // The third entry has no text: the picker names it from the tile data.
        return { menu(kPickSerial, kPickMenuId, "Choose a gift from the wanderer",
            { { kCrystal, kHueGreen, "a green crystal" }, { kIngots, 0, "a pile of ingots" }, { kWoodenBox, 0, "" },
                { kBackpack, kHueRed, "a red backpack" }, { kMapScroll, 0, "an old map" } }) };
    case kTexts:
        return { menu(kMenuSerial, kTextMenuId, "What brings you to these lands, traveller?",
            { { 0, 0, "Trade and coin." }, { 0, 0, "Adventure and glory." }, { 0, 0, "I am only passing through." } }) };
    case kQuery: {
        // The description tells the player the same limit that is sent as the number 20 below, so
        // the two have to change together.
        const std::string prompt = "What name shall the wanderer call you by?";
        const std::string description = "(at most 20 letters)";
        return { Wire(0xAB, true)
                     .U32(kQuerySerial)
                     .U16(kQueryId)
                     .U16(uint16_t(prompt.size()))
                     .Text(prompt, prompt.size())
                     .U8(1)
                     .U8(1)
                     .U32(20)
                     .U16(uint16_t(description.size()))
                     .Text(description, description.size())
                     .Var() };
    }
    }
    return {};
}

std::vector<Message> DemoDialog::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    if (kind_ != kQuery && m.size() >= 13 && m[0] == 0x7D) {
        // {u32 serial, u16 menu id, u16 index, u16 graphic, u16 hue}
        const uint32_t serial = Big32(m, 1);
        // Both pickers are answered with 0x7D, so the serial decides whether the answer belongs to
        // this one.
        if (serial != (kind_ == kPictures ? kPickSerial : kMenuSerial))
            return {};
        const uint16_t index = Big16(m, 7), graphic = Big16(m, 9), hue = Big16(m, 11);
        char note[96];
        std::snprintf(note, sizeof note, "%s answer: index %u graphic 0x%04X hue %u",
            kind_ == kPictures ? "pick" : "menu", index, graphic, hue);
        notes.push_back(note);
        // Entries count from 1, and an index of 0 means none was chosen; the note is written in
        // both cases.
        return { DemoSystemLine(index == 0 ? std::string("You chose nothing.")
                                           : "You chose entry " + std::to_string(index) + ".") };
    }
    if (kind_ == kQuery && m.size() >= 12 && m[0] == 0xAC && Big32(m, 3) == kQuerySerial) {
        // {u32 serial, u16 id, byte accepted, u16 length with NUL, text, NUL}
        const bool accepted = m[9] != 0;
        const uint16_t length = Big16(m, 10);
        std::string text;
        // Stops at the message's end, the given length or the NUL, whichever comes first: "Mira"
        // sent with length 5 gives four letters. On a cancel the text still goes into the note but
        // not into the reply.
        for (size_t at = 12; at < m.size() && at < 12u + length && m[at] != 0; ++at)
            text.push_back(char(m[at]));
        notes.push_back(std::string("prompt answer: ") + (accepted ? "accepted" : "cancelled") + " \"" + text + "\"");
        return { DemoSystemLine(accepted ? "The wanderer will call you " + text + "." : "You keep your name to yourself.") };
    }
    return {};
}

} // namespace fakeshard
