// Tips and notices (0xA6), signs (0x8B), picture gumps, help pop-ups (0xB7) and web pages (0xA5)
// through their handlers and the real mouse.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/settings_file.h"
#include "gump/gump_manager.h"
#include "gump/text_popup_gump.h"
#include "gump/toggle_control.h"
#include "gumps/social/dumb_gump.h"
#include "gumps/social/sign_gump.h"
#include "gumps/social/tips_gump.h"
#include "render/ascii_fonts.h"
#include "net/world_object_messages.h"
#include "testkit/datakit/canvas.h"
#include "testkit/worldkit/storage_reuse.h"
#include "text_window_fixture.h"

namespace {

using namespace text_window_test;

// Feeds hand-built server messages to the handlers for tips, signs, help texts and web pages, then
// checks the windows that open, the settings written and the calls traced. Small builders lay out
// the message fields, and windows are found again by walking the top-level gump list. Options,
// stored settings and help flags are shared state outside the windows, so the order of steps
// within a test matters: a tip's box, for one, starts from what the last closed tip wrote. Some
// windows are left open at a test's end, and the fixture's TearDown deletes them.
std::vector<uint8_t> Tip(uint8_t type, uint32_t number, std::string_view text)
{
    return Msg(0xA6).U8(type).U32(number).U16(text.size()).Bytes(text).Done();
}

class TipsTest : public TextWindowFixture {
protected:
    // The cast rests on the debug name matching. The result is null when no tips window is open,
    // which tests use to show that one has closed or never opened.
    CTipsGump* Tips() const
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (std::string(g->GetDebugName()) == "tips gump")
                return static_cast<CTipsGump*>(g);
        return nullptr;
    }
    // Reads the stored setting rather than GetOptions(), so tests can check both copies. A key
    // that was never written comes back as an empty string.
    static std::string Stored(int key)
    {
        std::string value;
        ReadConfigKey(key, value);
        return value;
    }
};

// ---- Breaking the text ------------------------------------------------------------------------------------------

struct BreakCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class TipBreaks : public TipsTest, public ::testing::WithParamInterface<BreakCase> { };

// No row is long enough to lose lines, so the cut flag must stay false throughout.
TEST_P(TipBreaks, CarriageReturnsEndParagraphsAndWideOnesBreakAtABlank)
{
    bool cut = false;
    EXPECT_EQ(BreakTipText(GetParam().text, cut), GetParam().lines);
    EXPECT_FALSE(cut);
}

// "\r\n" counts as one end, so "two\r\nthree" has no empty line between, while "\r\r" does give
// one. An end at the very end of the text adds no empty last line. The NUL row passes its length,
// 7, since the string would otherwise stop at "one".
const BreakCase kBreakCases[] = {
    { "one paragraph that fits", "Hello there", { "Hello there" } },
    { "carriage returns and line feeds end paragraphs", "one\rtwo\r\nthree\n", { "one", "two", "three" } },
    { "an empty paragraph is an empty line", "one\r\rtwo", { "one", "", "two" } },
    { "a NUL ends a paragraph too", std::string("one\0two", 7), { "one", "two" } },
};

