/*
 * Draws a text entry field in an ASCII font into its own frame image and lets a double click fill
 * it with a mobile picked in the world. Render repaints the whole field, so code here that changes
 * value or text calls it afterwards; the framed variant changes the result through
 * PaintBackground, TextHue and PaintAfterText. A pick starts in OnDoubleClick and ends in a free
 * callback, and the two share one pointer to the waiting field. The functions at the end write and
 * read ASCII and Unicode fields alike.
 */
#include "gump/input_control.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "app/character_names.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "gump/control_drawing.h"
#include "gump/unicode_input_control.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "world/world_objects.h"

namespace {

// The field that last started a pick, or null. The destructor clears it, so the callback does not
// find a deleted field here.
CInputControl* g_targetingInput = nullptr;

constexpr int kFrameArt = 3000;

// The caret offset of a line: the baseline of "Aq" in the font.
int LineOffset(int font)
{
    // Measured on a fixed sample, so the offset depends on the font alone and the line does not
    // move as the text changes.
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, "Aq", w, h, baseline);
    return baseline;
}

} // namespace

// A width of 0 means the width of the art. Any other width also switches on the three-part
// background.
CInputControl::CInputControl(int px, int py, int art, int readOnlyArtId, int entryMode, int64_t maximum, int fontNumber,
    int hueNumber, bool isEditable, bool isCentred, int w)
    : CTextEntryControl(px, py, w != 0 ? w : GumpArtSize(art).width, GumpArtSize(art).height + 1, entryMode, maximum,
        fontNumber, isEditable, isCentred)
{
    debugName = "InputControl gump";
    artId = art;
    readOnlyArt = readOnlyArtId;
    hue = static_cast<uint16_t>(hueNumber);
    threePartBackground = w != 0;
    Render();
}

CInputControl::CInputControl(SizedForm, int px, int py, int w, int h, int entryMode, int64_t maximum, int fontNumber,
    int hueNumber, bool isEditable, bool isCentred, bool threePart)
    : CTextEntryControl(px, py, w & 0xFFFF, h & 0xFFFF, entryMode, maximum, fontNumber, isEditable, isCentred)
{
    debugName = "InputControl gump";
    artId = 0;
    hue = static_cast<uint16_t>(hueNumber);
    noBackground = true;
    threePartBackground = threePart;
    Render();
}

CInputControl* CInputControl::CInputControlSized(int px, int py, int w, int h, int entryMode, int64_t maximum,
    int fontNumber, int hueNumber, bool isEditable, bool isCentred, bool threePart)
{
    return new CInputControl(
        SizedForm {}, px, py, w, h, entryMode, maximum, fontNumber, hueNumber, isEditable, isCentred, threePart);
}

CInputControl::~CInputControl()
{
    if (g_targetingInput == this)
        g_targetingInput = nullptr;
}

// ---- Measuring -------------------------------------------------------------------------------------------

int CInputControl::MeasureWidth(std::string_view text)
{
    // The measuring methods use the same `font` that Render draws with, so measured widths match
    // the painted text.
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, text, w, h, baseline);
    return w;
}

int CInputControl::MeasurePrefix(int count, std::string_view text) { return MeasureAsciiTextPrefix(font, count, text); }
// The cast keeps characters from 0x80 up positive: 0xE9 must be glyph 233, not -23 where char is
// signed.
int CInputControl::CharWidth(char c) { return GetAsciiGlyphWidth(font, static_cast<unsigned char>(c)); }

int CInputControl::CountFitting(std::string_view text, int w) { return CountAsciiCharsFitting(font, text, w); }

int CInputControl::CountInBox(std::string_view text, int w, int maxX, int maxY)
{
    return CountAsciiCharsInBox(font, text, w, maxX, maxY);
}

int CInputControl::WrappedHeight(std::string_view text, int w)
{
    int widest = 0, total = 0, baseline = 0;
    MeasureWrappedAsciiText(font, text, w, widest, total, baseline, 0);
    return total;
}

// The range is tested first, so control codes and codes above 255 never reach the font lookup.
bool CInputControl::HasGlyph(int code) { return code >= 32 && code <= 255 && AsciiFontHasGlyph(font, code); }

