/*
 * Holds the working parts that book windows with two-page spreads share: set-up, page turns, hit
 * test, mouse handling and drawing into the pages. The functions keep no state of their own; it
 * lives in the CBookGump passed in and in a dragging flag that the caller owns and lends by
 * reference. PressMagicBook starts the click count, moves go through MagicBookDragLeaves, and
 * ReleaseMagicBook and TickMagicBook then settle whether the press was a double click, a single
 * click or a drag. The page turns keep current on the odd left page, so a spread shows current and
 * current + 1.
 */
#include "gumps/character/magic_book.h"

#include <algorithm>
#include <cstdlib>

#include "audio/sound_effects.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/mouse_input.h"
#include "gumps/character/icon_gump.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/world_helpers.h"

namespace {

constexpr int kMagicBookNextCornerArt = 2236;
constexpr int kMagicBookCornerY = 8;
constexpr int kMagicBookListFont = 9;
constexpr int kMagicBookMarkedHue = 33;
// Tested per axis with >, so a pointer moved by (4, 4) is still a click, while (5, 0) takes the
// entry out.
constexpr int kMagicBookDragThreshold = 4;
// With the pointer at (300, 200) a new icon is placed at (280, 180), so the pointer lies inside it
// rather than on its corner.
constexpr int kMagicBookIconGrabOffset = 20;

} // namespace

void SetUpMagicBook(CBookGump& book, int bookArt, int minimisedArt, int px, int py)
{
    const ArtSize open = GumpArtSize(bookArt);
    book.width = open.width;
    book.height = open.height + 20;
    book.rowPitch = book.width;
    book.AllocateFrame(0, book.width, book.height);
    const ArtSize small = GumpArtSize(minimisedArt);
    book.minimisedWidth = small.width;
    book.minimisedHeight = small.height;
    // Just the minimised picture is drawn here, once; frame 0 is left to the book's own Render,
    // which the page turns call again.
    if (GumpImage* picture = book.AllocateFrame(1, small.width, small.height))
        DrawBookArt(*picture, minimisedArt, 0, 0);
    // The size must be known by now, as centring uses it: a 400 pixel book in an 800 pixel game
    // window starts 200 pixels in. A py of -1 is centred only together with px; beside a real px
    // it is taken as a coordinate.
    if (px == -1) {
        px = BackBuffer().viewOffsetX + (GetGameWindowWidth() - book.width) / 2;
        if (py == -1)
            py = BackBuffer().viewOffsetY + (GetGameWindowHeight() - book.height) / 2;
    }
    book.x = book.savedX = book.iconX = px;
    book.y = book.savedY = book.iconY = py;
    book.current = 1;
    CButtonGump* minimise = CButtonGump::CButtonGumpWithSize(
        3, 100, 21, 118, CButtonGump::kPush, 0, static_cast<GumpCallback>(&CGump::Minimise), false);
    minimise->pixelExactHit = false;
    minimise->AddToParent(&book);
}

void DrawMagicBookSpread(CBookGump& book, GumpImage& frame, int bookArt)
{
    DrawBookArt(frame, bookArt, 0, 0);
    // The corners go on top of the book art and follow the limits of the page turns. With 8 pages,
    // spread 1 has no left corner, and spread 7 no right one, because 7 + 1 is not below 8.
    if (book.current > 1)
        DrawBookArt(frame, kMagicBookPrevCornerArt, kMagicBookPrevCornerX, kMagicBookCornerY);
    if (book.current + 1 < book.pageCount)
        DrawBookArt(frame, kMagicBookNextCornerArt, kMagicBookNextCornerX, kMagicBookCornerY);
}

// Tests the corner's rectangle, whether or not the spread shows the corner; the turn functions
// keep the page limits themselves.
bool OnMagicBookPrevCorner(int px, int py)
{
    return InsideBookArt(kMagicBookPrevCornerArt, kMagicBookPrevCornerX, kMagicBookCornerY, px, py);
}

bool OnMagicBookNextCorner(int px, int py)
{
    return InsideBookArt(kMagicBookNextCornerArt, kMagicBookNextCornerX, kMagicBookCornerY, px, py);
}

void TurnMagicBookTo(CBookGump& book, int page)
{
    // Page 6 opens spread 5, and page 0 becomes -1 and is raised to 1. No upper limit is applied
    // here, so the caller passes a page the book has.
    book.current = static_cast<uint16_t>(std::max(MakeOddPage(page), 1));
    book.Render();
}

void TurnMagicBookForward(CBookGump& book)
{
    if (book.current + 1 < book.pageCount)
        book.current = static_cast<uint16_t>(book.current + 2);
    book.Render();
    PlaySound(CBookGump::kBookSound, 0, 0, 0, 0, 0);
}

