/*
 * Shows a pop-up list and turns a mouse pick into a new value for a linked input field. Items live
 * in two parallel arrays of ids and texts, and a scrolling box maps its rows to them through
 * firstShown. Captured moves set hoveredItem, the wheel and the mouse tick shift firstShown, and
 * Draw renders the box anew, so a change of state needs no redraw request. A release or a press
 * ends in PickAndClose, which fills the field, tells the field's parent and deletes the box. The
 * Ex form shares all this but paints a frame of given size and marks the hovered item by hue.
 */
#include "gump/list_box.h"

#include <algorithm>

#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"

namespace {

constexpr int kUpArrowArt = 2435;
constexpr int kDownArrowArt = 2437;
constexpr int kHighlightBarArt = 5109;
constexpr int kTextInset = 6;

// Measures one fixed sample, so rows line up whatever letters their own texts hold.
int Baseline(int font)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, "Aq", w, h, baseline);
    return baseline;
}

// The strip's art has one width, but a long entry widens the box beyond it. The strip is drawn at
// the art's width and spread to the box's: its left half against the left edge, its right half
// against the right edge and its middle column repeated between, so the frame spans the whole box
// and every entry, inset from the box's left edge, lies inside it.
void DrawStripAcrossBox(int artId, int artWidth, GumpImage& image)
{
    if (artWidth <= 0)
        return;
    if (artWidth >= image.width) {
        DrawVerticalGumpArtStrip(artId, 3, image.View(), 0, 0);
        return;
    }
    GumpImage strip(artWidth, image.height);
    DrawVerticalGumpArtStrip(artId, 3, strip.View(), 0, 0);
    // With art 100 wide in a box of 160, left is 50 and rightStart 110: columns 0 to 49 are
    // copied, 50 to 109 repeat art column 50, and 110 to 159 take art columns 50 to 99. An odd
    // width gives its spare column to the right half.
    const int left = artWidth / 2;
    const int rightStart = image.width - (artWidth - left);
    for (int py = 0; py < image.height; ++py) {
        const uint16_t* from = strip.pixels.data() + static_cast<size_t>(py) * artWidth;
        uint16_t* to = image.pixels.data() + static_cast<size_t>(py) * image.width;
        for (int px = 0; px < image.width; ++px)
            to[px] = from[px < left ? px : (px < rightStart ? left : px - (image.width - artWidth))];
    }
}

} // namespace

CListBoxControl::CListBoxControl(int px, int py, int art, int fontNumber, int hueNumber, int rows)
{
    debugName = "ListBoxControl gump";
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    artId = art;
    font = static_cast<uint16_t>(fontNumber);
    hue = static_cast<uint16_t>(hueNumber);
    // A negative row count acts as 0, the form that grows with its items instead of scrolling.
    visibleRows = std::max(rows, 0);
    scrolling = visibleRows != 0;
    const ArtSize top = GumpArtSize(art);
    width = top.width;
    height = top.height + GumpArtSize(art + 4).height;
    rowPitch = width;
    visible = false;
    frames.resize(1);
}

void CListBoxControl::AddItem(int32_t id, std::string_view text)
{
    if (itemCount >= kMaxItems)
        return;
    // find gives npos when the text holds no NUL, so min then leaves the other two limits to
    // decide.
    text = text.substr(0, std::min({ text.find('\0'), kMaxItemText, text.size() }));
    ids_[static_cast<size_t>(itemCount)] = id;
    texts_[static_cast<size_t>(itemCount)] = std::string(text);
    ++itemCount;
    // With 12 visible rows the first 12 items add 14 pixels each; later ones only lengthen the
    // range to scroll through.
    if (!scrolling || itemCount <= visibleRows)
        height += kRowHeight;
    if (y < 0)
        y = 0;
    int textWidth = 0, textHeight = 0, baseline = 0;
    MeasureAsciiText(font, text, textWidth, textHeight, baseline);
    // The 12 is the text inset on both sides. In a box 100 wide, a text of 120 gives a growth of
    // 32: the width becomes 132 and x moves left by 16, which keeps the centre in place.
    if (textWidth > width - 12) {
        const int growth = textWidth + 12 - width;
        width = textWidth + 12;
        x -= growth / 2;
    }
}

int CListBoxControl::FirstRowY() const { return GumpArtSize(artId).height; }

int CListBoxControl::ItemAtY(int py) const
{
    const int top = FirstRowY();
    if (py < top)
        return -1;
    // With the first row at 10 and firstShown 3, a py of 40 gives row 30 / 14 = 2 and so item 5. A
    // scrolling box rejects rows past visibleRows, since items may exist for them that are not on
    // view.
    const int row = (py - top) / kRowHeight;
    if (scrolling && row >= visibleRows)
        return -1;
    const int item = (scrolling ? firstShown : 0) + row;
    return item < itemCount ? item : -1;
}