bool CInputControl::PassesFilters(int code) const
{
    // With nameCharactersOnly, only ASCII letters, digits and name separators pass. They must then
    // still satisfy the base class filters.
    if (nameCharactersOnly && !(std::isalnum(code) != 0 && code < 0x80) && !IsNameSeparator(static_cast<char>(code)))
        return false;
    return CTextEntryControl::PassesFilters(code);
}

// ---- Player pick ---------------------------------------------------------------------------------------------

void CInputControl::OnDoubleClick()
{
    // Does nothing while a target mode is already active, so a pick in progress keeps its own
    // callback.
    if (!playerTarget || GetTargetModeState().active)
        return;
    ShowSystemMessage(0, 3, "Select a player.");
    // The callback is a free function that receives only the picked object, so the field has to be
    // remembered here.
    g_targetingInput = this;
    EnterTargetMode();
    GetTargetModeState().type = 2;
    TargetCallback() = InputControlTargetCallback;
}

CInputControl*& TargetingInputControl() { return g_targetingInput; }

void InputControlTargetCallback(CWorldObject* object)
{
    // Cleared first, so each double click is answered by one pick at most.
    TargetCallback() = nullptr;
    CInputControl* input = g_targetingInput;
    // IsLiveObject is tested before the object is used. An object that is not a live mobile gives
    // null and ends in the message below.
    const auto* mobile
        = IsLiveObject(object) && object->IsMobile() ? dynamic_cast<const CDynamicItem*>(object) : nullptr;
    if (mobile && input && IsValidGump(input)) {
        // The serial becomes the field's value, while the text only shows a placeholder; the
        // mobile's name is requested further down.
        input->SetValue(mobile->GetSerial());
        input->SetText("(mobile)");
        input->Render();
        // The parent is told last, when value, text and image already agree.
        if (input->parent && IsValidGump(input->parent))
            input->parent->OnChildChanged(input);
        std::array<uint8_t, 8> buffer {};
        if (BuildNameRequestMessage(buffer, mobile->GetSerial()))
            SendGameMessage(buffer);
    } else {
        ShowSystemMessage(0, 3, "Not a mobile.");
    }
    // Reached after a good and a bad pick alike, so a wrong target also ends the mode and needs a
    // new double click.
    LeaveTargetMode();
    GetTargetModeState().flags = 0;
}

// ---- Drawing -------------------------------------------------------------------------------------------------

void CInputControl::PaintBackground(GumpImage& image) { PaintBackgroundArt(image); }

void CInputControl::Render()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    // The order makes the layers: background, then text and caret, then whatever PaintAfterText
    // adds on top.
    image->Clear();
    PaintBackground(*image);
    const platform::SurfaceView view = image->View();
    const int left = leftMargin, top = topMargin;
    const GumpRect box { left, top, width - left, height - top };
    const int m = LineOffset(font);
    const int textHue = TextHue();
    const std::string shown = ShownText();
    // The clamp keeps a scroll position beyond the text from making substr throw; such a position
    // shows an empty text.
    const std::string_view fromScroll
        = std::string_view(shown).substr(static_cast<size_t>(std::clamp(scroll, 0, static_cast<int>(shown.size()))));
    const bool focused = HasKeyboardFocus();

    if (mode == kNumber) {
        if (focused) {
            DrawAsciiText(left, top + m, font, textHue, fromScroll, view, box);
            // The caret counts from the start of the whole text, but fromScroll begins at
            // `scroll`. With caret 7 and scroll 5, the width of two characters is measured.
            const int caretX = left + MeasureAsciiTextPrefix(font, caret - scroll, fromScroll);
            DrawAsciiText(caretX, top + m + 2, font, kDefaultTextHue, "_", view, box);
        } else {
            const int textX = centred ? (width - MeasureWidth(fromScroll)) / 2 : left;
            DrawAsciiText(textX, top + m, font, textHue, fromScroll, view, box);
        }
    } else if (focused) {
        int caretX = 0, caretY = 0;
        if (wrapped) {
            // Wrapped text is drawn whole, without the scroll offset, so the caret is looked up in
            // the whole text with the same wrap width.
            DrawAsciiTextWrapped(left, top, font, textHue, shown, width - 2 * left, view, box, 0, 0, false);
            GetWrappedAsciiCharPos(font, caret, shown, width - 2 * left, caretX, caretY);
        } else {
            DrawAsciiText(left, top + m, font, textHue, fromScroll, view, box);
            caretX = MeasureAsciiTextPrefix(font, caret - scroll, fromScroll);
        }
        DrawAsciiText(left + caretX, top + m + caretY + 2, font, kDefaultTextHue, "_", view, box);
    } else if (password) {
        // Tested before `centred`, so an unfocused password field is left-aligned even when it is
        // centred.
        DrawAsciiText(left, top + m, font, textHue, fromScroll, view, box);
    } else if (centred) {
        const int textWidth = MeasureWidth(shown);
        // With a width of 100 and a left margin of 4 there is room for 92: a text 60 wide starts
        // at 20, while one 95 wide is cut with an ellipsis.
        if (textWidth < width - 2 * left)
            DrawAsciiText((width - textWidth) / 2, top + m, font, textHue, shown, view, box);
        else
            DrawAsciiTextEllipsis(left, top + m, font, textHue, shown, view, box);
        PaintDropDownArrow(*image);
    } else if (wrapped) {
        DrawAsciiTextWrapped(left, top, font, textHue, shown, width - 2 * left, view, box, 0, 0, false);
    } else {
        DrawAsciiText(left, top + m, font, textHue, fromScroll, view, box);
    }
    PaintAfterText(*image);
}

