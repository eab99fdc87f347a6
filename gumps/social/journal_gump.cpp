/*
 * Turns button, wheel, thumb and mouse input into a scroll position for the journal window and
 * redraws the parchment picture from it. The position lives in m_view as a top entry plus the
 * pixels of it hidden above the text area, while m_mouse handles presses, drags and ticks.
 * Handlers change the position first, then the thumb, then the picture, because the later steps
 * read it. The free functions at the end pass journal changes on to the open windows.
 */
#include "gumps/social/journal_gump.h"

#include <algorithm>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/mahjong_text_gump.h"
#include "gumps/social/parchment_frame.h"

namespace {
constexpr int kEndArt = 2090;
constexpr int kFollowArt = 2092;
constexpr int kResizeHoverArt = 2095;
constexpr int kMinimisedArt = 2096;
constexpr int kMinimumHeight = 300;
constexpr int kStep = 6;

// Adding 7 and clearing the low three bits gives the next multiple of 8: 33 becomes 40, while 32
// becomes 39 and drops back to 32.
int RoundUpTo8(int value) { return (value + 7) & ~7; }

} // namespace

CTextGump::CTextGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, RoundUpTo8(GumpArtSize(kParchmentArt).width), kMinimumHeight)
{
    debugName = "text gump";
    artId = kParchmentArt;
    m_view.topEntry = GetOldestJournalEntry();
    MakeParchmentIcon(*this, kMinimisedArt, kMinimisedArt);
    AllocateFrame(0, width, height);
    // The text area must be set before RebuildLines and Render, since both lay out text inside it.
    PlaceTextArea();
    RebuildLines();
    Render();

    m_view.thumb
        = AddParchmentControls(*this, GumpAction(&CTextGump::BeginHeightResize), kParchmentHandleArt, kResizeHoverArt);
    m_view.follow = new CButtonGump(233, height - ParchmentHandleHeight() - 52, CButtonGump::kToggle, 0,
        GumpAction(&CTextGump::OnFollowClicked), 0, kFollowArt, false);
    m_view.follow->AddToParent(this);
    AddParchmentSteps(*this, GumpAction(&CTextGump::StepUp), GumpAction(&CTextGump::StepDown));
    // Has to wait until the thumb exists: without one, UpdateThumb returns at once and the thumb
    // would not match the view.
    UpdateThumb();
}

void CTextGump::PlaceTextArea()
{
    m_textLeft = 38;
    m_textTop = 68;
    m_textRight = width - 55;
    // Keeps the right edge odd: a width of 280 gives 225, and a width of 281 would give 226, so it
    // falls back to 225.
    if (m_textRight % 2 == 0)
        m_textRight = width - 56;
    m_textBottom = height - 78;
}

bool CTextGump::ScrolledBack() const { return m_view.ScrolledBack(); }

void CTextGump::RebuildLines() { m_view.ShowNewest(TextArea()); }

void CTextGump::Render()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame || width <= 0 || height <= 0)
        return;
    const platform::SurfaceView image = frame->View();
    DrawParchment(image, height, kEndArt, 111, 10);
    m_view.DrawEntries(image, TextArea());
}

void CTextGump::StepUp()
{
    m_view.MarkScrolledBack();
    m_view.topOffset -= kStep;
    if (m_view.topOffset < 0) {
        if (m_view.topEntry && m_view.topEntry->older) {
            m_view.topEntry = m_view.topEntry->older;
            // The offset is negative here, so adding the older entry's height counts from its
            // bottom. With offset 2, the step gives -4, and an older entry 18 pixels high makes it
            // 14.
            m_view.topOffset += EntryHeight(m_view.topEntry);
        } else {
            m_view.topOffset = 0;
        }
    }
    UpdateThumb();
    Render();
}

void CTextGump::StepDown()
{
    m_view.MarkScrolledBack();
    if (m_view.topEntry) {
        m_view.topOffset += kStep;
        const int h = EntryHeight(m_view.topEntry);
        if (m_view.topOffset >= h) {
            if (m_view.topEntry->newer) {
                m_view.topEntry = m_view.topEntry->newer;
                // Carries the surplus into the newer entry: offset 15 plus 6 is 21, and past an 18
                // pixel entry that leaves 3.
                m_view.topOffset -= h;
            } else {
                // At the newest entry the view stops with its last pixel row still showing, so the
                // text can't scroll away completely.
                m_view.topOffset = h - 1;
            }
        }
    }
    UpdateThumb();
    Render();
}