INSTANTIATE_TEST_SUITE_P(Table, TipBreaks, ::testing::ValuesIn(kBreakCases),
    [](const ::testing::TestParamInfo<BreakCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(TipsTest, AWideParagraphBreaksAtTheLastBlankThatFitsAndLongTextsStopAt100Lines)
{
    const std::string words = "the quick brown fox jumps over the lazy dog and runs far away into the hills";
    bool cut = false;
    const std::vector<std::string> lines = BreakTipText(words, cut);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (const std::string& line : lines) {
        int w = 0, h = 0, baseline = 0;
        MeasureAsciiText(kTipFont, line, w, h, baseline);
        EXPECT_LE(w, kTipLineWidth) << line;
        EXPECT_NE(line.front(), ' ');
        // The blank at a break belongs to neither line. Putting one blank back between the lines
        // must therefore restore the text exactly, which shows that no word was lost or doubled.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, words);
    std::string many;
    for (int i = 0; i < 150; ++i)
        many += "line\r";
    // This call sets the cut flag that the next line checks, so the two must stay in this order.
    // Of the 150 lines, 50 are dropped.
    EXPECT_EQ(BreakTipText(many, cut).size(), static_cast<size_t>(kTipMaxLines));
    EXPECT_TRUE(cut);
    // A paragraph of letters without a blank never runs past a line's 79 characters.
    EXPECT_LE(BreakTipText(std::string(300, 'i'), cut)[0].size(), kTipLineChars);
}

// ---- The windows ------------------------------------------------------------------------------------------------

TEST_F(TipsTest, ATipOpensWithItsControlsAndItsBoxIsWrittenAsShowTipsWhenItCloses)
{
    HandleTipNoticeMessage(Tip(0, 7, "Double-click a book to read it."));
    CTipsGump* tip = Tips();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->TipMode());
    EXPECT_EQ(tip->x, 200);
    EXPECT_EQ(tip->y, 100);
    EXPECT_EQ(tip->Lines(), std::vector<std::string> { "Double-click a book to read it." });
    EXPECT_EQ(Stored(kCfgLastTip), "7");
    EXPECT_EQ(GetOptions().lastTip, 7);
    ASSERT_NE(tip->CheckBox(), nullptr);
    EXPECT_FALSE(tip->CheckBox()->IsOn());
    // The box means the opposite of the setting: switched on, it stores "no" for show tips when
    // the window closes.
    ClickAt(tip->CheckBox(), 4, 4);
    EXPECT_TRUE(tip->CheckBox()->IsOn());
    RightClickAt(tip, 100, 100);
    EXPECT_EQ(Tips(), nullptr);
    EXPECT_EQ(Stored(kCfgShowTips), "no");
    EXPECT_FALSE(GetOptions().showTips);
    // A later tip still opens, its box checked; its next button closes it and writes "yes" again.
    HandleTipNoticeMessage(Tip(0, 0xFFFFFFFF, "Another."));
    tip = Tips();
    ASSERT_NE(tip, nullptr);
    // The number is kept as a signed 32-bit value, so 0xFFFFFFFF is stored as -1.
    EXPECT_EQ(Stored(kCfgLastTip), "-1");
    EXPECT_TRUE(tip->CheckBox()->IsOn());
    // Switches the box off, so that the close by the next button stores "yes".
    ClickAt(tip->CheckBox(), 4, 4);
    tip->OnRightButton();
    EXPECT_EQ(Stored(kCfgShowTips), "yes");
}

TEST_F(TipsTest, ANoticeOpensAtTheCornerWithoutTipControlsAndAVersionOpensNothing)
{
    HandleTipNoticeMessage(Tip(2, 3, "Restart at midnight."));
    CTipsGump* notice = Tips();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->TipMode());
    EXPECT_EQ(notice->x, 20);
    EXPECT_EQ(notice->y, 20);
    EXPECT_EQ(notice->CheckBox(), nullptr);
    delete notice;
    // Neither the notice's number, 3, nor its closing may touch the tip settings; both keys still
    // read as never written.
    EXPECT_EQ(Stored(kCfgShowTips), "");
    EXPECT_EQ(Stored(kCfgLastTip), "");

    // For type 1 the number itself is the news: it goes into the settings and the options, and no
    // window opens for the text.
    HandleTipNoticeMessage(Tip(1, 42, "version"));
    EXPECT_EQ(Tips(), nullptr);
    EXPECT_EQ(Stored(kCfgCurrentVer), "42");
    EXPECT_EQ(GetOptions().currentVer, 42);
    // A text of one byte or a length past the message's end gives an empty window.
    HandleTipNoticeMessage(Msg(0xA6).U8(2).U32(1).U16(5000).Bytes("short").Done());
    // The length word claims 5000 bytes where 5 follow. The window still opens, but the text is
    // dropped whole rather than shown as "short".
    ASSERT_NE(Tips(), nullptr);
    EXPECT_TRUE(Tips()->Lines().empty());
}

TEST_F(TipsTest, AStepOfTheThumbShowsLaterLinesAndAResizeKeepsTheWidthAMultipleOf8)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\r";
    HandleTipNoticeMessage(Tip(2, 0, text));
    CTipsGump* notice = Tips();
    ASSERT_EQ(notice->Lines().size(), 40u);
    notice->OnThumbMoved(50, 100, nullptr);
    EXPECT_EQ(notice->FirstLine(), 20);
    // The end of the range gives 39, the index of the last line, so one line stays in view; 40
    // would lie past the text.
    notice->OnThumbMoved(100, 100, nullptr);
    EXPECT_EQ(notice->FirstLine(), 39);
    notice->OnThumbMoved(1, 100, nullptr);
    EXPECT_EQ(notice->FirstLine(), 0);
    notice->Resize(301, 400, 0);
    // 301 is no multiple of 8 and must be adjusted, while the height of 400 is taken as it is. The
    // text area ends 78 above the foot, here at 322.
    EXPECT_EQ(notice->width % 8, 0);
    EXPECT_EQ(notice->height, 400);
    EXPECT_EQ(notice->TextBottom(), 400 - 78);
}

