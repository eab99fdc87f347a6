#pragma once
// CTipsGump: a tip of the day or a notice from the server, on the journal's parchment: a fixed list
// of 8-bit lines with the journal's thumb, minimise and resize buttons and mouse behaviour. In tip
// mode a previous and a next button close it, and a "Don't show again" box is written to the
// ShowTips setting when the window goes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"
#include "gumps/social/parchment_mouse.h"

class CThumbGump;
class CToggleControl;

// The window holds at most this many lines of at most kTipLineChars characters.
inline constexpr int kTipMaxLines = 100;
inline constexpr size_t kTipLineChars = 79;
// Tip and notice texts are broken into lines this wide in ASCII font 6.
inline constexpr int kTipLineWidth = 214;
inline constexpr int kTipFont = 6;

class CTipsGump : public CGump {
public:
    // At (x, y) in tip mode, else at (20, 20); the lines are copied (at most 100, each cut to 79
    // characters). Linked at the top level.
    CTipsGump(int x, int y, const std::vector<std::string>& lines, bool tipMode);
    // In tip mode writes ShowTips from the check box.
    ~CTipsGump() override;

    void Render();
    void PageTrack(int px, int py);
    // The resize handle: the outline follows the pointer and gives the window its new height.
    void BeginHeightResize();
    // The next (right-hand) and previous (left-hand) buttons: each closes the window. The tip
    // request they prepare is not sent; the server brings tips of its own accord.
    void OnRightButton();
    void OnLeftButton();

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;

    bool TipMode() const { return tipMode != 0; }
    const std::vector<std::string>& Lines() const { return lines; }
    int FirstLine() const { return firstLine; }
    int TextLeft() const { return textLeft; }
    int TextTop() const { return textTop; }
    int TextRight() const { return textRight; }
    int TextBottom() const { return textBottom; }
    CThumbGump* Thumb() const { return thumb; }
    CToggleControl* CheckBox() const { return checkBox; }

private:
    void PlaceTextArea();

    ParchmentMouse mouse;
    int32_t textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;
    CThumbGump* thumb = nullptr;
    CToggleControl* checkBox = nullptr;
    std::vector<std::string> lines;
    int32_t firstLine = 0;
    int32_t tipMode = 0;
};

// Breaks the text of a tip message into the window's lines: carriage returns end paragraphs, and a
// paragraph wider than kTipLineWidth breaks at the last blank that fits (the blank is dropped).
// At most kTipMaxLines lines of at most kTipLineChars characters; `cut` tells whether text was
// left out.
std::vector<std::string> BreakTipText(std::string_view text, bool& cut);
