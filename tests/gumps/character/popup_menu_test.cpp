// The context menu in a scene: the request, the menu message read field by field, the short and
// full forms, the choice sent back, the ways it closes, the place it takes on the screen, the menus
// the server gets wrong, and the plain-text menu that waits for its answer.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shard_links.h"
#include "object_info_fixture.h"
#include "testkit/datakit/demo_art.h"
#include "world/world_objects.h"

namespace {

using object_info_test::Wire;
using world_scene::Message;

struct Entry {
    uint16_t tag;
    uint16_t number;
    uint16_t flags;
    std::vector<uint16_t> extra; // the optional values, in the order the flags call for them
};

class PopupMenuTest : public object_info_test::ObjectInfoFixture {
protected:
    void SetUp() override
    {
        ObjectInfoFixture::SetUp();
        mobile_ = scene_.AddMobile(400, 34, 32, 0, 4);
        serial_ = mobile_->GetSerial();
    }
    static Message Menu(uint32_t serial, const std::vector<Entry>& entries, int count = -1)
    {
        Wire w(0xBF, true);
        w.U16(0x14).U16(1).U32(serial).U8(static_cast<uint8_t>(count < 0 ? entries.size() : count));
        for (const Entry& e : entries) {
            w.U16(e.tag).U16(e.number).U16(e.flags);
            for (uint16_t v : e.extra)
                w.U16(v);
        }
        return w.Var();
    }
    // Asks for the mobile's menu after a press at (x, y) and delivers the answer.
    void OpenMenu(const std::vector<Entry>& entries, int x = 200, int y = 150)
    {
        MoveTo(x, y);
        Press(x, y);
        Release(x, y);
        RequestPopupMenu(serial_);
        Deliver(Menu(serial_, entries));
    }
    // A point on the menu's shown line.
    static std::pair<int, int> OnLine(const CPopupMenuGump* menu, int line)
    {
        int x = CPopupMenuGump::kMargin + 2, y = CPopupMenuGump::kMargin + line * menu->lineHeight + 2;
        menu->LocalToScreen(x, y);
        return { x, y };
    }
    std::vector<Message> Sent(uint16_t subcommand)
    {
        std::vector<Message> out;
        for (const Message& m : sent_)
            if (m.size() >= 5 && m[0] == 0xBF && WordAt(m, 3) == subcommand)
                out.push_back(m);
        return out;
    }

    CMobile* mobile_ = nullptr;
    uint32_t serial_ = 0;
};

TEST_F(PopupMenuTest, TheRequestCarriesTheObjectAndTheMenuReadsEachEntrysOptionalFields)
{
    sent_.clear();
    OpenMenu({ { 1, 100, 0, {} }, { 2, 101, 0x20, { 0x7C00 } }, { 3, 102, 0x60, { 9, 0x03E0 } },
        { 4, 6123, 0x64, { 7, 8, 0x001F } } });
    const std::vector<Message> requests = Sent(0x13);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(SerialAt(requests[0], 5), serial_);
    const PopupMenuRecord& record = GetPopupMenuRecord();
    EXPECT_EQ(record.x, 200);
    EXPECT_EQ(record.y, 150);
    ASSERT_EQ(record.entries.size(), 4u);
    const uint32_t clilocs[] = { 3000100, 3000101, 3000102, 3006123 };
    const uint16_t colours[] = { 0, 0x7C00, 0x03E0, 0x001F };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(record.entries[i].tag, i + 1);
        EXPECT_EQ(record.entries[i].cliloc, clilocs[i]);
        EXPECT_EQ(record.entries[i].colour, colours[i]) << "the colour comes after the 0x84 and 0x40 values";
    }
    CPopupMenuGump* menu = GetOpenPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->shownCount, 4);
    EXPECT_EQ(menu->x, 200);
    EXPECT_EQ(menu->y, 150);
    EXPECT_EQ(menu->width, menu->widest + 24);
    EXPECT_EQ(menu->height, 4 * menu->lineHeight + 24);
    EXPECT_EQ(errors_, 0);
}

TEST_F(PopupMenuTest, ChoosingSendsTheTagAndEveryOtherWayClosesTheMenuWithoutIt)
{
    OpenMenu({ { 7, 100, 0x01, {} }, { 8, 101, 0, {} } });
    CPopupMenuGump* menu = GetOpenPopupMenu();
    ASSERT_NE(menu, nullptr);
    // A dimmed entry can still be chosen; the menu closes.
    sent_.clear();
    auto [x, y] = OnLine(menu, 0);
    MoveTo(x, y);
    Tick(10);
    EXPECT_EQ(menu->hoveredLine, 0);
    Press(x, y);
    Release(x, y);
    ASSERT_EQ(Sent(0x15).size(), 1u);
    EXPECT_EQ(Sent(0x15)[0],
        (Message { 0xBF, 11, 0, 0, 0x15, uint8_t(serial_ >> 24), uint8_t(serial_ >> 16), uint8_t(serial_ >> 8),
            uint8_t(serial_), 0, 7 }));
    EXPECT_FALSE(IsPopupMenuOpen());

    // A right click on the menu closes it without a choice.
    OpenMenu({ { 7, 100, 0, {} } });
    sent_.clear();
    std::tie(x, y) = OnLine(GetOpenPopupMenu(), 0);
    HandleRightButtonDown(x, y);
    HandleRightButtonUp(x, y);
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_TRUE(Sent(0x15).empty());

    // A press anywhere off the menu closes it before the press does anything else.
    OpenMenu({ { 7, 100, 0, {} } });
    Press(600, 400);
    EXPECT_FALSE(IsPopupMenuOpen());
    Release(600, 400);

    // A choice for an object that has gone is not sent.
    OpenMenu({ { 7, 100, 0, {} } });
    std::tie(x, y) = OnLine(GetOpenPopupMenu(), 0);
    sent_.clear();
    mobile_->Destroy();
    Press(x, y);
    Release(x, y);
    EXPECT_TRUE(Sent(0x15).empty());
    EXPECT_FALSE(IsPopupMenuOpen());
}