// ---- Signs and pictures -----------------------------------------------------------------------------------------

std::vector<uint8_t> Sign(uint32_t serial, int art, std::string_view text)
{
    // Two counted texts without terminators follow the serial and the art: a fixed one, whose
    // length word 4 must match "sign", and then the sign's own text.
    return Msg(0x8B).U32(serial).U16(art).U16(4).Bytes("sign").U16(text.size()).Bytes(text).Done();
}

int CountSigns()
{
    int signs = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        signs += g->IsSignGump();
    return signs;
}

TEST_F(TipsTest, ASignOpensOncePerObjectAndEveryTimeWithoutOne)
{
    // The object must exist in the world before the message; for a serial the world does not know,
    // a repeated message would open another sign.
    Item(0x40000520);
    HandleSignGumpMessage(Sign(0x40000520, datakit::kDemoSignArt, "The Fountain Inn"));
    HandleSignGumpMessage(Sign(0x40000520, datakit::kDemoSignArt, "The Fountain Inn"));
    EXPECT_EQ(CountSigns(), 1);
    HandleSignGumpMessage(Sign(0, datakit::kDemoSignArt, "No owner"));
    HandleSignGumpMessage(Sign(0x4000FFFF, datakit::kDemoSignArt, "Unknown owner"));
    // One sign for the known object, plus one each for serial 0 and for the unknown serial.
    EXPECT_EQ(CountSigns(), 3);
    CGump* sign = TopLevelGumpList();
    EXPECT_EQ(sign->x, 100);
    EXPECT_EQ(sign->width, datakit::kDemoSignWidth);
    // The text lies in the art's area of the container table: ink appears there.
    bool ink = false;
    const GumpImage* frame = sign->GetFrame(0);
    // The colour at (12, 20) is taken as bare board, so that spot must stay free of text. A pixel
    // counts as ink when it differs from this colour and is not 0. Rows 12, 26, 40 and so on are
    // left out, so a difference there proves nothing.
    const uint16_t wood = frame->At(12, 20);
    for (int y = 10; y < 105 && !ink; ++y)
        for (int x = 10; x < 160 && !ink; ++x)
            ink = frame->At(x, y) != wood && frame->At(x, y) != 0 && (y % 14) != 12;
    EXPECT_TRUE(ink);
    // A drag moves it; a right click closes it.
    Drag(sign, 50, 50, 30, 20);
    EXPECT_EQ(sign->x, 130);
    RightClickAt(sign, 50, 50);
    EXPECT_EQ(CountSigns(), 2);
}

// The sign's object is deleted (0x1D) and the next object is made in its block: that object's sign
// message opens a sign of its own.
TEST_F(TipsTest, TheSignOfADeletedObjectIsNotTheSignOfTheObjectMadeInItsBlock)
{
    // The pointer is kept for its address alone: after the delete message it must not be read
    // through.
    CDynamicItem* inn = Item(0x40000520);
    HandleSignGumpMessage(Sign(0x40000520, datakit::kDemoSignArt, "The Fountain Inn"));
    // This message has a fixed size, so it is built without a length word.
    HandleDeleteObjectMessage(Msg(0x1D, false).U32(0x40000520).Done());
    CDynamicItem* smithy = Item(0x40000521);
    // Without the reused block the test would pass for the wrong reason, so it stops here if the
    // new object lies elsewhere.
    ASSERT_MADE_IN_SAME_BLOCK(smithy, inn);
    HandleSignGumpMessage(Sign(0x40000521, datakit::kDemoSignArt, "The Smithy"));
    // The first sign stays open after its object is gone. A search by the object's address alone
    // would take it for the smithy's sign and leave the count at 1.
    EXPECT_EQ(CountSigns(), 2);
}

TEST_F(TipsTest, ASignPictureWithoutATableEntryTakesTheDefaultAreaAndItsHolesAreNotHit)
{
    // Art 510 (the open book) has no entry: its text goes to the default area from (0, 0).
    HandleSignGumpMessage(Sign(0, 510, "Hello"));
    CGump* sign = TopLevelGumpList();
    ASSERT_TRUE(sign->IsSignGump());
    EXPECT_TRUE(sign->ContainsPoint(20, 20));
    // The corner art 511 is a triangle: its lower right half is transparent.
    HandleSignGumpMessage(Sign(0, 511, ""));
    CGump* corner = TopLevelGumpList();
    EXPECT_TRUE(corner->ContainsPoint(1, 1));
    // Both signs take their shape from the art, so a point inside the window's rectangle but on a
    // transparent pixel is no hit.
    EXPECT_FALSE(corner->ContainsPoint(datakit::kBookCornerSize - 2, datakit::kBookCornerSize - 2));
}

