// The generic gump window through the real mouse and keyboard dispatch: pages, the bitmap and the
// clicks it takes, buttons, switches and text entries, the reply 0xB1, the ways it closes, the
// remembered places and the virtue pictures.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "app/session.h"
#include "generic_gump_fixture.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "platform/input_messages.h"
#include "render/art.h"
#include "testkit/datakit/canvas.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace generic_gump_test;

constexpr int kVirtueArt = 110;

// Big-endian fields after a message's length word.
struct Fields {
    std::vector<uint8_t> bytes;
    Fields& U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v >> 8));
        bytes.push_back(uint8_t(v));
        return *this;
    }
    Fields& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
};

std::vector<uint8_t> Payload(const std::vector<uint8_t>& message) { return { message.begin() + 3, message.end() }; }

class GenericGumpTest : public GenericGumpFixture {
protected:
    GenericGumpTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::PutCanvas(gumps, kVirtueArt, datakit::Canvas(30, 30, datakit::Rgb5(20, 20, 4)));
        };
    }
    void TearDown() override
    {
        if (CPlayerMobile* player = GetPlayer())
            player->Destroy();
        GenericGumpFixture::TearDown();
    }
    static void Key(int code)
    {
        if (code >= 0xE000)
            MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, static_cast<uintptr_t>(code - 0xE000), 0);
        else
            MainWindowProc(GetMainWindow(), platform::WM_CHAR, static_cast<uintptr_t>(code), 1);
    }
    static void RightClickAt(const CGump* gump, int lx, int ly)
    {
        gump->LocalToScreen(lx, ly);
        HandleRightButtonDown(lx, ly);
        HandleRightButtonUp(lx, ly);
    }
};

TEST_F(GenericGumpTest, PagesDecideWhatShowsAndHowLargeTheBitmapIs)
{
    CGenericGump* gump = Open("{ checkertrans 0 0 10 10 }{ page 1 }{ button 20 0 1153 1155 0 2 0 }"
                              "{ page 2 }{ gumppictiled 0 0 100 80 256 }{ button 0 90 1153 1155 0 1 0 }");
    EXPECT_EQ(gump->currentPage, 1);
    EXPECT_EQ(gump->width, 68);
    EXPECT_EQ(gump->height, 22);
    ClickAt(gump, 25, 5);
    EXPECT_EQ(gump->currentPage, 2);
    EXPECT_EQ(gump->width, 100);
    EXPECT_EQ(gump->height, 112);
    // The page-1 button is gone with its page; the page-2 one turns back.
    ClickAt(gump, 5, 95);
    EXPECT_EQ(gump->currentPage, 1);
    delete gump;
}

TEST_F(GenericGumpTest, ACheckerTransClearsEveryOtherPixelOfWhatWasDrawnBefore)
{
    // Partly left of the gump: the pattern still counts from the rectangle's own corner.
    CGenericGump* gump = Open("{ gumppictiled 0 0 20 10 256 }{ checkertrans -3 0 10 6 }{ gumppictiled 0 4 20 2 256 }");
    CGenericGump* plain = Open("{ gumppictiled 0 0 20 10 256 }{ gumppictiled 0 4 20 2 256 }");
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 20; ++col) {
            const bool cleared = row < 4 && col < 7 && (row + col + 3) % 2 == 0;
            ASSERT_EQ(gump->Bitmap()->At(col, row), cleared ? 0 : plain->Bitmap()->At(col, row)) << col << "," << row;
        }
    EXPECT_NE(plain->Bitmap()->At(1, 0), 0);
    delete plain;
    delete gump;
}

TEST_F(GenericGumpTest, OnlyTheShownItemsTakeClicks)
{
    CGenericGump* gump = Open("{ gumppictiled 0 0 10 10 256 }{ gumppictiled 50 0 10 10 256 }{ page 2 }"
                              "{ gumppictiled 20 0 10 10 256 }");
    EXPECT_EQ(GumpAtPoint(5, 5, nullptr, false), gump);
    EXPECT_EQ(GumpAtPoint(55, 5, nullptr, false), gump);
    EXPECT_NE(GumpAtPoint(25, 5, nullptr, false), gump);
    EXPECT_NE(GumpAtPoint(35, 5, nullptr, false), gump);
    // A layout without items gives a 1 x 1 gump no click can hit.
    CGenericGump* empty = Open("");
    EXPECT_EQ(empty->width, 1);
    EXPECT_FALSE(empty->ContainsPoint(0, 0));
    delete empty;
    delete gump;
}

