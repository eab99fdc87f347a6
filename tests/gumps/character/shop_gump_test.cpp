// Shops and bills in a scene with the demo art, opened by the shop messages as a server sends them
// and worked through the real mouse dispatch: the lines, the shopping list's limits and repeat
// steps, the bill's total, signing and the order the server receives, and the vendor's goods
// changing under an open shop.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/session.h"
#include "comms/system_messages.h"
#include "gump/gump_manager.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/shop_gump.h"
#include "net/packet_manager.h"
#include "platform/input_messages.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/trade_art.h"
#include "testkit/fakeshard/wire.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world_scene_fixture.h"

namespace {

using fakeshard::Wire;
using world_scene::Message;
using namespace datakit::demo;

constexpr uint32_t kVendor = 0x00000777;
constexpr uint32_t kStock = 0x40000A00;
constexpr uint32_t kOnce = 0x40000A01;
constexpr uint32_t kIngotGoods = 0x40000A10;
constexpr uint32_t kCrystalGoods = 0x40000A11;
constexpr uint32_t kBoxGoods = 0x40000A12;
constexpr uint32_t kMapGoods = 0x40000A14;

struct Good {
    uint32_t serial;
    uint16_t graphic;
    uint16_t amount;
    uint32_t price;
    std::string name;
};

class ShopGumpTest : public world_scene::WorldSceneFixture {
protected:
    ShopGumpTest()
        : WorldSceneFixture([](const datakit::InstallFolder& folder) {
            datakit::IdxMulPair gumps;
            datakit::AddControlArt(gumps);
            datakit::AddTradeArt(gumps);
            folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
        })
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        vendor_ = scene_.AddMobile(0x190, 33, 32, 0, 4);
        vendor_->SetSerial(kVendor);
        GetSession().characterName = "Aldric";
        previousLines_ = SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
    }
    void TearDown() override
    {
        SetSystemMessageSink(previousLines_);
        WorldSceneFixture::TearDown();
    }

    static void Deliver(const Message& message)
    {
        const Message delivered = fakeshard::Delivered(message);
        GetMessageHandler(delivered[0])(delivered);
    }
    static Message Contents(uint32_t container, const std::vector<Good>& goods)
    {
        Wire w(0x3C, true);
        w.U16(static_cast<uint16_t>(goods.size()));
        for (size_t i = 0; i < goods.size(); ++i)
            w.U32(goods[i].serial).U16(goods[i].graphic).U8(0).U16(goods[i].amount).U16(uint16_t(20 + 10 * i)).U16(20)
                .U32(container).U16(0);
        return w.Var();
    }
    static Message PriceList(uint32_t container, const std::vector<Good>& goods)
    {
        Wire w(0x74, true);
        w.U32(container).U8(static_cast<uint8_t>(goods.size()));
        for (const Good& g : goods)
            w.U32(g.price).U8(static_cast<uint8_t>(g.name.size() + 1)).Text(g.name, g.name.size() + 1);
        return w.Var();
    }
    // The vendor wears his stock, the price list names it, and the server opens his shop (0x24, 0x30).
    CShopGump* OpenBuyShop(const std::vector<Good>& stock = DefaultStock(),
        const std::vector<Good>& once = { { kMapGoods, kMapScroll, 1, 120, "old map" } })
    {
        Deliver(Wire(0x2E).U32(kStock).U16(kVendorStock).U8(0).U8(26).U32(kVendor).U16(0).Fixed());
        Deliver(Wire(0x2E).U32(kOnce).U16(kVendorStock).U8(0).U8(27).U32(kVendor).U16(0).Fixed());
        Deliver(Contents(kStock, stock));
        Deliver(Contents(kOnce, once));
        Deliver(PriceList(kStock, stock));
        Deliver(PriceList(kOnce, once));
        Deliver(Wire(0x24).U32(kVendor).U16(0x30).Fixed());
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
            if (gump->IsShopGump())
                return static_cast<CShopGump*>(gump);
        return nullptr;
    }
    static std::vector<Good> DefaultStock()
    {
        return { { kIngotGoods, kIngots, 40, 9, "iron ingots" }, { kCrystalGoods, kCrystal, 6, 25, "crystal" },
            { kBoxGoods, kWoodenBox, 3, 14, "wooden box" } };
    }
    // A screen point on the shop's line (index over both layers) as the last drawing laid it out.
    static std::pair<int, int> PointOnLine(CShopGump* shop, int index)
    {
        for (int y = shop->listRect.top; y < shop->listRect.bottom; ++y)
            if (shop->LineAt(100, y) == index) {
                int sx = 100, sy = y + 2;
                shop->LocalToScreen(sx, sy);
                return { sx, sy };
            }
        ADD_FAILURE() << "no line " << index;
        return { 0, 0 };
    }
    void DoubleClick(std::pair<int, int> at)
    {
        Press(at.first, at.second);
        Release(at.first, at.second);
        Press(at.first, at.second);
        Release(at.first, at.second);
        Tick(10);
    }
    void ClickBill(CBillGump* bill, int lx, int ly)
    {
        int sx = lx, sy = ly;
        bill->LocalToScreen(sx, sy);
        Press(sx, sy);
        Release(sx, sy);
    }
    // The signature is revealed frame by frame; the order goes when it is whole.
    void SignAndWait(CBillGump* bill)
    {
        ClickBill(bill, 44, 206);
        for (int frame = 0; frame < 40 && bill->signing; ++frame)
            bill->Update();
    }
    static int Listed(CShopGump* shop, uint32_t serial) { return shop->GetListedAmount(serial); }
    std::string NewestLine() const { return lines_.empty() ? std::string() : lines_.back(); }

