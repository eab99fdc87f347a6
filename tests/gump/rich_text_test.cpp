// The rich-text view: its frame and scroll bar, editing through the keyboard path (placeholder,
// caret keys, selection, cut and paste through the clipboard, the one-line limit), scrolling, the
// links a click follows, the command a click reports; and the help-text pop-up.

#include <string>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "comms/gm_link_socket.h"
#include "comms/help_index.h"
#include "control_fixture.h"
#include "control_window.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/rich_text_gump.h"
#include "gump/text_area.h"
#include "gump/text_popup_gump.h"
#include "gump/thumb_gump.h"
#include "platform/clipboard.h"
#include "platform/input_messages.h"
#include "testkit/datakit/edge_art.h"

namespace {

using namespace gump_test;

constexpr int kEnter = 13, kEscape = 27, kTab = 9, kBackspace = 8;
constexpr int kHome = 0xE024, kEnd = 0xE023, kLeft = 0xE025, kRight = 0xE027, kUp = 0xE026, kDown = 0xE028;
constexpr int kInsert = 0xE02D, kDelete = 0xE02E;

class RichTextTest : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        platform::SetCurrentKeyModifiers(0);
        window = new ControlWindow(0, 0, 400, 300);
    }
    void TearDown() override
    {
        platform::SetCurrentKeyModifiers(0);
        SetReportLineObserver(nullptr);
        SetHookTracing(false);
        ClearHtmlLinkHistory();
        ControlFixture::TearDown();
    }
    CRichTextGump* View(int32_t flags, std::u16string_view text, int w = 200, int h = 100, int tab = 0)
    {
        auto* view = new CRichTextGump(window, 5, flags, tab);
        view->SetRect(10, 20, w, h);
        view->SetText(text, 0x7FFF);
        return view;
    }
    // A key as the window layer hands it over: a character, or a key-down for the 0xE000 codes.
    static void Key(int code, uint32_t modifiers = 0)
    {
        platform::SetCurrentKeyModifiers(modifiers);
        if (code >= 0xE000)
            MainWindowProc(GetMainWindow(), platform::WM_KEYDOWN, static_cast<uintptr_t>(code - 0xE000), 0);
        else
            MainWindowProc(GetMainWindow(), platform::WM_CHAR, static_cast<uintptr_t>(code), 1);
        platform::SetCurrentKeyModifiers(0);
    }
    static void Type(std::u16string_view text)
    {
        for (char16_t c : text)
            Key(c);
    }
    // A click on a view's point inside its text.
    static void ClickText(CRichTextGump* view, int lx = 20, int ly = 14) { ClickAt(view, lx, ly); }

    ControlWindow* window = nullptr;
    platform::FakeClipboard clipboard_;
};

TEST_F(RichTextTest, TheFrameAndTheScrollBarSetTheTextRectangle)
{
    const ArtSize left = GumpArtSize(3503), top = GumpArtSize(3501), bar = GumpArtSize(252);
    CRichTextGump* panel = View(0, u"x");
    EXPECT_EQ(panel->inner,
        (platform::SurfaceRect { left.width, top.height, 200 - left.width - bar.width, 100 - top.height }));
    ASSERT_NE(panel->scrollBar, nullptr);
    EXPECT_EQ(panel->scrollBar->x, 200 - bar.width);
    EXPECT_EQ(panel->scrollBar->y, 0);
    EXPECT_EQ(panel->scrollBar->height, 100);
    // The field frame (3000) with 0x1 or 0x2000.
    CRichTextGump* field = View(CRichTextGump::kFieldFrame, u"x");
    EXPECT_EQ(field->frameArts[0], 3000);
    EXPECT_EQ(field->inner.left, GumpArtSize(3003).width);
    EXPECT_EQ(View(CRichTextGump::kOneLine, u"x")->frameArts[8], 3008);
    // No frame: the text fills the view; no scroll bar: nothing is left for it.
    CRichTextGump* bare = View(CRichTextGump::kNoFrame | CRichTextGump::kNoScrollBar, u"x");
    EXPECT_EQ(bare->inner, (platform::SurfaceRect { 0, 0, 200, 100 }));
    EXPECT_EQ(bare->scrollBar, nullptr);
    // The frame's corner is drawn; without a frame colour 0 shows what lies below.
    EXPECT_NE(panel->GetFrame(0)->At(0, 0), 0);
    EXPECT_EQ(bare->GetFrame(0)->At(199, 99), 0);
}