TEST_F(GenericGumpTest, SwitchesChangeWhenPressAndReleaseFallOnThem)
{
    CGenericGump* gump = Open("{ checkbox 10 10 210 211 0 11 }{ gumppictiled 0 40 60 10 256 }");
    CGenericGumpItem& box = *gump->items[0];
    const auto boxPixel = [&] { return gump->Bitmap()->At(15, 15); };
    EXPECT_EQ(boxPixel(), GetGumpArtPixel(210, 5, 5));
    ClickAt(gump, 12, 12);
    EXPECT_EQ(box.active, 1);
    EXPECT_EQ(boxPixel(), GetGumpArtPixel(211, 5, 5));
    // Pressed on the box, released on the strip below: no change.
    auto [px, py] = At(gump, 12, 12);
    auto [rx, ry] = At(gump, 5, 45);
    HandleLeftButtonDown(px, py);
    HandleLeftButtonUp(rx, ry);
    EXPECT_EQ(box.active, 1);
    ClickAt(gump, 12, 12);
    EXPECT_EQ(box.active, 0);
    delete gump;
}

TEST_F(GenericGumpTest, RadiosExcludeEachOtherWithinTheirList)
{
    CGenericGump* gump = Open("{ radio 0 0 208 209 1 1 }{ radio 20 0 208 209 0 2 }{ group 5 }"
                              "{ radio 40 0 208 209 1 3 }{ radio 60 0 208 209 0 4 }{ endgroup }");
    CGenericGumpItem& r1 = *gump->items[0];
    CGenericGumpItem& r2 = *gump->items[1];
    CGenericGumpItem& r3 = *gump->items[2]->children[0];
    CGenericGumpItem& r4 = *gump->items[2]->children[1];
    ClickAt(gump, 22, 2);
    EXPECT_EQ(std::vector<int>({ r1.active, r2.active, r3.active, r4.active }), std::vector<int>({ 0, 1, 1, 0 }));
    ClickAt(gump, 62, 2);
    EXPECT_EQ(std::vector<int>({ r1.active, r2.active, r3.active, r4.active }), std::vector<int>({ 0, 1, 0, 1 }));
    // Choosing the chosen one again changes nothing.
    ClickAt(gump, 62, 2);
    EXPECT_EQ(r4.active, 1);
    delete gump;
}

TEST_F(GenericGumpTest, APageButtonInAGroupTurnsTheGroupsPage)
{
    CGenericGump* gump
        = Open("{ group 1 }{ button 0 0 1153 1155 0 2 0 }{ page 2 }{ group 1 }{ checkertrans 60 0 5 5 }");
    CGenericGumpItem& group = *gump->items[0];
    EXPECT_EQ(gump->width, 48);
    ClickAt(gump, 5, 5);
    EXPECT_EQ(group.groupPage, 2);
    EXPECT_EQ(gump->currentPage, 1);
    EXPECT_EQ(gump->width, 65);
    delete gump;
}

TEST_F(GenericGumpTest, AReleaseActsOnlyOnThePageItWasPressedOn)
{
    // Page 1's page button lies over page 2's reply button, and page 2's page button over page 3's.
    CGenericGump* gump = Open("{ page 1 }{ button 0 0 1153 1155 0 2 0 }{ page 2 }{ button 0 0 1153 1155 1 0 9 }"
                              "{ button 60 0 1153 1155 0 3 0 }{ page 3 }{ button 60 0 1153 1155 0 4 0 }");
    ClickAt(gump, 5, 5);
    ASSERT_TRUE(IsValidGump(gump));
    EXPECT_EQ(gump->currentPage, 2);
    EXPECT_TRUE(Replies().empty());
    ClickAt(gump, 65, 5);
    EXPECT_EQ(gump->currentPage, 3);
    delete gump;
}

