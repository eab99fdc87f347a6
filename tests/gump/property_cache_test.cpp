// The object property cache: its revision rules, the lines it keeps and drops, the markup it makes
// with the arguments put into the cliloc texts, the pacing of its requests and its pruning.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "data/cliloc.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gumps/character/item_properties_gump.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/worldkit/world_env.h"
#include "tests/gump/gump_fixture.h"
#include "world/object_updates.h"
#include "world/world_objects.h"

namespace {

using Message = std::vector<uint8_t>;

constexpr uint32_t kItem = 0x40000010;

class PropertyCacheTest : public gump_test::GumpFixture {
protected:
    void SetUp() override
    {
        GumpFixture::SetUp();
        ResetPropertyCacheForTest();
        ResetItemPropsForTest();
        const std::vector<uint8_t> clilocs = datakit::BuildClilocFile({
            { 1050039, "~1_NUMBER~ ~2_ITEMNAME~" },
            { 1042971, "~1_NOTHING~" },
            { 1060658, "~1_val~: ~2_val~" },
            { 1061170, "strength requirement ~1_val~" },
            { 1000001, "plain line" },
            { 1000002, "~1_A~ and ~2_B~" },
            { 1000003, "made of ~1_STUFF~" },
            { 1000004, "iron" },
            { 1020000 + 0x1000, "rock" },
        });
        GetClilocTable().LoadFromBytes(clilocs.data(), clilocs.size());
        previousSink_
            = SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.emplace_back(m.begin(), m.end()); });
        SetReportLineObserver(
            [this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        SetGameMessageSink(previousSink_);
        worldkit::DestroyAllWorldObjects();
        GetClilocTable().Clear();
        GetDragRecord() = {};
        ResetPropertyCacheForTest();
        GumpFixture::TearDown();
    }

    // A fresh list as one property-list message stores it.
    static void Deliver(
        uint32_t serial, uint32_t revision, const std::vector<std::pair<uint32_t, std::u16string>>& lines)
    {
        ClearPropertyList(serial);
        for (const auto& [cliloc, arguments] : lines)
            StorePropertyEntry(serial, revision, cliloc, arguments);
        PropertyListArrived(serial);
    }
    static std::u16string Title(uint32_t serial, bool centred = false, bool raw = false)
    {
        CWideString text;
        BuildPropertyTitleText(serial, text, centred, raw);
        return text.GetBuffer() ? text.GetBuffer() : u"";
    }
    static std::u16string Body(uint32_t serial, bool centred = false, bool quiet = false)
    {
        CWideString text;
        BuildPropertyListText(serial, text, centred, quiet);
        return text.GetBuffer() ? text.GetBuffer() : u"";
    }
    static uint32_t Serial32(const Message& m, size_t at)
    {
        return uint32_t(m[at]) << 24 | uint32_t(m[at + 1]) << 16 | uint32_t(m[at + 2]) << 8 | m[at + 3];
    }

    worldkit::WorldEnvironment env_;
    std::vector<Message> sent_;
    GameMessageSink previousSink_;
    int errors_ = 0;
};

TEST_F(PropertyCacheTest, RevisionRules)
{
    // Each step: what is stored (a whole message, or one store after the list arrived), then the
    // lines the list holds and the revision checks it answers.
    struct Step {
        const char* what;
        bool wholeMessage;
        uint32_t revision;
        std::vector<std::pair<uint32_t, std::u16string>> lines;
        std::u16string body;
        bool outdatedAtSame;
        bool outdatedAtNext;
    };
    const Step steps[] = {
        { "a list at revision 5", true, 5, { { 1042971, u"a sword" }, { 1060658, u"Weight\t6" } }, u"Weight: 6", false,
            true },
        { "one message keeps two lines with one cliloc", true, 5,
            { { 1042971, u"a sword" }, { 1060658, u"Weight\t6" }, { 1060658, u"Damage\t9" } },
            u"Weight: 6<BR>Damage: 9", false, true },
        { "a later store of the same revision replaces the line with that cliloc", false, 5,
            { { 1060658, u"Speed\t2" } }, u"Speed: 2", false, true },
        { "a new revision starts the list again", false, 6, { { 1042971, u"a better sword" } },
            u"No significant properties...", false, true },
        { "an older revision than the cached one is not outdated", true, 4, { { 1042971, u"old" } },
            u"No significant properties...", false, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.wholeMessage) {
            Deliver(kItem, step.revision, step.lines);
        } else {
            for (const auto& [cliloc, arguments] : step.lines)
                StorePropertyEntry(kItem, step.revision, cliloc, arguments);
            PropertyListArrived(kItem);
        }
        EXPECT_EQ(Body(kItem), step.body);
        EXPECT_EQ(IsPropertyListOutdated(kItem, step.revision), step.outdatedAtSame);
        EXPECT_EQ(IsPropertyListOutdated(kItem, step.revision + 1), step.outdatedAtNext);
    }
    // Revisions compare as signed numbers; without a list every revision is outdated.
    Deliver(kItem, 0xFFFFFFFF, { { 1042971, u"x" } });
    EXPECT_TRUE(IsPropertyListOutdated(kItem, 0));
    EXPECT_FALSE(IsPropertyListOutdated(kItem, 0xFFFFFFF0));
    EXPECT_TRUE(IsPropertyListOutdated(0x40000999, 0));
    // A deferred list is known but empty, and every revision asks for it again.
    DeferPropertyList(kItem);
    EXPECT_TRUE(IsPropertyListDeferred(kItem));
    EXPECT_EQ(HasPropertyList(kItem), 0u);
    EXPECT_TRUE(IsPropertyListOutdated(kItem, 1));
    EXPECT_EQ(errors_, 0);
}

TEST_F(PropertyCacheTest, ArgumentsGoIntoTheClilocTextsAsMarkup)
{
    struct Case {
        const char* what;
        uint32_t cliloc;
        std::u16string arguments;
        bool raw;
        std::u16string title;
    };
    const Case cases[] = {
        { "amount and name: the name only", 1050039, u"12\tiron ingots", false, u"Iron ingots" },
        { "amount and name, raw", 1050039, u"12\tiron ingots", true, u"12 iron ingots" },
        { "two arguments", 1000002, u"salt\tpepper", false, u"Salt and pepper" },
        { "no arguments", 1000001, u"", false, u"Plain line" },
        { "an argument naming a cliloc", 1000003, u"#1000004", false, u"Made of iron" },
        { "server text never becomes markup", 1042971, u"<A HREF=\"x\">a \\ b", false, u"\\<A HREF=\"x\">a \\\\ b" },
        { "Latin-1 letters are capitalised too", 1042971, u"\u00e9p\u00e9e", false, u"\u00c9p\u00e9e" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Deliver(kItem, 1, { { c.cliloc, c.arguments } });
        EXPECT_EQ(Title(kItem, false, c.raw), c.title);
    }
    Deliver(kItem, 1, { { 1042971, u"a crate" } });
    EXPECT_EQ(Title(kItem, true), u"<CENTER>A crate</CENTER>");
    // The plain title (name labels, the target status bar) is not escaped.
    Deliver(kItem, 1, { { 1042971, u"a <b> box" } });
    EXPECT_EQ(PropertyTitlePlainText(kItem), u"A <b> box");

    // The other lines: a strength requirement above the player's strength in red, the line after it
    // in white again; "No significant properties..." with only the title, or nothing when quiet.
    auto* player = new CPlayerMobile(0x100, 400, 0);
    player->m_lastStrength = 60;
    Deliver(kItem, 1, { { 1042971, u"a sword" }, { 1061170, u"80" }, { 1060658, u"Damage\t9" }, { 1061170, u"50" } });
    EXPECT_EQ(Body(kItem),
        u"<BASEFONT COLOR=#FF0000>Strength requirement 80<BASEFONT COLOR=#FFFFFF><BR>Damage: 9<BR>Strength "
        u"requirement 50");
    EXPECT_EQ(Body(kItem, true).substr(0, 8), u"<CENTER>");
    Deliver(kItem, 1, { { 1042971, u"a sword" } });
    EXPECT_EQ(Body(kItem), u"No significant properties...");
    EXPECT_EQ(Body(kItem, true), u"<CENTER>No significant properties...</CENTER>");
    EXPECT_EQ(Body(kItem, false, true), u"");

    // Without a list: a known item's own name; nothing for an unknown serial or a mobile.
    ResetPropertyCacheForTest();
    CreateServerObject(kItem, 0x1000, 0);
    EXPECT_EQ(Title(kItem), u"Rock");
    EXPECT_EQ(Title(0x40000999), u"");
    EXPECT_EQ(Title(0x100), u"");
    EXPECT_EQ(Body(0x40000999), u"No significant properties...");
}

TEST_F(PropertyCacheTest, LinesTheTextsCannotShowKeepTheirPlaceAndShowTheirNumberAndArguments)
{
    // Unknown cliloc numbers and arguments that do not fill their text's tokens.
    Deliver(kItem, 1,
        { { 1042971, u"a sword" }, { 2999999, u"x<y\tz" }, { 1000002, u"no separator" }, { 2999998, u"" },
            { 1060658, u"Weight\t6" } });
    EXPECT_EQ(HasPropertyList(kItem), 5u);
    EXPECT_EQ(Body(kItem), u"2999999 x\\<y z<BR>1000002 no separator<BR>2999998<BR>Weight: 6");
    // An unknown first line is still the title; the next line stays in the list.
    Deliver(kItem, 2, { { 2999999, u"a <b> sword" }, { 1060658, u"Weight\t6" }, { 1000001, u"" } });
    EXPECT_EQ(Title(kItem), u"2999999 a \\<b> sword");
    EXPECT_EQ(PropertyTitlePlainText(kItem), u"2999999 a <b> sword");
    EXPECT_EQ(Body(kItem), u"Weight: 6<BR>Plain line");
    EXPECT_EQ(errors_, 0);

    // A list of 1,000 lines keeps the first 128.
    errors_ = 0;
    std::vector<std::pair<uint32_t, std::u16string>> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({ 1060658, u"Line\t" + std::u16string(1, char16_t(u'0' + i % 10)) });
    Deliver(kItem, 2, many);
    EXPECT_EQ(HasPropertyList(kItem), kMaxPropertyLines);
    EXPECT_EQ(errors_, 1);
}

TEST_F(PropertyCacheTest, RequestsArePacedAndGoInTheFormTheLastRevisionChose)
{
    platform::FakeClock clock { 50000, 0 };
    platform::ScopedFakeClock scoped { clock };
    std::vector<uint32_t> serials;
    for (uint32_t i = 0; i < 20; ++i) {
        serials.push_back(0x40000100 + i);
        CreateServerObject(serials.back(), 0x1000, 0);
        AddPendingPropertyRequest(serials.back());
    }
    AddPendingPropertyRequest(serials[0]);
    EXPECT_EQ(PendingPropertyRequestCount(), 20u);

    // Nothing before the login.
    ProcessPropertyRequests();
    EXPECT_TRUE(sent_.empty());
    SetInGameFlag(true);

    // The batch form: one 0xD6 with the first 15 serials in order.
    PropertyRequestForm() = 1;
    ProcessPropertyRequests();
    ASSERT_EQ(sent_.size(), 1u);
    ASSERT_EQ(sent_[0].size(), 3u + 15 * 4);
    EXPECT_EQ(sent_[0][0], 0xD6);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(Serial32(sent_[0], 3 + 4 * i), serials[i]);
    // Fifteen outstanding: nothing more until answers come.
    sent_.clear();
    clock.Advance(100);
    ProcessPropertyRequests();
    EXPECT_TRUE(sent_.empty());

    // Two answers make room for two more, each alone in the extended form now.
    Deliver(serials[0], 1, { { 1042971, u"a" } });
    Deliver(serials[1], 1, { { 1042971, u"b" } });
    PropertyRequestForm() = 0;
    ProcessPropertyRequests();
    ASSERT_EQ(sent_.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sent_[i], (Message { 0xBF, 9, 0, 0, 0x10, 0x40, 0, 0x01, uint8_t(0x0F + i) }));
    }

    // Holding the right button pauses the requests.
    sent_.clear();
    HandleRightButtonDown(5, 5);
    Deliver(serials[2], 1, { { 1042971, u"c" } });
    ProcessPropertyRequests();
    EXPECT_TRUE(sent_.empty());
    HandleRightButtonUp(5, 5);

    // Requests unanswered after 1500 ms leave; a serial whose object is gone leaves too.
    worldkit::DestroyAllWorldObjects();
    CreateServerObject(serials[19], 0x1000, 0);
    clock.Advance(1500);
    ProcessPropertyRequests();
    EXPECT_EQ(PendingPropertyRequestCount(), 1u);
    EXPECT_TRUE(IsPropertyRequestPending(serials[19]));
    // It was asked for just now; after 1500 ms it may still be answered, after 1501 it leaves.
    clock.Advance(1500);
    ProcessPropertyRequests();
    EXPECT_EQ(PendingPropertyRequestCount(), 1u);
    clock.Advance(1);
    ProcessPropertyRequests();
    EXPECT_EQ(PendingPropertyRequestCount(), 0u);
    SetInGameFlag(false);
}

TEST_F(PropertyCacheTest, SingleClickModeDefersListsOfObjectsInTheWorld)
{
    CreateServerObject(0x40000001, 0x1000, 0);
    env_.Tile(0x0E75).flags = kTileFlagContainer;
    auto* bag = static_cast<CContainerItem*>(CreateServerObject(0x40000002, 0x0E75, 0));
    CDynamicItem* inBag = CreateServerObject(0x40000003, 0x1000, 0);
    inBag->AddToContainer(bag, 10, 10, 0);

    QueuePropertyListRequest(0x40000001);
    QueuePropertyListRequest(0x40000003);
    QueuePropertyListRequest(0x40000004); // unknown: asked for
    EXPECT_TRUE(IsPropertyListDeferred(0x40000001));
    EXPECT_FALSE(IsPropertyRequestPending(0x40000001));
    EXPECT_TRUE(IsPropertyRequestPending(0x40000003));
    EXPECT_TRUE(IsPropertyRequestPending(0x40000004));

    // Leaving Single Click asks for the deferred lists; going back defers every pending one.
    QueueDeferredPropertyLists();
    EXPECT_TRUE(IsPropertyRequestPending(0x40000001));
    CancelPendingPropertyRequests();
    EXPECT_EQ(PendingPropertyRequestCount(), 0u);
    EXPECT_TRUE(IsPropertyListDeferred(0x40000003));
    EXPECT_TRUE(IsPropertyListDeferred(0x40000004));

    // A single click: objects with property lists send nothing; other objects ask for their name.
    CDynamicItem* heavy = CreateServerObject(0x40000005, 0x1001, 0);
    env_.Tile(0x1001).weight = 255;
    sent_.clear();
    SendSingleClickRequest(bag);
    SendSingleClickRequest(heavy);
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], (Message { 0x09, 0x40, 0, 0, 0x05 }));
    EXPECT_TRUE(IsPropertyListObject(bag));
    EXPECT_FALSE(IsPropertyListObject(heavy));
}