TEST_F(RichTextTest, ThePromptGoesAtTheFirstClickAndTypingEdits)
{
    CRichTextGump* view = View(0, u"Type here");
    ClickText(view);
    EXPECT_EQ(view->Text(), u"");
    EXPECT_EQ(KeyboardFocusGump(), view);
    Type(u"hello");
    EXPECT_EQ(view->Text(), u"hello");
    ClickText(view);
    EXPECT_EQ(view->Text(), u"hello");
    Key(kHome);
    Type(u">");
    Key(kEnd);
    Type(u"!");
    EXPECT_EQ(view->Text(), u">hello!");
    Key(kLeft);
    Key(kBackspace);
    Key(kDelete);
    EXPECT_EQ(view->Text(), u">hell");
    Key(kRight);
    Key(kEnter);
    Type(u"x");
    EXPECT_EQ(view->Text(), u">hell\nx");
    // Up from the start of the second line reaches the start of the first.
    Key(kLeft);
    Key(kUp);
    Type(u"^");
    EXPECT_EQ(view->Text(), u"^>hell\nx");
    Key(kTab);
    EXPECT_EQ(view->Text(), u"^    >hell\nx");
    // Escape ends the editing: the caret goes with the focus.
    Key(kEscape);
    EXPECT_EQ(KeyboardFocusGump(), nullptr);
    EXPECT_EQ(view->caret, -1);
    Type(u"z");
    EXPECT_EQ(view->Text(), u"^    >hell\nx");
}

TEST_F(RichTextTest, ShiftDeleteAndShiftInsertMoveASelectionThroughTheClipboard)
{
    CRichTextGump* first = View(0, u"");
    first->ClearPlaceholder();
    Type(u"one two");
    Key(kLeft, platform::kModShift);
    Key(kLeft, platform::kModShift);
    Key(kLeft, platform::kModShift);
    EXPECT_TRUE(first->HasSelection());
    Key(kDelete, platform::kModShift);
    EXPECT_EQ(first->Text(), u"one ");
    EXPECT_EQ(clipboard_.GetText(), std::u16string(u"two"));
    Key(kHome);
    Key(kInsert, platform::kModShift);
    EXPECT_EQ(first->Text(), u"twoone ");
    // Into another view, and a selection made by Shift is replaced by what is typed.
    CRichTextGump* second = View(0, u"");
    second->ClearPlaceholder();
    Key(kInsert, platform::kModShift);
    EXPECT_EQ(second->Text(), u"two");
    Key(kHome, platform::kModShift);
    Type(u"2");
    EXPECT_EQ(second->Text(), u"2");
    // A plain Delete of a selection does not touch the clipboard.
    Type(u"ab");
    Key(kLeft, platform::kModShift);
    Key(kDelete);
    EXPECT_EQ(second->Text(), u"2a");
    EXPECT_EQ(clipboard_.GetText(), std::u16string(u"two"));
}