    CMobile* vendor_ = nullptr;
    std::vector<std::string> lines_;
    SystemMessageSink previousLines_;
};

TEST_F(ShopGumpTest, TheServersOpenMakesTheBuyShopWithItsLinesAndABill)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->sellMode, 0);
    EXPECT_EQ(shop->x, 150);
    EXPECT_EQ(shop->y, 5);
    ASSERT_NE(shop->bill, nullptr);
    EXPECT_EQ(shop->bill->x, 320);
    EXPECT_EQ(shop->bill->y, 219);
    EXPECT_EQ(vendor_->m_attachedGumps[0], shop);
    // Goods of layer 26 first, then layer 27.
    const std::vector<CShopGump::Goods> goods = shop->ListGoods();
    ASSERT_EQ(goods.size(), 4u);
    EXPECT_EQ(goods[0].item->GetSerial(), kIngotGoods);
    EXPECT_EQ(goods[3].layer, kShopOnceLayer);
    // The first line's text row shows the name and the price.
    ASSERT_TRUE(shop->rows[0]->visible);
    EXPECT_EQ(shop->rows[0]->Text(), u"iron ingots at 9gp");
    // Each drawn line answers a press on it.
    for (int line = 0; line < 3; ++line)
        PointOnLine(shop, line);
    // A second open of the vendor's shop brings the open one back.
    Deliver(Wire(0x24).U32(kVendor).U16(0x30).Fixed());
    EXPECT_TRUE(IsValidGump(shop));
    int shops = 0;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        shops += gump->IsShopGump();
    EXPECT_EQ(shops, 1);
}

TEST_F(ShopGumpTest, RaisingTheShopRaisesItsBillAlong)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->bill;
    ASSERT_NE(bill, nullptr);
    // Another window over both.
    auto* cover = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
    cover->AddToParent(nullptr);
    ASSERT_EQ(TopLevelGumpList(), cover);
    // A press on the shop's first line.
    const auto [sx, sy] = PointOnLine(shop, 0);
    Press(sx, sy);
    Release(sx, sy);
    EXPECT_EQ(TopLevelGumpList(), bill);
    EXPECT_EQ(bill->next, shop);
    delete cover;
}

TEST_F(ShopGumpTest, DraggingTheShopOrItsBillCarriesTheOtherAlong)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->bill;
    ASSERT_NE(bill, nullptr);
    // The shop follows a press off its lines at once; the bill keeps its place below it.
    int sx = 30, sy = 30;
    shop->LocalToScreen(sx, sy);
    ASSERT_EQ(shop->LineAt(30, 30), -1);
    Press(sx, sy);
    MoveTo(sx + 30, sy + 20);
    Tick(10);
    Release(sx + 30, sy + 20);
    EXPECT_EQ(shop->x, 180);
    EXPECT_EQ(shop->y, 25);
    EXPECT_EQ(bill->x, 350);
    EXPECT_EQ(bill->y, 239);
    Tick(600);

    // The bill moves only once the press is a drag: past four pixels, or held past the double-click
    // time.
    int bx = 120, by = 20;
    bill->LocalToScreen(bx, by);
    Press(bx, by);
    MoveTo(bx + 2, by + 1);
    Tick(10);
    EXPECT_EQ(bill->x, 350);
    Tick(600);
    MoveTo(bx + 4, by + 3);
    Tick(10);
    EXPECT_EQ(bill->x, 354);
    EXPECT_EQ(bill->y, 242);
    EXPECT_EQ(shop->x, 184);
    EXPECT_EQ(shop->y, 28);
    Release(bx + 4, by + 3);
    Tick(600);
    Press(bx + 4, by + 3);
    MoveTo(bx + 14, by + 3);
    Tick(10);
    Release(bx + 14, by + 3);
    EXPECT_EQ(bill->x, 364);
    EXPECT_EQ(shop->x, 194);
}

