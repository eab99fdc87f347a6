#include "render/ascii_fonts.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/utilities.h"
#include "platform/message_box.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/text_layout.h"

namespace {

constexpr const char* kFontFileName = "fonts.mul";

struct AsciiGlyph {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t yOffset = 0;
    uint32_t firstPixel = 0; // index into the font's pixel store
    uint32_t firstRow = 0; // index into the font's row extents
};

// The columns of a glyph row that hold pixels: [start, end); start == end for a transparent row.
// Drawing hands the span only these.
struct RowExtent {
    uint8_t start = 0;
    uint8_t end = 0;
};

struct AsciiFont {
    // Fonts 0, 1, 2, 3 and 7 hue only their grey pixels.
    uint32_t partialHue = 0;
    std::array<AsciiGlyph, kAsciiGlyphCount> glyphs {};
    std::vector<uint16_t> pixels;
    std::vector<RowExtent> rows;
};

struct FontTable {
    std::array<std::unique_ptr<AsciiFont>, kAsciiFontCount> fonts;
    // One "Missing Font!" box per font number; the last slot stands for every number outside 0..24.
    std::bitset<kAsciiFontCount + 1> missingShown;
};

FontTable& Table()
{
    static FontTable table;
    return table;
}

const AsciiFont* FontOf(int font)
{
    if (font < 0 || font >= kAsciiFontCount)
        return nullptr;
    return Table().fonts[static_cast<size_t>(font)].get();
}

bool IsPartialHueFont(int font) { return font <= 3 || font == 7; }

// The text up to its first zero byte.
std::string_view CutAtNul(std::string_view text)
{
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

std::string_view CutForWrap(std::string_view text)
{
    text = CutAtNul(text);
    return text.size() > kAsciiMaxWrapText ? text.substr(0, kAsciiMaxWrapText) : text;
}

const AsciiGlyph* GlyphOf(const AsciiFont& font, unsigned character)
{
    if (character < kAsciiFirstChar || character > 255)
        return nullptr;
    return &font.glyphs[character - kAsciiFirstChar];
}

int WidthOf(const AsciiFont& font, unsigned char character)
{
    const AsciiGlyph* g = GlyphOf(font, character);
    return g ? g->width : 0;
}

struct LineMetrics {
    int width = 0;
    int ascent = 0;
    int descent = 0;
    int Height() const { return ascent + descent; }
    int Baseline() const { return ascent - 1; }
};

void AddToMetrics(const AsciiFont& font, unsigned char character, LineMetrics& m)
{
    const AsciiGlyph* g = GlyphOf(font, character);
    if (!g)
        return;
    m.width += g->width;
    m.ascent = std::max(m.ascent, g->height - g->yOffset);
    m.descent = std::max(m.descent, static_cast<int>(g->yOffset));
}

// Metrics of `indent` spaces followed by the text.
LineMetrics Measure(const AsciiFont& font, int indent, std::string_view text)
{
    LineMetrics m;
    for (int i = 0; i < indent; ++i)
        AddToMetrics(font, ' ', m);
    for (char c : text)
        AddToMetrics(font, static_cast<unsigned char>(c), m);
    return m;
}

// ---- Wrapping ----------------------------------------------------------------------------------

// One wrapped line: `indent` spaces followed by the characters [start, end) of the text.
struct WrappedLine {
    int indent = 0;
    int start = 0;
    int end = 0;
    LineMetrics metrics;
};

// Breaks the text (already cut to 255 characters) into lines of at most `width` pixels. Each line
// after the first carries the indent in front of the text that remains. A line always takes at least
// one character of the text: when not even one fits after the indent, the rest becomes one line and
// wrapping stops, so a narrow width can never make the same text come round again.
std::vector<WrappedLine> WrapLines(const AsciiFont& font, std::string_view text, int width, int indent)
{
    std::vector<WrappedLine> lines;
    const int n = static_cast<int>(text.size());
    int pos = 0;
    int lead = 0;
    auto charAt
        = [&](int j) -> unsigned char { return j < lead ? ' ' : static_cast<unsigned char>(text[pos + j - lead]); };
    auto push = [&](int end) {
        WrappedLine line { lead, pos, end, {} };
        line.metrics = Measure(font, lead, text.substr(static_cast<size_t>(pos), static_cast<size_t>(end - pos)));
        lines.push_back(line);
    };
    while (pos < n) {
        const int length = lead + n - pos;
        int sum = 0;
        int candidate = -1;
        int overflow = -1;
        for (int j = 0; j < length; ++j) {
            const unsigned char c = charAt(j);
            // The indent's own spaces are no break points: a line of nothing but indent would leave
            // the same text for ever.
            if (c == ' ' && j >= 2 && j > lead)
                candidate = j - 1;
            sum += WidthOf(font, c);
            if (sum > width) {
                overflow = j;
                break;
            }
        }
        if (overflow < 0) {
            push(n);
            break;
        }
        // The line's end in the line's own characters (exclusive).
        const int end = candidate >= 0 ? candidate + 1 : overflow;
        if (end <= lead) {
            push(n);
            break;
        }
        const int textEnd = pos + end - lead;
        push(textEnd);
        pos = textEnd;
        if (pos < n && text[static_cast<size_t>(pos)] == ' ')
            ++pos;
        lead = indent > 0 ? indent : 0;
    }
    return lines;
}

// The caret position of every index 0..n of the text wrapped without indent.
std::vector<TextCaret> CaretPositions(const AsciiFont& font, std::string_view text, int width)
{
    std::vector<CaretLine> lines;
    for (const WrappedLine& l : WrapLines(font, text, width, 0))
        lines.push_back({ l.start, l.end, l.indent * WidthOf(font, ' '), l.metrics.Height() });
    return CaretPositionsOfLines(static_cast<int>(text.size()), lines, [&](const CaretLine&, int i) {
        return WidthOf(font, static_cast<unsigned char>(text[static_cast<size_t>(i)]));
    });
}

// Shows the "Missing Font!" box the first time a font number is drawn with while absent.
void ReportMissingFont(int font)
{
    const size_t slot = font >= 0 && font < kAsciiFontCount ? static_cast<size_t>(font) : kAsciiFontCount;
    FontTable& table = Table();
    if (table.missingShown.test(slot))
        return;
    table.missingShown.set(slot);
    platform::ShowPlainMessageBox("Missing Font!", "Error");
}

uint16_t ReadU16(std::span<const uint8_t> file, size_t at)
{
    return static_cast<uint16_t>(file[at] | (file[at + 1] << 8));
}

// Each 5-bit channel of a shaded glyph row: c - o when c > o, else 1 (a drawn pixel never turns
// transparent). Transparent pixels stay 0.
uint16_t ShadePixel(uint16_t p, int o)
{
    if (p == 0)
        return 0;
    auto channel = [o](int c) { return c > o ? c - o : 1; };
    return Rgb555(channel(RedOf(p)), channel(GreenOf(p)), channel(BlueOf(p)));
}

// Writes the glyph's rows that lie inside the area (which is inside the target's clip, and holds
// the glyph's columns whole).
void DrawGlyphRows(const AsciiFont& font, const AsciiGlyph& glyph, int x, int y, int hue,
    const platform::SurfaceView& target, const platform::SurfaceRect& area)
{
    const int top = y + glyph.yOffset - glyph.height + 1;
    const int firstRow = std::max(0, area.top - top);
    const int endRow = std::min(static_cast<int>(glyph.height), area.bottom - top);
    if (firstRow >= endRow)
        return;
    SpanRoutine span = SpanCopyNonZero;
    if (hue > 0) {
        span = font.partialHue ? SpanPartialHueFont : SpanHueNonZero;
        SetCurrentHue(hue - 1);
    }
    const bool shaded = GetOptions().shadedFonts;
    const bool to565 = IsBackBuffer565();
    const ptrdiff_t pitch = target.PitchBytes() / 2;
    uint16_t* line = target.PixelPtr(x, top + firstRow);
    std::array<uint16_t, 255> shadedRow;
    for (int r = firstRow; r < endRow; ++r, line += pitch) {
        const RowExtent extent = font.rows[glyph.firstRow + static_cast<size_t>(r)];
        const int count = extent.end - extent.start;
        if (count == 0)
            continue;
        const uint16_t* source
            = font.pixels.data() + glyph.firstPixel + static_cast<size_t>(r) * glyph.width + extent.start;
        uint16_t* dest = line + extent.start;
        // Rows darken by one step every two rows drawn: the first two keep their colours.
        const int o = (r - firstRow) / 2;
        const uint16_t* row = source;
        if (shaded && o > 0) {
            for (int i = 0; i < count; ++i)
                shadedRow[static_cast<size_t>(i)] = ShadePixel(source[i], o);
            row = shadedRow.data();
        }
        span(dest, row, count);
        if (to565)
            for (int i = 0; i < count; ++i)
                if (source[i] != 0)
                    dest[i] = Convert555To565(dest[i]);
    }
}

void DrawChars(int x, int y, int font, int hue, std::string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip)
{
    for (char c : text) {
        const int advance = DrawAsciiGlyph(font, x, y, hue, static_cast<unsigned char>(c), target, clip);
        if (advance == 0)
            return;
        x += advance;
    }
}

} // namespace

void LoadAsciiFonts()
{
    FreeAsciiFonts();
    FILE* probe = FileManager::Open(kFontFileName, "rb");
    if (!probe)
        ReportFatal("Cannot open '%s'.\n", kFontFileName);
    FileManager::Close(probe);
    LoadAsciiFontsFromBytes(FileManager::MapWholeFile(kFontFileName).Bytes());
}

void FreeAsciiFonts()
{
    for (auto& font : Table().fonts)
        font.reset();
}

void LoadAsciiFontsFromBytes(std::span<const uint8_t> file)
{
    FontTable& table = Table();
    FreeAsciiFonts();
    table.missingShown.reset();
    size_t pos = 0;
    for (int number = 0; number < kAsciiFontCount && pos < file.size(); ++number) {
        if (file[pos++] == 0)
            continue;
        auto font = std::make_unique<AsciiFont>();
        font->partialHue = IsPartialHueFont(number) ? 1 : 0;
        // The tables are sized from the glyph headers first: grown pixel by pixel, every font's
        // pixels were copied several times over at start-up.
        size_t pixels = 0, rows = 0;
        for (size_t at = pos, g = 0; g < font->glyphs.size() && file.size() - at >= 3; ++g) {
            const size_t count = static_cast<size_t>(file[at]) * file[at + 1];
            if ((file.size() - at - 3) / 2 < count)
                break;
            pixels += count;
            rows += file[at + 1];
            at += 3 + 2 * count;
        }
        font->pixels.reserve(pixels);
        font->rows.reserve(rows);
        for (AsciiGlyph& glyph : font->glyphs) {
            if (file.size() - pos < 3) {
                pos = file.size();
                break;
            }
            const uint8_t width = file[pos];
            const uint8_t height = file[pos + 1];
            const uint8_t yOffset = file[pos + 2];
            pos += 3;
            const size_t count = static_cast<size_t>(width) * height;
            if ((file.size() - pos) / 2 < count) {
                pos = file.size();
                break;
            }
            glyph.width = width;
            glyph.height = height;
            glyph.yOffset = yOffset;
            glyph.firstPixel = static_cast<uint32_t>(font->pixels.size());
            glyph.firstRow = static_cast<uint32_t>(font->rows.size());
            for (size_t i = 0; i < count; ++i, pos += 2)
                font->pixels.push_back(ReadU16(file, pos));
            for (int r = 0; r < height; ++r) {
                const uint16_t* row = font->pixels.data() + glyph.firstPixel + static_cast<size_t>(r) * width;
                RowExtent e;
                for (int c = 0; c < width; ++c)
                    if (row[c] != 0) {
                        if (e.start == e.end)
                            e.start = static_cast<uint8_t>(c);
                        e.end = static_cast<uint8_t>(c + 1);
                    }
                font->rows.push_back(e);
            }
        }
        table.fonts[static_cast<size_t>(number)] = std::move(font);
    }
}

bool IsAsciiFontLoaded(int font) { return FontOf(font) != nullptr; }

bool AsciiFontHasGlyph(int font, int character)
{
    const AsciiFont* f = FontOf(font);
    const AsciiGlyph* g = f ? GlyphOf(*f, static_cast<unsigned>(character)) : nullptr;
    return g && g->width != 0;
}

int GetAsciiGlyphWidth(int font, int character)
{
    const AsciiFont* f = FontOf(font);
    const AsciiGlyph* g = f ? GlyphOf(*f, static_cast<unsigned>(character)) : nullptr;
    return g ? g->width : 0;
}

bool MeasureAsciiText(int font, std::string_view text, int& width, int& height, int& baseline)
{
    width = height = baseline = 0;
    const AsciiFont* f = FontOf(font);
    if (!f)
        return false;
    const LineMetrics m = Measure(*f, 0, CutAtNul(text));
    width = m.width;
    height = m.Height();
    baseline = m.Baseline();
    return true;
}

int MeasureAsciiTextPrefix(int font, int count, std::string_view text)
{
    const AsciiFont* f = FontOf(font);
    if (!f || count <= 0)
        return 0;
    text = CutAtNul(text);
    int width = 0;
    for (size_t i = 0; i < text.size() && i < static_cast<size_t>(count); ++i)
        width += WidthOf(*f, static_cast<unsigned char>(text[i]));
    return width;
}

int DrawAsciiGlyph(int font, int x, int y, int hue, int character, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip)
{
    const AsciiFont* f = FontOf(font);
    const AsciiGlyph* g = f ? GlyphOf(*f, static_cast<unsigned>(character)) : nullptr;
    if (!g || g->width == 0)
        return 0;
    const platform::SurfaceRect area = clip.Intersect(target.Clip());
    // A glyph that does not lie wholly between the clip's left and right edges is not drawn at all.
    if (x < area.left || x + g->width - 1 >= area.right)
        return 0;
    DrawGlyphRows(*f, *g, x, y, hue, target, area);
    return g->width;
}

void DrawAsciiText(int x, int y, int font, int hue, std::string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip)
{
    if (!FontOf(font)) {
        ReportMissingFont(font);
        return;
    }
    DrawChars(x, y, font, hue, CutAtNul(text), target, clip);
}

void DrawAsciiTextEllipsis(int x, int y, int font, int hue, std::string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip)
{
    const AsciiFont* f = FontOf(font);
    if (!f) {
        ReportMissingFont(font);
        return;
    }
    text = CutForWrap(text);
    int width = Measure(*f, 0, text).width;
    if (x + width <= clip.right) {
        DrawChars(x, y, font, hue, text, target, clip);
        return;
    }
    const int dots = 3 * WidthOf(*f, '.');
    while (!text.empty() && x + width + dots > clip.right) {
        width -= WidthOf(*f, static_cast<unsigned char>(text.back()));
        text.remove_suffix(1);
    }
    std::string cut(text);
    cut += "...";
    DrawChars(x, y, font, hue, cut, target, clip);
}

void DrawWideTextAsAscii(int x, int y, int font, int hue, std::u16string_view text, const platform::SurfaceView& target,
    const platform::SurfaceRect& clip)
{
    if (!FontOf(font)) {
        ReportMissingFont(font);
        return;
    }
    std::string narrow;
    for (char16_t unit : text.substr(0, std::min<size_t>(text.size(), kAsciiMaxWideText))) {
        if (unit == 0)
            break;
        // A character above 255 has no glyph and ends the drawing like one below 32.
        narrow += static_cast<char>(unit <= 0xFF ? unit : 1);
    }
    DrawChars(x, y, font, hue, narrow, target, clip);
}

int FindAsciiLineBreak(int font, std::string_view text, int width)
{
    const AsciiFont* f = FontOf(font);
    if (!f)
        return -1;
    text = CutAtNul(text);
    int sum = 0;
    int candidate = -1;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        sum += WidthOf(*f, c);
        if (sum > width)
            return candidate >= 0 ? candidate : std::max(i - 2, 0);
        // Only a space inside the part that fits is a break point; one that overflows is the
        // overflowing character like any other.
        if (c == ' ' && i >= 2)
            candidate = i - 1;
    }
    return -1;
}