TEST_F(RichTextTest, OneLineViewsIgnoreLineKeysAndStopPastAHundredCharacters)
{
    CRichTextGump* view = View(CRichTextGump::kOneLine, u"");
    view->ClearPlaceholder();
    Type(std::u16string(101, u'a'));
    Key(kEnter);
    Key(kUp);
    Type(u"bb");
    EXPECT_EQ(view->Text(), std::u16string(101, u'a'));
    // Read-only views take no edits at all; Tab goes to the window when asked to.
    CRichTextGump* shown = View(CRichTextGump::kReadOnly, u"fixed");
    shown->caret = 0;
    SetKeyboardFocus(shown);
    Type(u"x");
    EXPECT_EQ(shown->Text(), u"fixed");
    CRichTextGump* tabbing = View(0, u"", 200, 100, 1);
    tabbing->ClearPlaceholder();
    window->Take();
    Key(kTab);
    EXPECT_EQ(tabbing->Text(), u"");
    EXPECT_EQ(window->Take(), std::vector<std::string> { "tab" });
}

TEST_F(RichTextTest, TheWheelScrollsTenPixelsAndTheButtonsEighteen)
{
    std::u16string text;
    for (int i = 0; i < 30; ++i)
        text += u"line<BR>";
    CRichTextGump* view = View(0, text);
    const int inner = view->inner.bottom - view->inner.top;
    EXPECT_EQ(view->scrollRange, 30 * 18 + 18 - inner);
    const int thumbTop = view->scrollBar->thumb->y;
    view->OnMouseWheel(0, 0, -1);
    EXPECT_EQ(view->scrollOffset, 10);
    view->OnScrollBarButton(1, view->scrollBar);
    EXPECT_EQ(view->scrollOffset, 28);
    view->OnScrollBarButton(0, view->scrollBar);
    view->OnMouseWheel(0, 0, 5);
    EXPECT_EQ(view->scrollOffset, 0);
    view->OnMouseWheel(0, 0, -1000);
    EXPECT_EQ(view->scrollOffset, view->scrollRange);
    EXPECT_GT(view->scrollBar->thumb->y, thumbTop);
    // A press on the down button scrolls through the real dispatch.
    view->OnMouseWheel(0, 0, 1000);
    const CGump* down = view->scrollBar->downButton;
    ClickAt(down, 2, 2);
    EXPECT_EQ(view->scrollOffset, 18);
}

