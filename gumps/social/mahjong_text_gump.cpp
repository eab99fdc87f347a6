/*
 * Draws the journal's text over the mahjong table and lets the mouse scroll it or drag the board.
 * Journal calls reach the pane through the open board, and m_view holds the scroll position that
 * layout, thumb and drawing share. The scrolling handlers change m_view and then call Render to
 * refill frame 0; Draw, GetPixels and the hit test fill it first if it is missing. A press is
 * recorded, and moves and ticks act on it until release.
 */
#include "gumps/social/mahjong_text_gump.h"

#include <cstdlib>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "gumps/social/mahjong_board.h"
#include "platform/clock.h"
#include "platform/double_click.h"

namespace {

constexpr int kPaneArt = 2080; // its tooltip is the journal's
constexpr int kThumbArt = 9780;
constexpr int kFollowArt = 2092;
constexpr int kDragSlack = 4;

} // namespace

CMahjongTextGump::CMahjongTextGump(CMahjongBoardGump* board)
    : CGump(kX, kY, nullptr, nullptr, 1, kWidth, kHeight)
    , m_board(board)
{
    debugName = "text gump";
    artId = kPaneArt;
    const int thumbHeight = GumpArtSize(kThumbArt).height;
    m_view.thumb = new CThumbGump(302, kTextTop, true, kHeight, this, kThumbArt);
    m_view.thumb->AddToParent(this);
    // No art while off: the button shows, and takes clicks, only while the view is frozen.
    m_view.follow = new CButtonGump(305, kHeight - thumbHeight, CButtonGump::kToggle, 0,
        GumpAction(&CMahjongTextGump::OnFollowClicked), 0, kFollowArt, false);
    m_view.follow->AddToParent(this);
    RebuildLines();
    m_view.UpdateThumb(kTextArea);
    // The text is drawn when the pane is first shown or hit: a board that goes before then never
    // fills a picture for it.
}

void CMahjongTextGump::RenderIfNone()
{
    if (!GetFrame(0))
        Render();
}

void CMahjongTextGump::Draw(const GumpRect& clip)
{
    RenderIfNone();
    CGump::Draw(clip);
}

uint16_t* CMahjongTextGump::GetPixels()
{
    RenderIfNone();
    return CGump::GetPixels();
}

bool CMahjongTextGump::ScrolledBack() const { return m_view.ScrolledBack(); }

void CMahjongTextGump::RebuildLines() { m_view.ShowNewest(kTextArea); }

void CMahjongTextGump::Render()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    // Only the text: the board shows through everything else.
    frame->Clear();
    m_view.DrawEntries(frame->View(), kTextArea);
}

void CMahjongTextGump::TakeNewLine()
{
    if (!ScrolledBack()) {
        RebuildLines();
        m_view.UpdateThumb(kTextArea);
    }
    // Draws even while the view is frozen, since the new entry may fall inside the visible
    // rectangle; the frozen top entry is left alone.
    Render();
}

void CMahjongTextGump::MoveOffEntry(const JournalEntry* oldest) { m_view.MoveOffEntry(oldest); }

void CMahjongTextGump::OnFollowClicked()
{
    // A click that switched the freeze on leaves the text where it stands.
    if (ScrolledBack())
        return;
    RebuildLines();
    m_view.UpdateThumb(kTextArea);
    Render();
}

void CMahjongTextGump::OnThumbMoved(int position, int range, CGump*)
{
    if (m_view.FollowThumb(position, range, kTextArea.WrapWidth()))
        Render();
}

void CMahjongTextGump::PageTrack(int px, int py)
{
    if (m_view.PageTrack(*this, px, py, kTextArea))
        Render();
}

// ---- The mouse ----

bool CMahjongTextGump::ContainsPoint(int px, int py)
{
    RenderIfNone();
    const GumpImage* frame = GetFrame(0);
    return (frame && frame->At(px, py) != 0) || ChildContainsPoint(*this, px, py);
}

void CMahjongTextGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    m_pressed = 1;
    m_tickPhase = 1;
    CountPress(m_clickState, m_clickTime);
}

void CMahjongTextGump::HandleCapturedMouseMove(int px, int py)
{
    if (!m_pressed)
        return;
    // More than 4 pixels on either axis cancels the click count: 4 keeps it, 5 clears it. The
    // board below moves from the first pixel all the same.
    if (m_clickState != 0 && (std::abs(px - pressX) > kDragSlack || std::abs(py - pressY) > kDragSlack))
        m_clickState = 0;
    if ((px != pressX || py != pressY) && m_board && IsValidGump(m_board)) {
        // The press point stays fixed because the pane travels with its board: a pointer 3 pixels
        // right of it moves the board by 3, which brings the press point back under the pointer.
        m_board->MoveBy(px - pressX, py - pressY, true);
        m_board->PlacePanel();
    }
}

void CMahjongTextGump::OnMouseTick()
{
    if (m_pressed) {
        // A press sets the phase to 1, so the first tick pages and the next only rearms it; a held
        // press pages on ticks 1, 3 and 5.
        if (m_tickPhase == 1) {
            m_tickPhase = 0;
            PageTrack(pressX, pressY);
        } else {
            m_tickPhase = 1;
        }
    }
    // The unsigned difference stays right when the tick counter wraps past zero.
    if (m_clickState == 1 && platform::GetTickCount32() - m_clickTime > platform::GetDoubleClickTime())
        m_clickState = 0;
}

void CMahjongTextGump::OnLeftButtonUp(int, int)
{
    m_pressed = 0;
    ReleaseMouseCaptureOf(this);
}

void CMahjongTextGump::OnRightButtonUp(int px, int py)
{
    ReleaseMouseCaptureOf(this);
    // The board takes its own coordinates, so the pane's offset is added: local (10, 20) with the
    // pane at (170, 170) becomes (180, 190).
    if (m_board && IsValidGump(m_board))
        m_board->OnRightButtonUp(px + x, py + y);
}

void CMahjongTextGump::OnMouseMove(int, int) { ShowMahjongCursor(); }

// ---- The journal's calls ----

namespace {
CMahjongTextGump* OpenPane()
{
    CMahjongBoardGump* board = GetMahjongBoard();
    return board && board->textPane && IsValidGump(board->textPane) ? board->textPane : nullptr;
}
} // namespace

void RelayMahjongJournalPane()
{
    if (CMahjongTextGump* pane = OpenPane())
        pane->TakeNewLine();
}

void MoveMahjongJournalPaneOffEntry(const JournalEntry* oldest)
{
    if (CMahjongTextGump* pane = OpenPane())
        pane->MoveOffEntry(oldest);
}
