#pragma once
// CHueControl: a grid of hue swatches inside another window (character creation has one per body
// part). Moving the pointer over it previews a hue, a press chooses it and hides the grid; the owner
// hears of both through OnChildChanged and reads the current value. ParseColorText reads a colour
// written in a settings or text file.

#include <cstdint>
#include <string_view>
#include <vector>

#include "gump/gump.h"

class CHueControl final : public CGump {
public:
    // Kinds: 0 human skin (also any unknown kind), 1 human hair, 2 facial hair, 3-5 clothing,
    // 6 elven skin, 7 elven hair.
    CHueControl(int x, int y, int width, int height, int kind, CGump* owner, int backgroundArt, bool randomStart);

    // Repaints the background, the cells and the selection mark.
    void Refresh();
    // The hue number of a cell (row and column within the grid).
    int32_t ValueAt(int row, int column) const;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnMouseMove(int px, int py) override;

    int32_t gridX = 0;
    int32_t gridY = 0;
    int32_t gridWidth = 0;
    int32_t gridHeight = 0;
    int32_t selectedRow = 0;
    int32_t selectedColumn = 0;
    uint16_t value = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    int32_t lowest = 0;
    int32_t highest = 0;
    int32_t kind = 0;
    CGump* owner = nullptr;
    int32_t backgroundArt = 0;

private:
    // Selects the cell under a local point (clamped into the grid).
    void SelectAt(int px, int py);
    std::vector<int32_t> grid_;
};

// "#rrggbb" (hex digits, a non-digit counts as 0), "-n" (the number itself, e.g. -1) or a decimal
// 0xRRGGBB value, as a 15-bit colour.
int32_t ParseColorText(std::string_view text);
