#pragma once
// The editor both text input controls share (8-bit CInputControl and 16-bit CUnicodeInputControl):
// the fields, the keys (caret, Backspace, Delete, Home, End, the numeric mode), horizontal
// scrolling, the character filters, the overflow undo of fixed-width and wrapped fields, the click
// that places the caret, the double-click bookkeeping and hover. Each control supplies the
// measuring of its font kind and its renderer.
//
// Keys reach it through CGump::OnKey as characters (8 Backspace, 9 Tab, 13 Enter, 27 Escape,
// printable characters) or 0xE000 + the virtual key (Home 0xE024, End 0xE023, Left 0xE025, Up
// 0xE026, Right 0xE027, Down 0xE028, Delete 0xE02E). The parent hears of presses, edits and the
// Tab, Enter and Escape keys through OnChildPressed, OnChildActivated, OnChildReleased,
// OnChildChanged, OnTabKey, OnEnterKey and OnEscapeKey.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

namespace text_keys {
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kEnd = 0xE023;
inline constexpr int kHome = 0xE024;
inline constexpr int kLeft = 0xE025;
inline constexpr int kUp = 0xE026;
inline constexpr int kRight = 0xE027;
inline constexpr int kDown = 0xE028;
inline constexpr int kInsert = 0xE02D;
inline constexpr int kDelete = 0xE02E;
} // namespace text_keys

template <typename Char> class CTextEntryControl : public CGump {
public:
    using Text = std::basic_string<Char>;
    using TextView = std::basic_string_view<Char>;
    // Characters the text field holds (184 bytes, or 182 16-bit units, with the terminator).
    static constexpr int kCapacity = sizeof(Char) == 1 ? 183 : 181;

    enum Mode : uint8_t { kText = 0, kNumber = 1, kFixedText = 2 };

    // The text, cut to the field's capacity at its first zero.
    void SetText(TextView text);
    const Text& GetText() const { return text_; }
    // The typing limit: a length in the text modes (at most the capacity), the largest value in
    // the numeric mode.
    void SetMaximum(int64_t maximum);
    int64_t GetMaximum() const { return maximum_; }
    // The number of the numeric mode (and the serial a player pick stores).
    void SetValue(uint32_t value);
    uint32_t GetValue() const { return value_; }
    bool HasKeyboardFocus() const;
    // What the control shows: the text, its '*' form when it is a password, or the number.
    Text ShownText() const;

    // Draws the bitmap for the current state.
    virtual void Render() = 0;
    // The keyboard focus left it: the focused frame art (2444) goes back to the plain one (2443)
    // and it renders again.
    void OnEditingEnded();

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    void OnKey(int code) override;

    // Set when the first press is still held after the double-click time.
    bool longPress = false;
    bool buttonDown = false;
    uint32_t pressTime = 0;
    // 0 idle, 1 first press seen, 2 second press within the double-click time.
    int32_t clickState = 0;
    // A press takes the keyboard focus and places the caret.
    bool editable = false;
    bool password = false;
    // Keys are ignored and the read-only art is the background.
    bool readOnly = false;
    // Unfocused text is centred (cut with "..." when too wide), with a drop-down arrow unless read-only.
    bool centred = false;
    bool alphanumericOnly = false;
    bool threePartBackground = false;
    bool noBackground = false;
    bool wrapped = false;
    // No horizontal scrolling: a character that would overflow is taken back.
    bool fixedWidth = false;
    bool hovered = false;
    // Set by the owner (a chosen row).
    bool selected = false;
    uint16_t emptyArt = 0;
    uint16_t hoverArt = 0;
    uint16_t selectedArt = 0;
    uint8_t leftMargin = 3;
    uint8_t topMargin = 2;
    uint8_t mode = kText;
    int32_t readOnlyArt = 0;
    int32_t caret = 0;
    // Index of the first character shown.
    int32_t scroll = 0;
    uint16_t font = 0;

protected:
    CTextEntryControl(int x, int y, int width, int height, int mode, int64_t maximum, int font, bool editable,
        bool centred);

    // The font kind's measuring.
    virtual int MeasureWidth(TextView text) = 0;
    virtual int MeasurePrefix(int count, TextView text) = 0;
    virtual int CharWidth(Char c) = 0;
    virtual int CountFitting(TextView text, int width) = 0;
    virtual int CountInBox(TextView text, int width, int maxX, int maxY) = 0;
    virtual int WrappedHeight(TextView text, int width) = 0;
    virtual bool HasGlyph(int code) = 0;
    // The control's character filters beyond the glyph test.
    virtual bool PassesFilters(int code) const;
    // A double click's release, before the parent hears of it.
    virtual void OnDoubleClick() { }
    // Whether hovering changes the look (a hover art, or a hover hue).
    virtual bool HasHoverLook() const { return hoverArt != 0; }

    // The background art the state picks (selected, hovered, empty, read-only, normal), drawn as
    // a plain art or a three-part bar; nothing without a background.
    int ChosenBackgroundArt() const;
    void PaintBackgroundArt(GumpImage& image) const;
    // The drop-down arrow of a centred, editable control, by its field art.
    void PaintDropDownArrow(GumpImage& image) const;

    // The Backspace of the text modes; its parent notice is the last thing it does.
    void Backspace();
    void Insert(int code);
    void ScrollToCaret();
    void ScrollBackToCaret();
    void NotifyChanged();
    int TextLength() const;

    Text text_;
    uint32_t value_ = 0;
    int64_t maximum_ = 0;
};

extern template class CTextEntryControl<char>;
extern template class CTextEntryControl<char16_t>;
