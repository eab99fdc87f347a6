// The font file formats and the demo fonts made from the designs in demo_glyphs.cpp.
#include "testkit/datakit/font_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace datakit {

Bytes AsciiFontsFile(std::span<const std::optional<AsciiFontSpec>> fonts)
{
    ByteWriter w;
    for (const std::optional<AsciiFontSpec>& font : fonts) {
        if (!font) {
            w.U8(0);
            continue;
        }
        w.U8(1);
        for (size_t i = 0; i < 224; ++i) {
            if (i >= font->size()) {
                w.U8(0).U8(0).U8(0);
                continue;
            }
            const AsciiGlyphSpec& g = (*font)[i];
            w.U8(static_cast<uint8_t>(g.width)).U8(static_cast<uint8_t>(g.height)).U8(static_cast<uint8_t>(g.yOffset));
            for (size_t p = 0; p < static_cast<size_t>(g.width * g.height); ++p)
                w.U16(p < g.pixels.size() ? g.pixels[p] : 0);
        }
    }
    return w.Take();
}

Bytes UnicodeFontFile(const std::map<char16_t, UnicodeGlyphSpec>& glyphs)
{
    std::vector<uint32_t> offsets(65536, 0);
    ByteWriter body;
    const uint32_t base = 65536 * 4;
    for (const auto& [character, g] : glyphs) {
        offsets[character] = base + static_cast<uint32_t>(body.Size());
        body.I8(static_cast<int8_t>(g.xOffset)).I8(static_cast<int8_t>(g.yOffset));
        body.U8(static_cast<uint8_t>(g.width)).U8(static_cast<uint8_t>(g.height));
        body.Raw(g.bits);
    }
    ByteWriter w;
    for (uint32_t offset : offsets)
        w.U32(offset);
    w.Raw(body.Get());
    return w.Take();
}

UnicodeGlyphSpec UnicodeGlyphFromBitmap(const Bitmap& rows, int xOffset, int yOffset)
{
    UnicodeGlyphSpec g;
    g.xOffset = xOffset;
    g.yOffset = yOffset;
    g.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    g.height = static_cast<int>(rows.size());
    const size_t rowBytes = static_cast<size_t>((g.width + 7) / 8);
    for (const std::string& row : rows) {
        std::vector<uint8_t> bytes(rowBytes, 0);
        for (size_t c = 0; c < row.size(); ++c)
            if (row[c] == '#')
                bytes[c / 8] = static_cast<uint8_t>(bytes[c / 8] | (0x80 >> (c % 8)));
        g.bits.insert(g.bits.end(), bytes.begin(), bytes.end());
    }
    return g;
}

AsciiGlyphSpec AsciiGlyphFromBitmap(const Bitmap& rows, int yOffset, uint16_t ink)
{
    AsciiGlyphSpec g;
    g.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    g.height = static_cast<int>(rows.size());
    g.yOffset = yOffset;
    for (const std::string& row : rows)
        for (char c : row)
            g.pixels.push_back(c == '#' ? ink : 0);
    return g;
}

namespace {

    constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }
    // The dark rim of the outlined cuts: not grey, and kept by every hue span.
    constexpr uint16_t kOutline = 0x0001;

    Bitmap Scaled(const Bitmap& cell, int factor)
    {
        Bitmap out;
        for (const std::string& row : cell) {
            std::string wide;
            for (char c : row)
                wide.append(static_cast<size_t>(factor), c);
            for (int i = 0; i < factor; ++i)
                out.push_back(wide);
        }
        return out;
    }

    // Every set pixel also sets the one to its right.
    Bitmap Emboldened(const Bitmap& cell)
    {
        Bitmap out;
        for (const std::string& row : cell) {
            std::string bold = row + ".";
            for (size_t c = 0; c < row.size(); ++c)
                if (row[c] == '#')
                    bold[c + 1] = '#';
            out.push_back(bold);
        }
        return out;
    }

    // Leaded: the plain glyphs on a taller line, the extra rows above the capitals.
    enum class Cut { Plain, Bold, Outlined, Double, DoubleBold, Leaded };
    // A leaded line is 18 rows, as high as a Unicode line of fonts 0 to 2.
    constexpr int kLeading = 18 - kDemoCellHeight;
    enum class Ink { Grey, Gold, White, Blue, Red, Green };

    struct AsciiFontLook {
        Cut cut;
        Ink ink;
    };

    // Fonts 0, 1, 2, 3 and 7 are hued partially, so they are grey; 3 is the speech font and is
    // outlined to stand out over the world.
    constexpr std::array<AsciiFontLook, 25> kAsciiLooks = { {
        { Cut::Double, Ink::Grey },
        { Cut::Plain, Ink::Grey },
        { Cut::Bold, Ink::Grey },
        { Cut::Outlined, Ink::Grey },
        // Font 4 sets a book's line height, as high as the Unicode line the book draws its text in.
        { Cut::Leaded, Ink::Gold },
        { Cut::Double, Ink::Gold },
        { Cut::Plain, Ink::White },
        { Cut::Bold, Ink::Grey },
        { Cut::Outlined, Ink::Gold },
        { Cut::Bold, Ink::Grey },
        { Cut::Plain, Ink::Blue },
        { Cut::Bold, Ink::Red },
        { Cut::Plain, Ink::Green },
        { Cut::Outlined, Ink::White },
        { Cut::Double, Ink::White },
        { Cut::Bold, Ink::Gold },
        { Cut::Plain, Ink::Red },
        { Cut::Bold, Ink::Blue },
        { Cut::Outlined, Ink::Green },
        { Cut::Double, Ink::Blue },
        { Cut::Plain, Ink::Grey },
        { Cut::Bold, Ink::White },
        { Cut::Outlined, Ink::Red },
        { Cut::DoubleBold, Ink::Gold },
        { Cut::Plain, Ink::Gold },
    } };

    // The ink of a glyph row: a little darker towards the bottom, so that hues show their shades.
    uint16_t InkColour(Ink ink, int row, int height)
    {
        const int step = height > 1 ? row * 6 / (height - 1) : 0;
        switch (ink) {
        case Ink::Grey:
            return Rgb(30 - step, 30 - step, 30 - step);
        case Ink::Gold:
            return Rgb(31 - step, 26 - step, 8);
        case Ink::White:
            return Rgb(31, 31, 31 - step);
        case Ink::Blue:
            return Rgb(12 - step / 2, 20 - step, 31 - step);
        case Ink::Red:
            return Rgb(31 - step, 10, 8);
        case Ink::Green:
            return Rgb(10, 30 - step, 12);
        }
        return 0;
    }

    AsciiGlyphSpec AsciiGlyph(const Bitmap& cell, const AsciiFontLook& look)
    {
        const int scale = look.cut == Cut::Double || look.cut == Cut::DoubleBold ? 2 : 1;
        Bitmap shape = cell;
        if (look.cut == Cut::Bold || look.cut == Cut::DoubleBold)
            shape = Emboldened(shape);
        shape = Scaled(shape, scale);
        if (look.cut == Cut::Leaded)
            shape.insert(shape.begin(), kLeading, std::string(shape.front().size(), '.'));
        const int yOffset = (kDemoCellHeight - 1 - kDemoCellBaseline) * scale;
        const int height = static_cast<int>(shape.size());
        const int width = static_cast<int>(shape.front().size());
        AsciiGlyphSpec g;
        g.yOffset = yOffset;
        if (look.cut != Cut::Outlined) {
            g.width = width + scale;
            g.height = height;
            for (int r = 0; r < height; ++r)
                for (int c = 0; c < g.width; ++c)
                    g.pixels.push_back(c < width && shape[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#'
                            ? InkColour(look.ink, r, height)
                            : 0);
            return g;
        }
        // The outline needs a pixel of room on every side; the glyph keeps its baseline.
        g.width = width + 2;
        g.height = height + 2;
        g.yOffset = yOffset + 1;
        auto ink = [&](int r, int c) {
            return r >= 0 && r < height && c >= 0 && c < width
                && shape[static_cast<size_t>(r)][static_cast<size_t>(c)] == '#';
        };
        for (int r = -1; r <= height; ++r)
            for (int c = -1; c <= width; ++c) {
                uint16_t p = 0;
                if (ink(r, c))
                    p = InkColour(look.ink, r, height);
                else
                    for (int dr = -1; dr <= 1 && !p; ++dr)
                        for (int dc = -1; dc <= 1 && !p; ++dc)
                            if (ink(r + dr, c + dc))
                                p = kOutline;
                g.pixels.push_back(p);
            }
        return g;
    }

    // The space: as tall as the other glyphs, so a line of spaces keeps the line's height.
    AsciiGlyphSpec AsciiSpace(const AsciiFontLook& look)
    {
        const int scale = look.cut == Cut::Double || look.cut == Cut::DoubleBold ? 2 : 1;
        const int border = look.cut == Cut::Outlined ? 1 : 0;
        AsciiGlyphSpec g;
        g.width = 4 * scale;
        g.height = kDemoCellHeight * scale + 2 * border + (look.cut == Cut::Leaded ? kLeading : 0);
        g.yOffset = (kDemoCellHeight - 1 - kDemoCellBaseline) * scale + border;
        g.pixels.assign(static_cast<size_t>(g.width * g.height), 0);
        return g;
    }

} // namespace

Bytes DemoAsciiFontsFile()
{
    std::vector<std::optional<AsciiFontSpec>> fonts;
    for (const AsciiFontLook& look : kAsciiLooks) {
        AsciiFontSpec font(224);
        font[0] = AsciiSpace(look);
        for (char16_t c : DemoFontCharacters()) {
            if (c <= 32 || c > 255)
                continue;
            font[static_cast<size_t>(c - 32)] = AsciiGlyph(DemoGlyphCell(c), look);
        }
        fonts.push_back(std::move(font));
    }
    return AsciiFontsFile(fonts);
}

Bytes DemoUnicodeFontFile(int slot)
{
    // Fonts 0 and 5 are bold, 4 and 6 double size; fonts 0 to 2 sit their glyphs on an 18-pixel line,
    // the others at the line's top (their line is as high as a glyph).
    const bool bold = slot == 0 || slot == 5 || slot == 6;
    const int scale = slot == 4 || slot == 6 ? 2 : 1;
    // On the 18-pixel line the baseline lies just above the underline row (14).
    const int yOffset = slot <= 2 ? 13 - kDemoCellBaseline : 0;
    std::map<char16_t, UnicodeGlyphSpec> glyphs;
    for (char16_t c : DemoFontCharacters()) {
        Bitmap shape = DemoGlyphCell(c);
        if (bold)
            shape = Emboldened(shape);
        glyphs[c] = UnicodeGlyphFromBitmap(Scaled(shape, scale), 0, yOffset);
    }
    return UnicodeFontFile(glyphs);
}

void WriteDemoUnicodeFonts(const InstallFolder& folder)
{
    for (int slot = 0; slot < 7; ++slot) {
        char name[32];
        if (slot == 0)
            std::snprintf(name, sizeof name, "unifont.mul");
        else
            std::snprintf(name, sizeof name, "unifont%d.mul", slot);
        folder.Write(name, DemoUnicodeFontFile(slot));
    }
}

} // namespace datakit
