#include "gumps/social/journal_gump.h"

#include <algorithm>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/mahjong_text_gump.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {
constexpr int kWindowArt = 2080;
constexpr int kScrollUpArt = 2084;
constexpr int kScrollDownArt = 2085;
constexpr int kEndArt = 2090;
constexpr int kRuleArt = 2091;
constexpr int kFollowArt = 2092;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeArt = 2094;
constexpr int kResizeHoverArt = 2095;
constexpr int kMinimisedArt = 2096;
constexpr int kThumbArt = 31;
constexpr int kMinimumHeight = 300;
constexpr int kStep = 6;

int ArtHeight(int art) { return GumpArtSize(art).height; }
int RoundUpTo8(int value) { return (value + 7) & ~7; }

} // namespace

CTextGump::CTextGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, RoundUpTo8(GumpArtSize(kWindowArt).width), kMinimumHeight)
{
    debugName = "text gump";
    artId = kWindowArt;
    m_view.topEntry = GetOldestJournalEntry();
    const ArtSize icon = GumpArtSize(kMinimisedArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    if (GumpImage* frame = AllocateFrame(1, icon.width, icon.height); frame && icon.width > 0 && icon.height > 0)
        ::DrawGumpArt(SpanCopyNonZero, kMinimisedArt, 0, 0, frame->View());
    AllocateFrame(0, width, height);
    PlaceTextArea();
    RebuildLines();
    Render();

    const int h94 = ArtHeight(kResizeArt);
    m_view.thumb = new CThumbGump(256, 72, true, height - h94 - 56, this, kThumbArt);
    m_view.thumb->AddToParent(this);
    (new CButtonGump(137, 0, CButtonGump::kPush, 0, &CGump::Minimise, kMinimiseArt, kMinimiseArt, false))
        ->AddToParent(this);
    auto* resize = new CButtonGump(137, height - h94 - 3, CButtonGump::kPush, 0,
        GumpAction(&CTextGump::BeginHeightResize), kResizeArt, kResizeArt, false);
    resize->hoverArt = kResizeHoverArt;
    resize->AddToParent(this);
    m_view.follow = new CButtonGump(233, height - h94 - 52, CButtonGump::kToggle, 0,
        GumpAction(&CTextGump::OnScrollLockToggled), 0, kFollowArt, false);
    m_view.follow->AddToParent(this);
    (new CButtonGump(
         249, 56, CButtonGump::kRepeat, 0, GumpAction(&CTextGump::ScrollUp), kScrollUpArt, kScrollUpArt, false))
        ->AddToParent(this);
    (new CButtonGump(249, height - h94 - 52, CButtonGump::kRepeat, 0, GumpAction(&CTextGump::ScrollDown),
         kScrollDownArt, kScrollDownArt, false))
        ->AddToParent(this);
    UpdateThumb();
}

void CTextGump::PlaceTextArea()
{
    m_textLeft = 38;
    m_textTop = 68;
    m_textRight = width - 55;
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
    const int h93 = ArtHeight(kMinimiseArt);
    const int h94 = ArtHeight(kResizeArt);
    DrawVerticalGumpArtStrip(kWindowArt, 2, image, h93 - 1, h94);
    ::DrawGumpArt(SpanCopyNonZero, kEndArt, 111, h93 + 10, image);
    ::DrawGumpArt(SpanCopyNonZero, kRuleArt, 30, h93 + 34, image);
    ::DrawGumpArt(SpanCopyNonZero, kRuleArt, 31, height - h94 - 48, image);
    m_view.DrawEntries(image, TextArea());
}

void CTextGump::ScrollUp()
{
    m_view.MarkScrolledBack();
    m_view.topOffset -= kStep;
    if (m_view.topOffset < 0) {
        if (m_view.topEntry && m_view.topEntry->older) {
            m_view.topEntry = m_view.topEntry->older;
            m_view.topOffset += EntryHeight(m_view.topEntry);
        } else {
            m_view.topOffset = 0;
        }
    }
    UpdateThumb();
    Render();
}

void CTextGump::ScrollDown()
{
    m_view.MarkScrolledBack();
    if (m_view.topEntry) {
        m_view.topOffset += kStep;
        const int h = EntryHeight(m_view.topEntry);
        if (m_view.topOffset >= h) {
            if (m_view.topEntry->newer) {
                m_view.topEntry = m_view.topEntry->newer;
                m_view.topOffset -= h;
            } else {
                m_view.topOffset = h - 1;
            }
        }
    }
    UpdateThumb();
    Render();
}

void CTextGump::OnScrollLockToggled()
{
    if (ScrolledBack())
        return;
    RebuildLines();
    UpdateThumb();
    Render();
}

void CTextGump::OnThumbMoved(int position, int range, CGump*)
{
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
    if (!ScrolledBack())
        RebuildLines();
    UpdateThumb();
    Render();
}

// ---- Drawing and the mouse ----

void CTextGump::Draw(const GumpRect& clip)
{
    if (!minimised) {
        currentFrame = 0;
        CGump::Draw(clip);
        return;
    }
    // Minimised: the icon alone, without the children.
    const GumpImage* icon = GetFrame(1);
    if (!visible || !icon || icon->width == 0)
        return;
    GumpRect area;
    const GumpRect rect = ScreenRect();
    const GumpRect iconRect { rect.left, rect.top, rect.left + icon->width, rect.top + icon->height };
    if (IntersectRects(iconRect, clip, area))
        BlitImageOnScreen(*icon, rect.left, rect.top, area);
}

bool CTextGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    if (frame && frame->At(px, py) != 0)
        return true;
    if (minimised)
        return false;
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            break;
        if (child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    }
    return false;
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
    SetMouseCapture(nullptr);
    delete this;
}

void CTextGump::OnMouseWheel(int, int, int notches)
{
    if (notches > 0)
        ScrollUp();
    else if (notches < 0)
        ScrollDown();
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
