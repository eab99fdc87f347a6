#pragma once
// Caret positions in wrapped text, shared by both font kinds: where each character index of a text
// sits once the text is broken into lines.

#include <span>
#include <vector>

struct TextCaret {
    int x = 0;
    int y = 0;
};

// A wrapped line: the characters [start, end) of the text, `lead` pixels in from the line's left (an
// indent), `height` pixels high.
struct CaretLine {
    int start = 0;
    int end = 0;
    int lead = 0;
    int height = 0;
};

// The caret of every index 0..length: within a line, x = lead + the advances of the characters before
// it on that line (advance(line, index)), y = the heights of the lines above. Indexes between two
// lines (a dropped break character) sit at the end of the line before; indexes past the last line at
// its end.
template <typename Advance>
std::vector<TextCaret> CaretPositionsOfLines(int length, std::span<const CaretLine> lines, Advance advance)
{
    std::vector<TextCaret> carets(static_cast<size_t>(length) + 1);
    int top = 0;
    int next = 0; // the first index without a position yet
    for (const CaretLine& line : lines) {
        for (; next < line.start; ++next)
            carets[static_cast<size_t>(next)] = carets[static_cast<size_t>(next - 1)];
        int x = line.lead;
        for (int i = line.start; i < line.end; ++i) {
            carets[static_cast<size_t>(i)] = { x, top };
            x += advance(line, i);
        }
        carets[static_cast<size_t>(line.end)] = { x, top };
        next = line.end + 1;
        top += line.height;
    }
    for (; next <= length && next > 0; ++next)
        carets[static_cast<size_t>(next)] = carets[static_cast<size_t>(next - 1)];
    return carets;
}

// The largest count (from the whole text down to 1) whose caret lies at or left of maxX and at or
// above maxY; 0 when none does.
inline int CountCaretsInBox(std::span<const TextCaret> carets, int maxX, int maxY)
{
    for (int count = static_cast<int>(carets.size()) - 1; count > 0; --count) {
        const TextCaret& c = carets[static_cast<size_t>(count)];
        if (c.x <= maxX && c.y <= maxY)
            return count;
    }
    return 0;
}
