#pragma once
// CHtmlDocument: a 16-bit text in a small HTML-like markup, turned into styled runs, laid out to a
// width and drawn with the Unicode text routines. Drawing records where the links are, so a click
// can be answered afterwards; caret questions are answered for the first run (an editable document
// holds one run of plain text).
//
// The markup: TITLE and BODY (TEXT, BGCOLOR, LINK, VLINK, TOPMARGIN, BOTTOMMARGIN, LEFTMARGIN,
// RIGHTMARGIN) in a header, then BASEFONT (SIZE, COLOR), STRONG, CENTER, SMALL, BIG, DIV and P
// (ALIGN), BQ, BR, EM, H1 to H6, B, I, U and A (INT, NAME, HREF). Tag names are matched without
// regard to case and by prefix, in that order; a backslash makes the next character literal;
// anything else between "<" and ">" is skipped. Lines are 18 pixels apart.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/back_buffer.h"

// Text made to read as itself in markup: every '<' and every backslash gets a backslash before it,
// the markup's mark for a literal character.
std::u16string EscapeMarkup(std::u16string_view text);

// Behaviour flags of a document (a rich-text view hands its own flag word on unchanged).
inline constexpr int32_t kHtmlIgnoreLineBreaks = 0x1;
inline constexpr int32_t kHtmlNoCaret = 0x2;
inline constexpr int32_t kHtmlNoWrap = 0x8;
inline constexpr int32_t kHtmlEllipsis = 0x10;
inline constexpr int32_t kHtmlPlainText = 0x20;
inline constexpr int32_t kHtmlNoLinks = 0x40;
inline constexpr int32_t kHtmlShrinkToFit = 0x100;
inline constexpr int32_t kHtmlFirstRunOnly = 0x400;
inline constexpr int32_t kHtmlAllBold = 0x800;
inline constexpr int32_t kHtmlAllItalic = 0x1000;
inline constexpr int32_t kHtmlShadow = 0x4000;
inline constexpr int32_t kHtmlOutline = 0x8000;

// Style bits of a run; the Unicode text routines read the same bits.
inline constexpr uint32_t kHtmlSmall = 0x2;
inline constexpr uint32_t kHtmlBig = 0x4;
inline constexpr uint32_t kHtmlItalic = 0x8;
inline constexpr uint32_t kHtmlBold = 0x10;
inline constexpr uint32_t kHtmlUnderline = 0x20;
inline constexpr uint32_t kHtmlEmphasis = 0x40;
inline constexpr uint32_t kHtmlStrong = 0x80;
inline constexpr uint32_t kHtmlH1 = 0x100; // H2 to H6 follow as 0x200 .. 0x2000
inline constexpr uint32_t kHtmlHeadingBits = 0x3F00;
inline constexpr uint32_t kHtmlAlignRight = 0x4000;
inline constexpr uint32_t kHtmlAlignCentre = 0x8000;
inline constexpr uint32_t kHtmlLink = 0x10000;

struct HtmlRun {
    std::u16string text; // may hold line breaks (10)
    int32_t colour = -1; // 15-bit colour; -1 = the document's text colour
    uint32_t style = 0;
    int32_t link = -1; // index into the links; -1 = none
    int32_t indent = 0; // pixels added to the left margin
};

struct HtmlLinkArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct HtmlLink {
    std::u16string name; // NAME
    std::u16string target; // HREF
    bool internal = false; // INT was present
    bool visited = false;
    int32_t anchorY = -1; // document y of the link's first line; -1 until drawn
    std::vector<HtmlLinkArea> areas; // buffer coordinates, one per drawn line segment
};