TEST_F(GenericGumpTest, AnHtmlViewInAGroupGoesWithItsPage)
{
    CGenericGump* gump = Open("{ button 0 100 1153 1155 0 2 0 }{ page 1 }{ group 1 }{ htmlgump 0 0 60 40 0 0 0 }"
                              "{ endgroup }{ page 2 }{ checkertrans 0 0 5 5 }",
        { u"text" });
    const CRichTextGump* view = static_cast<CGenericGumpHtmlItem&>(*gump->items[1]->children[0]).view;
    EXPECT_TRUE(view->visible);
    ClickAt(gump, 5, 105);
    ASSERT_EQ(gump->currentPage, 2);
    // The group is not on page 2, and neither is the view of its HTML item.
    EXPECT_FALSE(view->visible);
    delete gump;
}

TEST_F(GenericGumpTest, AReplyButtonSendsEverySwitchAndEntryAndCloses)
{
    CGenericGump* gump
        = Open("{ button 0 0 1153 1155 1 0 7 }{ checkbox 60 0 210 211 1 11 }{ checkbox 100 0 210 211 0 13 }"
               "{ page 2 }{ checkbox 80 0 210 211 1 12 }{ textentry 0 40 100 18 945 3 0 }",
            { u"abc" }, 0x01020304, 0x0A0B0C0D);
    ClickAt(gump, 5, 5);
    EXPECT_FALSE(IsValidGump(gump));
    ASSERT_EQ(Replies().size(), 1u);
    Fields expected;
    expected.U32(0x01020304)
        .U32(0x0A0B0C0D)
        .U32(7)
        .U32(2)
        .U32(11)
        .U32(12)
        .U32(1)
        .U16(3)
        .U16(3)
        .U16('a')
        .U16('b')
        .U16('c');
    EXPECT_EQ(Payload(Replies()[0]), expected.bytes);
    EXPECT_EQ(Replies()[0].size(), 3 + expected.bytes.size());
}

TEST_F(GenericGumpTest, RepliesCountTheirEntriesAndKeep239CharactersOfEach)
{
    CGenericGump* gump = Open("{ button 0 0 1153 1155 1 0 1 }");
    ClickAt(gump, 5, 5);
    ASSERT_EQ(Replies().size(), 1u);
    Fields none;
    none.U32(0x11).U32(0x22).U32(1).U32(0).U32(0);
    EXPECT_EQ(Payload(Replies()[0]), none.bytes);

    sent.clear();
    CGenericGump* long_ = Open(
        "{ textentrylimited 0 40 100 18 945 3 0 400 }{ button 0 0 1153 1155 1 0 1 }", { std::u16string(300, u'x') });
    // The entry is being edited: its drawing cuts the text to the limit, which is larger.
    ClickAt(long_, 5, 5);
    ASSERT_EQ(Replies().size(), 1u);
    const std::vector<uint8_t> payload = Payload(Replies()[0]);
    ASSERT_EQ(payload.size(), 20u + 4 + 2 * 239);
    EXPECT_EQ(payload[20 + 2], 0);
    EXPECT_EQ(payload[20 + 3], 239);
}

TEST_F(GenericGumpTest, AReplyTooLongForOneMessageIsDroppedAndSaysSo)
{
    // 140 entries of 239 characters each take more than the 65,535 bytes a message can state.
    std::string layout;
    for (int i = 0; i < 140; ++i)
        layout += "{ textentry " + std::to_string(i / 70 * 120) + " " + std::to_string(i % 70 * 20) + " 100 18 959 "
            + std::to_string(i) + " 0 }";
    CGenericGump* gump = Open(layout, { std::u16string(300, u'x') });
    errors = 0;
    EXPECT_EQ(gump->SendReply(1), 0);
    EXPECT_TRUE(Replies().empty());
    EXPECT_EQ(errors, 1);
    delete gump;
    CGenericGump* fits = Open(layout.substr(0, layout.find("{ textentry 0 20 ")), { u"x" });
    EXPECT_EQ(fits->SendReply(1), 1);
    EXPECT_EQ(Replies().size(), 1u);
    delete fits;
}