void CTextGump::OnFollowClicked()
{
    if (ScrolledBack())
        return;
    RebuildLines();
    UpdateThumb();
    Render();
}

void CTextGump::OnThumbMoved(int position, int range, CGump*)
{
    // The thumb is already where the player put it, so just the picture is redrawn. An empty
    // journal gives false and no redraw.
    if (m_view.FollowThumb(position, range, WrapWidth()))
        Render();
}

void CTextGump::PageTrack(int px, int py)
{
    if (m_view.PageTrack(*this, px, py, TextArea()))
        Render();
}

void CTextGump::MoveOffEntry(const JournalEntry* oldest) { m_view.MoveOffEntry(oldest); }

void CTextGump::TakeNewLine()
{
    // RebuildLines comes before UpdateThumb because it may change the top entry and offset that
    // the thumb is placed from.
    if (!ScrolledBack())
        RebuildLines();
    UpdateThumb();
    Render();
}

// ---- Drawing and the mouse ----

void CTextGump::Draw(const GumpRect& clip) { DrawWindowOrIcon(*this, clip); }

bool CTextGump::ContainsPoint(int px, int py)
{
    // Frame 0 is the open window and frame 1 its icon. A zero pixel doesn't count as a hit, but an
    // open window also accepts points on its children.
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    if (frame && frame->At(px, py) != 0)
        return true;
    return !minimised && ChildContainsPoint(*this, px, py);
}

void CTextGump::OnLeftButtonDown(int px, int py) { m_mouse.Press(*this, px, py); }

void CTextGump::HandleCapturedMouseMove(int px, int py) { m_mouse.Move(*this, px, py); }

void CTextGump::OnMouseTick()
{
    if (m_mouse.TickPage())
        PageTrack(pressX, pressY);
    m_mouse.TickDoubleClick();
}

void CTextGump::OnLeftButtonUp(int, int) { m_mouse.Release(*this); }

void CTextGump::OnRightButtonUp(int, int)
{
    // Capture is released before the object goes, so mouse input is not left bound to a deleted
    // window. Nothing may touch the members after the delete.
    SetMouseCapture(nullptr);
    delete this;
}

void CTextGump::OnMouseWheel(int, int, int notches)
{
    StepByWheel(*this, notches, GumpAction(&CTextGump::StepUp), GumpAction(&CTextGump::StepDown));
}

void CTextGump::BeginHeightResize() { BeginResizeFromHandle(this, ResizeHandleKind::kHeight); }

void CTextGump::Resize(int, int newHeight, int)
{
    // The width stays as made: only the height follows the frame.
    newHeight = std::max(newHeight, kMinimumHeight);
    const int dh = newHeight - height;
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            break;
        // The thumb keeps its place and gains or loses travel, while the follow button and
        // children in the lower half move with the bottom edge. Growing from 300 to 340 shifts a
        // child at 200 to 240 and leaves one at 60. The test needs the old height, so height is
        // assigned after the loop.
        if (child == m_view.thumb)
            m_view.thumb->maxY += dh;
        else if (child == m_view.follow || child->y > height / 2)
            child->y += dh;
    }
    height = newHeight;
    AllocateFrame(0, width, height);
    PlaceTextArea();
    if (!ScrolledBack())
        RebuildLines();
    UpdateThumb();
    Render();
}

// ---- The journal's windows ----

void MoveJournalViewsOffEntry(const JournalEntry* oldest)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [oldest](CGump* gump) {
        // IsJournalGump guards the cast, so a gump class that returns true from it must be a
        // CTextGump.
        if (gump->IsJournalGump())
            static_cast<CTextGump*>(gump)->MoveOffEntry(oldest);
    });
    MoveMahjongJournalPaneOffEntry(oldest);
}

void RelayJournalViews()
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsJournalGump())
            static_cast<CTextGump*>(gump)->TakeNewLine();
    });
    RelayMahjongJournalPane();
}
