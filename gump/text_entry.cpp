/*
 * Edits one field of narrow or 16-bit text, or a number that is kept as a 32-bit value and turned
 * into digits to be shown. OnKey hands Tab, Enter and Escape to the parent and uses the other keys
 * to edit; an edit corrects the caret and the scroll, draws the field and tells the parent. Both
 * caret and scroll are character indexes, scroll being the first character shown. A press places
 * the caret, and the press count, the tick and the release together tell a double click from a
 * long press. Calls to the parent may close gumps, so validity is tested again before members are
 * used after them.
 */
#include "gump/text_entry.h"

#include <algorithm>

#include "app/main_window.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/gump_composition.h"

namespace {

bool IsAsciiAlphanumeric(int code)
{
    // Plain range tests, so letters outside ASCII fail whatever the locale is.
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

template <typename Char> std::basic_string<Char> DecimalText(uint32_t value)
{
    // The digits are ASCII, so copying them one by one gives the same number in either character
    // type.
    const std::string digits = std::to_string(value);
    return std::basic_string<Char>(digits.begin(), digits.end());
}

} // namespace

template <typename Char>
CTextEntryControl<Char>::CTextEntryControl(
    int px, int py, int w, int h, int entryMode, int64_t maximum, int fontNumber, bool isEditable, bool isCentred)
{
    PlaceWithFrame(*this, px, py, w, h);
    mode = static_cast<uint8_t>(entryMode);
    font = static_cast<uint16_t>(fontNumber);
    editable = isEditable;
    centred = isCentred;
    // Needs the mode set above, which decides between the limit for a value and the one for a
    // length.
    SetMaximum(maximum);
    // A number shows at least one digit, as 0 is written "0", so its caret starts behind that
    // digit.
    caret = mode == kNumber ? 1 : 0;
}

template <typename Char> void CTextEntryControl<Char>::SetText(TextView text)
{
    text = text.substr(0, std::min(text.find(Char(0)), text.size()));
    text_.assign(text.substr(0, std::min<size_t>(text.size(), kCapacity)));
    // A shorter text could leave both indexes past its end. The field is not drawn here, so the
    // caller has to call Render.
    caret = std::min(caret, TextLength());
    scroll = std::min(scroll, TextLength());
}

template <typename Char> void CTextEntryControl<Char>::SetMaximum(int64_t maximum)
{
    // A length the server asks for cannot make the field hold more than it has room for, and a
    // largest value cannot pass what the 32-bit value holds.
    maximum_
        = mode == kNumber ? std::clamp<int64_t>(maximum, 0, UINT32_MAX) : std::clamp<int64_t>(maximum, 0, kCapacity);
}

template <typename Char> void CTextEntryControl<Char>::SetValue(uint32_t value) { value_ = value; }

template <typename Char> bool CTextEntryControl<Char>::HasKeyboardFocus() const { return KeyboardFocusGump() == this; }

template <typename Char> void CTextEntryControl<Char>::OnEditingEnded()
{
    constexpr int kFocusedFrameArt = 2444;
    constexpr int kPlainFrameArt = 2443;
    // Only the focused frame is swapped for the plain one; a field with other art keeps it and is
    // just drawn again.
    if (artId == kFocusedFrameArt)
        artId = kPlainFrameArt;
    Render();
}

template <typename Char> int CTextEntryControl<Char>::TextLength() const { return static_cast<int>(text_.size()); }

template <typename Char> auto CTextEntryControl<Char>::ShownText() const -> Text
{
    if (mode == kNumber)
        return DecimalText<Char>(value_);
    // One star for each character keeps the length equal, so caret and scroll fit the shown text
    // as well as the real one.
    if (password)
        return Text(text_.size(), Char('*'));
    return text_;
}

template <typename Char> bool CTextEntryControl<Char>::PassesFilters(int code) const
{
    return !alphanumericOnly || IsAsciiAlphanumeric(code);
}

template <typename Char> void CTextEntryControl<Char>::NotifyChanged()
{
    if (parent && IsValidGump(parent))
        parent->OnChildChanged(this);
}

// ---- Background -----------------------------------------------------------------------------------------

template <typename Char> int CTextEntryControl<Char>::ChosenBackgroundArt() const
{
    // The first look that applies wins: selected, hovered, empty, read-only, then plain. An art of
    // 0 means that the field has no such look for the first three, and the next one is tried.
    if (selected && selectedArt != 0)
        return selectedArt;
    if (hovered && hoverArt != 0)
        return hoverArt;
    if (text_.empty() && emptyArt != 0)
        return emptyArt;
    if (readOnly)
        return readOnlyArt;
    return artId;
}

template <typename Char> void CTextEntryControl<Char>::PaintBackgroundArt(GumpImage& image) const
{
    const int art = noBackground ? 0 : ChosenBackgroundArt();
    // No background, or a chosen art of 0, leaves the image as it is.
    if (art <= 0)
        return;
    if (threePartBackground)
        DrawHorizontalGumpArtStrip(art, image.View());
    else
        ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, image.View());
}