TEST_F(ShopGumpTest, TheWheelAndTheThumbScrollTheShopAndTheBillButNotWhileSigning)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    CBillGump* bill = shop->bill;
    ASSERT_NE(bill, nullptr);
    const std::vector<CShopGump::Goods> goods = shop->ListGoods();
    ASSERT_EQ(goods.size(), 4u);
    const auto top = [&] { return shop->topItem; };
    shop->OnMouseWheel(0, 0, -1);
    EXPECT_EQ(top(), goods[1].item->GetSerial());
    shop->OnMouseWheel(0, 0, 2);
    EXPECT_EQ(top(), goods[0].item->GetSerial());
    shop->OnMouseWheel(0, 0, 1);
    EXPECT_EQ(top(), goods[0].item->GetSerial()) << "already at the first line";
    // A thumb at pos of range shows line pos x count / range, never past the last.
    for (const auto& [position, line] : { std::pair { 75, 3 }, std::pair { 100, 3 }, std::pair { 49, 1 } }) {
        shop->OnThumbMoved(position, 100, nullptr);
        EXPECT_EQ(top(), goods[size_t(line)].item->GetSerial()) << position;
    }

    for (const CShopGump::Goods& g : goods)
        shop->AddToBuyList(g.layer, g.item->GetSerial(), 1);
    ASSERT_EQ(shop->ShoppingList().size(), 4u);
    ASSERT_EQ(bill->TopIndex(), 0);
    bill->OnMouseWheel(0, 0, -1);
    EXPECT_EQ(bill->TopIndex(), 1);
    bill->OnMouseWheel(0, 0, 1);
    EXPECT_EQ(bill->TopIndex(), 0);
    bill->OnThumbMoved(50, 100, nullptr);
    EXPECT_EQ(bill->TopIndex(), 2);
    bill->OnThumbMoved(100, 100, nullptr);
    EXPECT_EQ(bill->TopIndex(), 3);

    // While the bill is being signed neither list moves.
    bill->signing = 1;
    bill->OnMouseWheel(0, 0, 1);
    bill->OnThumbMoved(0, 100, nullptr);
    EXPECT_EQ(bill->TopIndex(), 3);
    const uint32_t shopTop = top();
    shop->OnMouseWheel(0, 0, 1);
    EXPECT_EQ(top(), shopTop);
    bill->signing = 0;
}

TEST_F(ShopGumpTest, BuyingTwoItemsSendsTheirSerialsAndAmountsOnceSigned)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    DoubleClick(PointOnLine(shop, 0));
    DoubleClick(PointOnLine(shop, 0));
    DoubleClick(PointOnLine(shop, 1));
    EXPECT_EQ(Listed(shop, kIngotGoods), 2);
    EXPECT_EQ(Listed(shop, kCrystalGoods), 1);
    EXPECT_EQ(shop->bill->total, 2 * 9 + 25);
    Ids();
    sent_.clear();

    SignAndWait(shop->bill);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x3B }));
    const Message& order = sent_[0];
    ASSERT_EQ(order.size(), 8u + 2 * 7);
    EXPECT_EQ(SerialAt(order, 3), kVendor);
    EXPECT_EQ(order[7], 2);
    EXPECT_EQ(order[8], 26);
    EXPECT_EQ(SerialAt(order, 9), kIngotGoods);
    EXPECT_EQ(WordAt(order, 13), 2);
    EXPECT_EQ(order[15], 26);
    EXPECT_EQ(SerialAt(order, 16), kCrystalGoods);
    EXPECT_EQ(WordAt(order, 20), 1);
    EXPECT_EQ(shop->orderSent, 1);
    EXPECT_EQ(GetSession().characterName, "Aldric");

    // The server closes both windows.
    CBillGump* bill = shop->bill;
    Deliver(Wire(0x3B, true).U32(kVendor).U8(0).Var());
    EXPECT_FALSE(IsValidGump(shop));
    EXPECT_FALSE(IsValidGump(bill));
}

