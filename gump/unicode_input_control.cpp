/*
 * Draws and measures a text entry field in Unicode font 1. The text, caret, scroll and margins
 * belong to the base template, which reaches the font routines through the measuring overrides.
 * Both constructors fill in the art, hue and colour fields first and call RenderText last, because
 * the first picture is made from them. RenderText repaints the whole bitmap from the current
 * state. The selected font is shared state, so each method that measures or draws switches it
 * inside a scope object.
 */
#include "gump/unicode_input_control.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "gump/edit_list.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kEntryFont = 1;

// Unicode font 1 for the scope's duration; the shared text state is restored afterwards.
class EntryFontScope {
public:
    // The member keep_ is constructed before this body runs, so it holds the caller's text state
    // from before font 1 was selected.
    EntryFontScope() { SelectUnicodeFont(kEntryFont); }

private:
    UnicodeTextStateScope keep_;
};

} // namespace

// A width of 0 takes the art's own width; any other width replaces it and turns on the three-part
// background. The height is the art's plus one, so art 20 high gives a control 21 high.
CUnicodeInputControl::CUnicodeInputControl(int px, int py, int art, int readOnlyArtId, int entryMode,
    int64_t maximum, int fontNumber, int hueNumber, bool isEditable, bool isCentred, int w)
    : CTextEntryControl(px, py, w != 0 ? w : GumpArtSize(art).width, GumpArtSize(art).height + 1, entryMode, maximum,
        fontNumber, isEditable, isCentred)
{
    debugName = "UnicodeInputControl gump";
    artId = art;
    readOnlyArt = readOnlyArtId;
    hue = static_cast<uint16_t>(hueNumber);
    textColour = TextHueColour(hueNumber);
    threePartBackground = w != 0;
    RenderText();
}

// Only the low 16 bits of the width and height are kept, so 65636 becomes 100.
CUnicodeInputControl::CUnicodeInputControl(SizedForm, int px, int py, int w, int h, int entryMode, int64_t maximum,
    int fontNumber, int hueNumber, bool isEditable, bool isCentred, bool threePart)
    : CTextEntryControl(px, py, w & 0xFFFF, h & 0xFFFF, entryMode, maximum, fontNumber, isEditable, isCentred)
{
    debugName = "UnicodeInputControl gump";
    artId = 0;
    hue = static_cast<uint16_t>(hueNumber);
    textColour = TextHueColour(hueNumber);
    noBackground = true;
    threePartBackground = threePart;
    RenderText();
}

CUnicodeInputControl* CUnicodeInputControl::CUnicodeInputControlSized(int px, int py, int w, int h, int entryMode,
    int64_t maximum, int fontNumber, int hueNumber, bool isEditable, bool isCentred, bool threePart)
{
    return new CUnicodeInputControl(
        SizedForm {}, px, py, w, h, entryMode, maximum, fontNumber, hueNumber, isEditable, isCentred, threePart);
}

void CUnicodeInputControl::OnMouseWheel(int, int, int notches)
{
    // The type test has to pass before the cast below, since parent can be another kind of gump;
    // there the wheel does nothing.
    if (!parent || !IsValidGump(parent) || !parent->IsUnicodeEditListGump())
        return;
    auto* list = static_cast<CUnicodeEditListGump*>(parent);
    if (notches > 0)
        list->ScrollUp();
    else
        list->ScrollDown();
}

// ---- Measuring -------------------------------------------------------------------------------------------

int CUnicodeInputControl::MeasureWidth(std::u16string_view text)
{
    EntryFontScope font1;
    return MeasureUnicodeTextWidth(text);
}

int CUnicodeInputControl::MeasurePrefix(int count, std::u16string_view text)
{
    EntryFontScope font1;
    return MeasureUnicodeTextPrefix(count, text);
}

int CUnicodeInputControl::CharWidth(char16_t c)
{
    EntryFontScope font1;
    return GetUnicodeCharAdvance(c);
}

int CUnicodeInputControl::CountFitting(std::u16string_view text, int w)
{
    EntryFontScope font1;
    return CountUnicodeCharsFitting(text, w);
}

int CUnicodeInputControl::CountInBox(std::u16string_view text, int w, int maxX, int maxY)
{
    EntryFontScope font1;
    return CountUnicodeCharsInBox(text, w, maxX, maxY);
}