template <typename Char> void CTextEntryControl<Char>::PaintDropDownArrow(GumpImage& image) const
{
    constexpr int kDropDownFieldArt = 2445;
    constexpr int kWideDropDownFieldArt = 2446;
    constexpr int kDropDownArrowArt = 2437;
    constexpr int kSmallArrowArt = 5009;
    if (readOnly)
        return;
    // The arrow is placed from the right edge: a field 100 wide with a left margin of 3 has it at
    // 100 - 3 - 11 = 86.
    if (artId == kDropDownFieldArt)
        ::DrawGumpArt(SpanCopyNonZero, kDropDownArrowArt, width - leftMargin - 11, topMargin + 2, image.View());
    else if (artId == kWideDropDownFieldArt)
        ::DrawGumpArt(SpanCopyNonZero, kDropDownArrowArt, width - leftMargin - 15, topMargin + 2, image.View());
    else
        ::DrawGumpArt(SpanCopyNonZero, kSmallArrowArt, width - leftMargin - 9, 1, image.View());
}

// ---- Scrolling ----------------------------------------------------------------------------------------

template <typename Char> void CTextEntryControl<Char>::ScrollToCaret()
{
    if (fixedWidth)
        return;
    const Text shown = ShownText();
    const int length = static_cast<int>(shown.size());
    scroll = std::clamp(scroll, 0, length);
    const TextView view(shown);
    // The index just past the last character that fits, counted from the start of the text.
    const int fitting = scroll + CountFitting(view.substr(static_cast<size_t>(scroll)), width - 12);
    if (fitting > caret)
        return;
    // The width of the characters between the visible end and the caret. If 10 characters of 8
    // pixels fit and the caret is at 12, this is 16, and the loop drops two characters from the
    // left.
    int excess = MeasurePrefix(caret - fitting, view.substr(static_cast<size_t>(std::min(fitting, length))));
    // Stopping at the last character keeps something of the text in view.
    while (excess > 0 && scroll < length - 1) {
        excess -= CharWidth(shown[static_cast<size_t>(scroll)]);
        ++scroll;
    }
}

template <typename Char> void CTextEntryControl<Char>::ScrollBackToCaret()
{
    // Jumps back by eight characters so that some text before the caret can be seen: scroll 10
    // with the caret at 9 becomes 2.
    if (caret < scroll)
        scroll = std::max(0, scroll - 8);
}

// ---- Keys ------------------------------------------------------------------------------------------------

template <typename Char> void CTextEntryControl<Char>::Backspace()
{
    const int length = TextLength();
    if (length == 0)
        return;
    if (caret >= length) {
        text_.pop_back();
        // The second bound brings back a caret that was past the end: for "abc" with the caret at
        // 5 it becomes 2.
        caret = std::min(caret - 1, length - 1);
    } else if (caret > 0) {
        text_.erase(static_cast<size_t>(caret - 1), 1);
        --caret;
    }
    ScrollBackToCaret();
    Render();
    NotifyChanged();
}