// The amount limits of the shopping list: a table of (layer, goods amount, listed, change).
TEST_F(ShopGumpTest, ShoppingListAmountsStayWithinTheirLimits)
{
    struct Case {
        const char* name;
        uint16_t stock;
        int layer;
        std::vector<int> changes;
        int listed;
    };
    const Case cases[] = {
        { "adds", 40, 26, { 3 }, 3 },
        { "never past the vendor's amount", 40, 26, { 30, 30 }, 40 },
        { "a first change past it is cut", 5, 26, { 9 }, 5 },
        { "never past 999", 2000, 26, { 600, 600 }, 999 },
        { "a first change past 999 is cut", 2000, 26, { 1500 }, 999 },
        { "0 or less removes the line", 40, 26, { 3, -3 }, 0 },
        { "below 0 removes it too", 40, 26, { 3, -10 }, 0 },
        { "no line for a change of 0 or less", 40, 26, { 0, -2 }, 0 },
        { "no line for goods of amount 0", 0, 26, { 1 }, 0 },
        { "once goods list one", 40, 27, { 1, 1, 5 }, 1 },
        { "once goods start at one", 40, 27, { 4 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CShopGump* shop = OpenBuyShop({ { kIngotGoods, kIngots, c.stock, 9, "iron ingots" } },
            { { kMapGoods, kMapScroll, 1, 120, "old map" } });
        ASSERT_NE(shop, nullptr);
        const uint32_t serial = c.layer == 26 ? kIngotGoods : kMapGoods;
        for (int change : c.changes)
            shop->AddToBuyList(c.layer, serial, change);
        EXPECT_EQ(Listed(shop, serial), c.listed);
        EXPECT_EQ(shop->ShoppingList().size(), c.listed > 0 ? 1u : 0u);
        delete shop;
    }
}

// Each double click adds the repeat step of the shop's press counter; only a button press of the
// window starts it again. Shift adds the whole amount.
TEST_F(ShopGumpTest, DoubleClicksAddByTheRepeatStepAndShiftAddsEverything)
{
    const int steps[][2] = { { 1, 1 }, { 9, 1 }, { 10, 2 }, { 19, 2 }, { 20, 5 }, { 49, 5 }, { 50, 10 }, { 100, 10 } };
    for (const auto& [counter, step] : steps)
        EXPECT_EQ(ShopRepeatStep(counter), step) << counter;

    CShopGump* shop = OpenBuyShop({ { kIngotGoods, kIngots, 500, 9, "iron ingots" } });
    ASSERT_NE(shop, nullptr);
    for (int i = 0; i < 10; ++i)
        DoubleClick(PointOnLine(shop, 0));
    EXPECT_EQ(Listed(shop, kIngotGoods), 11);

    platform::SetCurrentKeyModifiers(platform::kModShift);
    DoubleClick(PointOnLine(shop, 0));
    platform::SetCurrentKeyModifiers(0);
    EXPECT_EQ(Listed(shop, kIngotGoods), 500);
    // A double click on empty space adds nothing.
    int sx = shop->listRect.left - 10, sy = shop->listRect.top + 5;
    shop->LocalToScreen(sx, sy);
    DoubleClick({ sx, sy });
    EXPECT_EQ(shop->ShoppingList().size(), 1u);
}

// The bill's total: amount x price over the lines, in 64 bits.
TEST_F(ShopGumpTest, TheBillTotalsAmountTimesPrice)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> lines; // listed amount, price
        int64_t total;
    };
    const Case cases[] = {
        { "empty", {}, 0 },
        { "one line", { { 3, 7 } }, 21 },
        { "several", { { 2, 9 }, { 1, 25 }, { 10, 14 } }, 18 + 25 + 140 },
        { "a free line", { { 5, 0 } }, 0 },
        { "prices past 31 bits never wrap", { { 999, 0xFFFFFFFFu }, { 2, 0x80000000u } },
            999LL * 0xFFFFFFFFLL + 2LL * 0x80000000LL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Good> stock;
        for (size_t i = 0; i < c.lines.size(); ++i)
            stock.push_back({ kIngotGoods + static_cast<uint32_t>(i), kIngots, 999, c.lines[i].second, "goods" });
        CShopGump* shop = OpenBuyShop(stock, {});
        ASSERT_NE(shop, nullptr);
        for (size_t i = 0; i < c.lines.size(); ++i)
            shop->AddToBuyList(26, kIngotGoods + static_cast<uint32_t>(i), c.lines[i].first);
        EXPECT_EQ(shop->bill->ComputeTotal(), c.total);
        delete shop->bill;
    }
}

TEST_F(ShopGumpTest, BillLinesChangeByTheirButtonsAndClearEmptiesTheList)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    shop->AddToBuyList(26, kIngotGoods, 4);
    shop->AddToBuyList(26, kBoxGoods, 1);
    CBillGump* bill = shop->bill;
    // The first line's increase button at (201, 76), its decrease button at (221, 76).
    ClickBill(bill, 205, 80);
    EXPECT_EQ(Listed(shop, kIngotGoods), 5);
    ClickBill(bill, 225, 80);
    ClickBill(bill, 225, 80);
    EXPECT_EQ(Listed(shop, kIngotGoods), 3);
    // The second line's decrease removes it.
    ClickBill(bill, 225, 80 + CBillGump::kLineHeight);
    EXPECT_EQ(Listed(shop, kBoxGoods), 0);
    EXPECT_EQ(bill->total, 3 * 9);

    ClickBill(bill, 214, 206);
    EXPECT_TRUE(shop->ShoppingList().empty());
    EXPECT_EQ(bill->total, 0);
    // While signing nothing changes the list.
    shop->AddToBuyList(26, kIngotGoods, 1);
    bill->Sign();
    ClickBill(bill, 205, 80);
    EXPECT_EQ(Listed(shop, kIngotGoods), 1);
}

