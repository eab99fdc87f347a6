/*
 * Converts 16-bit images to and from PNG through 8-bit RGB and compares a test's image with its
 * stored golden. CompareWithGolden reads the golden in the actual image's pixel format, so that
 * both sides are rounded alike, and then compares the RGB bytes. It ends in one of three ways: the
 * golden is rewritten on request, a match removes any leftover actual picture, and anything else
 * tries to write the actual picture. libpng reports errors by jumping back to the setjmp in
 * WritePng or ReadPng, which decides where their buffers are declared.
 */
#include "testkit/imagekit/imagekit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <png.h>

namespace imagekit {

namespace {

    // unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };
    using File = std::unique_ptr<FILE, FileCloser>;

    bool UpdateRequested()
    {
        const char* v = std::getenv("VH_UPDATE_GOLDEN");
        return v && std::string_view(v) == "1";
    }

    // Copies the top bits into the low ones so that full scale stays full: 31 gives 248 | 7 = 255,
    // and 16 gives 132. Shifting right by 3 restores the original value.
    uint8_t Widen5(int c) { return static_cast<uint8_t>((c << 3) | (c >> 2)); }
    uint8_t Widen6(int c) { return static_cast<uint8_t>((c << 2) | (c >> 4)); }

} // namespace

std::vector<uint8_t> ToRgb8(const Image16& image)
{
    std::vector<uint8_t> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (uint16_t p : image.pixels) {
        if (image.rgb565) {
            rgb.push_back(Widen5((p >> 11) & 31));
            rgb.push_back(Widen6((p >> 5) & 63));
        } else {
            rgb.push_back(Widen5((p >> 10) & 31));
            rgb.push_back(Widen5((p >> 5) & 31));
        }
        rgb.push_back(Widen5(p & 31));
    }
    return rgb;
}

bool WritePng(const std::string& path, const Image16& image)
{
    // Tested before fopen, since opening with "wb" would already empty an existing file.
    if (image.width <= 0 || image.height <= 0)
        return false;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so that after an error jump the return still destroys it properly.
    std::vector<uint8_t> rgb = ToRgb8(image);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width) * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::optional<Image16> ReadPng(const std::string& path, bool rgb565)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // The image and the row buffer exist before setjmp for the same reason as in WritePng: the
    // jump must not skip the destructor of an object made after it.
    Image16 image;
    std::vector<uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    // Whatever was stored becomes 8-bit RGB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    // Must follow the transformations, so that the row size asked for below describes the
    // converted rows.
    png_read_update_info(png, info);
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    // The row buffer and the loop below rely on three bytes per pixel; any other size is turned
    // down.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    image = Image16(width, height, 0, rgb565);
    row.resize(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row.data() + 3 * static_cast<size_t>(x);
            // Dropping the low bits undoes the widening exactly, so a picture written by WritePng
            // comes back with the same colours if it is read in the same format.
            image.At(x, y) = rgb565 ? static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3))
                                    : static_cast<uint16_t>(((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::string GoldenPath(std::string_view name)
{
    return std::string(VH_SOURCE_DIR) + "/tests/fixtures/" + std::string(name) + ".png";
}

GoldenResult CompareWithGolden(std::string_view name, const Image16& actual)
{
    namespace fs = std::filesystem;
    GoldenResult result;
    const std::string golden = GoldenPath(name);
    // The picture of a failing comparison goes to the build folder: a test never writes into the
    // source tree.
    const std::string actualPath = std::string(VH_BINARY_DIR) + "/test-pictures/" + std::string(name) + ".actual.png";
    if (UpdateRequested()) {
        std::error_code ignored;
        fs::create_directories(fs::path(golden).parent_path(), ignored);
        // The actual picture of an earlier failure would be out of date once the golden is
        // replaced.
        fs::remove(actualPath, ignored);
        result.matches = WritePng(golden, actual);
        result.message = result.matches ? "golden picture written: " + golden : "could not write " + golden;
        return result;
    }
    std::optional<Image16> expected = ReadPng(golden, actual.rgb565);
    if (!expected) {
        result.message = "no golden picture " + golden + " (run with VH_UPDATE_GOLDEN=1 to write it)";
    } else if (expected->width != actual.width || expected->height != actual.height) {
        result.message = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", golden "
            + std::to_string(expected->width) + "x" + std::to_string(expected->height);
    } else {
        const std::vector<uint8_t> a = ToRgb8(actual), e = ToRgb8(*expected);
        // a.size() stands for "none yet": it is three times the pixel count, so no pixel index can
        // equal it.
        size_t differing = 0, first = a.size();
        for (size_t i = 0; i < a.size(); i += 3) {
            if (a[i] != e[i] || a[i + 1] != e[i + 1] || a[i + 2] != e[i + 2]) {
                if (first == a.size())
                    first = i / 3;
                ++differing;
            }
        }
        if (differing == 0) {
            result.matches = true;
            std::error_code ignored;
            fs::remove(actualPath, ignored);
            return result;
        }
        // The index is split by the width: 100 in a picture 44 wide is (12, 2).
        result.message = std::to_string(differing) + " pixels differ, the first at ("
            + std::to_string(first % static_cast<size_t>(actual.width)) + ", "
            + std::to_string(first / static_cast<size_t>(actual.width)) + ")";
    }
    // Reached by a missing golden, a different size and differing pixels alike; `matches` is still
    // false.
    std::error_code ignored;
    fs::create_directories(fs::path(actualPath).parent_path(), ignored);
    if (WritePng(actualPath, actual))
        result.message += "; actual picture: " + actualPath;
    return result;
}

} // namespace imagekit
