/*
 * Measures, wraps and draws UTF-16 text with bitmap fonts read from mapped files or from bytes a
 * caller supplies. One shared state holds the font slots, the selected font, the style and the
 * space width; the first routine that needs a font loads the files. Each text call takes a
 * snapshot of that state as a Pen, and measuring, wrapping and drawing all add up the Pen's
 * advances, which keeps their positions in agreement. Text ends at its first NUL. While no slot
 * holds a font, drawing does nothing and text measures 0.
 */
#include "render/unicode_fonts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/wide_chars.h"
#include "data/install_dir.h"
#include "data/language.h"
#include "data/mapped_file.h"
#include "platform/message_box.h"
#include "render/text_layout.h"

namespace {

constexpr int kFixedLineHeight = 18;
// Counted down from the top of the line, whichever font is selected.
constexpr int kUnderlineRow = 14;
// Clears the bits that a right shift by one carries from one 5-bit channel into the next, so
// 0x7FFF halves to 0x3DEF, which is 15 in each channel.
constexpr uint16_t kHalveMask = 0x3DEF;
constexpr int kMaxUsedSpaceWidth = 255;

// The saved pair is a single level: a second push before a pop overwrites it. `files` owns the
// mappings and `bytes` views them, except in slots filled by UseUnicodeFontBytes, where `files` is
// null and the caller owns the memory.
struct UnicodeTextState {
    int font = 0;
    uint32_t style = 0;
    int savedFont = 0;
    uint32_t savedStyle = 0;
    int spaceWidth = kDefaultUnicodeSpaceWidth;
    bool edgeShading = false;
    bool loaded = false;
    std::array<std::unique_ptr<CMappedFile>, kUnicodeFontCount> files;
    std::array<std::span<const uint8_t>, kUnicodeFontCount> bytes;
};

UnicodeTextState& State()
{
    static UnicodeTextState state;
    return state;
}

// Loads the fonts on first use, and again on the first use after UnloadUnicodeFonts. Routines that
// only read or store a setting go through State() and do not trigger a load.
UnicodeTextState& Loaded()
{
    UnicodeTextState& s = State();
    if (!s.loaded)
        LoadUnicodeFonts();
    return s;
}

// Takes any int, so callers can test a requested font number before it is used as an index.
bool IsMapped(const UnicodeTextState& s, int font)
{
    return font >= 0 && font < kUnicodeFontCount && !s.bytes[static_cast<size_t>(font)].empty();
}

bool AnyFontMapped(const UnicodeTextState& s)
{
    return std::any_of(s.bytes.begin(), s.bytes.end(), [](std::span<const uint8_t> b) { return !b.empty(); });
}

std::u16string_view CutAtNul(std::u16string_view text)
{
    const size_t nul = text.find(u'\0');
    return nul == std::u16string_view::npos ? text : text.substr(0, nul);
}

// `bits` points into the font's bytes, so a glyph must not outlive the slot it came from. Rows are
// padded to whole bytes, with the leftmost pixel in the top bit.
struct Glyph {
    int xOffset = 0;
    int yOffset = 0;
    int width = 0;
    int height = 0;
    const uint8_t* bits = nullptr;
};

// Reads least significant byte first, whatever the machine's own order. The caller has to make
// sure that four bytes exist at `at`.
uint32_t ReadU32(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8)
        | (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The glyph of a character in a font's bytes. An offset entry past the file, or a glyph whose header
// or bitmap reaches past it, counts as no glyph.
bool FindGlyph(std::span<const uint8_t> font, char16_t character, Glyph& g)
{
    // The font begins with a table of 4-byte offsets indexed by character code, so 'A' (65) has
    // its entry at byte 260. An empty font fails the size test for every character.
    const size_t entry = static_cast<size_t>(character) * 4;
    if (font.size() < entry + 4)
        return false;
    const uint32_t offset = ReadU32(font, entry);
    // Offset 0 marks a character without a glyph. Subtracting from the size, instead of adding to
    // the offset, keeps a huge offset from wrapping round and passing.
    if (offset == 0 || font.size() < 4 || offset > font.size() - 4)
        return false;
    const uint8_t* header = font.data() + offset;
    // The two offsets are signed bytes, so a glyph may start left of the pen or above the line;
    // width and height are unsigned, up to 255.
    g.xOffset = static_cast<int8_t>(header[0]);
    g.yOffset = static_cast<int8_t>(header[1]);
    g.width = header[2];
    g.height = header[3];
    // A glyph 9 wide and 12 high takes 2 bytes a row, 24 in all. When this check fails the sizes
    // in `g` are already filled in, so callers must go by the result and not by `g`.
    const size_t bitmapBytes = static_cast<size_t>((g.width + 7) / 8) * static_cast<size_t>(g.height);
    if (bitmapBytes > font.size() - offset - 4)
        return false;
    g.bits = header + 4;
    return true;
}

// Everything the text routines read of the state, fetched once per call.
struct Pen {
    std::span<const uint8_t> font;
    int spaceWidth = 0;
    int extra = 0; // italic, bold and the gap after each glyph
    bool italic = false;
    bool bold = false;
    bool underline = false;
    bool edge = false;
    bool any = false; // some font is mapped

    // The advance of a character, and its glyph when it has one.
    int Advance(char16_t c, Glyph& g, bool& hasGlyph) const
    {
        hasGlyph = false;
        // A space never looks at the font, and its width does not grow with italic, bold or the
        // gap.
        if (c == u' ')
            return spaceWidth;
        // A character without a glyph takes no room, so the text closes up over it.
        if (!FindGlyph(font, c, g))
            return 0;
        hasGlyph = true;
        // A glyph with offset 1 and width 8 advances 10 in plain style and 12 when both italic and
        // bold. A negative offset can make the advance negative.
        return g.xOffset + g.width + extra;
    }
    int Advance(char16_t c) const
    {
        Glyph g;
        bool hasGlyph;
        return Advance(c, g, hasGlyph);
    }
};

// The space width the text routines use. The stored value comes from the settings file unchecked
// (and is kept as it came); no glyph advances more than a byte's width, so bounding the space there
// keeps every sum of advances and every position built from them far inside an int.
int UsedSpaceWidth(int stored) { return std::clamp(stored, -kMaxUsedSpaceWidth, kMaxUsedSpaceWidth); }

Pen CurrentPen()
{
    const UnicodeTextState& s = Loaded();
    Pen p;
    // When the selected slot is empty the pen gets an empty font: no character has a glyph, but
    // spaces keep their width.
    p.font = IsMapped(s, s.font) ? s.bytes[static_cast<size_t>(s.font)] : std::span<const uint8_t>();
    p.spaceWidth = UsedSpaceWidth(s.spaceWidth);
    p.italic = (s.style & kUnicodeItalicBits) != 0;
    p.bold = (s.style & kUnicodeBoldBits) != 0;
    p.underline = (s.style & kUnicodeUnderlineBits) != 0;
    p.edge = s.edgeShading;
    // Italic and bold each widen the glyph's room by a pixel; edge shading drops the pixel of gap
    // between glyphs.
    p.extra = (p.italic ? 1 : 0) + (p.bold ? 1 : 0) + (p.edge ? 0 : 1);
    p.any = AnyFontMapped(s);
    return p;
}

int SumAdvances(const Pen& pen, std::u16string_view text)
{
    int width = 0;
    for (char16_t c : text)
        width += pen.Advance(c);
    return width;
}

// Fonts 0 to 2 share a fixed height. For the others the first character alone decides, with '!'
// standing in when the line is empty, starts with a space or starts with a character that has no
// glyph; without a '!' either, the height is 0.
int LineHeight(const Pen& pen, std::u16string_view text)
{
    if (GetUnicodeFontIndex() <= 2)
        return kFixedLineHeight;
    Glyph g;
    if (!text.empty() && text.front() != u' ' && FindGlyph(pen.font, text.front(), g))
        return g.height + 1;
    return FindGlyph(pen.font, u'!', g) ? g.height + 1 : 0;
}

// ---- Drawing -----------------------------------------------------------------------------------

// Writes one glyph's set bits in the area (which lies inside the target's clip).
void DrawGlyph(const platform::SurfaceView& target, const platform::SurfaceRect& area, const Pen& pen, const Glyph& g,
    int x, int y, uint16_t colour)
{
    const int rowBytes = (g.width + 7) / 8;
    const uint16_t shaded = static_cast<uint16_t>((colour >> 1) & kHalveMask);
    const int top = y + g.yOffset;
    // Rows above or below the area are cut here once, so the loop only has to test columns.
    const int firstRow = std::max(0, area.top - top);
    const int endRow = std::min(g.height, area.bottom - top);
    if (firstRow >= endRow)
        return;
    // The surface gives its pitch in bytes, while `row` steps in 16-bit pixels.
    const ptrdiff_t pitch = target.PitchBytes() / 2;
    // Each row from the area's left edge; glyph column c of a row that starts at `left` is
    // row[c - lo] with lo = area.left - left, written only when it lies in [lo, hi).
    uint16_t* row = target.PixelPtr(area.left, top + firstRow);
    // Without bold or edge shading a set bit is one pixel of one colour, and a row that fits the
    // area across its whole width then needs no test per pixel.
    const bool plain = !pen.bold && !pen.edge;
    for (int r = firstRow; r < endRow; ++r, row += pitch) {
        // Italic leans the glyph one pixel for every two rows: at height 10 the top row moves 4 to
        // the right and the bottom row 0.
        const int left = x + g.xOffset + (pen.italic ? (g.height - r - 1) / 2 : 0);
        const int lo = area.left - left;
        const int hi = area.right - left;
        const uint8_t* bits = g.bits + static_cast<ptrdiff_t>(r) * rowBytes;
        const bool whole = lo <= 0 && hi >= g.width;
        bool first = true;
        for (int b = 0; b < rowBytes; ++b) {
            // Only the set bits are visited, leftmost first.
            for (unsigned byte = bits[b]; byte != 0;) {
                // For the byte 0x50 this yields bit 1 and then bit 3; clearing each bit after its
                // visit is what ends the loop.
                const int bit = std::countl_zero(static_cast<uint8_t>(byte));
                byte &= ~(0x80u >> bit);
                const int col = b * 8 + bit;
                // Bits at or beyond the width are row padding and are not drawn.
                if (col >= g.width)
                    break;
                if (plain && whole) {
                    row[col - lo] = colour;
                    continue;
                }
                if (col >= lo && col < hi)
                    row[col - lo] = pen.edge && first ? shaded : colour;
                // Cleared even when the pixel was clipped away, so the shaded pixel is the row's
                // true leftmost one and does not move to the edge of the area.
                first = false;
                // Bold repeats each pixel one column to the right, which can reach one column past
                // the glyph's width, hence its own range test.
                if (pen.bold && col + 1 >= lo && col + 1 < hi)
                    row[col + 1 - lo] = colour;
            }
        }
    }
}

void DrawUnderline(
    const platform::SurfaceView& target, const platform::SurfaceRect& area, int x, int advance, int y, uint16_t colour)
{
    const int py = y + kUnderlineRow;
    if (py < area.top || py >= area.bottom)
        return;
    // The line covers the full advance, so the pieces of neighbouring characters join. An advance
    // of 0 or less leaves an empty piece.
    const platform::SurfaceRect piece = area.Intersect({ x, py, x + advance, py + 1 });
    if (piece.Empty())
        return;
    std::fill_n(target.PixelPtr(piece.left, py), piece.Width(), colour);
}

// Draws the characters of a line; `base` is the index of the line's first character in the text the
// highlight range counts in. Returns the x after the last character.
int DrawRun(const platform::SurfaceView& target, const platform::SurfaceRect& area, const Pen& pen,
    std::u16string_view text, int x, int y, uint16_t colour, uint16_t highlightColour, int first, int last, int base)
{
    for (size_t i = 0; i < text.size(); ++i) {
        // The highlight range includes both ends. Callers pass -1, -1 for no highlight, which no
        // index can match.
        const int index = base + static_cast<int>(i);
        const uint16_t c = index >= first && index <= last ? highlightColour : colour;
        Glyph g;
        bool hasGlyph;
        const int advance = pen.Advance(text[i], g, hasGlyph);
        // With an empty area nothing is drawn, but x still moves on, so the returned position
        // stays right.
        if (hasGlyph && !area.Empty())
            DrawGlyph(target, area, pen, g, x, y, c);
        if (pen.underline && (hasGlyph || text[i] == u' '))
            DrawUnderline(target, area, x, advance, y, c);
        x += advance;
    }
    return x;
}

// ---- Wrapping ----------------------------------------------------------------------------------

// A wrapped line: the characters [start, end) of the text.
struct WrappedLine {
    int start = 0;
    int end = 0;
};

// FindUnicodeLineBreak on a text that holds no NUL.
int FindLineBreakIn(const Pen& pen, std::u16string_view text, int width)
{
    int sum = 0;
    int candidate = -1;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        // A line end wins over any remembered break, since everything before it has already
        // fitted.
        if (c == u'\n' || c == u'\r')
            return i - 1;
        // A break after the very first character is not remembered, so a candidate keeps at least
        // two characters on the line.
        if (i >= 2) {
            const char16_t previous = text[static_cast<size_t>(i - 1)];
            // A space is a break of its own; the CJK rule is asked about the other pairs.
            if (c == u' ' || (previous != u' ' && IsLineBreakAllowed(previous, c)))
                candidate = i - 1;
        }
        sum += pen.Advance(c);
        if (sum > width) {
            if (candidate >= 0)
                return candidate;
            // With no remembered break the line is cut before the character that overflowed. If
            // that is the first character the result is -2, and the whole rest stays on one line.
            return i == 0 ? -2 : i - 1;
        }
    }
    return -2;
}

// Returns at least one line, even for empty text, and text that ends in a line end gets an empty
// last line. Callers cut the text at its NUL first, because the last line runs to the end of what
// was passed.
std::vector<WrappedLine> WrapLines(std::u16string_view text, int width)
{
    std::vector<WrappedLine> lines;
    const int n = static_cast<int>(text.size());
    const Pen pen = CurrentPen();
    // Each line's search looks at the rest of the text up to its first NUL. That NUL is found once,
    // not once a line: a long text would be read to its end for every line of it.
    size_t nul = text.find(u'\0');
    int pos = 0;
    for (;;) {
        // Looks for the next NUL only once the known one lies behind the current position.
        if (nul != std::u16string_view::npos && nul < static_cast<size_t>(pos))
            nul = text.find(u'\0', static_cast<size_t>(pos));
        const size_t restLength = nul == std::u16string_view::npos ? std::u16string_view::npos : nul - pos;
        const int k = FindLineBreakIn(pen, text.substr(static_cast<size_t>(pos), restLength), width);
        if (k < -1) {
            lines.push_back({ pos, n });
            return lines;
        }
        lines.push_back({ pos, pos + k + 1 });
        pos += k + 1;
        // k is -1 only for a line end at the very start, which the drop below consumes, so every
        // round takes at least one character.
        if (pos < n) {
            const char16_t c = text[static_cast<size_t>(pos)];
            // One space or one line end is dropped at a break, and "\r\n" counts as one. A second
            // space therefore starts the next line, and a second line end makes an empty line.
            // Line starts thus skip indexes, which the caret code has to fill in.
            if (c == u' ' || c == u'\n' || c == u'\r') {
                ++pos;
                if (c == u'\r' && pos < n && text[static_cast<size_t>(pos)] == u'\n')
                    ++pos;
            }
        }
    }
}

// Caps how much of a line is drawn and measured; the line's end itself stays put, so the next line
// still starts in the right place.
std::u16string_view LineText(std::u16string_view text, const WrappedLine& line)
{
    const int length = std::min(line.end - line.start, kUnicodeMaxLineText);
    return text.substr(static_cast<size_t>(line.start), static_cast<size_t>(length));
}

void DrawWrapped(const platform::SurfaceView& target, int width, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip, bool centred, uint16_t highlightColour, int first, int last)
{
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    // Cut before wrapping, so that the line indexes and the highlight range count in the same
    // text.
    text = CutAtNul(text);
    const platform::SurfaceRect area = clip.Intersect(target.Clip());
    int top = y;
    for (const WrappedLine& line : WrapLines(text, width)) {
        const std::u16string_view piece = LineText(text, line);
        // A line wider than `width` gives a negative half and starts left of x, overhanging both
        // sides about equally.
        const int lineX = centred ? x + (width - SumAdvances(pen, piece)) / 2 : x;
        // Passing line.start as the base lets a highlight run on across line breaks.
        DrawRun(target, area, pen, piece, lineX, top, colour, highlightColour, first, last, line.start);
        top += LineHeight(pen, piece);
    }
}

// The caret position of every index 0..n of the wrapped text.
std::vector<TextCaret> CaretPositions(const Pen& pen, std::u16string_view text, int width)
{
    std::vector<CaretLine> lines;
    // Heights come from the same capped text as in DrawWrapped, so carets line up with the drawn
    // lines. The indent is 0 and centring is not taken into account: x counts from the line's own
    // left.
    for (const WrappedLine& l : WrapLines(text, width))
        lines.push_back({ l.start, l.end, 0, LineHeight(pen, LineText(text, l)) });
    // Characters past the part of a line that is measured add nothing.
    return CaretPositionsOfLines(static_cast<int>(text.size()), lines, [&](const CaretLine& line, int i) {
        return i - line.start < kUnicodeMaxLineText ? pen.Advance(text[static_cast<size_t>(i)]) : 0;
    });
}

} // namespace

