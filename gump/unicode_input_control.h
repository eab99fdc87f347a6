#pragma once
// CUnicodeInputControl: the text input control for 16-bit text, drawn in Unicode font 1. It
// follows the 8-bit control's rules (gump/text_entry.h) with the 16-bit text routines: any
// character the font has a glyph for can be typed (typed text arrives as UTF-16 units, so text an
// input method composed lands here too), only the alphanumeric filter exists and a double click
// only tells the parent. Inside a 16-bit edit list the wheel scrolls the list.

#include <cstdint>
#include <string_view>

#include "gump/text_entry.h"

class CUnicodeInputControl : public CTextEntryControl<char16_t> {
public:
    // The same arguments as the 8-bit forms; the hue gives the text colour (colour 1 of its table)
    // and, with the 8-bit font, the cut-off form of centred text.
    CUnicodeInputControl(int x, int y, int art, int readOnlyArt, int mode, int64_t maximum, int font, int hue,
        bool editable, bool centred, int width);
    static CUnicodeInputControl* CUnicodeInputControlSized(int x, int y, int width, int height, int mode,
        int64_t maximum, int font, int hue, bool editable, bool centred, bool threePartBackground);

    // Draws the bitmap for the current state (the control's renderer).
    void RenderText();
    void Render() override { RenderText(); }

    void OnMouseWheel(int px, int py, int notches) override;
    bool IsUnicodeInputControl() const override { return true; }

    // A 16-bit pixel value.
    uint16_t textColour = 0;
    uint16_t hue = 0;

protected:
    struct SizedForm { };
    CUnicodeInputControl(SizedForm, int x, int y, int width, int height, int mode, int64_t maximum, int font, int hue,
        bool editable, bool centred, bool threePartBackground);

    int MeasureWidth(std::u16string_view text) override;
    int MeasurePrefix(int count, std::u16string_view text) override;
    int CharWidth(char16_t c) override;
    int CountFitting(std::u16string_view text, int width) override;
    int CountInBox(std::u16string_view text, int width, int maxX, int maxY) override;
    int WrappedHeight(std::u16string_view text, int width) override;
    bool HasGlyph(int code) override;
};
