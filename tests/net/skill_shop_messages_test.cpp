// The skill list and shop messages read from hand-made bytes: the skill table, the skill names, the
// skills window's calls, a vendor's prices and names, the sell list's entries and the shop windows.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/report.h"
#include "app/session.h"
#include "data/def_table.h"
#include "data/skill_names.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/status_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/shop_messages.h"
#include "net/skill_messages.h"
#include "net/stream_connection.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/worldkit/storage_reuse.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Trace = std::vector<std::string>;
using fakeshard::Delivered;
using fakeshard::Wire;

// Builds server messages byte by byte with Wire, runs them through the handler registered for
// their id, and checks the state left behind: skill tables, item prices and open windows. Only the
// sell list's entry reader is called directly, with its own graphics table. Tables, windows, flags
// and world objects are shared by the whole process, so the fixture resets them around each test.
// Many tests first plant values the message must overwrite or leave alone, so that a handler doing
// nothing cannot pass.
constexpr uint32_t kPlayer = 0x1000;
constexpr uint32_t kVendor = 0x2000;
constexpr uint32_t kStock = 0x40000100;

// A vendor's open shop windows at top level, the sell shops among them when asked.
std::vector<CShopGump*> OpenShops(uint32_t vendor)
{
    std::vector<CShopGump*> shops;
    // Follows the chain of top-level windows from its head. The cast below relies on IsShopGump()
    // having been tested first.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsShopGump() && gump->ownerSerial == vendor)
            shops.push_back(static_cast<CShopGump*>(gump));
    return shops;
}

// Puts a player and a vendor side by side in a fresh world, records outgoing messages in sent_ and
// turns on hook tracing. A test then calls Deliver and looks at the results. TearDown undoes the
// global settings in SetUp, because they outlive the fixture object.
class SkillShopMessagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallClientWiring();
        SetReportEcho(false);
        GetSession().playerSerial = kPlayer;
        player_ = new CPlayerMobile(kPlayer, 400, 0);
        player_->PlaceAt(100, 100, 0);
        vendor_ = new CMobile(kVendor, 400, 0);
        vendor_->PlaceAt(101, 100, 0);
        // The table and the pending flag live outside the fixture, so values from an earlier test
        // would otherwise still be there.
        ClearSkillTable();
        SetSkillGumpPending(false);
        // The sink captures this fixture, so TearDown has to remove it before the object is
        // destroyed. Each message is copied because a span does not own its bytes.
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetHookTracing(true);
        // Empties the trace, so the first Calls() holds only what the test itself caused.
        TakeHookTrace();
    }
    void TearDown() override
    {
        SetHookTracing(false);
        // Reads the head again on each turn instead of keeping a next pointer: deleting one window
        // can take others with it, as a shop takes its bill.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        SetGameMessageSink(nullptr);
        SetSkillGumpPending(false);
        SetReportEcho(true);
        // Comes after the windows are gone, since shops and status bars were built on these
        // mobiles. It also frees the player and vendor, which the fixture never deletes itself.
        worldkit::DestroyAllWorldObjects();
    }
    static void Deliver(const Bytes& message)
    {
        // The first delivered byte is the message id, which picks the handler.
        const Bytes delivered = Delivered(message);
        MessageHandler handler = GetMessageHandler(delivered[0]);
        // A fatal assertion returns from Deliver only. The test that called it records the failure
        // and still runs its next lines.
        ASSERT_NE(handler, nullptr) << std::hex << int(delivered[0]);
        handler(delivered);
    }
    // The names the skill-change notice recorded, without the frame's own.
    static Trace Calls()
    {
        // Taking the trace also empties it, so each call reports just what happened since the last
        // one.
        Trace calls;
        for (std::string& name : TakeHookTrace())
            if (name != "UpdateGumps")
                calls.push_back(std::move(name));
        return calls;
    }

    // As a member it is built before SetUp runs and destroyed after TearDown, so it outlasts the
    // objects made in between.
    worldkit::WorldEnvironment env_;
    CPlayerMobile* player_ = nullptr;
    // Not an owning pointer. A test whose message removes the vendor sets it to null, so that
    // nothing uses the dead object.
    CMobile* vendor_ = nullptr;
    std::vector<Bytes> sent_;
};