void CListBoxControl::Render(int)
{
    GumpImage* image = AllocateFrame(0, width, height);
    const platform::SurfaceView view = image->View();
    DrawStripAcrossBox(artId, GumpArtSize(artId).width, *image);
    const int top = FirstRowY();
    const int first = scrolling ? firstShown : 0;
    const int shown = scrolling ? std::min(visibleRows, itemCount - first) : itemCount;
    const int baseline = Baseline(font);
    const GumpRect clip { 0, 0, width, height };
    for (int row = 0; row < shown; ++row) {
        const int item = first + row;
        const int rowY = top + row * kRowHeight;
        // The bar goes down before the text so that the text stays readable on top of it.
        if (item == hoveredItem)
            HighlightGumpArtBar(kTextInset - 2, rowY, width - 2 * (kTextInset - 2), kHighlightBarArt, view);
        DrawAsciiText(kTextInset, rowY + baseline, font, hue, texts_[static_cast<size_t>(item)], view, clip);
    }
    // The arrows are only painted hints that more items lie above or below; a pointer over one
    // still hovers the row it covers.
    if (scrolling) {
        const ArtSize arrow = GumpArtSize(kUpArrowArt);
        if (first > 0)
            ::DrawGumpArt(SpanCopyNonZero, kUpArrowArt, width - arrow.width - 4, top, view);
        if (first + visibleRows < itemCount)
            ::DrawGumpArt(
                SpanCopyNonZero, kDownArrowArt, width - arrow.width - 4, top + (visibleRows - 1) * kRowHeight, view);
    }
}

void CListBoxControl::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    Render(-1);
    CGump::Draw(clip);
}

bool CListBoxControl::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

// The value is stored before the parent hears of it, because the handler reads the field. With no
// item hovered, or the field gone, the box closes without a pick. It may delete this, so callers
// must touch no member afterwards.
void CListBoxControl::PickAndClose(bool evenWhenSame)
{
    SetMouseCapture(nullptr);
    if (hoveredItem >= 0 && hoveredItem < itemCount && linkedInput && IsValidGump(linkedInput)) {
        const size_t item = static_cast<size_t>(hoveredItem);
        if (evenWhenSame || static_cast<uint32_t>(ids_[item]) != InputControlValue(linkedInput)) {
            const std::string& text = texts_[item];
            // The bytes are widened as unsigned: 0xE9 becomes U+00E9, where a signed char would
            // give 0xFFE9.
            FillInputControl(linkedInput, static_cast<uint32_t>(ids_[item]),
                std::u16string(reinterpret_cast<const unsigned char*>(text.data()),
                    reinterpret_cast<const unsigned char*>(text.data()) + text.size()));
            if (CGump* window = linkedInput->parent; window && IsValidGump(window))
                window->OnChildChanged(linkedInput);
        }
    }
    // The parent's handler has run in between, so the box checks that it still exists before
    // deleting itself.
    if (IsValidGump(this))
        delete this;
}

void CListBoxControl::OnLeftButtonUp(int, int) { PickAndClose(false); }
void CListBoxControl::ReservedPointerB(int px, int py) { OnLeftButtonUp(px, py); }

void CListBoxControl::OnMouseWheel(int, int, int notches)
{
    // Thirty items in 12 rows let firstShown run from 0 to 18; positive notches move towards the
    // start.
    const int last = std::max(itemCount - visibleRows, 0);
    firstShown = std::clamp(firstShown - notches, 0, last);
    SetMouseCapture(this);
}

void CListBoxControl::HandleCapturedMouseMove(int px, int py)
{
    hoveredItem = (px >= 0 && px < width) ? ItemAtY(py) : -1;
}

void CListBoxControl::OnMouseTick()
{
    if (!scrolling)
        return;
    // While the pointer is above or below the box, each tick scrolls by one row until that end of
    // the list is reached.
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    ScreenToLocal(hx, hy);
    if (hy < 0 && firstShown > 0)
        --firstShown;
    else if (hy >= height && firstShown + visibleRows < itemCount)
        ++firstShown;
}

// ---- CListBoxControlEx -----------------------------------------------------------------------------------------

CListBoxControlEx::CListBoxControlEx(
    int px, int py, int frameArt, int w, int h, int fontNumber, int hueNumber, int rows)
    : CListBoxControl(px, py, frameArt, fontNumber, hueNumber, rows)
{
    // Replaces the size the base class took from the strip art, with at least one pixel each way
    // for the bitmap.
    width = std::max(w, 1);
    height = std::max(h, 1);
    rowPitch = width;
}

void CListBoxControlEx::Render(int)
{
    GumpImage* image = AllocateFrame(0, width, height);
    const platform::SurfaceView view = image->View();
    DrawGumpArtFrame(artId, view, false);
    const int first = scrolling ? firstShown : 0;
    const int shown = scrolling ? std::min(visibleRows, itemCount - first) : itemCount;
    const int baseline = Baseline(font);
    const GumpRect clip { 0, 0, width, height };
    // Rows start at the top edge without an inset, in step with FirstRowY returning 0, so a press
    // hits the row that is drawn there.
    for (int row = 0; row < shown; ++row) {
        const int item = first + row;
        DrawAsciiText(0, row * kRowHeight + baseline, font, item == hoveredItem ? kHighlightTextHue : hue,
            texts_[static_cast<size_t>(item)], view, clip);
    }
}

void CListBoxControlEx::OnLeftButtonDown(int px, int py)
{
    // The press picks the row under it. The hover alone may be stale: the release that opened the
    // list ended its capture, so no captured moves have followed the pointer since.
    HandleCapturedMouseMove(px, py);
    // Picking the value already held still counts and notifies the parent, unlike a release on the
    // plain list.
    PickAndClose(true);
}
// Must stay empty: the base class would pick and close on the release.
void CListBoxControlEx::OnLeftButtonUp(int, int) { }