TEST_F(PropertyCacheTest, PruningPrefersListsOfGoneObjectsAndKeepsTheDraggedItems)
{
    // Lists of gone objects go first, then those lying in the world, then any; never the one in hand.
    env_.Tile(0x0E75).flags = kTileFlagContainer;
    auto* bag = static_cast<CContainerItem*>(CreateServerObject(0x40000002, 0x0E75, 0));
    for (uint32_t serial : { 0x40000010u, 0x40000011u, 0x40000012u, 0x40000013u }) {
        CDynamicItem* item = CreateServerObject(serial, 0x1000, 0);
        if (serial >= 0x40000012)
            item->AddToContainer(bag, 10, 10, 0);
    }
    for (uint32_t serial : { 0x40000001u, 0x40000010u, 0x40000011u, 0x40000012u, 0x40000013u, 0x40000020u })
        Deliver(serial, 1, { { 1042971, u"x" } });
    GetDragRecord().serial = 0x40000001;
    GetDragRecord().dragging = true;
    PrunePropertyCache(2);
    EXPECT_EQ(PropertyListCount(), 4u);
    EXPECT_EQ(HasPropertyList(0x40000001), 1u) << "the dragged item's list stays";
    EXPECT_EQ(HasPropertyList(0x40000020), 0u);
    PrunePropertyCache(1);
    EXPECT_EQ(HasPropertyList(0x40000010), 0u) << "then the lists of objects lying in the world";
    PrunePropertyCache(10);
    EXPECT_EQ(PropertyListCount(), 1u);

    // Above 20,000 lists the cache drops 2,000 before it takes another.
    ResetPropertyCacheForTest();
    for (uint32_t i = 0; i <= kPropertyCacheLimit; ++i)
        StorePropertyEntry(0x50000000 + i, 1, 1042971, u"x");
    EXPECT_EQ(PropertyListCount(), kPropertyCacheLimit + 1);
    StorePropertyEntry(0x40000777, 1, 1042971, u"x");
    EXPECT_EQ(PropertyListCount(), kPropertyCacheLimit + 2 - kPropertyPruneBatch);
    EXPECT_EQ(HasPropertyList(0x40000777), 1u);

    // A login confirmation empties the cache and the requests, but for the dragged item's list.
    AddPendingPropertyRequest(0x40000777);
    StorePropertyEntry(0x40000001, 1, 1042971, u"x");
    ClearPropertyCaches();
    EXPECT_EQ(PendingPropertyRequestCount(), 0u);
    EXPECT_EQ(PropertyListCount(), 1u);
    EXPECT_EQ(HasPropertyList(0x40000001), 1u);
    GetDragRecord() = {};
}

} // namespace