// ---- 0x3A ----

TEST_F(SkillShopMessagesTest, SingleSkillUpdatesFillTheirEntryAndReportTheChange)
{
    struct Case {
        const char* name;
        Bytes message;
        int index; // -1: nothing may change
        SkillEntry expected;
    };
    // Single updates count from 0, so number 3 fills entry 3. The table has 55 entries: 54 is the
    // last number taken and 55 the first refused. The form without a cap gets 1000, but a 0xDF
    // message cut before its cap reads 0 there, not the default.
    const Case cases[] = {
        { "0xFF without cap", Wire(0x3A, true).U8(0xFF).U16(3).U16(512).U16(500).U8(1).Var(), 3,
            { 512, 500, 1, 1000 } },
        { "0xDF with cap", Wire(0x3A, true).U8(0xDF).U16(54).U16(1200).U16(1100).U8(2).U16(1200).Var(), 54,
            { 1200, 1100, 2, 1200 } },
        { "cut short reads 0", Wire(0x3A, true).U8(0xDF).U16(7).U16(90).Var(), 7, { 90, 0, 0, 0 } },
        { "index past the table", Wire(0x3A, true).U8(0xFF).U16(55).U16(512).U16(500).U8(1).Var(), -1, {} },
        { "huge index", Wire(0x3A, true).U8(0xFF).U16(0xFFFF).U16(512).U16(500).U8(1).Var(), -1, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSkillTable();
        // Plain auto makes a copy. A reference would compare the live table with itself and always
        // match.
        const auto before = GetSkillTable();
        Deliver(c.message);
        // A refused index must leave the whole table as it was and must not reach the change
        // notice either.
        if (c.index < 0) {
            EXPECT_EQ(GetSkillTable(), before);
            EXPECT_EQ(Calls(), Trace {});
            continue;
        }
        EXPECT_EQ(GetSkillTable()[size_t(c.index)], c.expected);
        // The notice sees the change before the table takes it.
        EXPECT_EQ(Calls(), (Trace { "ReportSkillChange" }));
    }
}

TEST_F(SkillShopMessagesTest, AnOwnSkillListClearsTheTableThenFillsItsEntries)
{
    // Fills every entry with non-zero values, so that entries the list does not name show whether
    // the table was really cleared.
    for (SkillEntry& e : GetSkillTable())
        e = { 7, 7, 1, 7 };
    SetSkillGumpPending(true);
    // Type 2: numbers are 1-based and carry a cap; 0 ends the list.
    Deliver(Wire(0x3A, true)
                .U8(2)
                .U16(1)
                .U16(100)
                .U16(90)
                .U8(0)
                .U16(1000)
                .U16(10)
                .U16(200)
                .U16(190)
                .U8(1)
                .U16(700)
                .U16(55)
                .U16(300)
                .U16(290)
                .U8(2)
                .U16(1200)
                .U16(0)
                .U16(2)
                .U16(999)
                .U16(999)
                .U8(0)
                .U16(999)
                .Var());
    // A reference to the live table, so the checks after the second message see its effect too.
    // Numbers 1, 10 and 55 land in entries 0, 9 and 54.
    const auto& table = GetSkillTable();
    EXPECT_EQ(table[0], (SkillEntry { 100, 90, 0, 1000 }));
    EXPECT_EQ(table[9], (SkillEntry { 200, 190, 1, 700 }));
    EXPECT_EQ(table[54], (SkillEntry { 300, 290, 2, 1200 }));
    int untouched = 0;
    for (size_t i = 0; i < table.size(); ++i)
        if (i != 0 && i != 9 && i != 54)
            untouched += table[i] == SkillEntry { 0, 0, 0, 0 };
    // 55 entries less the 3 filled leaves 52. Entry 1 is among them, which shows that the data
    // after the closing 0, numbered 2, was not read.
    EXPECT_EQ(untouched, 52);
    EXPECT_FALSE(IsSkillGumpPending());
    // The pending flag opened the player's skills window, once.
    CSkillGump* window = GetSkillGump();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->ShowsOwnCopy());

    // Type 0 has no caps: the default stands. An entry numbered past the table is dropped, the rest read.
    Deliver(Wire(0x3A, true).U8(0).U16(56).U16(1).U16(1).U8(0).U16(4).U16(400).U16(390).U8(1).Var());
    // Number 56 would be entry 55, past the end. Its fields must still be read through, or number
    // 4 would be taken from the wrong bytes. This list has no closing 0 and simply ends with the
    // message.
    EXPECT_EQ(table[3], (SkillEntry { 400, 390, 1, 1000 }));
    // Entry 0 held 100 from the first list, so the second list cleared the table again before
    // filling it.
    EXPECT_EQ(table[0], (SkillEntry { 0, 0, 0, 0 }));
    EXPECT_EQ(GetSkillGump(), window) << "no second window without the pending flag";
}