TEST_F(GenericGumpTest, AButtonReleasedOutsideOnlyLosesItsPressedLook)
{
    CGenericGump* gump = Open("{ button 0 0 1153 1155 1 0 7 }{ gumppictiled 0 30 60 10 256 }");
    CGenericGumpItem& button = *gump->items[0];
    auto [px, py] = At(gump, 5, 5);
    HandleLeftButtonDown(px, py);
    EXPECT_EQ(button.active, 1);
    EXPECT_EQ(gump->Bitmap()->At(20, 10), GetGumpArtPixel(1155, 20, 10));
    auto [rx, ry] = At(gump, 5, 35);
    HandleLeftButtonUp(rx, ry);
    EXPECT_TRUE(IsValidGump(gump));
    EXPECT_EQ(button.active, 0);
    EXPECT_EQ(gump->Bitmap()->At(20, 10), GetGumpArtPixel(1153, 20, 10));
    EXPECT_TRUE(Replies().empty());
    delete gump;
}

TEST_F(GenericGumpTest, ARightClickClosesWithButtonZeroUnlessNoClose)
{
    CGenericGump* fixed = Open("{ noclose }{ gumppictiled 0 0 20 20 256 }");
    RightClickAt(fixed, 5, 5);
    EXPECT_TRUE(IsValidGump(fixed));
    EXPECT_TRUE(Replies().empty());
    delete fixed;
    CGenericGump* gump = Open("{ gumppictiled 0 0 20 20 256 }{ checkbox 30 0 210 211 1 4 }");
    RightClickAt(gump, 5, 5);
    EXPECT_FALSE(IsValidGump(gump));
    ASSERT_EQ(Replies().size(), 1u);
    Fields expected;
    expected.U32(0x11).U32(0x22).U32(0).U32(1).U32(4).U32(0);
    EXPECT_EQ(Payload(Replies()[0]), expected.bytes);
    // A gump of serial 0 sends nothing and closes all the same.
    sent.clear();
    CGenericGump* anonymous = Open("{ gumppictiled 0 0 20 20 256 }", {}, 0);
    RightClickAt(anonymous, 5, 5);
    EXPECT_FALSE(IsValidGump(anonymous));
    EXPECT_TRUE(Replies().empty());
}

TEST_F(GenericGumpTest, TextEntriesTakeTypingAtTheirEnd)
{
    CGenericGump* gump = Open("{ textentry 0 0 100 18 945 1 0 }{ textentry 0 30 100 18 945 2 1 }", { u"ab", u"" });
    CGenericGumpItem& first = *gump->items[0];
    CGenericGumpItem& second = *gump->items[1];
    EXPECT_EQ(KeyboardFocusGump(), gump);
    EXPECT_EQ(first.active, 1);
    Key('c');
    EXPECT_EQ(first.text, u"abc");
    for (int i = 0; i < 4; ++i)
        Key(8);
    EXPECT_EQ(first.text, u"");
    Key(9);
    Key(0xE025); // Left: no caret to move
    Key(u'\u2603'); // no glyph in the font
    EXPECT_EQ(first.text, u"");
    // Enter ends the editing without a reply.
    Key(13);
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    EXPECT_EQ(first.active, 0);
    EXPECT_TRUE(Replies().empty());
    // A click on the other entry edits it; the text stops at 239 characters.
    ClickAt(gump, 5, 35);
    EXPECT_EQ(KeyboardFocusGump(), gump);
    EXPECT_EQ(second.active, 1);
    for (int i = 0; i < 245; ++i)
        Key('z');
    EXPECT_EQ(second.text.size(), 239u);
    // Another gump taking the focus ends it.
    CGenericGump* other = Open("{ textentry 0 0 100 18 945 1 0 }");
    EXPECT_EQ(second.active, 0);
    EXPECT_EQ(gump->focusedEntry, nullptr);
    delete other;
    delete gump;
}