// ---- Fonts and state -----------------------------------------------------------------------------

void LoadUnicodeFonts()
{
    UnicodeTextState& s = State();
    for (int i = 0; i < kUnicodeFontCount; ++i) {
        const size_t slot = static_cast<size_t>(i);
        // Skips slots that already hold bytes, so fonts supplied before the first load are kept
        // and repeated calls map only what is absent.
        if (!s.bytes[slot].empty())
            continue;
        const std::string name = i == 0 ? "unifont.mul" : "unifont" + std::to_string(i) + ".mul";
        auto file = std::make_unique<CMappedFile>(data::MakeDataFilePath(name).c_str());
        if (file->Map(false)) {
            // The view stays valid after the move below, because moving the unique_ptr does not
            // move the file object it points to.
            s.bytes[slot] = file->Bytes();
            s.files[slot] = std::move(file);
        }
    }
    // Set even when no file could be mapped, so absent fonts are not looked for again on every
    // text call.
    s.loaded = true;
}

void UnloadUnicodeFonts()
{
    UnicodeTextState& s = State();
    // The views go before the mappings they point into. Bytes supplied by a caller are forgotten
    // as well, while the selected font, style and space width stay.
    s.bytes = {};
    for (auto& file : s.files)
        file.reset();
    s.loaded = false;
}