// The links followed so far, shared by every document: a ring of the last 500 targets.
struct HtmlLinkHistory {
    static constexpr int kSize = 500;
    std::array<std::u16string, kSize> entries;
    int32_t count = 0; // targets appended so far
    int32_t current = -1; // where Back goes: after a followed link, the page before it
};
HtmlLinkHistory& GetHtmlLinkHistory();
// Appends a target in slot count mod 500, replacing the one there once the ring is full.
void AppendHtmlLinkHistory(std::u16string_view target);
void ClearHtmlLinkHistory();

class CHtmlDocument {
public:
    static constexpr int kMaxRuns = 2000;
    static constexpr int kMaxLinks = 500;
    static constexpr int kMaxLinkAreas = 50;
    static constexpr int kMaxTitle = 256;
    // NAME and HREF values keep at most this many characters.
    static constexpr size_t kMaxAttributeText = 256;
    static constexpr int kLineHeight = 18;
    // Tags opened inside one another deeper than this are skipped as unknown tags.
    static constexpr int kMaxNesting = 1024;

    // Parses the header (unless flags 0x20 or 0x40), then the markup (or, with flag 0x20, takes the
    // whole text as one run). A zero unit ends the text early.
    CHtmlDocument(std::u16string_view text, int32_t flags, int32_t textColour);

    // Deletes all runs and links and zeroes the margins and colours.
    void Clear();
    // Lays the text out at `width` without drawing: the widest line (its right end, from the text
    // area's left) and the height Draw would answer. startX > 0 starts the first line there instead
    // of at its alignment; `skip` leaves out that many leading characters; with `password` every
    // character is measured as '*'.
    void Measure(int width, int& widest, int& height, int startX, int skip, bool password);
    // Draws into `height` rows of `pitch` pixels, inside `clip` (the buffer when null); the text is
    // laid out to the clip's width and scrolled up by scrollY. Caret and selection end are character
    // indexes of the first run (-1 = none). With `fill` the clip is first filled with the background
    // colour. Answers the document height: the margins + the first line's top to the last line's top
    // + 18; 0 when there is nothing to draw or no Unicode font can be loaded.
    int Draw(uint16_t* pixels, int pitch, int height, const platform::SurfaceRect* clip, int scrollY, int caret,
        int selectionEnd, bool fill);
    // The link under a buffer point (from the last drawing): -1 for none or an empty target; a
    // "#name" target gives the anchor y of the link with that NAME (-1 when none); a "?..." target
    // goes to the help system and gives -1; any other target is copied to `target`, appended to the
    // link history, and the answer is the link's INT flag (0 or 1).
    int32_t FollowLinkAt(int x, int y, std::u16string& target);
    // The index (in the first run) of the character under the point, or of its line's end when the
    // point lies past it; -1 with flag 0x2 or without a run.
    int CharIndexAt(int x, int y, const platform::SurfaceRect& clip, int scrollY);
    // Where the caret before character `index` of the first run is drawn (x, and the line's top y);
    // false with flag 0x2 or without a run.
    bool CaretPosition(int index, int& x, int& y, const platform::SurfaceRect& clip, int scrollY);

    // The first run (the editable text), or null.
    HtmlRun* FirstRun() { return runs.empty() ? nullptr : &runs.front(); }
    // Stores a run of the text; ignored when the text is empty or 2000 runs exist (the first run
    // past them reports one error line). Flags 0x800 and 0x1000 add bold and italic.
    void AddRun(std::u16string_view text, uint32_t style, int32_t colour, int32_t link, int32_t indent);

    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t leftMargin = 0;
    int32_t textColour = 0;
    int32_t backgroundColour = 0;
    int32_t linkColour = 0;
    int32_t visitedLinkColour = 0x7C00;
    int32_t flags = 0;
    std::u16string title;
    std::vector<HtmlRun> runs;
    std::vector<HtmlLink> links;

private:
    // Header and markup parsing (html_markup.cpp).
    std::u16string_view ParseHeader(std::u16string_view text);
    void ParseMarkup(std::u16string_view text);
    void ReportDropped(const char* what);

    bool reportedDrop_ = false;
};
