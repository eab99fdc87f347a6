#pragma once
// CSpeechLineGump: the one-line overlay at the bottom left of the game area that shows what the
// player is typing (mode label, text and caret). With the frame counter on, an 8-bit line starts
// with the frame rate. Clicks on it only end a mouse capture; the close-all operations leave it.

#include <cstdint>
#include <string_view>

#include "gump/gump.h"

class CSpeechLineGump : public CGump {
public:
    CSpeechLineGump(std::u16string_view text, int hue, int font, bool wide);

    // 8-bit text (one byte per unit) in the ASCII font; a font that is not loaded keeps the size.
    void SetText(std::string_view text, int hue, int font);
    // UTF-16 text in the bark font, outlined; the font argument is not used.
    void SetWideText(std::u16string_view text, int hue, int font);

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    bool IsWorldAnchored() const override { return true; }
    bool IsSystemMessageOverlayGump() const override { return true; }
    bool IsClosable() const override { return false; }

private:
    int baseline_ = 0;
};

// The display's height (the desktop's), else the drawing area's.
int SpeechLineDisplayHeight();