TEST_F(TipsTest, PictureGumpsTakeNoClicksAndStayThroughTheCloseAll)
{
    // Sixteen values fill the 4 by 4 picture exactly.
    const std::vector<uint16_t> pixels(16, 0x7FFF);
    auto* picture = new CDumbGump(10, 10, nullptr, 4, 4, 3, pixels);
    picture->AddToParent(nullptr);
    EXPECT_EQ(picture->tag, 3);
    EXPECT_EQ(picture->GetFrame(0)->At(3, 3), 0x7FFF);
    // Art is laid over the pixels whole: the page corner's colour replaces them.
    auto* corner = new CDumbGump(10, 10, nullptr, 4, 4, 0, pixels, 511);
    corner->AddToParent(nullptr);
    EXPECT_EQ(corner->GetFrame(0)->At(3, 3), datakit::Rgb5(22, 19, 12));
    // Both pictures cover (11, 11), yet the search finds no gump there, so a click would pass
    // through them.
    EXPECT_EQ(GumpAtPoint(11, 11, nullptr, false), nullptr);
    CloseAllClosableGumps();
    EXPECT_TRUE(IsValidGump(picture));
    EXPECT_TRUE(IsValidGump(corner));
}

// ---- Help texts and web pages -----------------------------------------------------------------------------------

std::vector<uint8_t> HelpText(uint32_t serial, std::u16string_view text)
{
    return Msg(0xB7).U32(serial).Units(text).U16(0).Done();
}

TEST_F(TipsTest, AHelpTextPopsUpCentredOnThePointerAndPersistentHelpKeepsTheFirst)
{
    Item(0x40000100);
    ConfigOptions& options = GetOptions();
    options.popupHelpEnabledRead = true;
    options.popupHelpEnabled = false;
    HandleHelpTextMessage(HelpText(0x40000100, u"Ingots"));
    EXPECT_EQ(HelpTextPopupGump(), nullptr);
    options.popupHelpEnabled = true;
    SetHelpWindowFlags(false, true);
    // The pointer is placed and the hover brought up to date before the message, because the
    // pop-up takes its position from the hot spot when it opens.
    MovePointer(300, 200);
    UpdateMouseHover();
    HandleHelpTextMessage(HelpText(0x40000100, u"Ingots"));
    CGump* first = HelpTextPopupGump();
    ASSERT_NE(first, nullptr);
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    EXPECT_EQ(first->x, hx - kHelpPopupWidth / 2);
    EXPECT_EQ(first->y, hy - kHelpPopupHeight / 2);
    HandleHelpTextMessage(HelpText(0x40000100, u"Other"));
    EXPECT_EQ(HelpTextPopupGump(), first);
    // With the second flag off, a new text replaces the pop-up instead of leaving the first in
    // place.
    SetHelpWindowFlags(false, false);
    HandleHelpTextMessage(HelpText(0x40000100, u"Other"));
    // The old one gave way: one pop-up is up.
    EXPECT_NE(HelpTextPopupGump(), nullptr);
    // Counting shows that the old pop-up went. Comparing the new pointer with the first would not,
    // since a new gump may get the freed address.
    int popups = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        popups += std::string(g->GetDebugName()) == "text popup gump";
    EXPECT_EQ(popups, 1);
    // An object the world does not know gets none.
    delete HelpTextPopupGump();
    HandleHelpTextMessage(HelpText(0x4000FFFF, u"Nothing"));
    EXPECT_EQ(HelpTextPopupGump(), nullptr);
    // The help flags outlive the test's windows, so they are put back for the tests that follow.
    ResetHelpWindowSettings();
}

TEST_F(TipsTest, AWebPageOtherThanHttpOrHttpsIsRefusedWithAnErrorLine)
{
    SetHookTracing(true);
    // Throws away calls recorded earlier, so the loop below sees just those made by these three
    // messages.
    TakeHookTrace();
    HandleOpenWebPageMessage(Msg(0xA5).Bytes("file:///etc/passwd").Done());
    // "HTTPX" begins like an allowed scheme, so a check of the first four letters alone would let
    // it through. The third message has no address at all and is refused as well.
    HandleOpenWebPageMessage(Msg(0xA5).Bytes("HTTPX://host").Done());
    HandleOpenWebPageMessage(Msg(0xA5).Done());
    EXPECT_EQ(errors, 3);
    for (const std::string& call : TakeHookTrace())
        EXPECT_EQ(call.find("StartWebBrowser"), std::string::npos) << call;
    SetHookTracing(false);
}

} // namespace