template <typename Char> void CTextEntryControl<Char>::Insert(int code)
{
    if (code <= 0 || code > 0xFFFF || !HasGlyph(code) || !PassesFilters(code))
        return;
    const int length = TextLength();
    // The field's own maximum may be lower than the capacity, and the smaller one holds.
    if (length >= std::min<int64_t>(maximum_, kCapacity))
        return;
    const int at = std::clamp(caret, 0, length);
    text_.insert(static_cast<size_t>(at), 1, static_cast<Char>(code));
    caret = at + 1;
    ScrollToCaret();
    // The caret sign needs room too, so it is measured with the text.
    const Text withCaret = text_ + Char('_');
    // A character that would not fit is taken back at once (the parent still hears of it).
    if (wrapped) {
        // The character is already in the text, as only the whole text shows whether it fits.
        // Backspace takes it out again, draws and notifies, which is why this path returns early.
        if (WrappedHeight(withCaret, width - 6) >= height) {
            Backspace();
            return;
        }
    } else if (fixedWidth) {
        if (MeasureWidth(withCaret) >= width - 6) {
            Backspace();
            return;
        }
    }
    Render();
    NotifyChanged();
}

template <typename Char> void CTextEntryControl<Char>::OnKey(int code)
{
    using namespace text_keys;
    if (readOnly)
        return;
    // When the parent is gone, Tab, Enter and Escape do nothing. Each returns straight after its
    // call, because the window may have closed this field.
    CGump* window = parent && IsValidGump(parent) ? parent : nullptr;
    switch (code) {
    case kTab:
        if (window)
            window->OnTabKey();
        return;
    case kEnter:
        if (window)
            window->OnEnterKey();
        return;
    case kEscape:
        if (window)
            window->OnEscapeKey();
        return;
    case kUp:
    case kDown:
        return;
    default:
        break;
    }

    if (mode == kNumber) {
        const int length = static_cast<int>(ShownText().size());
        switch (code) {
        case kEnd:
            if (caret < length)
                caret = length;
            ScrollToCaret();
            Render();
            return;
        case kHome:
        case kLeft:
        case kRight:
            return;
        case kBackspace:
        // A number is edited only at its end, so both keys drop the last digit: 123 becomes 12.
        // The caret stops at 1, since a value of 0 still shows a digit.
        case kDelete:
            if (value_ == 0)
                return;
            value_ /= 10;
            if (caret > 1)
                --caret;
            ScrollBackToCaret();
            Render();
            NotifyChanged();
            return;
        default:
            if (code < '0' || code > '9')
                return;
            // Worked out in 64 bits against a maximum within 32 bits, so no product wraps.
            if (const uint64_t v = uint64_t { value_ } * 10 + static_cast<uint64_t>(code - '0');
                static_cast<int64_t>(v) <= maximum_) {
                value_ = static_cast<uint32_t>(v);
                ++caret;
                Render();
                NotifyChanged();
            }
            return;
        }
    }

    const int length = TextLength();
    switch (code) {
    case kHome:
        // Fixed text takes no Home, Left or Right, so its caret cannot be moved back by keys.
        if (mode == kFixedText)
            return;
        if (caret > 0) {
            caret = 0;
            scroll = 0;
        }
        Render();
        return;
    case kEnd:
        if (caret < length)
            caret = length;
        ScrollToCaret();
        Render();
        return;
    case kLeft:
        if (mode == kFixedText)
            return;
        if (caret > 0) {
            --caret;
            ScrollBackToCaret();
        }
        Render();
        return;
    case kRight:
        if (mode == kFixedText)
            return;
        if (caret < length)
            ++caret;
        ScrollToCaret();
        Render();
        return;
    case kBackspace:
        Backspace();
        return;
    case kDelete:
        if (caret >= length)
            return;
        // Deleting forwards is a step right followed by a backspace: in "abc" with the caret at 1,
        // it moves to 2, "b" goes and it is 1 again.
        ++caret;
        Backspace();
        return;
    default:
        Insert(code);
        return;
    }
}