TEST_F(SkillShopMessagesTest, AnotherMobilesSkillListGoesToASeparateWindowOnly)
{
    // A marker in the player's table: the other mobile's list also names skill 1, which would
    // overwrite this entry if it went to the wrong place.
    GetSkillTable()[0] = { 5, 5, 0, 1000 };
    Deliver(Wire(0x3A, true).U8(3).U16(1).U16(100).U16(90).U8(0).U16(1000).U16(0).Var());
    EXPECT_EQ(GetSkillTable()[0], (SkillEntry { 5, 5, 0, 1000 }));
    // The other's window shows its own copy; the player's window does not open.
    EXPECT_EQ(GetSkillGump(), nullptr);
    const CGump* other = TopLevelGumpList();
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->IsSkillGump());
    EXPECT_TRUE(static_cast<const CSkillGump*>(other)->ShowsOwnCopy());
    // An unknown list type has no layout to read.
    Deliver(Wire(0x3A, true).U8(7).U16(1).U16(100).Var());
    EXPECT_EQ(GetSkillTable()[0], (SkillEntry { 5, 5, 0, 1000 }));
}

TEST_F(SkillShopMessagesTest, SkillNamesStayWithinTheNameTable)
{
    Wire names(0x3A, true);
    names.U8(0xFE).U16(60);
    // Sends 60 names, more than the table's 55, with name 1 far too long. The usable byte is i %
    // 2, so odd entries are usable and even ones are not.
    for (int i = 0; i < 60; ++i) {
        const std::string name = i == 1 ? std::string(100, 'x') : "Skill " + std::to_string(i);
        names.U8(i % 2).U8(uint8_t(name.size())).Text(name, name.size());
    }
    Deliver(names.Var());
    const SkillNameTable& table = GetSkillNames();
    EXPECT_EQ(table.count, 55);
    EXPECT_STREQ(table.names[0], "Skill 0");
    // Only 79 of the 100 characters are kept, yet all 100 must be consumed. Otherwise the names
    // after it, such as entry 54, would be read out of step.
    EXPECT_EQ(std::string(table.names[1]), std::string(79, 'x'));
    EXPECT_STREQ(table.names[54], "Skill 54");
    EXPECT_EQ(table.usable[53], 1);
    EXPECT_EQ(table.usable[54], 0);

    // Cut short: the names that arrived are kept.
    Deliver(Wire(0x3A, true).U8(0xFE).U16(3).U8(1).U8(5).Text("Alpha", 5).U8(1).U8(9).Text("Bra", 3).Var());
    EXPECT_STREQ(GetSkillNames().names[0], "Alpha");
    // The second name announces 9 bytes but only 3 follow, so it is not stored and the long name
    // from the first message stays. A new list therefore overwrites names one by one without
    // clearing the table first.
    EXPECT_STREQ(GetSkillNames().names[1], std::string(79, 'x').c_str());
}