bool AreUnicodeFontsLoaded() { return State().loaded; }

// The bytes are viewed and not copied, so the caller must keep them alive until the slot is
// replaced or unloaded. An empty span empties the slot, and a slot number out of range is ignored.
void UseUnicodeFontBytes(int slot, std::span<const uint8_t> bytes)
{
    if (slot < 0 || slot >= kUnicodeFontCount)
        return;
    UnicodeTextState& s = State();
    s.files[static_cast<size_t>(slot)].reset();
    s.bytes[static_cast<size_t>(slot)] = bytes;
}

void SelectUnicodeFont(int font)
{
    UnicodeTextState& s = Loaded();
    const int language = GetLanguageIndex();
    // Under these two language indexes only fonts 0 to 2 can be selected.
    if ((language == 1 || language == 2) && font > 2)
        font = 0;
    // Falls back to font 0 without checking that slot, so the index is in range but its font may
    // still be empty.
    s.font = IsMapped(s, font) ? font : 0;
}

int GetUnicodeFontIndex() { return State().font; }
uint32_t GetUnicodeTextStyle() { return State().style; }
bool GetUnicodeEdgeShading() { return State().edgeShading; }
// Gives the width as it was stored; the text routines use the value bounded by UsedSpaceWidth.
int GetUnicodeSpaceWidth() { return State().spaceWidth; }

