#pragma once
// Buying and selling: the shop window (CShopGump) lists what a vendor offers or will buy, with
// names, prices, pictures and the amounts left; double clicks build a shopping list that the paired
// bill window (CBillGump) shows with its running total and sends as the order once it is signed.
//
// The shop keeps serials, never pointers to the vendor's goods: the server may remove an item at
// any time, and the next redraw simply no longer finds it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gump/gump.h"

class CBillGump;
class CButtonGump;
class CContainerItem;
class CDynamicItem;
class CMobile;
class CRichTextGump;
class CThumbGump;

// The line a thumb at `position` of `range` points at among `count` lines (range and count above 0).
int LineAtThumb(int position, int range, int count);
// The shop and the bill hold a point on their picture and on every visible child still there.
bool ShopWindowContainsPoint(CGump& window, int px, int py);

// One item a vendor will buy, from the sell list message.
struct SellListEntry {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint16_t price = 0;
    std::string name;
};

// A line of the order. Buy lists name the layer the goods lie on (26 or 27); sell lists the entry.
struct ShoppingListEntry {
    uint8_t layer = 0;
    uint32_t serial = 0;
    uint16_t sellIndex = 0;
    uint16_t amount = 0;
};

// The vendor's layers that hold goods: the restocked goods, and goods sold once.
constexpr int kShopStockLayer = 26;
constexpr int kShopOnceLayer = 27;
// A shopping-list line never lists more.
constexpr int kShopMaxAmount = 999;

// The step a repeated change adds after `counter` changes without a button press (1, 2, 5, 10).
int ShopRepeatStep(int counter);
// A shop line's text: the property list's name, a cliloc-numbered name, or "name at Ngp"; the price
// suffix follows the language (" at Ngp" in English, " : N" otherwise).
std::u16string ShopLineText(uint32_t serial, const std::string& name, uint32_t price);

class CShopGump final : public CGump {
public:
    static constexpr int kBuyArt = 2160;
    static constexpr int kSellArt = 2162;
    static constexpr int kRows = 10;

    // The buy shop of the vendor's goods on layers 26 and 27.
    CShopGump(int x, int y, CMobile* vendor);
    // The sell shop of the entries, which are copied.
    static CShopGump* CShopGumpFromSellList(int x, int y, CMobile* vendor, std::span<const SellListEntry> entries);
    // Deletes the bill, forgets the vendor's pointers here.
    ~CShopGump() override;

    // Recomposes the bitmap: the buy list or, in sell mode, the sell list.
    void RenderList();
    void RenderSellList();
    // Change the shopping list by `change` within the limits, then the bill's total and drawing.
    void AddToBuyList(int layer, uint32_t serial, int change);
    void AddToSellList(int entryIndex, int change);
    // The double click's addition with the repeat rule (Shift on a buy line: the whole amount).
    void AddSelected();
    // A vendor item's amount changed or it left its container (buy shops, while no order is out).
    void OnItemChanged(uint32_t serial);
    // Sends the order (0x3B or 0x9F) and marks it sent.
    void SendOrder();
    // The server took the order (0x3B flag 1): the list is emptied and a new order may go out.
    void OrderAnswered();
    // The player's gold from a status message; shown on the buy bill.
    void SetPlayerGold(uint32_t gold);
    // Sell: the offered amount of the entry with that serial; buy: the layer-26 item's amount.
    int GetOfferedAmount(uint32_t serial) const;
    // The listed amount of that serial, 0 when absent.
    int GetListedAmount(uint32_t serial) const;
    // True when the serial is one of the shop's goods or entries.
    bool ListsSerial(uint32_t serial) const;
    void ScrollUp();
    void ScrollDown();

    // The vendor, or null once it has gone.
    CMobile* Vendor() const;
    uint32_t VendorSerial() const { return ownerSerial; }
    // Buy: the goods, layer-26 items first. Items the vendor no longer has are not listed.
    struct Goods {
        CDynamicItem* item;
        int layer;
    };
    std::vector<Goods> ListGoods() const;
    const std::vector<ShoppingListEntry>& ShoppingList() const { return shoppingList; }
    const std::vector<SellListEntry>& SellEntries() const { return sellEntries; }
    // The price of a shopping-list line (buy: the price list's, sell: the entry's).
    uint32_t PriceOf(const ShoppingListEntry& entry) const;
    // The name and picture of a shopping-list line; false when its item has gone.
    bool DescribeLine(const ShoppingListEntry& entry, std::string& name, uint32_t& price) const;
    // Buy: the goods index (0-based over both layers) under the local point; sell: the entry index;
    // -1 for none. Lines are found in the rectangles the last drawing laid out.
    int LineAt(int px, int py) const;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsShopGump() const override { return true; }

