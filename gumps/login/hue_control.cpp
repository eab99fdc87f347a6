/*
 * Implements a grid of colour swatches for choosing a hue, and a parser for colour texts. The
 * constructor fills grid_ with hue numbers according to kind and derives the cell geometry from
 * the control's size. SelectAt turns a point into a cell and its value, Refresh paints the
 * swatches and the mark, and the owner hears of changes through OnChildChanged. The pointer
 * changes the value by moving alone; a click also hides the control.
 */
#include "gumps/login/hue_control.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

#include "app/session.h"
#include "gump/control_drawing.h"
#include "platform/ascii.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {

// The lengths of these tables must equal rows times columns of their kinds: 8 x 4 = 32 for kind 6
// and 9 x 6 = 54 for kind 7.
constexpr std::array<int32_t, 32> kElvenSkin = { 1245, 1899, 2100, 1071, 588, 589, 590, 190, 1190, 864, 884, 870, 999,
    989, 850, 2306, 1900, 899, 1400, 1000, 883, 904, 900, 885, 1342, 896, 897, 898, 1898, 996, 1308, 997 };
constexpr std::array<int32_t, 54> kElvenHair = { 51, 52, 53, 54, 55, 56, 256, 1719, 518, 528, 619, 706, 712, 483, 568,
    872, 1436, 2130, 141, 142, 143, 144, 145, 344, 345, 346, 347, 348, 349, 444, 1828, 87, 295, 302, 498, 592, 796, 797,
    798, 799, 800, 801, 802, 803, 804, 805, 901, 902, 903, 904, 905, 901, 902, 903 };

// The swatch colour of a hue number: the first colour of its record, in the screen's format.
uint16_t SwatchColour(int32_t hue) { return ScreenColour(HueColour(hue - 1, 0)); }

} // namespace

CHueControl::CHueControl(int cx, int cy, int w, int h, int gridKind, CGump* ownerGump, int background, bool randomStart)
    : CGump(cx, cy, nullptr, nullptr, 1, std::max(w, 1), std::max(h, 1))
    , kind(gridKind)
    , owner(ownerGump)
    , backgroundArt(background)
{
    debugName = "hue control";
    artId = 2310;
    rowPitch = width;
    switch (kind) {
    case 1:
    case 2:
        rows = 8;
        columns = 6;
        break;
    case 3:
    case 4:
    case 5:
        rows = 50;
        columns = 20;
        break;
    case 6:
        rows = 8;
        columns = 4;
        break;
    case 7:
        rows = 9;
        columns = 6;
        break;
    // An unknown kind is stored as 0, so the value switch further down treats it as the 8 by 8
    // grid.
    default:
        kind = 0;
        rows = 8;
        columns = 8;
        break;
    }
    grid_.assign(static_cast<size_t>(rows * columns), 0);
    int32_t g = 100, k = 1;
    for (int r = 0; r < rows; ++r) {
        int32_t start = 0;
        // The row's first hue doubles its step until it would pass 1001, then starts over one
        // higher. The rows begin at 201, 401, 801, then 102, 202, 402, 802, then 103. Each column
        // adds 5.
        if (kind >= 3 && kind <= 5) {
            g *= 2;
            if (k + g > 1001) {
                start = k + 101;
                g = 100;
                ++k;
            } else {
                start = k + g;
            }
        }
        for (int c = 0; c < columns; ++c) {
            int32_t v = 0;
            switch (kind) {
            case 0:
                // Numbers run down the columns, eight to a column: row 1, column 2 gives 1001 + 1
                // + 16 = 1018. The last cells would reach 1064 and repeat 1057 instead.
                v = std::min(1001 + r + 8 * c, 1057);
                break;
            case 1:
            case 2:
                v = std::min(1101 + r + 8 * c, 1148);
                break;
            case 6:
                v = kElvenSkin[static_cast<size_t>(r * columns + c)];
                break;
            case 7:
                v = kElvenHair[static_cast<size_t>(r * columns + c)];
                break;
            default:
                v = std::min(start + 5 * c, 1001);
                break;
            }
            grid_[static_cast<size_t>(r * columns + c)] = v;
        }
    }
    lowest = *std::min_element(grid_.begin(), grid_.end());
    highest = *std::max_element(grid_.begin(), grid_.end());

    // Cells are at least one pixel in size, because SelectAt divides by these values.
    cellWidth = std::max(width / columns, 1);
    cellHeight = std::max(height / rows, 1);
    gridWidth = columns * cellWidth;
    gridHeight = rows * cellHeight;
    // Pixels left over by the division are split between both sides. A width of 100 with 6 columns
    // gives cells of 16 and a left margin of 2.
    gridX = (width % columns) / 2;
    gridY = (height - gridHeight) / 2;

    if (randomStart) {
        selectedRow = RandomBelow(rows);
        selectedColumn = RandomBelow(columns);
        value = static_cast<uint16_t>(ValueAt(selectedRow, selectedColumn));
    } else {
        // Elven skin starts with its own default while the mark stays on the first cell.
        value = static_cast<uint16_t>(kind == 6 ? 904 : ValueAt(0, 0));
    }
    AllocateFrame(0, width, height);
    Refresh();
}

