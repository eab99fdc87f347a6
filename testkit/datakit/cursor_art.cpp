#include "testkit/datakit/cursor_art.h"

#include <array>
#include <cmath>
#include <utility>

namespace datakit {

namespace {

    using Point = std::pair<double, double>;

    constexpr uint16_t kMarker = 0x03E0;
    constexpr uint16_t kOutline = 0x0421; // near black: colour 0 would be see-through

    uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

    bool Inside(const std::vector<Point>& polygon, double x, double y)
    {
        bool inside = false;
        for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
            const auto [xi, yi] = polygon[i];
            const auto [xj, yj] = polygon[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside;
    }

    // Fills the shape with `fill` and rings it with the outline colour.
    std::vector<uint16_t> Paint(int width, int height, const std::vector<std::vector<Point>>& shapes, uint16_t fill)
    {
        auto in = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return false;
            for (const auto& shape : shapes)
                if (Inside(shape, x + 0.5, y + 0.5))
                    return true;
            return false;
        };
        std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!in(x, y))
                    continue;
                const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
                pixels[static_cast<size_t>(y) * width + x] = edge ? kOutline : fill;
            }
        return pixels;
    }

    std::vector<Point> Turned(std::vector<Point> shape, double turns, double cx, double cy)
    {
        const double angle = turns * 2 * 3.14159265358979;
        for (auto& [x, y] : shape) {
            const double tx = x * std::cos(angle) - y * std::sin(angle);
            const double ty = x * std::sin(angle) + y * std::cos(angle);
            x = tx + cx;
            y = ty + cy;
        }
        return shape;
    }

} // namespace

std::vector<uint16_t> CursorPixels(int art, int& width, int& height, int& hotX, int& hotY)
{
    const int index = art - kFirstCursorArt;
    if (index < 0 || index >= kCursorArtCount)
        return {};
    // Arts 0-22 are the war-mode set, 23-38 the peace-mode set laid out the same way: eight arrows,
    // then one art per kind from 16 (12 the target, 13 busy).
    const bool war = index < 23;
    const int slot = war ? index : index - 23;
    const uint16_t fill = war ? Rgb(30, 18, 6) : Rgb(26, 26, 28);
    std::vector<uint16_t> pixels;
    if (slot < 8) {
        // A direction arrow pointing away from the centre, slot 0 up, then clockwise.
        width = height = 25;
        const std::vector<Point> arrow
            = { { 0, -12 }, { 8, -3 }, { 3, -3 }, { 3, 10 }, { -3, 10 }, { -3, -3 }, { -8, -3 } };
        pixels = Paint(width, height, { Turned(arrow, slot / 8.0, 12.5, 12.5) }, fill);
        hotX = hotY = 12;
    } else if (slot == 12) {
        // The target cross (kind 19).
        width = height = 21;
        pixels = Paint(width, height,
            { { { 9, 1 }, { 12, 1 }, { 12, 20 }, { 9, 20 } }, { { 1, 9 }, { 20, 9 }, { 20, 12 }, { 1, 12 } } }, fill);
        hotX = hotY = 10;
    } else if (slot == 13) {
        // The busy glass (kind 20).
        width = 15;
        height = 21;
        pixels = Paint(
            width, height, { { { 1, 1 }, { 14, 1 }, { 8.5, 10.5 }, { 14, 20 }, { 1, 20 }, { 6.5, 10.5 } } }, fill);
        hotX = 7;
        hotY = 10;
    } else {
        // The normal pointer and every other kind: an arrow with its tip at the top left.
        width = 13;
        height = 20;
        pixels = Paint(
            width, height, { { { 0, 0 }, { 0, 17 }, { 4, 13 }, { 7, 19 }, { 10, 18 }, { 7, 12 }, { 12, 12 } } }, fill);
        hotX = hotY = 0;
    }
    pixels[static_cast<size_t>(hotX)] = kMarker;
    pixels[static_cast<size_t>(hotY) * width] = kMarker;
    return pixels;
}

void AddCursorArt(IdxMulPair& art)
{
    art.Reserve(0x4000 + kFirstCursorArt + kCursorArtCount);
    for (int i = 0; i < kCursorArtCount; ++i) {
        int width = 0, height = 0, hotX = 0, hotY = 0;
        const std::vector<uint16_t> pixels = CursorPixels(kFirstCursorArt + i, width, height, hotX, hotY);
        art.Set(0x4000 + kFirstCursorArt + i, StaticArt(width, height, pixels));
    }
}

} // namespace datakit
