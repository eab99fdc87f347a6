/*
 * Keeps a column of input controls as child gumps inside one bitmap window and gives it editing,
 * selection and scrolling. The row vector holds order, while each row carries its own y, already
 * shifted by the scroll position, so scrolling moves the rows themselves. A change in a row
 * arrives through OnChildChanged, which adds or removes rows, has the lines painted again and
 * passes the news to the parent window. The two concrete lists supply row geometry, the row
 * control and the marking of the selected row; the rest is shared by the template.
 */
#include "gump/edit_list.h"

#include <algorithm>
#include <cstdlib>

#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gump/unicode_input_control.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"

namespace {

constexpr int kUpArt = 2435;
constexpr int kUpHoverArt = 2436;
constexpr int kDownArt = 2437;
constexpr int kDownHoverArt = 2438;
constexpr int kRowArt = 5031;
constexpr int kSelectedHue = 88;
constexpr int kDragThreshold = 4;

// Draws the background art over the whole bitmap, then the overlay art clipped to the rows in use.
void PaintLines(CGump& list, int overlayArt, int usedHeight)
{
    GumpImage* image = list.GetFrame(0);
    if (!image)
        return;
    // Clearing first takes away an overlay left by an earlier paint, which may have reached
    // further down than the rows now in use.
    image->Clear();
    const platform::SurfaceView view = image->View();
    ::DrawGumpArt(SpanCopyNonZero, list.artId, 0, 0, view);
    if (usedHeight > 0)
        ::DrawGumpArt(SpanCopyNonZero, overlayArt, 0, 0, view.Subregion(0, 0, image->width, usedHeight));
}

} // namespace

// ---- The shared list -------------------------------------------------------------------------------------

template <typename Input, typename Char>
CEditListBase<Input, Char>::CEditListBase(int px, int py, int art, int lines, bool targetList)
    : playerTargetList(targetList)
    , maxLines(std::max(lines, 0))
{
    artId = art;
    const ArtSize size = GumpArtSize(art);
    GumpImage* image = PlaceWithFrame(*this, px, py, size.width, size.height);
    ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, image->View());
    // The background was painted directly above because DrawLines is pure virtual while this
    // constructor runs. The buttons, like the rows later, become children, and the CGump
    // destructor deletes them; the list's own pointers do not own them.
    upButton_ = new CButtonGump(
        width - 14, 8, CButtonGump::kRepeat, 0, GumpAction(&CEditListBase::ScrollUp), kUpArt, kUpArt, false);
    upButton_->hoverArt = kUpHoverArt;
    upButton_->visible = false;
    upButton_->AddToParent(this, 0);
    downButton_ = new CButtonGump(width - 14, height - 20, CButtonGump::kRepeat, 0,
        GumpAction(&CEditListBase::ScrollDown), kDownArt, kDownArt, false);
    downButton_->hoverArt = kDownHoverArt;
    downButton_->visible = false;
    downButton_->AddToParent(this, 0);
}

// Compares addresses only and never follows the pointer. Gives -1 for null, for an arrow button
// and for a row already taken out of rows_.
template <typename Input, typename Char> int CEditListBase<Input, Char>::IndexOf(const CGump* row) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i] == row)
            return static_cast<int>(i);
    return -1;
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::UpdateButtons()
{
    // The down button depends on a row existing after the first shown one, not on rows overflowing
    // the window. With 3 rows it is visible at firstShown_ 0 and 1 and hidden at 2, where the last
    // row is at the top.
    upButton_->visible = firstShown_ > 0;
    downButton_->visible = firstShown_ + 1 < LineCount();
}