TEST_F(RichTextTest, AClickFollowsTheLinkUnderIt)
{
    std::u16string text = u"<A HREF=\"#end\">jump</A> <A HREF=\"?Topic7\">help</A> <A INT HREF=\"page\">int</A> "
                          u"<A HREF=\"http://\u0122x\">odd</A>";
    for (int i = 0; i < 20; ++i)
        text += u"<BR>filler";
    text += u"<BR><A NAME=\"end\">end</A>";
    CRichTextGump* view = View(CRichTextGump::kReadOnly, text);
    const auto linkAt = [&](std::u16string_view before) {
        PushUnicodeTextStyle(0);
        const int x = view->inner.left + MeasureUnicodeTextWidth(before) + 1;
        PopUnicodeTextStyle();
        return x;
    };
    ClickAt(view, linkAt(u""), view->inner.top + 5);
    EXPECT_EQ(view->scrollOffset, std::min(21 * 18, view->scrollRange));
    view->OnMouseWheel(0, 0, 1000);
    ClickAt(view, linkAt(u"jump "), view->inner.top + 5);
    ASSERT_FALSE(GetHelpHistory().empty());
    EXPECT_EQ(GetHelpHistory().front().value, 7);
    ResetHelpForTest();
    EXPECT_EQ(view->scrollOffset, 0);
    // An INT link asks the GM chat and messenger link for the page.
    CreateGmChatLink();
    ClickAt(view, linkAt(u"jump help "), view->inner.top + 5);
    const std::u16string request = u"/g page\r\n";
    ASSERT_EQ(GetGmLink()->SendLength(), static_cast<int>(2 * request.size() + 2));
    for (size_t i = 0; i < request.size(); ++i)
        EXPECT_EQ(GetGmLink()->SendBuffer()[2 * i], request[i]);
    DeleteGmChatLink();
    SetHookTracing(true);
    // A web address that is not plain ASCII never reaches the browser.
    int errors = 0;
    SetReportLineObserver([&](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
    ClickAt(view, linkAt(u"jump help int "), view->inner.top + 5);
    EXPECT_EQ(errors, 1);
    for (const std::string& call : TakeHookTrace())
        EXPECT_EQ(call.find("StartWebBrowser"), std::string::npos);
}

TEST_F(RichTextTest, AReportingViewGivesItsWindowTheCommand)
{
    CRichTextGump* view = View(CRichTextGump::kReadOnly | CRichTextGump::kReportsClicks, u"row");
    window->Take();
    ClickText(view);
    EXPECT_EQ(window->Take(), std::vector<std::string> { "command 5" });
    // Outside the text (on the frame) nothing is reported.
    ClickAt(view, 1, 1);
    EXPECT_TRUE(window->Take().empty());
}

TEST_F(RichTextTest, AMovableViewRemembersItsPlaceAndAResizableOneItsSize)
{
    CRichTextGump* view = View(CRichTextGump::kReadOnly, u"details");
    view->movable = true;
    view->resizable = true;
    Drag(view, 30, 30, 16, 8);
    EXPECT_EQ(view->x, 26);
    EXPECT_EQ(view->y, 28);
    EXPECT_EQ(LastRichTextPlace().x, 26);
    EXPECT_EQ(LastRichTextPlace().y, 28);
    platform::SetCurrentKeyModifiers(platform::kModShift);
    Drag(view, 30, 30, 20, 10);
    EXPECT_EQ(view->width, 220);
    EXPECT_EQ(view->height, 110);
    EXPECT_EQ(LastRichTextPlace().width, 220);
    // Smaller than 30 x 30 is refused.
    Drag(view, 30, 30, -800, -400);
    EXPECT_EQ(view->width, 220);
    platform::SetCurrentKeyModifiers(0);
}

TEST_F(RichTextTest, AnInvertedViewShowsItsTextRectangleSelected)
{
    CRichTextGump* view = View(CRichTextGump::kReadOnly | CRichTextGump::kNoFrame | CRichTextGump::kNoScrollBar, u"");
    EXPECT_EQ(view->GetFrame(0)->At(5, 5), 0);
    view->inverted = true;
    view->Render();
    // Colour 0 becomes 1, never see-through.
    EXPECT_EQ(view->GetFrame(0)->At(5, 5), 1);
}

class TextPopupTest : public RichTextTest {
protected:
    TextPopupTest() { extraArt = datakit::AddGameAreaEdgeArt; }
};

TEST_F(TextPopupTest, TheHelpPopupShowsItsTextAndOpensWhereItWasDragged)
{
    auto* popup = new CTextPopupGump(50, 60, 200, 120, u"Some help for the player.");
    EXPECT_EQ(HelpTextPopupGump(), popup);
    ASSERT_NE(popup->textArea, nullptr);
    ASSERT_EQ(popup->textArea->Lines().size(), 1u);
    EXPECT_EQ(popup->textArea->Lines().front().text, u"Some help for the player.");
    EXPECT_EQ(popup->textArea->Lines().front().colour, GetHelpWindowSettings().textColor);
    EXPECT_EQ(popup->leftEdge->width, GumpArtSize(2701).width);
    EXPECT_EQ(popup->scrollBar->x, GumpArtSize(2701).width);
    // A press on the text drags the pop-up and the place is kept.
    Drag(popup->textArea, 10, 10, 30, 20);
    EXPECT_EQ(popup->x, 80);
    EXPECT_EQ(popup->y, 80);
    EXPECT_EQ(GetDesktopSavedPlaces().helpTextX, 80);
    delete popup;
    EXPECT_EQ(HelpTextPopupGump(), nullptr);
    SetHelpWindowFlags(true, true);
    auto* sticky = new CTextPopupGump(0, 0, 200, 120, u"again");
    EXPECT_EQ(sticky->x, 80);
    EXPECT_EQ(sticky->y, 80);
    ResetHelpWindowSettings();
    delete sticky;
}

} // namespace
