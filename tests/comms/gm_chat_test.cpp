// The GM chat window through the link's lines: the GM's request notice, the window its OK opens and
// what it says on the link, typed lines, the GM's lines in the history (and its bound), the GM ending
// the chat, the layout's formulas, minimising, and a translation that answers after the window went.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "../gump/control_fixture.h"
#include "app/client_wiring.h"
#include "comms/gm_chat_gump.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_notices.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "testkit/datakit/edge_art.h"
#include "testkit/datakit/social_art.h"

namespace {

std::string Encode(std::u16string_view line)
{
    std::string bytes;
    for (char16_t c : line) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    bytes.append(2, '\0');
    return bytes;
}

class GmChatTest : public gump_test::ControlFixture {
protected:
    GmChatTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) { datakit::AddGameAreaEdgeArt(gumps); };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        InstallClientWiring();
        GetGmChatSession() = {};
        CreateGmChatLink();
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        GetGmLink()->AdoptSocket(fds[0]);
        peer_ = fds[1];
    }
    void TearDown() override
    {
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        DeleteGmChatLink();
        ::close(peer_);
        ResetDesktopLayoutForTest();
        ControlFixture::TearDown();
    }
    // The service's line reaches the client.
    void FromService(std::u16string_view line)
    {
        const std::string bytes = Encode(line);
        ASSERT_EQ(::send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        GetGmLink()->Poll();
    }
    // What the client sent the service since the last call.
    std::vector<std::u16string> ToService()
    {
        GetGmLink()->SendPending();
        std::string bytes;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::recv(peer_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            bytes.append(chunk, static_cast<size_t>(got));
        std::vector<std::u16string> lines;
        std::u16string line;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto unit
                = static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            if (unit == 0) {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(unit);
            }
        }
        return lines;
    }
    static CMessengerNoticeGump* Notice()
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (std::string(g->GetDebugName()) == "messenger notice gump")
                return static_cast<CMessengerNoticeGump*>(g);
        return nullptr;
    }
    static CMessengerInfoGump* Info()
    {
        for (CGump* g = TopLevelGumpList(); g; g = g->next)
            if (std::string(g->GetDebugName()) == "messenger info gump")
                return static_cast<CMessengerInfoGump*>(g);
        return nullptr;
    }
    // The GM asks and the player accepts.
    CGmChatGump* Accept()
    {
        FromService(u"/i: 7 Elowen the Wise");
        CMessengerNoticeGump* notice = Notice();
        if (!notice)
            return nullptr;
        notice->OnCommand(CMessengerNoticeGump::kOkCommand);
        return GetGmChatGump();
    }
    static std::vector<std::u16string> History(const CGmChatGump* window)
    {
        std::vector<std::u16string> out;
        for (const CTextAreaGump::Line& line : window->PaneAt(CGmChatGump::kHistory)->Lines())
            out.push_back(line.text);
        return out;
    }

    int peer_ = -1;
};

TEST_F(GmChatTest, TheGmsRequestAsksThePlayerAndOkOpensTheChat)
{
    FromService(u"/i: 7 Elowen the Wise");
    CMessengerNoticeGump* notice = Notice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->topText, u"A GM is requesting a chat session.");
    EXPECT_EQ(notice->resultCode, 51);
    // At least the asked 150 x 100, centred on the game window.
    EXPECT_GE(notice->width, 150);
    EXPECT_GE(notice->height, 100);
    EXPECT_LE(std::abs(notice->GetX() + notice->width / 2 - 320), 1);
    EXPECT_LE(std::abs(notice->GetY() + notice->height / 2 - 240), 1);
    EXPECT_EQ(GetGmChatSession().gmId, 7);
    EXPECT_EQ(GetGmChatSession().gmName, u"Elowen the Wise");
    EXPECT_TRUE(ToService().empty());

    notice->OnCommand(CMessengerNoticeGump::kOkCommand);
    CGmChatGump* window = GetGmChatGump();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_EQ(window->GetX(), 0);
    EXPECT_EQ(window->width, 640);
    EXPECT_EQ(window->height, 480);
    // The window announces itself, and the opening says so once more.
    EXPECT_EQ(ToService(), (std::vector<std::u16string> { u"/i 7 Elowen the Wise\r\n", u"/i 7 Elowen the Wise\r\n" }));
    ASSERT_EQ(window->PaneAt(CGmChatGump::kBanner)->Lines().size(), 1u);
    EXPECT_EQ(window->PaneAt(CGmChatGump::kBanner)->Lines().front().text, u"VARNHOLD ONLINE GM CHAT");
    EXPECT_EQ(History(window), std::vector<std::u16string> { u"Welcome to Varnhold Online GM chat!" });

    // A second request while the window is open changes nothing, not even the stored name.
    FromService(u"/i: 9 Other");
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_EQ(GetGmChatSession().gmName, u"Elowen the Wise");
}