TEST_F(GenericGumpTest, ItemsNamingOneLineShareTheGumpsCopyOfIt)
{
    CGenericGump* gump = Open("{ textentrylimited 0 0 100 18 959 1 0 5 }{ text 0 30 959 0 }"
                              "{ croppedtext 0 60 50 18 959 0 }{ textentry 0 90 100 18 959 2 0 }"
                              "{ htmlgump 0 120 100 50 0 0 0 }",
        { u"a line many items name" });
    ASSERT_EQ(gump->items.size(), 5u);
    const CGenericGumpItem& entry = *gump->items[0];
    const CGenericGumpItem& text = *gump->items[1];
    for (const auto& item : gump->items)
        EXPECT_EQ(item->text.data(), text.text.data());
    // The entry being edited is cut to its limit, and typing gives it a text of its own: the others
    // keep the whole line.
    EXPECT_EQ(entry.text, u"a lin");
    Key(8);
    Key('x');
    EXPECT_EQ(entry.text, u"a lix");
    EXPECT_NE(entry.text.data(), text.text.data());
    EXPECT_EQ(text.text, u"a line many items name");
    EXPECT_EQ(gump->items[3]->text, u"a line many items name");
    delete gump;
}

TEST_F(GenericGumpTest, ACroppedTextTooWideForItsItemEndsInDots)
{
    const int dots = TextWidth(u"...");
    const std::u16string glyphless(2000, u'\u2603');
    struct Case {
        std::u16string line;
        int width; // the item's, its border included
        std::u16string shown;
    };
    const Case cases[] = {
        { u"abc", TextWidth(u"abc") + 2, u"abc" },
        // The kept start and the dots stay narrower than the item.
        { u"abcdefgh", TextWidth(u"abc") + dots + 1, u"abc..." },
        { u"abcdefgh", TextWidth(u"abc") + dots, u"ab..." },
        // A line is read only as far as the drawing holds (a thousand characters and more): what
        // lies beyond is not looked at, and the dots tell that it was cut.
        { u"a" + glyphless + u"b", 100, u"a..." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CGenericGump* cropped = Open("{ croppedtext 0 0 " + std::to_string(c.width - 2) + " 18 959 0 }", { c.line });
        CGenericGump* plain = Open("{ text 0 0 959 0 }", { c.shown });
        const GumpImage& got = *cropped->Bitmap();
        const GumpImage& want = *plain->Bitmap();
        int drawn = 0;
        for (int row = 0; row < std::min(got.height, want.height); ++row)
            for (int col = 0; col < std::min(got.width, want.width); ++col) {
                drawn += want.At(col, row) != 0;
                ASSERT_EQ(got.At(col, row), want.At(col, row)) << col << "," << row;
            }
        EXPECT_GT(drawn, 0);
        delete plain;
        delete cropped;
    }
}

TEST_F(GenericGumpTest, ATextItemIsMeasuredOnlyAsFarAsItsDrawingReads)
{
    // Characters without a glyph take no room: what follows a thousand of them is not reached.
    CGenericGump* gump
        = Open("{ text 0 0 959 0 }{ text 0 30 959 1 }", { std::u16string(2000, u'\u2603') + u"abc", u"abc" });
    EXPECT_EQ(gump->items[0]->width, 2);
    EXPECT_EQ(gump->items[1]->width, TextWidth(u"abc") + 2);
    delete gump;
}

TEST_F(GenericGumpTest, TheCloseFamiliesTreatGenericGumpsTheirWay)
{
    CGenericGump* kept = Open("{ nodispose }{ gumppictiled 0 0 20 20 256 }", {}, 1, 0x22);
    CGenericGump* closed = Open("{ gumppictiled 0 0 20 20 256 }", {}, 2, 0x22);
    CGenericGump* otherType = Open("{ gumppictiled 0 0 20 20 256 }", {}, 3, 0x33);
    CloseGenericGumpsByType(0x22, 9);
    EXPECT_FALSE(IsValidGump(kept));
    EXPECT_FALSE(IsValidGump(closed));
    EXPECT_TRUE(IsValidGump(otherType));
    EXPECT_TRUE(Replies().empty());

    kept = Open("{ nodispose }{ gumppictiled 0 0 20 20 256 }", {}, 4);
    CloseAllClosableGumps();
    EXPECT_TRUE(IsValidGump(kept));
    EXPECT_FALSE(IsValidGump(otherType));
    ASSERT_EQ(Replies().size(), 1u);
    EXPECT_EQ(Payload(Replies()[0])[3], 3); // the serial of the one closed, button 0
    sent.clear();
    CGenericGump* world = Open("{ gumppictiled 0 0 20 20 256 }", {}, 5);
    CloseWorldGumps();
    EXPECT_TRUE(IsValidGump(kept));
    EXPECT_FALSE(IsValidGump(world));
    EXPECT_TRUE(Replies().empty());
    delete kept;
}

TEST_F(GenericGumpTest, ADraggedGumpsPlaceIsKeptForItsTypeOrMaster)
{
    const char* layout = "{ gumppictiled 0 0 50 50 256 }";
    CGenericGump* gump = Open(layout, {}, 1, 0x22, 100, 100);
    Drag(gump, 10, 10, 30, 20);
    EXPECT_EQ(gump->x, 130);
    EXPECT_EQ(gump->y, 120);
    delete gump;
    CGenericGump* again = Open(layout, {}, 2, 0x22, 5, 5);
    EXPECT_EQ(again->x, 130);
    EXPECT_EQ(again->y, 120);
    CGenericGump* otherType = Open(layout, {}, 3, 0x23, 5, 5);
    EXPECT_EQ(otherType->x, 5);
    delete again;
    delete otherType;

    // Two types naming one master share a place.
    CGenericGump* first = Open("{ mastergump 9 }{ gumppictiled 0 0 50 50 256 }", {}, 4, 0x40, 0, 0);
    Drag(first, 10, 10, 7, 8);
    delete first;
    CGenericGump* second = Open("{ mastergump 9 }{ gumppictiled 0 0 50 50 256 }", {}, 5, 0x41, 0, 0);
    EXPECT_EQ(second->x, 7);
    EXPECT_EQ(second->y, 8);
    delete second;

    // "nomove" keeps it still; a place with x -1 leaves the server's place; the login screen forgets.
    CGenericGump* still = Open("{ nomove }{ gumppictiled 0 0 50 50 256 }", {}, 7, 0x50, 10, 10);
    Drag(still, 10, 10, 30, 20);
    EXPECT_EQ(still->x, 10);
    delete still;
    RememberGenericGumpPosition(0x51, -1, 40);
    CGenericGump* server = Open(layout, {}, 8, 0x51, 10, 10);
    EXPECT_EQ(server->x, 10);
    EXPECT_EQ(server->y, 10);
    delete server;
    ClearGenericGumpPositions();
    CGenericGump* cleared = Open(layout, {}, 9, 0x22, 5, 5);
    EXPECT_EQ(cleared->x, 5);
    delete cleared;
}

TEST_F(GenericGumpTest, AVirtuePictureShowsItsNameAndAsksOnADoubleClick)
{
    GetSession().playerSerial = 0x55;
    CreatePlayerMobile();
    CGenericGump* gump
        = Open("{ gumppic 0 0 110 hue=1551 class=VirtueGumpItem }{ gumppic 40 0 110 class=VirtueGumpItem }");
    // The hover point is shared by every generic gump: start from one no other test used.
    gump->OnMouseMove(301, 302);
    gump->OnMouseMove(5, 5);
    ASSERT_EQ(gump->items.size(), 3u);
    CGenericGumpItem& label = *gump->items[2];
    EXPECT_EQ(label.text, u" Honest");
    EXPECT_EQ(label.labelStyle, 1);
    EXPECT_EQ(label.art, 1551);
    EXPECT_EQ(label.x + label.width / 2, 155);
    // The label's frame and everything else of its rectangle but the glyphs are the picture below
    // halved: the frame's 0x7FC0 included.
    EXPECT_EQ(gump->Bitmap()->At(label.x, label.y + 1), (0x7FC0 >> 1) & 0x7DEF);
    gump->OnMouseMove(300, 300);
    EXPECT_EQ(label.text, u"");
    EXPECT_EQ(label.width, 0);
    // The second picture has no virtue hue: its cliloc is the row's own (1051001), missing here.
    gump->OnMouseMove(45, 5);
    EXPECT_NE(label.text, u" Honest");

    ClickAt(gump, 5, 5);
    EXPECT_TRUE(Replies().empty());
    ClickAt(gump, 5, 5);
    ASSERT_EQ(Replies().size(), 1u);
    Fields expected;
    expected.U32(0x55).U32(461).U32(kVirtueArt);
    EXPECT_EQ(Replies()[0].size(), 15u);
    EXPECT_EQ(Payload(Replies()[0]), expected.bytes);
    delete gump;
}

} // namespace
