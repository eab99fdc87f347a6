#pragma once
// Pictures for tests: a 16-bit image, its PNG form (8-bit RGB, written and read with libpng), and the
// comparison with a golden picture in tests/fixtures. A mismatch writes the actual picture to the
// build folder as "test-pictures/<name>.actual.png" for review; with VH_UPDATE_GOLDEN=1 in the
// environment the golden picture is rewritten instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/back_buffer.h"

namespace imagekit {

// width x height pixels, row by row, 5-5-5 unless rgb565. Bit 15 of a 5-5-5 pixel is not a colour
// and does not survive the PNG form.
struct Image16 {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
    bool rgb565 = false;

    Image16() = default;
    Image16(int w, int h, uint16_t fill = 0, bool is565 = false)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill)
        , rgb565(is565)
    {
    }
    uint16_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    uint16_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
    uint16_t* Data() { return pixels.data(); }
    // A view of the whole image, for drawing into it.
    platform::SurfaceView View() { return platform::SurfaceView(pixels.data(), width, height, width * 2); }
    bool operator==(const Image16&) const = default;
};

// The image's pixels as 8-bit RGB triplets, channels widened with their top bits repeated.
std::vector<uint8_t> ToRgb8(const Image16& image);

bool WritePng(const std::string& path, const Image16& image);
// A PNG read back as 5-5-5 (or 5-6-5) pixels; nothing when the file is missing or not a PNG.
std::optional<Image16> ReadPng(const std::string& path, bool rgb565 = false);

// tests/fixtures/<name>.png of the source tree.
std::string GoldenPath(std::string_view name);

struct GoldenResult {
    bool matches = false;
    std::string message; // what differed and where the actual picture went
};
// Compares the image with the golden picture `name` (see above); with VH_UPDATE_GOLDEN=1 writes it.
GoldenResult CompareWithGolden(std::string_view name, const Image16& actual);

} // namespace imagekit