// The request notice and the end notice are asked for at 150 x 100; their frame's corners and
// buttons must still leave the text and every button clear of each other and inside the frame.
TEST_F(GmChatTest, TheNoticesButtonsLieBelowTheirTextAndApart)
{
    const auto check = [](CMessengerGump* notice) {
        ASSERT_NE(notice, nullptr);
        const int ch = notice->CornerHeight();
        std::vector<GumpRect> buttons;
        for (int type = CMessengerGump::kOkButton; type < CMessengerGump::kButtonTypes; ++type)
            if (const CGump* b = notice->StandardButton(type))
                buttons.push_back({ b->GetX(), b->GetY(), b->GetX() + b->width, b->GetY() + b->height });
        ASSERT_FALSE(buttons.empty());
        int rowTop = notice->height;
        for (size_t i = 0; i < buttons.size(); ++i) {
            const GumpRect& r = buttons[i];
            rowTop = std::min(rowTop, r.top);
            EXPECT_GE(r.left, 0);
            EXPECT_LE(r.right, notice->width);
            EXPECT_LE(r.bottom, notice->height - ch + 1);
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const GumpRect& o = buttons[j];
                EXPECT_TRUE(r.right <= o.left || o.right <= r.left || r.bottom <= o.top || o.bottom <= r.top)
                    << "buttons " << i << " and " << j << " overlap";
            }
        }
        // The text's pixels: the frame as drawn, against the same frame drawn without the text.
        const GumpImage* shown = notice->GetFrame(0);
        ASSERT_NE(shown, nullptr);
        const std::vector<uint16_t> withText = shown->pixels;
        const std::u16string text = notice->topText;
        notice->topText.clear();
        notice->RedrawBackground();
        const GumpImage* plain = notice->GetFrame(0);
        int lowest = -1;
        for (int y = 0; y < notice->height; ++y)
            for (int x = 0; x < notice->width; ++x)
                if (withText[static_cast<size_t>(y) * notice->width + x] != plain->At(x, y))
                    lowest = y;
        notice->topText = text;
        notice->RedrawBackground();
        EXPECT_GE(lowest, 0) << "no text drawn";
        EXPECT_LT(lowest, rowTop) << "the text runs under the buttons";
    };
    FromService(u"/i: 7 Elowen the Wise");
    check(Notice());
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    FromService(u"/e: ");
    check(Info());
}

TEST_F(GmChatTest, TheRequestsPayloadStartsAtTheFifthCharacter)
{
    struct Case {
        std::u16string line;
        int32_t id;
        std::u16string name;
    };
    const std::u16string longName(600, u'n');
    const Case cases[] = {
        // Without the two separator characters the payload loses its first two characters.
        { u"/i7 Elowen", 0, u"" },
        { u"/I: 12 Elowen", 12, u"Elowen" },
        // A number past 32 bits wraps; a name past 499 characters is cut there.
        { u"/i: 99999999999 " + longName, static_cast<int32_t>(99999999999LL & 0xFFFFFFFF), longName.substr(0, 499) },
    };
    for (const Case& c : cases) {
        FromService(c.line);
        ASSERT_NE(Notice(), nullptr);
        EXPECT_EQ(GetGmChatSession().gmId, c.id);
        EXPECT_EQ(GetGmChatSession().gmName, c.name);
        delete Notice();
    }
}

