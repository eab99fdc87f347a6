/*
 * Shows a block of wrapped text in a panel: SetRect makes the bitmap, SetText stores the text, and
 * both end in Render, which does nothing without a bitmap, so either may come first.
 */
#include "gump/rich_text_stand_in.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "render/unicode_fonts.h"

CRichTextGump::CRichTextGump(CGump* owner, int id, int viewFlags)
    : CChildPanelGump(owner)
    , flags(viewFlags)
{
    commandId = id;
}

void CRichTextGump::SetRect(int px, int py, int w, int h)
{
    x = px;
    y = py;
    width = std::max(w, 1);
    height = std::max(h, 1);
    rowPitch = width;
    AllocateFrame(0, width, height);
    Render();
}

void CRichTextGump::SetText(std::u16string_view text, int colour)
{
    // Without a NUL, find gives npos and min turns that into the full length.
    text_.assign(text.substr(0, std::min(text.find(u'\0'), text.size())));
    colour_ = static_cast<uint16_t>(colour);
    Render();
}

void CRichTextGump::Render()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    std::fill(image->pixels.begin(), image->pixels.end(), 0);
    UnicodeTextStateScope keep;
    SelectUnicodeFont(1);
    DrawWrappedUnicodeText(image->View(), width, text_, 0, 0, colour_, { 0, 0, width, height }, false);
}