void TurnMagicBookBack(CBookGump& book)
{
    // The test keeps the unsigned page number from wrapping below zero: 3 goes to 1, and 1 stays,
    // with the redraw and the sound still following.
    if (book.current >= 2)
        book.current = static_cast<uint16_t>(book.current - 2);
    book.Render();
    PlaySound(CBookGump::kBookSound, 0, 0, 0, 0, 0);
}

bool MagicBookContainsPoint(const CBookGump& book, int px, int py)
{
    if (book.noHit || px < 0 || py < 0)
        return false;
    const GumpImage* frame = book.GetFrame(book.minimised ? 1 : 0);
    return frame && frame->At(px, py) != 0;
}

// ---- The mouse ----------------------------------------------------------------------------------------------

void PressMagicBook(CBookGump& book, int px, int py)
{
    book.buttonDown = 1;
    book.pressX = px;
    book.pressY = py;
    book.BringToFront();
    CountPress(book.clickStage, book.pressTime);
}

bool MagicBookDragLeaves(CBookGump& book, bool onEntry, int px, int py)
{
    if (!book.buttonDown)
        return false;
    if (!onEntry) {
        // The press point is not updated after a move: coordinates are relative to the book, so
        // once the book has moved, the pointer is over the press point again.
        if (px != book.pressX || py != book.pressY)
            book.MoveBy(px - book.pressX, py - book.pressY, true);
        return false;
    }
    return std::abs(px - book.pressX) > kMagicBookDragThreshold || std::abs(py - book.pressY) > kMagicBookDragThreshold;
}

void TakeEntryOutOfBook(
    CBookGump& book, int32_t& dragging, CIconGump* open, CIconGump* (*make)(int x, int y, int entry), int entry)
{
    CIconGump* icon = open;
    if (icon) {
        icon->BringToFront();
    } else {
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        icon = make(hx - kMagicBookIconGrabOffset, hy - kMagicBookIconGrabOffset, entry);
        icon->AddToParent(nullptr);
    }
    // The book's press is cleared before the icon takes the drag, so a later tick or release finds
    // no click to answer.
    book.buttonDown = 0;
    book.clickStage = 0;
    dragging = 0;
    icon->TakeOverDrag();
}

void ReleaseMagicBook(CBookGump& book, int32_t& dragging, int px, int py)
{
    book.buttonDown = 0;
    bool doubleClick = false;
    if (dragging) {
        dragging = 0;
        book.clickStage = 0;
    } else if (book.clickStage == 2) {
        book.clickStage = 0;
        doubleClick = true;
    }
    // The click state is reset and the capture given back before OnDoubleClick runs, and the book
    // is not touched after it.
    ReleaseMouseCaptureOf(&book);
    if (doubleClick)
        book.OnDoubleClick(px, py);
}

void TickMagicBook(CBookGump& book, int32_t& dragging)
{
    if (book.clickStage != 1 || platform::GetTickCount32() - book.pressTime <= platform::GetDoubleClickTime())
        return;
    book.clickStage = 0;
    // With a double-click time of 500 ms, a press at 1000 is settled from 1501 on. The dragging
    // flag set here makes the release end the drag without counting a click.
    if (book.buttonDown)
        dragging = 1;
    else
        book.OnSingleClick(book.pressX, book.pressY);
}

// ---- Drawing into the pages ---------------------------------------------------------------------------------

int MakeOddPage(int page) { return page % 2 == 0 ? page - 1 : page; }

BookTextMetrics MeasureBookText(int baselineFont)
{
    BookTextMetrics m;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(baselineFont, "Aq", w, h, baseline);
    // Saved now because the second measurement, for the list font, overwrites baseline.
    m.baseline = baseline;
    MeasureAsciiText(kMagicBookListFont, "Aq", w, h, baseline);
    m.lineHeight = std::max(h, 1);
    return m;
}

bool InsideBookArt(int artId, int left, int top, int px, int py)
{
    const ArtSize size = GumpArtSize(artId);
    return px >= left && py >= top && px < left + size.width && py < top + size.height;
}

void DrawBookArt(GumpImage& frame, int artId, int x, int y, bool marked)
{
    SpanRoutine span = SpanCopyNonZero;
    if (marked) {
        // The hue must be set before drawing, and it is passed one lower than the constant: 33
        // goes in as 32.
        SetCurrentHue(kMagicBookMarkedHue - 1);
        span = SpanHueNonZero;
    }
    DrawGumpArt(span, artId, x, y, frame.View());
}

void DrawBookText(GumpImage& frame, int font, int hue, int x, int y, std::string_view text)
{
    DrawAsciiText(x, y, font, hue, text, frame.View(), { 0, 0, frame.width, frame.height });
}

int DrawBookTextWrapped(GumpImage& frame, int font, int hue, int x, int y, int width, std::string_view text)
{
    return DrawAsciiTextWrapped(
        x, y, font, hue, text, std::max(width, 1), frame.View(), { 0, 0, frame.width, frame.height }, 0, 0, false);
}