// ---- CFramedInputControl -------------------------------------------------------------------------------------

CFramedInputControl::CFramedInputControl(int px, int py, int w, int h, int entryMode, int64_t maximum, int fontNumber,
    int hueNumber, bool isEditable, bool isCentred, bool threePart)
    : CInputControl(
        SizedForm {}, px, py, w, h, entryMode, maximum, fontNumber, hueNumber, isEditable, isCentred, threePart)
{
    // The base constructor has already rendered, but virtual calls made there reach
    // CInputControl's own versions. Only this second call paints the frame.
    Render();
}

void CFramedInputControl::PaintBackground(GumpImage& image) { DrawGumpArtFrame(kFrameArt, image.View(), false); }

int CFramedInputControl::TextHue() const
{
    // Selection takes precedence over hovering. A hue of 0 counts as not set and falls through to
    // the next choice.
    if (selected && selectedHue != 0)
        return selectedHue;
    if (hovered && hoverHue != 0)
        return hoverHue;
    return hue;
}

void CFramedInputControl::PaintAfterText(GumpImage& image)
{
    if (iconArt < 0)
        return;
    // The icon sits 3 pixels from the right edge: in a field 120 wide, an icon 16 wide starts at
    // 101.
    const ArtSize icon = GumpArtSize(iconArt);
    ::DrawGumpArt(SpanCopyNonZero, iconArt, width - icon.width - 3, 2, image.View());
}

// ---- Filling from a list -----------------------------------------------------------------------------------

void FillInputControl(CGump* input, uint32_t value, std::u16string_view text)
{
    if (!input || !IsValidGump(input))
        return;
    if (input->IsInputControl()) {
        auto* field = static_cast<CInputControl*>(input);
        std::string narrow;
        // Each character has to fit one byte, so NUL and everything from 0x100 up become '?'.
        for (char16_t c : text.substr(0, CInputControl::kCapacity))
            narrow += c != 0 && c < 0x100 ? static_cast<char>(c) : '?';
        field->SetValue(value);
        field->SetText(narrow);
        field->Render();
    } else if (input->IsUnicodeInputControl()) {
        auto* field = static_cast<CUnicodeInputControl*>(input);
        field->SetValue(value);
        field->SetText(text);
        field->RenderText();
    }
}

uint32_t InputControlValue(const CGump* input)
{
    // Null, invalid and other kinds of gump all give 0, which a caller cannot tell from a field
    // whose value is 0.
    if (!input || !IsValidGump(input))
        return 0;
    if (input->IsInputControl())
        return static_cast<const CInputControl*>(input)->GetValue();
    if (input->IsUnicodeInputControl())
        return static_cast<const CUnicodeInputControl*>(input)->GetValue();
    return 0;
}