TEST_F(ShopGumpTest, VendorGoodsChangingUnderTheShopCorrectTheList)
{
    CShopGump* shop = OpenBuyShop();
    ASSERT_NE(shop, nullptr);
    shop->AddToBuyList(26, kIngotGoods, 30);
    shop->AddToBuyList(26, kCrystalGoods, 2);
    // Another buyer took most of the ingots: the server sends the pile again.
    Deliver(Wire(0x25).U32(kIngotGoods).U16(kIngots).U8(0).U16(12).U16(20).U16(20).U32(kStock).U16(0).Fixed());
    EXPECT_EQ(Listed(shop, kIngotGoods), 12);
    EXPECT_NE(NewestLine().find("dropped to quantity (12)."), std::string::npos) << NewestLine();
    // The pile keeps its price.
    EXPECT_EQ(shop->bill->total, 12 * 9 + 2 * 25);
    // The crystals are gone.
    Deliver(Wire(0x1D).U32(kCrystalGoods).Fixed());
    EXPECT_EQ(Listed(shop, kCrystalGoods), 0);
    EXPECT_EQ(NewestLine(), "Item removed from shopping list.");

    // Between the order and the server's answer the list stays as it was sent.
    shop->SendOrder();
    const size_t shown = lines_.size();
    Deliver(Wire(0x1D).U32(kIngotGoods).Fixed());
    EXPECT_EQ(Listed(shop, kIngotGoods), 12);
    EXPECT_EQ(lines_.size(), shown);
    // Nothing drawn from the gone goods: the shop draws what is left.
    shop->RenderList();
    EXPECT_EQ(shop->ListGoods().size(), 2u);
}

TEST_F(ShopGumpTest, TheSellShopListsTheEntriesAndSendsTheSale)
{
    const Message entries = Wire(0)
                                .U32(0x40000311)
                                .U16(kIngots)
                                .U16(0)
                                .U16(5)
                                .U16(4)
                                .U16(11)
                                .Text("iron ingots", 11)
                                .U32(0x40000312)
                                .U16(kWoodenBox)
                                .U16(0)
                                .U16(1)
                                .U16(7)
                                .U16(7)
                                .Text("1042971", 7)
                                .Fixed();
    Deliver(Wire(0x9E, true).U32(kVendor).U16(2).Raw(Message(entries.begin() + 1, entries.end())).Var());
    CShopGump* shop = nullptr;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsShopGump())
            shop = static_cast<CShopGump*>(gump);
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->sellMode, 1);
    ASSERT_EQ(shop->SellEntries().size(), 2u);
    // More than offered is never listed.
    shop->AddToSellList(0, 9);
    shop->AddToSellList(1, 1);
    EXPECT_EQ(Listed(shop, 0x40000311), 5);
    EXPECT_EQ(shop->bill->total, 5 * 4 + 7);
    Ids();
    sent_.clear();
    SignAndWait(shop->bill);
    ASSERT_EQ(Ids(), (std::vector<uint8_t> { 0x9F }));
    const Message& sale = sent_[0];
    ASSERT_EQ(sale.size(), 9u + 2 * 6);
    EXPECT_EQ(SerialAt(sale, 3), kVendor);
    EXPECT_EQ(WordAt(sale, 7), 2);
    EXPECT_EQ(SerialAt(sale, 9), 0x40000311u);
    EXPECT_EQ(WordAt(sale, 13), 5);
    EXPECT_EQ(SerialAt(sale, 15), 0x40000312u);
    EXPECT_EQ(WordAt(sale, 19), 1);
}

