// What the player sees of a rich-text page: the panel frame, the scroll bar, headings, styles,
// colours, a centred line, a quote, a link and a visited link, compared with a golden picture made
// from the data kit's art and fonts.

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "control_window.h"
#include "gump/gump_redraw.h"
#include "gump/rich_text_gump.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "testkit/imagekit/golden.h"

namespace {

using namespace gump_test;

class RichTextPictureTest : public ControlFixture {
protected:
    void TearDown() override
    {
        ClearHtmlLinkHistory();
        ControlFixture::TearDown();
    }
};

TEST_F(RichTextPictureTest, APageOfMarkup)
{
    auto* window = new ControlWindow(0, 0, 240, 200);
    auto* view = new CRichTextGump(window, 0, CRichTextGump::kReadOnly);
    view->SetRect(0, 0, 240, 200);
    AppendHtmlLinkHistory(u"http://seen");
    view->SetText(u"<BODY LEFTMARGIN=4 TOPMARGIN=2><H1>A page</H1><BR><CENTER>centred line</CENTER>"
                  u"<B>bold</B>, <I>italic</I>, <U>underlined</U> and <BASEFONT COLOR=#F08000>orange</BASEFONT> "
                  u"words that wrap at the view's right edge.<BQ>A quoted line.</BQ>"
                  u"<P ALIGN=RIGHT>right</P><A HREF=\"http://new\">a link</A> and <A HREF=\"http://seen\">a visited one"
                  u"</A><BR><SMALL>small</SMALL> <BIG>big</BIG><BR>more<BR>lines<BR>below</BODY>",
        Rgb555(4, 3, 2));
    EXPECT_GT(view->scrollRange, 0);
    // Drawn as a frame of the client draws it: the view, then its scroll bar over it.
    const BackBufferState& buffer = BackBuffer();
    std::vector<uint16_t> world(static_cast<size_t>(buffer.width) * buffer.height, Rgb555(3, 9, 4));
    CopyScreenRectIn({ 0, 0, buffer.width, buffer.height }, world.data(), buffer.width);
    RedrawGumps({ 0, 0, buffer.width, buffer.height }, 0);
    imagekit::Image16 picture(240, 200);
    CopyScreenRectOut({ 0, 0, 240, 200 }, picture.pixels.data(), 240);
    EXPECT_TRUE(imagekit::MatchesGolden("gump/rich_text_page", picture));
}

} // namespace