// ---- 0x74, 0x3B ----

TEST_F(SkillShopMessagesTest, ABuyListPricesTheContainersItemsInOrderWhileItemsRemain)
{
    auto* stock = new CContainerItem(kStock, 0x2AF8, 0, true);
    for (uint32_t i = 0; i < 5; ++i)
        CreateServerObject(kStock + 1 + i, 3000, 0)->AddToContainer(stock, int(i) * 10, 0, 0);
    // Takes the order from the container's own chain, the order in which prices are handed out, so
    // the test does not depend on where AddToContainer inserts an item.
    std::vector<CDynamicItem*> items;
    for (CStaticItem* item = stock->m_contents; item; item = item->m_placedNext)
        items.push_back(static_cast<CDynamicItem*>(item));
    ASSERT_EQ(items.size(), 5u);
    // A stale price and name on the last item, which the three-entry list does not reach. Both
    // must be reset, not left over.
    items[4]->m_shopPrice = 9;
    items[4]->m_shopName = "old";

    Deliver(Wire(0x74, true)
                .U32(kStock)
                .U8(3)
                .U32(15)
                .U8(6)
                .Text("Apple", 6) // NUL-ended
                .U32(20)
                .U8(5)
                .Text("Bread", 5) // the last byte is taken as the end
                .U32(7)
                .U8(0) // no name
                .Var());
    const struct {
        uint32_t price;
        const char* name;
    } expected[5] = { { 15, "Apple" }, { 20, "Brea" }, { 7, "" }, { 0, "" }, { 0, "" } };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->m_shopPrice, expected[i].price);
        EXPECT_EQ(items[i]->m_shopName, expected[i].name);
    }

    // More entries announced than the message holds: those read are kept.
    Deliver(Wire(0x74, true).U32(kStock).U8(4).U32(30).U8(2).Text("A", 2).U32(31).U8(200).Text("B", 2).Var());
    EXPECT_EQ(items[0]->m_shopPrice, 30u);
    // Entry 1 names a 200-byte name with 2 bytes left, so the whole entry is dropped, its price 31
    // included. The item had cost 20 and now costs 0: old prices are wiped before new ones are
    // read.
    EXPECT_EQ(items[1]->m_shopPrice, 0u);
    // An unknown container changes nothing.
    Deliver(Wire(0x74, true).U32(0x40009999).U8(1).U32(99).U8(2).Text("Z", 2).Var());
    EXPECT_EQ(items[0]->m_shopPrice, 30u);
}

TEST_F(SkillShopMessagesTest, APurchaseAnswerClearsOrClosesTheVendorsShopsSilently)
{
    auto* shop = new CShopGump(0, 0, vendor_);
    shop->AddToParent(nullptr);
    // Kept now because the shop is gone by the time the bill is checked. From then on both
    // pointers are only passed to IsValidGump, not followed.
    CBillGump* bill = shop->bill;
    auto* otherShop = new CShopGump(0, 0, player_);
    otherShop->AddToParent(nullptr);

    // The purchase was taken: the order may go again, from an empty list.
    shop->orderSent = 1;
    shop->shoppingList.push_back({ 26, 0x40000001, 0, 3 });
    Deliver(Wire(0x3B, true).U32(kVendor).U8(1).Var());
    EXPECT_EQ(shop->orderSent, 0);
    EXPECT_TRUE(shop->shoppingList.empty());
    shop->orderSent = 1;
    Deliver(Wire(0x3B, true).U32(kVendor).U8(2).Var());
    EXPECT_TRUE(IsValidGump(shop));
    // Answer 2 is neither acceptance (1) nor closing (0), so the window stays and the order still
    // counts as sent.
    EXPECT_EQ(shop->orderSent, 1);

    SetQuittingFlag(false);
    Deliver(Wire(0x3B, true).U32(kVendor).U8(0).Var());
    EXPECT_FALSE(IsValidGump(shop));
    EXPECT_FALSE(IsValidGump(bill));
    // The close came from the server, so nothing may be sent back.
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(IsValidGump(otherShop));
    EXPECT_FALSE(IsQuittingFlagSet());
    // A vendor not in the world: nothing.
    Deliver(Wire(0x3B, true).U32(0x7777).U8(0).Var());
    EXPECT_TRUE(IsValidGump(otherShop));
}