int CUnicodeInputControl::WrappedHeight(std::u16string_view text, int w)
{
    EntryFontScope font1;
    int widest = 0, total = 0, third = 0;
    MeasureWrappedUnicodeText(text, w, widest, total, third);
    return total;
}

bool CUnicodeInputControl::HasGlyph(int code)
{
    EntryFontScope font1;
    // The range is tested before the cast: 0x10041 cut to 16 bits would be 0x0041 and pass as the
    // letter A.
    return code > 0 && code <= 0xFFFF && HasUnicodeGlyph(static_cast<char16_t>(code));
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CUnicodeInputControl::RenderText()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    EntryFontScope font1;
    image->Clear();
    const platform::SurfaceView view = image->View();
    PaintBackgroundArt(*image);
    const int left = leftMargin, top = topMargin;
    // The margin is the same on both sides: width 200 with a left margin of 4 gives a box from 4
    // to 196, matching the wrap width of 192 used below.
    const GumpRect box { left, top, width - left, height - top };
    // The line offset is the measure's third value (always 0): a Unicode line is placed by its top.
    int aqWidth = 0, aqHeight = 0, m = 0;
    MeasureUnicodeText(u"Aq", aqWidth, aqHeight, m);
    const std::u16string shown = ShownText();
    // substr throws when its start lies past the end, so scroll is clamped: a scroll of 5 on 3
    // characters starts at 3 and shows nothing. The view points into shown, which must outlive it.
    const std::u16string_view fromScroll = std::u16string_view(shown).substr(
        static_cast<size_t>(std::clamp(scroll, 0, static_cast<int>(shown.size()))));
    const uint16_t caretColour = TextHueColour(kDefaultTextHue);
    const bool focused = HasKeyboardFocus();

    // Focus is decided before the other forms, so a centred field is drawn from the left margin,
    // without its drop-down arrow, while it has the keyboard.
    if (focused) {
        int caretX = 0, caretY = 0;
        if (wrapped && mode != kNumber) {
            DrawWrappedUnicodeText(view, width - 2 * left, shown, left, top, textColour, box, false);
            // The caret lookup gets the same text and width as the drawing, so both break the
            // lines at the same places. Scroll plays no part in wrapped text.
            GetWrappedUnicodeCharPos(caret, shown, width - 2 * left, caretX, caretY);
        } else {
            DrawUnicodeText(view, fromScroll, left, top + m, textColour, box);
            // The prefix is counted from the first visible character: caret 7 with scroll 4
            // measures 3 characters. caretY stays 0 on a single line.
            caretX = MeasureUnicodeTextPrefix(caret - scroll, fromScroll);
        }
        DrawUnicodeText(view, u"_", left + caretX, top + m + caretY, caretColour, box);
    } else if (mode == kNumber) {
        const int textX = centred ? (width - MeasureUnicodeTextWidth(fromScroll)) / 2 : left;
        DrawUnicodeText(view, fromScroll, textX, top + m, textColour, box);
    } else if (password) {
        DrawUnicodeText(view, fromScroll, left, top + m, textColour, box);
    } else if (centred) {
        const int textWidth = MeasureUnicodeTextWidth(shown);
        // With width 120 and a left margin of 5 the limit is 110: text 109 wide is centred at x 5,
        // while text 110 wide takes the 8-bit form.
        if (textWidth < width - 2 * left) {
            DrawUnicodeText(view, shown, (width - textWidth) / 2, top + m, textColour, box);
        } else {
            int w = 0, h = 0, baseline = 0;
            // The 8-bit text is placed by its baseline, so its own font is measured to find the
            // distance down from the top margin.
            MeasureAsciiText(font, "Aq", w, h, baseline);
            DrawWideTextAsAscii(left, top + baseline, font, hue, shown, view, box);
        }
        // Painted after the text, so the arrow lies on top where the two meet.
        PaintDropDownArrow(*image);
    } else if (wrapped) {
        DrawWrappedUnicodeText(view, width - 2 * left, shown, left, top, textColour, box, false);
    } else {
        DrawUnicodeText(view, fromScroll, left, top + m, textColour, box);
    }
}