void SetUnicodeSpaceWidth(int pixels)
{
    // The width comes from the settings file and is set again for every text measured, so a bad value
    // is reported once, not on every frame.
    static std::set<int> reported;
    // insert reports true only the first time a value is seen, so each different bad width gets
    // one message. The width is stored either way.
    if ((pixels < 1 || pixels > 20) && reported.insert(pixels).second)
        platform::ShowPlainMessageBox("Unreasonable width of space character.", "");
    State().spaceWidth = pixels;
}

void SetUnicodeEdgeShading(bool on) { State().edgeShading = on; }

// Remembers the current font and style for PopUnicodeTextStyle, then picks a font from the new
// style: 0x2 gives font 2 whatever else is set, none of the bits in 0x0704 gives font 1, and the
// rest font 0. So style 0 selects font 1, 0x4 font 0 and 0x6 font 2.
void PushUnicodeTextStyle(uint32_t style)
{
    UnicodeTextState& s = Loaded();
    s.savedFont = s.font;
    s.savedStyle = s.style;
    s.style = style;
    int font = 0;
    if (style & 0x2)
        font = 2;
    else if (!(style & 0x0704))
        font = 1;
    s.font = IsMapped(s, font) ? font : 0;
}

void PopUnicodeTextStyle()
{
    UnicodeTextState& s = State();
    // Goes through SelectUnicodeFont, so the saved font is checked again against the language and
    // the mapped slots and may come back as 0.
    SelectUnicodeFont(s.savedFont);
    s.style = s.savedStyle;
}