// The vendor, whose two window links hold its bar and its doll, goes (0x1D) and the next mobile
// comes in its block (0x78): that mobile's purchase answer leaves the old shop alone.
TEST_F(SkillShopMessagesTest, AShopIsNotTheShopOfTheMobileMadeInItsVendorsBlock)
{
    (new CStatusGump(vendor_, kVendor, true))->AddToParent(nullptr);
    (new CPaperdollGump(0, 0, nullptr, vendor_, "", false))->AddToParent(nullptr);
    auto* shop = new CShopGump(0, 0, vendor_);
    shop->AddToParent(nullptr);
    // Kept only to compare addresses after the vendor has been deleted, never to be read through.
    const void* block = vendor_;
    Deliver(Wire(0x1D).U32(kVendor).Fixed());
    vendor_ = nullptr;
    Deliver(Wire(0x78, true).U32(0x3000).U16(400).U16(102).U16(100).U8(0).U8(0).U16(0).U8(0).U8(1).U32(0).Var());
    CDynamicItem* next = FindObjectBySerial(0x3000);
    ASSERT_NE(next, nullptr);
    // The new mobile must sit at the old vendor's address, or the check below would say nothing
    // about shops matched by a reused pointer.
    ASSERT_MADE_IN_SAME_BLOCK(next, block);

    SetQuittingFlag(false);
    Deliver(Wire(0x3B, true).U32(0x3000).U8(0).Var());
    EXPECT_TRUE(IsValidGump(shop));
}

// ---- 0x9E ----

TEST_F(SkillShopMessagesTest, SellListEntriesAreReadAndRemapped)
{
    CDefTable art(DefTableForm::Plain);
    // 0x4000 + 10 is drawn as 0x4000 + 12 in hue 33; a pick into the land art is refused.
    art.LoadText("16394 {16396} 33\n16395 {5} 44\n");
    const Bytes message = Delivered(Wire(0x9E, true)
                                        .U32(kVendor)
                                        .U16(4)
                                        .U32(0x40000001)
                                        .U16(10)
                                        .U16(0)
                                        .U16(3)
                                        .U16(25)
                                        .U16(5)
                                        .Text("Fish", 5)
                                        .U32(0x40000002)
                                        .U16(10)
                                        .U16(1153)
                                        .U16(1)
                                        .U16(2)
                                        .U16(3)
                                        .Text("Axe", 3)
                                        .U32(0x40000003)
                                        .U16(11)
                                        .U16(0)
                                        .U16(1)
                                        .U16(2)
                                        .U16(0)
                                        .U32(0x40000004)
                                        .U16(12)
                                        .U16(0)
                                        .U16(9)
                                        .U16(9)
                                        .U16(40)
                                        .Text("cut", 3)
                                        .Var());
    // The reader starts past the message header, so the first value read is the vendor's serial.
    // The count is read while the call's arguments are evaluated, which leaves the reader at the
    // first entry.
    CMessageReader reader(message);
    reader.UInt32();
    const std::vector<SellListEntry> entries = ReadSellListEntries(reader, reader.UInt16(), &art);
    ASSERT_EQ(entries.size(), 3u); // the fourth's name runs past the message
    // Names here may end in NUL or not: "Axe" is sent as 3 bytes and kept whole, while the buy
    // list drops its last byte. For the third entry the graphic 11 stays because its replacement
    // is refused, but hue 44 still applies, as the entry had no hue of its own.
    const struct {
        uint32_t serial;
        uint16_t graphic, hue, amount, price;
        const char* name;
    } expected[3] = {
        { 0x40000001, 12, 33, 3, 25, "Fish" },
        { 0x40000002, 12, 1153, 1, 2, "Axe" }, // its own hue stays
        { 0x40000003, 11, 44, 1, 2, "" },
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].serial, expected[i].serial);
        EXPECT_EQ(entries[i].graphic, expected[i].graphic);
        EXPECT_EQ(entries[i].hue, expected[i].hue);
        EXPECT_EQ(entries[i].amount, expected[i].amount);
        EXPECT_EQ(entries[i].price, expected[i].price);
        EXPECT_EQ(entries[i].name, expected[i].name);
    }
}