// Each bill line's buttons change that line: a serial with bit 31 set, and a serial the sell list
// offers twice, in two lines.
TEST_F(ShopGumpTest, EachBillLineHasItsOwnButtons)
{
    Wire entries(0);
    for (const uint32_t serial : { 0x80000311u, 0x40000312u, 0x40000312u })
        entries.U32(serial).U16(kIngots).U16(0).U16(9).U16(4).U16(5).Text("goods", 5);
    const Message body = entries.Fixed();
    Deliver(Wire(0x9E, true).U32(kVendor).U16(3).Raw(Message(body.begin() + 1, body.end())).Var());
    CShopGump* shop = nullptr;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsShopGump())
            shop = static_cast<CShopGump*>(gump);
    ASSERT_NE(shop, nullptr);
    for (int entry = 0; entry < 3; ++entry)
        shop->AddToSellList(entry, 3);
    const auto amounts = [shop] {
        std::vector<int> out;
        for (const ShoppingListEntry& line : shop->ShoppingList())
            out.push_back(line.amount);
        return out;
    };
    ASSERT_EQ(amounts(), (std::vector<int> { 3, 3, 3 }));
    // Increase on the first line, decrease on the second once and on the third twice.
    ClickBill(shop->bill, 205, 80);
    ClickBill(shop->bill, 225, 80 + CBillGump::kLineHeight);
    ClickBill(shop->bill, 225, 80 + 2 * CBillGump::kLineHeight - 2);
    ClickBill(shop->bill, 225, 80 + 2 * CBillGump::kLineHeight - 2);
    EXPECT_EQ(amounts(), (std::vector<int> { 4, 2, 1 }));

    // A buy line of a serial with bit 31 set.
    delete shop;
    shop = OpenBuyShop({ { 0x80000A10, kIngots, 40, 9, "iron ingots" } });
    ASSERT_NE(shop, nullptr);
    shop->AddToBuyList(kShopStockLayer, 0x80000A10, 2);
    ClickBill(shop->bill, 205, 80);
    EXPECT_EQ(Listed(shop, 0x80000A10), 3);
}

// Names that look like markup or entities show as they are, in the shop's and the bill's lines.
TEST_F(ShopGumpTest, NamesShowTheirOwnCharactersInTheLines)
{
    CShopGump* shop = OpenBuyShop({ { kIngotGoods, kIngots, 40, 9, "salt & <b>pepper</b> \\ &lt;" } });
    ASSERT_NE(shop, nullptr);
    const std::u16string shown = u"salt & <b>pepper</b> \\ &lt; at 9gp";
    EXPECT_EQ(shop->rows[0]->Text(), shown);
    shop->AddToBuyList(kShopStockLayer, kIngotGoods, 1);
    EXPECT_EQ(shop->bill->rows[0]->Text(), shown);
}

// The line text: the English price suffix, a cliloc-numbered name and a name that only looks like one.
TEST_F(ShopGumpTest, LineTextsFollowTheNameAndTheLanguage)
{
    EXPECT_EQ(ShopLineText(0, "iron ingots", 12), u"iron ingots at 12gp");
    EXPECT_EQ(ShopLineText(0, "<b> & \\", 1), u"\\<b> & \\\\ at 1gp");
    // A leading zero is not a cliloc number.
    EXPECT_EQ(ShopLineText(0, "01042971", 3), u"01042971 at 3gp");
    EXPECT_EQ(ShopLineText(0, "4294967296", 3), u"4294967296 at 3gp");
}

} // namespace