int32_t CHueControl::ValueAt(int row, int column) const
{
    // Outside the grid the result is 0 instead of a read past the vector.
    if (row < 0 || column < 0 || row >= rows || column >= columns)
        return 0;
    return grid_[static_cast<size_t>(row * columns + column)];
}

void CHueControl::Refresh()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    image->Clear();
    const platform::SurfaceView view = image->View();
    if (backgroundArt > 0)
        TileGumpArt(backgroundArt, view);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            view.FillRect({ gridX + c * cellWidth, gridY + r * cellHeight, gridX + (c + 1) * cellWidth,
                              gridY + (r + 1) * cellHeight },
                SwatchColour(ValueAt(r, c)));
    const int markX = gridX + selectedColumn * cellWidth + cellWidth / 2 - 1;
    const int markY = gridY + selectedRow * cellHeight + cellHeight / 2;
    // The mark is a single white pixel written straight into the frame. The test keeps that write
    // inside the image when a very small control has cells that stick out.
    if (markX >= 0 && markY >= 0 && markX < image->width && markY < image->height)
        image->pixels[static_cast<size_t>(markY) * static_cast<size_t>(image->width) + static_cast<size_t>(markX)]
            = 0x7FFF;
}

void CHueControl::Draw(const GumpRect& clip)
{
    if (visible)
        CGump::Draw(clip);
}

bool CHueControl::ContainsPoint(int px, int py) { return visible && px >= 0 && py >= 0 && px < width && py < height; }

void CHueControl::SelectAt(int px, int py)
{
    // Clamping makes a point in the margin pick the nearest cell. With gridX 2 and cells 16 wide,
    // x 50 gives column 3.
    selectedRow = std::clamp((py - gridY) / cellHeight, 0, rows - 1);
    selectedColumn = std::clamp((px - gridX) / cellWidth, 0, columns - 1);
    value = static_cast<uint16_t>(ValueAt(selectedRow, selectedColumn));
}

void CHueControl::OnMouseMove(int px, int py)
{
    // Returning here keeps the last cell chosen when the pointer leaves.
    if (px < 0 || py < 0) // the pointer left
        return;
    SelectAt(px, py);
    Refresh();
    if (owner && IsValidGump(owner))
        owner->OnChildChanged(this);
}

void CHueControl::OnLeftButtonDown(int px, int py)
{
    SelectAt(px, py);
    if (owner && IsValidGump(owner))
        owner->OnChildChanged(this);
    // The owner's handler may have deleted this control, so the members are used only after this
    // check.
    if (!IsValidGump(this))
        return;
    visible = false;
    Refresh();
}

// Returns five bits each of red, green and blue. "#ff8000" gives 31, 16 and 0, which pack to
// 32256; the decimal text 16711680 is 0xFF0000 and gives 31744. A text starting with "-" returns
// its number unpacked, so callers can tell it from a colour by its sign.
int32_t ParseColorText(std::string_view text)
{
    const auto decimal = [](std::string_view digits) {
        int64_t v = 0;
        const char* first = digits.data();
        const char* last = first + digits.size();
        // std::from_chars does not skip leading blanks itself.
        while (first != last && (*first == ' ' || *first == '\t'))
            ++first;
        // std::from_chars leaves v unchanged when the number is too large, so the limit is chosen
        // by the sign. Text without digits leaves v at 0.
        if (std::from_chars(first, last, v).ec == std::errc::result_out_of_range)
            v = first != last && *first == '-' ? INT32_MIN : INT32_MAX;
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    int red = 0, green = 0, blue = 0;
    if (!text.empty() && text[0] == '#') {
        // A missing character or one that is no hexadecimal digit counts as 0.
        const auto digit = [&](size_t i) { return i < text.size() ? std::max(platform::HexDigit(text[i]), 0) : 0; };
        red = digit(1) * 16 + digit(2);
        green = digit(3) * 16 + digit(4);
        blue = digit(5) * 16 + digit(6);
    } else if (!text.empty() && text[0] == '-') {
        return decimal(text);
    } else {
        const uint32_t v = static_cast<uint32_t>(decimal(text));
        red = static_cast<int>((v >> 16) & 0xFF);
        green = static_cast<int>((v >> 8) & 0xFF);
        blue = static_cast<int>(v & 0xFF);
    }
    return (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3);
}