// Also overwrites the saved pair, so a pop without a push afterwards asks for the font selected
// now and leaves the style at 0.
void ResetUnicodeTextStyle()
{
    UnicodeTextState& s = State();
    s.style = 0;
    s.savedStyle = 0;
    s.savedFont = s.font;
}

bool IsUnicodeItalic() { return (State().style & kUnicodeItalicBits) != 0; }
bool IsUnicodeBold() { return (State().style & kUnicodeBoldBits) != 0; }
bool IsUnicodeUnderline() { return (State().style & kUnicodeUnderlineBits) != 0; }
// The alignment bits are only reported here; the drawing routines ignore them and take centring as
// an argument.
bool IsUnicodeAlignRight() { return (State().style & kUnicodeAlignRightBit) != 0; }
bool IsUnicodeAlignCentre() { return (State().style & kUnicodeAlignCentreBit) != 0; }

// ---- Glyphs and measuring ------------------------------------------------------------------------

const uint8_t* GetUnicodeGlyph(char16_t character, int& xOffset, int& yOffset, int& width, int& height)
{
    const Pen pen = CurrentPen();
    xOffset = yOffset = width = height = 0;
    // A space returns null but still sets a width, so null alone does not mean that the character
    // takes no room.
    if (character == u' ') {
        width = pen.spaceWidth;
        return nullptr;
    }
    Glyph g;
    if (!FindGlyph(pen.font, character, g))
        return nullptr;
    xOffset = g.xOffset;
    yOffset = g.yOffset;
    // This is the bare bitmap width, without the offset, style and gap that GetUnicodeCharAdvance
    // adds. The returned bits belong to the font slot.
    width = g.width;
    height = g.height;
    return g.bits;
}