template <typename Input, typename Char>
void CEditListBase<Input, Char>::AddRow(std::basic_string_view<Char> text, uint32_t value)
{
    if (LineCount() >= maxLines)
        return;
    // Must run before push_back, while LineCount() is still the new row's index. RowY wants a
    // place counted from the first shown row: with 5 rows and firstShown_ 2 the new row goes to
    // RowY(3).
    const int rowY = RowY(LineCount() - firstShown_);
    Input* row = MakeRow(rowY);
    row->visible = RowFits(rowY);
    rows_.push_back(row);
    downButton_->visible = firstShown_ + 1 < LineCount();
    row->AddToParent(this, 0);
    row->SetText(text);
    row->SetValue(value);
    row->Render();
    DrawLines();
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::RemoveLine(Input* row)
{
    const int index = IndexOf(row);
    if (index < 0)
        return;
    // The row leaves selected_ and rows_ before it is deleted, so code reached from its destructor
    // cannot find it through the list.
    if (selected_ == row)
        selected_ = nullptr;
    rows_.erase(rows_.begin() + index);
    delete row;
    if (index < firstShown_ || (index == firstShown_ && firstShown_ >= LineCount()))
        firstShown_ = std::max(firstShown_ - 1, 0);
    const int step = ScrollStep();
    // After the erase, index names the row that followed the deleted one, so the loop closes the
    // gap from there down and works out visibility at the new places.
    for (size_t i = static_cast<size_t>(index); i < rows_.size(); ++i) {
        rows_[i]->MoveBy(0, -step, false);
        rows_[i]->visible = RowFits(rows_[i]->y);
    }
    if (firstShown_ + 1 >= LineCount())
        downButton_->visible = false;
    DrawLines();
    if (parent && IsValidGump(parent))
        parent->OnChildChanged(this);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::ScrollUp()
{
    if (firstShown_ <= 0)
        return;
    --firstShown_;
    const int step = ScrollStep();
    // Hidden rows move too, which keeps the spacing between all rows. The on-screen clamp stays
    // off because y is relative to the list, and rows scrolled past the top need a negative y.
    for (Input* row : rows_) {
        row->MoveBy(0, step, false);
        row->visible = row->y >= TopLimit() && row->y + step <= height;
    }
    UpdateButtons();
    DrawLines();
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::ScrollDown()
{
    // The last row may become the first shown one but cannot scroll past it: with 4 rows
    // firstShown_ stops at 3.
    if (firstShown_ + 1 >= LineCount())
        return;
    ++firstShown_;
    const int step = ScrollStep();
    for (Input* row : rows_) {
        row->MoveBy(0, -step, false);
        row->visible = row->y >= TopLimit() && row->y + step <= height;
    }
    UpdateButtons();
    DrawLines();
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnFocusLost()
{
    if (Input* row = selected_) {
        // Cleared before the row is drawn again, so Selected() already gives null during that
        // draw.
        selected_ = nullptr;
        UnmarkSelected(row);
    }
}

template <typename Input, typename Char> bool CEditListBase<Input, Char>::ContainsPoint(int px, int py)
{
    // The whole rectangle takes the pointer, including places where the art has no pixel; the base
    // test would let those through.
    return px >= 0 && py >= 0 && px < width && py < height;
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    pressed = true;
    dragging = false;
    BringToFront(0);
    CountPress(clickState, pressTime);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::HandleCapturedMouseMove(int px, int py)
{
    if (!pressed)
        return;
    // The press point is not moved along, so px and py must be relative to the list. Once the
    // parent has moved by the difference, the pointer is back over the press point: pressed at 20
    // and now at 26, the window moves 6 and the next difference starts from 0.
    const int dx = px - pressX, dy = py - pressY;
    if (std::abs(dx) > kDragThreshold || std::abs(dy) > kDragThreshold)
        dragging = true;
    if (parent && IsValidGump(parent) && (dx != 0 || dy != 0))
        parent->MoveBy(dx, dy, true);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnLeftButtonUp(int, int)
{
    pressed = false;
    dragging = false;
    SetMouseCapture(nullptr);
    // A state of 2 ends with the release. A state of 1 outlives it, until another press or until
    // OnMouseTick lets it expire.
    if (clickState == 2)
        clickState = 0;
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnMouseTick()
{
    // Unsigned subtraction stays right when the tick counter wraps: a press at 0xFFFFFFF0 seen at
    // 0x10 is 32 milliseconds old.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime())
        clickState = 0;
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnRightButtonUp(int, int)
{
    if (parent && IsValidGump(parent))
        parent->OnRightButtonUp(0, 0);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnKey(int code)
{
    // rows_.back() is reached only with a row selected, and a selected row is in rows_, so the
    // vector is not empty there.
    constexpr int kDelete = 0xE02E;
    // The "(new)" row stays: it is where the next pick goes.
    if (playerTargetList && code == kDelete && selected_ && selected_ != rows_.back())
        RemoveLine(selected_);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnChildChanged(CGump* child)
{
    // A child that is no row gives -1 and skips to the parent's notice at the end.
    const int index = IndexOf(child);
    if (index >= 0) {
        Input* row = rows_[static_cast<size_t>(index)];
        const bool last = index + 1 == LineCount();
        // At maxLines AddRow ignores the request, so the filled last row simply stays last.
        if (last && !row->GetText().empty()) {
            AddNewRow();
        } else if (!last && row->GetText().empty()) {
            // Row 0 has no row above it, so the focus goes to the one below, which exists because
            // this row is not the last. The focus moves before the row is deleted.
            Input* other = index > 0 ? rows_[static_cast<size_t>(index - 1)] : rows_[static_cast<size_t>(index + 1)];
            SetKeyboardFocus(other);
            other->OnKey(0xE023);
            other->Render();
            // The limit of 8 takes in the top place itself (3 or 7) as well as rows above it.
            // ScrollUp does nothing when the list is already at its start.
            if (other->y < 8)
                ScrollUp();
            RemoveLine(row);
            // RemoveLine has freed the row and told the parent already; going on would tell it
            // twice.
            return;
        } else {
            ResetRowLook(row);
        }
    }
    if (parent && IsValidGump(parent))
        parent->OnChildChanged(this);
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnTabKey()
{
    const int index = IndexOf(KeyboardFocusGump());
    if (index < 0 || index + 1 >= LineCount())
        return;
    Input* next = rows_[static_cast<size_t>(index + 1)];
    SetKeyboardFocus(next);
    next->Render();
    // Scrolls one row when the next row would end below the list's bottom edge.
    if (next->y + ScrollStep() > height)
        ScrollDown();
}

template <typename Input, typename Char> void CEditListBase<Input, Char>::OnChildPressed(CGump* child)
{
    // The old row must be unmarked before the new one is marked. Pressing the selected row again
    // would otherwise save the selected hue as its normal one.
    if (Input* previous = selected_) {
        selected_ = nullptr;
        UnmarkSelected(previous);
    }
    for (int i = firstShown_; i < LineCount(); ++i)
        if (rows_[static_cast<size_t>(i)] == child) {
            selected_ = rows_[static_cast<size_t>(i)];
            MarkSelected(selected_);
            break;
        }
    // An editable row takes the focus back in its own press.
    SetKeyboardFocus(this);
}

// The template bodies live in this source file, so a list with another row type needs its own
// instantiation here.
template class CEditListBase<CInputControl, char>;
template class CEditListBase<CUnicodeInputControl, char16_t>;

// ---- CEditListGump ---------------------------------------------------------------------------------------------

CEditListGump::CEditListGump(int px, int py, int art, int lines)
    : CEditListBase(px, py, art, lines, true)
{
    debugName = "edit list gump";
}

int CEditListGump::RowY(int rowIndex) const
{
    const int rowY = 17 * rowIndex + 3;
    // Rows 2, 3 and 4 sit one or two pixels lower, on the lines of the art.
    switch (rowY) {
    case 37:
        return 38;
    case 54:
        return 55;
    case 71:
        return 73;
    default:
        return rowY;
    }
}

int CEditListGump::ScrollStep() const { return GumpArtSize(kRowArt).height + 1; }

CInputControl* CEditListGump::MakeRow(int rowY)
{
    // The row height given here has to agree with RowHeight, which RowFits uses to decide
    // visibility.
    CInputControl* row = CInputControl::CInputControlSized(
        rowX, rowY, 136, 17, 0, maxCharacters, 1, kDefaultTextHue, !playerTargetList, false, false);
    row->playerTarget = playerTargetList;
    return row;
}

void CEditListGump::AddLine(std::string_view text, uint32_t value) { AddRow(text, value); }

void CEditListGump::AddNewRow() { AddLine(playerTargetList ? "(new)" : "", 0); }

void CEditListGump::MarkSelected(CInputControl* row)
{
    // There is one saved hue for the whole list, which is enough because at most one row is marked
    // at a time.
    savedHue = row->hue;
    row->hue = kSelectedHue;
    row->Render();
}

void CEditListGump::UnmarkSelected(CInputControl* row)
{
    row->hue = savedHue;
    row->Render();
}

void CEditListGump::ResetRowLook(CInputControl* row)
{
    // Neither selected_ nor savedHue is touched, so an edited row can lose its highlight and still
    // be the selected one.
    if (row->hue == kDefaultTextHue)
        return;
    row->hue = kDefaultTextHue;
    row->Render();
}

void CEditListGump::DrawLines()
{
    // Counts from the first shown row: 3 rows with firstShown_ 1 give 2 * 17 + 9 = 43 pixels of
    // overlay. The cap at height keeps the region inside the bitmap.
    const int used = LineCount() > 0 ? (LineCount() - firstShown_) * 17 + 9 : 0;
    PaintLines(*this, artId + 1, std::min(used, height));
}

void CEditListGump::OnMouseWheel(int, int, int notches)
{
    // Each wheel event moves one row, however many notches it reports.
    if (notches <= 0)
        ScrollDown();
    else
        ScrollUp();
}

// ---- CUnicodeEditListGump --------------------------------------------------------------------------------------

CUnicodeEditListGump::CUnicodeEditListGump(int px, int py, int art, int lines, int characters)
    : CEditListBase(px, py, art, lines, false)
{
    debugName = "unicode edit list gump";
    // Setting this after the base constructor is early enough, since that constructor makes no
    // rows.
    maxCharacters = characters;
}

CUnicodeInputControl* CUnicodeEditListGump::MakeRow(int rowY)
{
    CUnicodeInputControl* row = CUnicodeInputControl::CUnicodeInputControlSized(
        rowX, rowY, 136, 29, 0, maxCharacters, 1, kDefaultTextHue, !playerTargetList, false, false);
    return row;
}

void CUnicodeEditListGump::AddLine(std::u16string_view text, uint32_t value) { AddRow(text, value); }

void CUnicodeEditListGump::AddLineA(std::string_view text, uint32_t value)
{
    // Going through unsigned char keeps codes above 127 positive: 0xE9 becomes 0x00E9, where a
    // signed char would widen to 0xFFE9.
    std::u16string wide;
    for (char c : text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    AddLine(wide, value);
}

void CUnicodeEditListGump::AddNewRow() { AddLine(playerTargetList ? u"(new)" : u"", 0); }

// The 16-bit rows keep their colour when selected; they only draw again.
void CUnicodeEditListGump::MarkSelected(CUnicodeInputControl* row) { row->RenderText(); }
void CUnicodeEditListGump::UnmarkSelected(CUnicodeInputControl* row) { row->RenderText(); }

void CUnicodeEditListGump::DrawLines()
{
    // Same reckoning as in the 8-bit list with taller rows: 2 rows in use give 2 * 29 + 13 = 71
    // pixels. The overlay is the art before the background here, not the one after it.
    const int used = LineCount() > 0 ? (LineCount() - firstShown_) * 29 + 13 : 0;
    PaintLines(*this, artId - 1, std::min(used, height));
}