// ---- Mouse -----------------------------------------------------------------------------------------------

template <typename Char> bool CTextEntryControl<Char>::ContainsPoint(int px, int py)
{
    return !noHit && px >= 0 && py >= 0 && px < width && py < height;
}

template <typename Char> void CTextEntryControl<Char>::OnLeftButtonDown(int px, int py)
{
    // Raising the window and telling it of the press can each close it or this field, so both are
    // checked between the steps.
    if (CGump* window = parent; window && IsValidGump(window)) {
        window->BringToFront(0);
        if (IsValidGump(window))
            window->OnChildPressed(this);
        if (!IsValidGump(this))
            return;
    }
    if (editable && !readOnly) {
        ReleaseKeyboardFocus();
        SetKeyboardFocus(this);
        if (mode == kNumber) {
            // Digits are added and removed only at the end, so the caret goes there wherever the
            // press was.
            caret = static_cast<int>(ShownText().size());
        } else {
            const Text shown = ShownText();
            scroll = std::clamp(scroll, 0, static_cast<int>(shown.size()));
            const TextView rest = TextView(shown).substr(static_cast<size_t>(scroll));
            // The count starts at the first character shown, so scroll is added back: with scroll
            // 4 and three characters before the pointer the caret is 7.
            caret = scroll + (wrapped ? CountInBox(rest, width - 6, px - 1, py) : CountFitting(rest, px - 1));
        }
        Render();
    } else if (mode == kFixedText && !readOnly) {
        if (CGump* window = parent; window && IsValidGump(window))
            window->OnChildActivated(this);
        if (!IsValidGump(this))
            return;
    }
    buttonDown = true;
    CountPress(clickState, pressTime);
    pressX = px;
    pressY = py;
}

template <typename Char> void CTextEntryControl<Char>::OnMouseTick()
{
    // A single press that has outlived the double-click time can no longer become a double click.
    // If the button is still down it is a long press, and its release will do nothing more.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (buttonDown)
            longPress = true;
    }
}

template <typename Char> void CTextEntryControl<Char>::OnLeftButtonUp(int, int)
{
    buttonDown = false;
    SetMouseCapture(nullptr);
    if (longPress) {
        longPress = false;
        clickState = 0;
        return;
    }
    // Only the release that follows a second press goes on from here.
    if (clickState != 2)
        return;
    // Reset before the handler runs, because this field may be gone when it returns.
    clickState = 0;
    OnDoubleClick();
    if (IsValidGump(this) && parent && IsValidGump(parent))
        parent->OnChildReleased(this);
}

template <typename Char> void CTextEntryControl<Char>::OnRightButtonUp(int px, int py)
{
    SetMouseCapture(nullptr);
    if (parent && IsValidGump(parent))
        parent->OnRightButtonUp(px, py);
}

template <typename Char> void CTextEntryControl<Char>::OnMouseMove(int, int)
{
    SetCursorForKind(0);
    // Drawn on entering only, not on every move, and just for fields that look different under the
    // pointer.
    if (!hovered) {
        hovered = true;
        if (HasHoverLook())
            Render();
    }
}

template <typename Char> void CTextEntryControl<Char>::OnMouseLeave()
{
    if (hovered) {
        hovered = false;
        if (HasHoverLook())
            Render();
    }
    // Leaving the field between two presses breaks off the double click.
    clickState = 0;
}

// The member bodies are in this .cpp, so each character type in use has to be instantiated here or
// it will not link.
template class CTextEntryControl<char>;
template class CTextEntryControl<char16_t>;