bool HasUnicodeGlyph(char16_t character)
{
    Glyph g;
    // A space counts as present even when no font is mapped.
    return character == u' ' || FindGlyph(CurrentPen().font, character, g);
}

int GetUnicodeCharAdvance(char16_t character)
{
    const Pen pen = CurrentPen();
    return pen.any ? pen.Advance(character) : 0;
}

int MeasureUnicodeTextWidth(std::u16string_view text)
{
    const Pen pen = CurrentPen();
    return pen.any ? SumAdvances(pen, CutAtNul(text)) : 0;
}

int MeasureUnicodeTextPrefix(int count, std::u16string_view text)
{
    const Pen pen = CurrentPen();
    if (!pen.any || count <= 0)
        return 0;
    text = CutAtNul(text);
    // The count is known to be positive here, so the cast to size_t keeps its value; a count past
    // the end measures the whole text.
    return SumAdvances(pen, text.substr(0, std::min(text.size(), static_cast<size_t>(count))));
}

void MeasureUnicodeText(std::u16string_view text, int& width, int& height, int& third)
{
    // `third` stays 0 on every path. The text is measured as a single line, with no breaks
    // applied.
    width = height = third = 0;
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    text = CutAtNul(text);
    width = SumAdvances(pen, text);
    height = LineHeight(pen, text);
}

void DrawUnicodeText(const platform::SurfaceView& target, std::u16string_view text, int x, int y, uint16_t colour,
    const platform::SurfaceRect& clip)
{
    DrawUnicodeTextHighlighted(target, text, x, y, colour, clip, colour, -1, -1);
}

void DrawUnicodeTextHighlighted(const platform::SurfaceView& target, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip, uint16_t highlightColour, int first, int last)
{
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    // The text is one line starting at index 0, so the highlight range counts from its first
    // character.
    DrawRun(target, clip.Intersect(target.Clip()), pen, CutAtNul(text), x, y, colour, highlightColour, first, last, 0);
}