TEST_F(PopupMenuTest, TheShortFormLeavesOutHiddenEntriesAndMoreShowsThemAll)
{
    OpenMenu({ { 1, 100, 0x02, {} }, { 2, 101, 0x02, {} } });
    CPopupMenuGump* menu = GetOpenPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->form, CPopupMenuGump::kShortForm);
    EXPECT_EQ(menu->shownCount, 0);
    ASSERT_NE(menu->firstChild, nullptr);
    CGump* more = menu->firstChild;
    int x = 4, y = 4;
    more->LocalToScreen(x, y);
    Press(x, y);
    Release(x, y);
    CPopupMenuGump* full = GetOpenPopupMenu();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->form, CPopupMenuGump::kFullForm);
    EXPECT_EQ(full->shownCount, 2);
    EXPECT_EQ(full->firstChild, nullptr);
}

TEST_F(PopupMenuTest, AMenuNearTheEdgesMovesInsideTheScreen)
{
    OpenMenu({ { 1, 100, 0, {} } }, 630, 470);
    const CPopupMenuGump* menu = GetOpenPopupMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->x, 640 - menu->width - 10);
    EXPECT_EQ(menu->y, 480 - menu->height - 10);
}

TEST_F(PopupMenuTest, MenusTheServerGetsWrongChangeNothingOrLoseOnlyTheirBadEntries)
{
    // A late menu for an earlier object, and one for an object the client does not know.
    RequestPopupMenu(serial_);
    Deliver(Menu(serial_ + 1, { { 1, 100, 0, {} } }));
    EXPECT_FALSE(IsPopupMenuOpen());
    RequestPopupMenu(0x7777);
    Deliver(Menu(0x7777, { { 1, 100, 0, {} } }));
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_EQ(errors_, 0);

    // No entries at all: one error line, no menu.
    RequestPopupMenu(serial_);
    Deliver(Menu(serial_, {}));
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_EQ(errors_, 1);

    // Entries naming texts this install lacks stay in the menu, shown by their numbers, and can be
    // chosen; so can a menu of nothing else.
    errors_ = 0;
    RequestPopupMenu(serial_);
    Deliver(Menu(serial_, { { 1, 60000, 0, {} }, { 2, 100, 0, {} }, { 3, 60001, 0, {} } }));
    ASSERT_TRUE(IsPopupMenuOpen());
    EXPECT_EQ(GetOpenPopupMenu()->shownCount, 3);
    EXPECT_EQ(errors_, 0);
    OpenMenu({ { 9, 60000, 0, {} } });
    ASSERT_TRUE(IsPopupMenuOpen());
    EXPECT_EQ(GetOpenPopupMenu()->widest, MeasureUnicodeTextWidth(u"3060000"));
    sent_.clear();
    const auto [x, y] = OnLine(GetOpenPopupMenu(), 0);
    Press(x, y);
    Release(x, y);
    ASSERT_EQ(Sent(0x15).size(), 1u);
    EXPECT_EQ(WordAt(Sent(0x15)[0], 9), 9);

    // A count that claims more entries than the message holds keeps the whole ones.
    errors_ = 0;
    RequestPopupMenu(serial_);
    Deliver(Menu(serial_, { { 1, 100, 0, {} }, { 2, 101, 0, {} } }, 255));
    ASSERT_TRUE(IsPopupMenuOpen());
    EXPECT_EQ(GetOpenPopupMenu()->shownCount, 2);
    EXPECT_EQ(errors_, 1);

    // 255 entries: the menu keeps what fits on the screen.
    errors_ = 0;
    std::vector<Entry> many;
    for (uint16_t i = 0; i < 255; ++i)
        many.push_back({ i, static_cast<uint16_t>(100 + i % 3), 0, {} });
    RequestPopupMenu(serial_);
    Deliver(Menu(serial_, many));
    ASSERT_TRUE(IsPopupMenuOpen());
    EXPECT_LE(GetOpenPopupMenu()->height, 480);
    EXPECT_EQ(errors_, 1);
}

TEST_F(PopupMenuTest, APlainTextMenuWaitsForItsAnswerWhileTheProgramRuns)
{
    const std::vector<PopupMenuText> items { { u"Alpha", true }, { u"Beta (connecting)", false }, { u"Gamma", true } };
    SetPointerPosition(100, 100);
    // The pump plays the player: it clicks the line it is told once the menu is up.
    const auto clicking = [](int line) {
        return [line] {
            if (CPopupMenuGump* menu = GetOpenPopupMenu()) {
                const auto [x, y] = OnLine(menu, line);
                HandleLeftButtonDown(x, y);
                HandleLeftButtonUp(x, y);
            }
            return true;
        };
    };
    EXPECT_EQ(RunTextPopupMenu(items, clicking(2)), 2);
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_EQ(RunTextPopupMenu(items, clicking(1)), -1) << "a disabled text is not an answer";
    // The program stopping closes the menu without an answer.
    EXPECT_EQ(RunTextPopupMenu(items, [] { return false; }), -1);
    EXPECT_FALSE(IsPopupMenuOpen());
    EXPECT_TRUE(Sent(0x15).empty());

    // The client's start-up gives the shard links this menu.
    EXPECT_TRUE(HasShardLinksMenuHook());
}

} // namespace