// The service may repeat its request any number of times: the player is asked about the newest
// only, in one notice, and its OK opens the chat with that GM.
TEST_F(GmChatTest, AStreamOfRequestsLeavesOneNoticeForTheNewest)
{
    std::string stream;
    for (int i = 1; i <= 3000; ++i) {
        const std::string number = std::to_string(i);
        stream += Encode(u"/i: " + std::u16string(number.begin(), number.end()) + u" GM");
    }
    for (size_t done = 0; done < stream.size();) {
        const ssize_t n = ::send(peer_, stream.data() + done, stream.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            done += static_cast<size_t>(n);
        GetGmLink()->Poll();
    }
    GetGmLink()->Poll();
    int notices = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        notices += std::string(g->GetDebugName()) == "messenger notice gump";
    EXPECT_EQ(notices, 1);
    ASSERT_NE(Notice(), nullptr);
    EXPECT_EQ(Notice(), GmChatRequestNotice());
    EXPECT_EQ(GetGmChatSession().gmId, 3000);
    Notice()->OnCommand(CMessengerNoticeGump::kOkCommand);
    ASSERT_NE(GetGmChatGump(), nullptr);
    EXPECT_EQ(GetGmChatGump()->GmName(), u"GM");
    EXPECT_EQ(GmChatRequestNotice(), nullptr);
    EXPECT_EQ(ToService(), (std::vector<std::u16string> { u"/i 3000 GM\r\n", u"/i 3000 GM\r\n" }));
}

TEST_F(GmChatTest, CancelSendsNothingAndAClosedLinkOpensNoWindow)
{
    FromService(u"/i: 7 Elowen");
    ASSERT_NE(Notice(), nullptr);
    Notice()->OnCommand(CMessengerNoticeGump::kCancelCommand);
    EXPECT_EQ(Notice(), nullptr);
    EXPECT_EQ(GetGmChatGump(), nullptr);
    EXPECT_TRUE(ToService().empty());
    GetGmLink()->Close();
    OpenGmChatGump();
    EXPECT_EQ(GetGmChatGump(), nullptr);
}

TEST_F(GmChatTest, TypedLinesGoToTheGmAndTheGmsLinesToTheHistory)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    ToService();
    // A click outside the banner gives the input the keyboard.
    ClickAt(window, 200, 440);
    CGmChatHistoryGump* input = window->PaneAt(CGmChatGump::kInput);
    EXPECT_EQ(KeyboardFocusGump(), input);
    for (char16_t c : std::u16string(u"hi there"))
        window->OnKey(c);
    window->OnKey(13);
    // Enter on an empty line still sends.
    window->OnKey(13);
    EXPECT_EQ(ToService(),
        (std::vector<std::u16string> { u"/m 7 Elowen the Wise hi there\r\n", u"/m 7 Elowen the Wise \r\n" }));
    // The sent lines stay in the input as a record, with a new empty line under them.
    EXPECT_EQ(input->Lines().size(), 3u);
    EXPECT_EQ(input->Lines().front().text, u"hi there");
    EXPECT_EQ(input->Lines().back().text, u"");

    // The GM's line: what follows the number and the name, in the plain text colour.
    FromService(u"/m: 7 Elowen the Wise How may I help?");
    EXPECT_EQ(History(window).back(), u"How may I help?");
    EXPECT_EQ(window->PaneAt(CGmChatGump::kHistory)->Lines().back().colour,
        ScreenColour(static_cast<uint16_t>(GetOptions().chatColorText)));
    // Another GM's name cannot be told from the text after it: it shows whole, never cut.
    FromService(u"/m: 8 Sir Aldric says hello");
    EXPECT_EQ(History(window).back(), u"Sir Aldric says hello");

    // The 257th line pushes out the welcome line; the view stays at the bottom.
    for (int i = 0; i < 253; ++i)
        window->AddTypedLine(u"line", 0, -1, -1, nullptr);
    EXPECT_EQ(History(window).size(), 256u);
    EXPECT_EQ(History(window).front(), u"Welcome to Varnhold Online GM chat!");
    window->AddTypedLine(u"last", 5, -1, -1, nullptr);
    EXPECT_EQ(History(window).size(), 256u);
    EXPECT_EQ(History(window).front(), u"How may I help?");
    const CGmChatHistoryGump* history = window->PaneAt(CGmChatGump::kHistory);
    EXPECT_EQ(history->Offset(), history->Extent());
}

TEST_F(GmChatTest, TheGmEndingTheChatShowsANoticeAndClosesTheWindow)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    window->MoveTo(100, 50, false);
    ToService();
    FromService(u"/e: ");
    EXPECT_EQ(GetGmChatGump(), nullptr);
    CMessengerInfoGump* info = Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->topText, u"The GM has ended this chat session.");
    // Centred on the window that went.
    EXPECT_LE(std::abs(info->GetX() + info->width / 2 - (100 + 320)), 1);
    EXPECT_LE(std::abs(info->GetY() + info->height / 2 - (50 + 240)), 1);
    EXPECT_EQ(ToService(), std::vector<std::u16string> { u"/e 7 Elowen the Wise\r\n" });
    info->OnCommand(CMessengerInfoGump::kOkCommand);
    EXPECT_EQ(Info(), nullptr);
    // Lines for a window that is not open are dropped.
    FromService(u"/m: 7 Elowen the Wise late");
    FromService(u"/e: ");
    EXPECT_EQ(Info(), nullptr);
}