    GumpRect listRect { 30, 58, 228, 236 };
    // Buy: the top line and the selection, by serial.
    uint32_t topItem = 0;
    uint32_t selectedItem = 0;
    uint8_t selectedLayer = kShopStockLayer;
    int32_t sellMode = 0;
    int32_t secondList = 0;
    int32_t selected = 0;
    int32_t orderSent = 0;
    uint16_t topEntry = 0;
    uint16_t selectedEntry = 0;
    std::vector<SellListEntry> sellEntries;
    std::vector<ShoppingListEntry> shoppingList;
    // Kept whole: a player's gold passes 65535.
    uint32_t playerGold = 0;
    CThumbGump* thumb = nullptr;
    CBillGump* bill = nullptr;
    int32_t dragging = 0;
    int32_t held = 0;
    uint32_t pressTick = 0;
    int32_t clickState = 0;
    std::array<CRichTextGump*, kRows> rows {};

private:
    struct LaidLine {
        int top;
        int bottom;
        int index;
    };
    CShopGump(int x, int y, CMobile* vendor, bool sellShop);
    void Build();
    void RenderLines();
    int TopIndex() const;
    void SetTopIndex(int index);
    int LineCount() const;
    void PlaceThumb();
    void PerformSingleClick();
    uint32_t SerialOfLine(int index) const;
    void AfterListChange();
    std::vector<LaidLine> laid_;
};

class CBillGump final : public CGump {
public:
    static constexpr int kBuyArt = 2161;
    static constexpr int kSellArt = 2163;
    static constexpr int kLineHeight = 35;

    CBillGump(int x, int y, CShopGump* shop, bool sellMode);
    // Deletes the shop with it.
    ~CBillGump() override;

    void RenderList();
    // Sum of amount x price over the list; 64-bit, so large prices cannot wrap it.
    int64_t ComputeTotal();
    void IncreaseLine();
    void DecreaseLine();
    void Clear();
    void ScrollUp();
    void ScrollDown();
    void Sign();

    // The thumb anywhere on the bill; the lines' texts and buttons only inside the list.
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Update() override;
    bool IsBillGump() const override { return true; }

    GumpRect listRect { 17, 66, 243, 156 };
    int32_t sellMode = 0;
    int32_t signing = 0;
    CShopGump* shop = nullptr;
    // The first shown line, by its serial (0: the list's head).
    uint32_t topEntry = 0;
    int64_t total = 0;
    int32_t revealed = 0;
    CThumbGump* thumb = nullptr;
    int32_t dragging = 0;
    int32_t held = 0;
    uint32_t pressTick = 0;
    int32_t clickState = 0;
    std::array<CRichTextGump*, CShopGump::kRows> rows {};

    // The top line's index in the shopping list.
    int TopIndex() const;
    // Where the top line goes when the line with that serial leaves the list.
    void OnLineRemoved(uint32_t serial);

private:
    // A line's pair of buttons, by the line's key.
    struct LineButtons {
        uint32_t key;
        CGump* increase;
        CGump* decrease;
    };
    // What tells the lines apart and goes into the buttons' command id: a buy line's serial (a
    // serial is listed once), a sell line's entry index (a sell list may offer one serial twice).
    uint32_t LineKey(const ShoppingListEntry& entry) const;
    void ChangeLine(int sign);
    uint32_t SerialAt(int px, int py) const;
    void PlaceThumb();
    std::vector<LineButtons> buttons_;
};

// What the shop and its bill build alike: the hidden rich-text rows that show the lines' texts (in
// the line colour), with the amounts beside them in their own font and hue, and the art-less buttons
// over their pictures, from (l, t) to (r, b) inclusive.
inline constexpr int32_t kShopLineColour = 0x34E4;
inline constexpr int kShopAmountFont = 9;
inline constexpr int kShopAmountHue = 543;
void MakeShopRows(CGump* window, std::array<CRichTextGump*, CShopGump::kRows>& rows);
CButtonGump* AddArtlessButton(CGump* window, int l, int t, int r, int b, int mode, GumpCallback callback);

// Every open buy shop of the vendor that wears the container hears of the item (the world model
// calls it when a vendor's item changes or leaves).
void NotifyShopsOfVendorItem(const CContainerItem* container, uint32_t serial);
// While it lives, the item of that serial leaving its container tells no shop (it is being sent
// again and comes straight back).
class ShopNoticePause {
public:
    explicit ShopNoticePause(uint32_t serial);
    ~ShopNoticePause();
    ShopNoticePause(const ShopNoticePause&) = delete;
    ShopNoticePause& operator=(const ShopNoticePause&) = delete;

private:
    uint32_t previous_;
};
// Closes the shop that is the first gump attached to the mobile, if any.
void DeleteShopGumpOf(CMobile* vendor);
// True when an open shop lists the serial or has it in its shopping list.
bool IsSerialListedByShop(uint32_t serial);
// Every open shop and bill draws its lines again (a property list arrived).
void RerenderShopLists();