TEST_F(SkillShopMessagesTest, ASellListOpensTheShopOfAVendorInTheWorld)
{
    auto* old = new CShopGump(0, 0, vendor_);
    old->AddToParent(nullptr);
    const Bytes entry = Wire(0).U32(0x40000001).U16(10).U16(0).U16(3).U16(25).U16(5).Text("Fish", 5).Fixed();
    // Wire starts with an id byte. Skipping it leaves a bare entry that can be placed inside other
    // messages.
    const Bytes body(entry.begin() + 1, entry.end());
    Deliver(Wire(0x9E, true).U32(kVendor).U16(1).Raw(body).Var());
    // The buy shop made way (the sell shop may take its memory, so it is told by its mode).
    const std::vector<CShopGump*> shops = OpenShops(kVendor);
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops[0]->sellMode, 1);
    EXPECT_EQ(shops[0]->x, 100);
    ASSERT_EQ(shops[0]->SellEntries().size(), 1u);
    EXPECT_EQ(shops[0]->SellEntries()[0].name, "Fish");
    // The bill comes to the front.
    EXPECT_EQ(TopLevelGumpList(), shops[0]->bill);
    // Removed so that the last check can only find a shop opened by one of the messages below.
    delete shops[0];

    CreateServerObject(0x40000050, 3000, 0);
    // Four lists that must open nothing: one without entries, one for serial 0, one for an item
    // instead of a mobile, and one for a serial not in the world.
    for (const Bytes& none : { Wire(0x9E, true).U32(kVendor).U16(0).Var(),
             Wire(0x9E, true).U32(0).U16(1).Raw(body).Var(), Wire(0x9E, true).U32(0x40000050).U16(1).Raw(body).Var(),
             Wire(0x9E, true).U32(0x7777).U16(1).Raw(body).Var() })
        Deliver(none);
    EXPECT_TRUE(OpenShops(kVendor).empty());
}

// ---- The status message's shop and rename parts ----

TEST_F(SkillShopMessagesTest, ThePlayersStatusGivesShopsTheGoldAndARenamableMobileANameField)
{
    auto* shop = new CShopGump(0, 0, vendor_);
    shop->AddToParent(nullptr);
    // A value the message does not carry: its 31 zero bytes include the gold, so 777 must turn
    // into 0.
    shop->playerGold = 777;
    Deliver(Wire(0x11, true).U32(kPlayer).Text("Me", 30).U16(10).U16(20).U8(0).U8(1).Raw(Bytes(31, 0)).Var());
    EXPECT_EQ(shop->playerGold, 0u);

    CStatusGump* bar = OpenStatusGump(vendor_, true);
    // The byte after the two hit values is the rename flag. Here it is 1, which gives the bar its
    // name field.
    Deliver(Wire(0x11, true).U32(kVendor).Text("Rex", 30).U16(10).U16(20).U8(1).U8(0).Var());
    ASSERT_NE(bar->renameControl, nullptr);
    EXPECT_EQ(static_cast<CInputControl*>(bar->renameControl)->GetText(), "Rex");
    // Another status keeps the one field.
    CGump* field = bar->renameControl;
    Deliver(Wire(0x11, true).U32(kVendor).Text("Rex", 30).U16(10).U16(20).U8(1).U8(0).Var());
    // Compares pointers, so a field that was replaced by a new one with the same text would fail
    // too.
    EXPECT_EQ(bar->renameControl, field);
}

} // namespace