TEST_F(GmChatTest, TheLayoutFollowsTheWindowsSize)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    const int ah = GumpArtSize(CGmChatGump::kHorizontalEdgeArt).height;
    const int bw = GumpArtSize(CGmChatGump::kVerticalEdgeArt).width;
    const int cw = GumpArtSize(CGmChatGump::kBannerRowArt).width, ch = GumpArtSize(CGmChatGump::kBannerRowArt).height;
    struct Size {
        int w, h, inputTop;
    };
    // A window 200 high has its input area at max(80, 90) = 90; the least size lays out alike.
    for (const Size& size : { Size { 640, 480, 360 }, Size { 300, 200, 90 }, Size { 93, 98, 90 } }) {
        SCOPED_TRACE(size.h);
        window->Resize(size.w, size.h, 0);
        const int s = size.inputTop;
        EXPECT_EQ(window->InputTop(), s);
        EXPECT_EQ(window->EdgeAt(CGmChatGump::kLowerSeparator)->GetY(), s);
        EXPECT_EQ(window->EdgeAt(CGmChatGump::kBottom)->GetY(), size.h - ah);
        EXPECT_EQ(window->EdgeAt(CGmChatGump::kRight)->GetX(), size.w - bw);
        const CGmChatHistoryGump* history = window->PaneAt(CGmChatGump::kHistory);
        EXPECT_EQ(history->GetX(), bw + cw + 2);
        EXPECT_EQ(history->GetY(), 2 * ah + ch);
        EXPECT_EQ(history->width, std::max(size.w - (2 * bw + cw + 2), 1));
        EXPECT_EQ(history->height, std::max(s - 2 * ah - ch, 1));
        const CGmChatHistoryGump* input = window->PaneAt(CGmChatGump::kInput);
        EXPECT_EQ(input->GetY(), s + ah);
        EXPECT_EQ(input->height, std::max(size.h - (2 * ah + s), 1));
        EXPECT_EQ(window->ScrollBar()->GetY(), 2 * ah + ch);
        EXPECT_EQ(window->ScrollBar()->height, std::max(s - 2 * ah - ch, 1));
    }
}

TEST_F(GmChatTest, AMinimisedWindowRestoresOnADoubleClickOnly)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    window->OnMinimiseClicked();
    ASSERT_TRUE(window->minimised);
    window->OnLeftButtonDown(2, 2);
    window->OnLeftButtonUp(2, 2);
    clock_.Advance(600);
    window->OnMouseTick();
    EXPECT_TRUE(window->minimised) << "a single click only brings it to the front";
    window->OnLeftButtonDown(2, 2);
    window->OnLeftButtonUp(2, 2);
    window->OnLeftButtonDown(2, 2);
    window->OnLeftButtonUp(2, 2);
    EXPECT_FALSE(window->minimised);
}

TEST_F(GmChatTest, ATranslationForAClosedWindowGoesNowhere)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    void* pane = window->PaneAt(CGmChatGump::kHistory);
    OnGmChatLineTranslated(pane, 0, u"Elowen", u"Hallo");
    EXPECT_EQ(History(window).back(), u"Elowen: Hallo");
    delete window;
    OnGmChatLineTranslated(pane, 0, nullptr, u"late");
    EXPECT_EQ(GetGmChatGump(), nullptr);
}

// The handle's art comes with the chat window's.
class GmChatHandleTest : public GmChatTest {
protected:
    GmChatHandleTest()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddGameAreaEdgeArt(gumps);
            datakit::AddChatArt(gumps);
        };
    }
    // A click on the first drawn pixel of a button.
    static void ClickArt(const CButtonGump* button)
    {
        for (int ly = 0; ly < button->height; ++ly)
            for (int lx = 0; lx < button->width; ++lx)
                if (GetGumpArtPixel(button->artId, lx, ly) != 0) {
                    ClickAt(button, lx, ly);
                    return;
                }
        ADD_FAILURE() << "the button has no pixel to click";
    }
};

TEST_F(GmChatHandleTest, TheResizeHandleTakesAnySizeFromTheLeastToTheScreensEdges)
{
    CGmChatGump* window = Accept();
    ASSERT_NE(window, nullptr);
    CButtonGump* handle = window->ResizeButton();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->mode, CButtonGump::kPush);
    EXPECT_EQ(handle->artId, CGmChatGump::kResizeArt);
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    for (const bool far : { true, false }) {
        ClickArt(handle);
        CGump* outline = GetMouseCapture();
        ASSERT_NE(outline, nullptr);
        ASSERT_STREQ(outline->GetDebugName(), "resize gump");
        MovePointer(far ? 5000 : window->x, far ? 5000 : window->y);
        UpdateMouseHover();
        Click(0, 0);
        // The outline's widths are even: 93 becomes 94, an odd screen edge one more.
        EXPECT_NEAR(window->width, far ? screenWidth - window->x : 94, 1) << far;
        EXPECT_EQ(window->height, far ? screenHeight - window->y : 98) << far;
        handle = window->ResizeButton();
    }
}

} // namespace