void DrawUnicodeTextEllipsis(const platform::SurfaceView& target, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip)
{
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    text = CutAtNul(text);
    const platform::SurfaceRect area = clip.Intersect(target.Clip());
    // The clip passed in decides whether the text is shortened; the target's own clip only cuts
    // pixels.
    if (SumAdvances(pen, text) <= clip.right - x) {
        DrawRun(target, area, pen, text, x, y, colour, colour, -1, -1, 0);
        return;
    }
    const int dotsWidth = 3 * pen.Advance(u'.');
    for (size_t i = 0; i < text.size(); ++i) {
        const int advance = pen.Advance(text[i]);
        // A character is drawn only if three dots still fit after it. With letters 8 wide, dots 3
        // and room for 40, the fourth letter would need 24 + 8 + 9 = 41, so "abcdefg" becomes
        // "abc...".
        if (x + advance + dotsWidth > clip.right) {
            // No more dots are drawn than there are characters left to replace.
            const size_t dots = std::min<size_t>(3, text.size() - i);
            DrawRun(target, area, pen, std::u16string_view(u"...", dots), x, y, colour, colour, -1, -1, 0);
            return;
        }
        x = DrawRun(target, area, pen, text.substr(i, 1), x, y, colour, colour, -1, -1, 0);
    }
}

// ---- Wrapping --------------------------------------------------------------------------------------

int FindUnicodeLineBreak(std::u16string_view text, int width)
{
    // The result follows FindLineBreakIn: the last index on the line, -1 for a line end at the
    // start, -2 for no break.
    return FindLineBreakIn(CurrentPen(), CutAtNul(text), width);
}

void MeasureWrappedUnicodeText(std::u16string_view text, int width, int& widest, int& totalHeight, int& third)
{
    widest = totalHeight = third = 0;
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    text = CutAtNul(text);
    for (const WrappedLine& line : WrapLines(text, width)) {
        const std::u16string_view piece = LineText(text, line);
        // Measures the same capped pieces that DrawWrapped draws, so the size matches the drawing
        // for the same width and state.
        widest = std::max(widest, SumAdvances(pen, piece));
        totalHeight += LineHeight(pen, piece);
    }
}

void DrawWrappedUnicodeText(const platform::SurfaceView& target, int width, std::u16string_view text, int x, int y,
    uint16_t colour, const platform::SurfaceRect& clip, bool centred)
{
    DrawWrapped(target, width, text, x, y, colour, clip, centred, colour, -1, -1);
}

void DrawWrappedUnicodeTextHighlighted(const platform::SurfaceView& target, int width, std::u16string_view text, int x,
    int y, uint16_t colour, const platform::SurfaceRect& clip, bool centred, uint16_t highlightColour, int first,
    int last)
{
    DrawWrapped(target, width, text, x, y, colour, clip, centred, highlightColour, first, last);
}

int CountUnicodeCharsFitting(std::u16string_view text, int width)
{
    const Pen pen = CurrentPen();
    text = CutAtNul(text);
    if (!pen.any || text.empty())
        return 0;
    int remaining = width - pen.Advance(text[0]);
    if (remaining <= 0)
        return 0;
    int count = 1;
    for (; count < static_cast<int>(text.size()); ++count) {
        const int advance = pen.Advance(text[static_cast<size_t>(count)]);
        // The characters must add up to less than the width, not equal it: at width 24 with
        // advances of 8, two fit and the third is refused.
        if (advance >= remaining)
            break;
        remaining -= advance;
    }
    return count;
}

void GetWrappedUnicodeCharPos(int index, std::u16string_view text, int width, int& x, int& y)
{
    x = y = 0;
    const Pen pen = CurrentPen();
    if (!pen.any)
        return;
    text = CutAtNul(text);
    const std::vector<TextCaret> carets = CaretPositions(pen, text, width);
    // There is one caret more than there are characters, so an index equal to the length is valid
    // and gives the end of the text.
    const TextCaret& c = carets[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(text.size())))];
    x = c.x;
    y = c.y;
}

int CountUnicodeCharsInBox(std::u16string_view text, int width, int maxX, int maxY)
{
    const Pen pen = CurrentPen();
    if (!pen.any)
        return 0;
    text = CutAtNul(text);
    // Carets sit at the top of their line, so a line counts as soon as its top is at or above
    // maxY, even if its lower part reaches below.
    return CountCaretsInBox(CaretPositions(pen, text, width), maxX, maxY);
}