int DrawAsciiTextWrapped(int x, int y, int font, int hue, std::string_view text, int width,
    const platform::SurfaceView& target, const platform::SurfaceRect& clip, int indent, int lineHeight, bool centred)
{
    const AsciiFont* f = FontOf(font);
    if (!f) {
        ReportMissingFont(font);
        return 0;
    }
    text = CutForWrap(text);
    int top = 0;
    std::string line;
    for (const WrappedLine& l : WrapLines(*f, text, width, indent)) {
        line.assign(static_cast<size_t>(l.indent), ' ');
        line.append(text.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start)));
        const int lineX = centred ? x + (width - l.metrics.width) / 2 : x;
        DrawChars(lineX, y + top + l.metrics.Baseline(), font, hue, line, target, clip);
        top += lineHeight != 0 ? lineHeight : l.metrics.Height();
    }
    return top;
}

void MeasureWrappedAsciiText(
    int font, std::string_view text, int width, int& widest, int& totalHeight, int& firstBaseline, int indent)
{
    widest = totalHeight = firstBaseline = 0;
    const AsciiFont* f = FontOf(font);
    if (!f)
        return;
    const std::vector<WrappedLine> lines = WrapLines(*f, CutForWrap(text), width, indent);
    for (const WrappedLine& l : lines) {
        widest = std::max(widest, l.metrics.width);
        totalHeight += l.metrics.Height();
    }
    if (!lines.empty())
        firstBaseline = lines.front().metrics.Baseline();
}

void GetWrappedAsciiCharPos(int font, int index, std::string_view text, int width, int& x, int& y)
{
    x = y = 0;
    const AsciiFont* f = FontOf(font);
    if (!f)
        return;
    text = CutForWrap(text);
    const std::vector<TextCaret> carets = CaretPositions(*f, text, width);
    const TextCaret& c = carets[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(text.size())))];
    x = c.x;
    y = c.y;
}

int CountAsciiCharsFitting(int font, std::string_view text, int width)
{
    const AsciiFont* f = FontOf(font);
    if (!f)
        return 0;
    text = CutAtNul(text);
    int sum = 0;
    int count = 0;
    for (char c : text) {
        sum += WidthOf(*f, static_cast<unsigned char>(c));
        if (sum >= width)
            break;
        ++count;
    }
    return count;
}

int CountAsciiCharsInBox(int font, std::string_view text, int width, int maxX, int maxY)
{
    const AsciiFont* f = FontOf(font);
    if (!f)
        return 0;
    text = CutForWrap(text);
    return CountCaretsInBox(CaretPositions(*f, text, width), maxX, maxY);
}
