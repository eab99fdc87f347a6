#pragma once
// CHueGump: the stand-alone hue picker over the first thousand hues, 200 at a time, with a shade
// slider that steps through the five shades of each. Two forms: the dye form the server opens for an
// item (its choice goes back to the server when the picker closes) and the options form a colour row
// opens (its choice goes back to the options window). A preview beside the grid shows the hue on a
// gump art, a label or the item.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CThumbGump;

class CHueGump final : public CGump {
public:
    // The options form: the preview shows `art` hued (text mode 0) or `label` in the hue (text mode
    // on). The shade is that of the initial hue.
    CHueGump(int x, int y, int art, int textMode, std::string_view label, int initialHue);
    // The dye form for an item, centred on the screen: hue 3, shade 1, the item's art as preview and
    // the reply sent when it closes.
    static CHueGump* CHueGumpForDye(uint32_t serial, uint16_t value, uint16_t itemGraphic);
    // Sends the reply (dye form) or hands the choice to the options window (options form).
    ~CHueGump() override;

    // Repaints the background, the 20 x 10 cells of the current shade, the mark and the preview.
    void DrawHueGrid();
    void OnShadeDown();
    void OnShadeUp();
    void OnOk();

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsHueGump() const override { return true; }

    // The hue a press at a local point in the grid picks with the current shade.
    int HueAt(int px, int py) const;

    static constexpr int kGridLeft = 34;
    static constexpr int kGridTop = 34;
    static constexpr int kGridRight = 193;
    static constexpr int kGridBottom = 113;
    static constexpr int kCell = 8;

    CThumbGump* shadeThumb = nullptr;
    CButtonGump* shadeDownButton = nullptr;
    CButtonGump* shadeUpButton = nullptr;
    bool dragging = false;
    bool previewArtMode = false;
    bool textMode = false;
    bool itemMode = false;
    // The dye form: the reply goes out when the picker closes and a right click does not cancel it.
    bool replyOnClose = false;
    // Set by the options window when a colour row opened the picker.
    bool optionsRow = false;
    uint32_t serial = 0;
    uint16_t messageValue = 0;
    uint16_t itemGraphic = 0;
    int32_t previewArt = 0;
    std::string label;
    // 1-based hue number and shade 0..4.
    uint16_t currentHue = 3;
    uint16_t shade = 1;

private:
    CHueGump();
    void BuildChildren();
    void PickAt(int px, int py);
    // Redraws and puts the thumb where the shade is.
    void ShadeChanged();
};
