#pragma once
// The 8-bit text input controls: CInputControl (text in an 8-bit font, or a number; one line or
// wrapped; caret, horizontal scrolling, password mask, character filters and a double-click
// "pick a player" mode) and CFramedInputControl (the same inside the nine-piece frame of art 3000,
// with hover and selected hues and an icon at its right edge). The editor itself is
// CTextEntryControl (gump/text_entry.h).
//
// A window makes one with the constructor (art background) or CInputControlSized (no art), sets
// the flags it wants (password, readOnly, wrapped, fixedWidth, nameCharactersOnly, ...) and the
// text or value, calls Render and links it with AddToParent. A press on an editable control gives
// it the keyboard focus.

#include <cstdint>
#include <string_view>

#include "gump/text_entry.h"

class CWorldObject;

class CInputControl : public CTextEntryControl<char> {
public:
    // Size from the art, one row taller; a non-zero width replaces the art's and switches the
    // three-part background on. Modes: 0 text, 1 number, 2 text without caret movement keys (a
    // press on a non-editable one activates it). The maximum is a length (at most 183) or, in mode
    // 1, the largest value.
    CInputControl(int x, int y, int art, int readOnlyArt, int mode, int64_t maximum, int font, int hue, bool editable,
        bool centred, int width);
    // No art: the bitmap is cleared before the text.
    static CInputControl* CInputControlSized(int x, int y, int width, int height, int mode, int64_t maximum, int font,
        int hue, bool editable, bool centred, bool threePartBackground);
    ~CInputControl() override;

    void Render() override;

    bool IsInputControl() const override { return true; }

    bool nameCharactersOnly = false;
    // A double click asks the player to target a mobile; its serial becomes the value.
    bool playerTarget = false;
    uint16_t hue = 0;

protected:
    struct SizedForm { };
    CInputControl(SizedForm, int x, int y, int width, int height, int mode, int64_t maximum, int font, int hue,
        bool editable, bool centred, bool threePartBackground);

    // The framed form replaces these.
    virtual void PaintBackground(GumpImage& image);
    virtual int TextHue() const { return hue; }
    virtual void PaintAfterText(GumpImage&) { }

    int MeasureWidth(std::string_view text) override;
    int MeasurePrefix(int count, std::string_view text) override;
    int CharWidth(char c) override;
    int CountFitting(std::string_view text, int width) override;
    int CountInBox(std::string_view text, int width, int maxX, int maxY) override;
    int WrappedHeight(std::string_view text, int width) override;
    bool HasGlyph(int code) override;
    bool PassesFilters(int code) const override;
    void OnDoubleClick() override;
};

class CFramedInputControl : public CInputControl {
public:
    CFramedInputControl(int x, int y, int width, int height, int mode, int64_t maximum, int font, int hue,
        bool editable, bool centred, bool threePartBackground);

    // -1 = none.
    int32_t iconArt = -1;
    // 0 = none; the selected hue wins over the hover hue.
    uint16_t hoverHue = 0;
    uint16_t selectedHue = 0;

protected:
    void PaintBackground(GumpImage& image) override;
    int TextHue() const override;
    void PaintAfterText(GumpImage& image) override;
    bool HasHoverLook() const override { return hoverArt != 0 || hoverHue != 0; }
};

// The input control a player pick fills (set by a double click in player-target mode), or null.
CInputControl*& TargetingInputControl();
// The target callback of a player pick: a mobile's serial fills the targeting input and its name
// is asked for; anything else gives "Not a mobile.". Target mode ends either way.
void InputControlTargetCallback(CWorldObject* object);

// A pick of a list: the field of either text kind takes the value and the text (cut to the field;
// characters an 8-bit field cannot hold become '?') and renders. The caller tells whom it must.
void FillInputControl(CGump* input, uint32_t value, std::u16string_view text);
// The value of a field of either text kind (0 for anything else).
uint32_t InputControlValue(const CGump* input);
