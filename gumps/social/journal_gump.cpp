#include "gumps/social/journal_gump.h"

#include <algorithm>
#include <string>
#include <vector>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "gumps/social/mahjong_text_gump.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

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
constexpr int kPageEntries = 10;
constexpr int kEntryFont = 9;
constexpr int kIndent = 2;
constexpr int kTextColour = 30;

int ArtHeight(int art) { return GumpArtSize(art).height; }
int RoundUpTo8(int value) { return (value + 7) & ~7; }

} // namespace

CTextGump::CTextGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, RoundUpTo8(GumpArtSize(kWindowArt).width), kMinimumHeight)
{
    debugName = "text gump";
    artId = kWindowArt;
    m_topEntry = GetOldestJournalEntry();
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
    m_thumb = new CThumbGump(256, 72, true, height - h94 - 56, this, kThumbArt);
    m_thumb->AddToParent(this);
    (new CButtonGump(137, 0, CButtonGump::kPush, 0, &CGump::Minimise, kMinimiseArt, kMinimiseArt, false))
        ->AddToParent(this);
    auto* resize = new CButtonGump(137, height - h94 - 3, CButtonGump::kPush, 0,
        GumpAction(&CTextGump::BeginHeightResize), kResizeArt, kResizeArt, false);
    resize->hoverArt = kResizeHoverArt;
    resize->AddToParent(this);
    m_follow = new CButtonGump(233, height - h94 - 52, CButtonGump::kToggle, 0,
        GumpAction(&CTextGump::OnScrollLockToggled), 0, kFollowArt, false);
    m_follow->AddToParent(this);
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

int CTextGump::EntryHeight(const JournalEntry* entry) const
{
    int widest = 0, total = 0, extra = 0;
    if (entry->wide)
        MeasureWrappedUnicodeText(entry->wideText, WrapWidth(), widest, total, extra);
    else
        MeasureWrappedAsciiText(kEntryFont, entry->text, WrapWidth(), widest, total, extra, kIndent);
    return std::max(total, 0);
}

bool CTextGump::ScrolledBack() const { return m_follow && m_follow->currentFrame == 1; }

void CTextGump::MarkScrolledBack()
{
    if (m_follow)
        m_follow->currentFrame = 1;
}

void CTextGump::RebuildLines()
{
    const JournalEntry* newest = GetNewestJournalEntry();
    if (!newest) {
        m_topEntry = nullptr;
        m_topOffset = 0;
        return;
    }
    m_topEntry = newest;
    m_topOffset = EntryHeight(newest) - 1;
    int room = m_textBottom - m_textTop - 4;
    while (room > 0) {
        if (room >= m_topOffset + 1) {
            const JournalEntry* older = m_topEntry->older;
            if (!older) {
                m_topOffset = 0;
                return;
            }
            room -= m_topOffset + 1;
            m_topEntry = older;
            m_topOffset = EntryHeight(older) - 1;
        } else {
            m_topOffset -= room;
            return;
        }
    }
    if (room == 0 && m_topOffset < 0)
        m_topOffset = 0;
}

void CTextGump::UpdateThumb()
{
    if (!m_thumb)
        return;
    std::vector<std::string> texts;
    int first = 0, index = 0;
    for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer, ++index) {
        if (e == m_topEntry)
            first = index;
        if (e->wide) {
            std::string narrow;
            for (char16_t unit : e->wideText)
                narrow.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
            texts.push_back(std::move(narrow));
        } else {
            texts.push_back(e->text);
        }
    }
    std::vector<std::string_view> views(texts.begin(), texts.end());
    ThumbLineListView view;
    view.left = m_textLeft;
    view.right = m_textRight;
    view.firstVisible = first;
    view.offset = m_topOffset;
    view.lines = views;
    m_thumb->UpdateFromLineList(view);
}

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

    const GumpRect clip { m_textLeft, m_textTop, m_textRight + 1, m_textBottom + 1 };
    const UnicodeTextStateScope keep;
    int y = m_textTop - m_topOffset;
    for (const JournalEntry* e = m_topEntry; e && y <= m_textBottom; e = e->newer) {
        if (e->wide)
            DrawWrappedUnicodeText(
                image, WrapWidth(), e->wideText, m_textLeft, y, HueColour(e->hue, kTextColour), clip, false);
        else
            DrawAsciiTextWrapped(
                m_textLeft, y, kEntryFont, e->hue, e->text, WrapWidth(), image, clip, kIndent, 0, false);
        y += EntryHeight(e);
    }
}

void CTextGump::ScrollUp()
{
    MarkScrolledBack();
    m_topOffset -= kStep;
    if (m_topOffset < 0) {
        if (m_topEntry && m_topEntry->older) {
            m_topEntry = m_topEntry->older;
            m_topOffset += EntryHeight(m_topEntry);
        } else {
            m_topOffset = 0;
        }
    }
    UpdateThumb();
    Render();
}

void CTextGump::ScrollDown()
{
    MarkScrolledBack();
    if (m_topEntry) {
        m_topOffset += kStep;
        const int h = EntryHeight(m_topEntry);
        if (m_topOffset >= h) {
            if (m_topEntry->newer) {
                m_topEntry = m_topEntry->newer;
                m_topOffset -= h;
            } else {
                m_topOffset = h - 1;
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
    MarkScrolledBack();
    const JournalEntry* oldest = GetOldestJournalEntry();
    if (!oldest)
        return;
    if (position <= 1) {
        m_topEntry = oldest;
        m_topOffset = 0;
    } else if (position >= range) {
        m_topEntry = GetNewestJournalEntry();
        m_topOffset = EntryHeight(m_topEntry) - 1;
    } else {
        int64_t total = 0;
        for (const JournalEntry* e = oldest; e; e = e->newer)
            total += EntryHeight(e);
        int64_t target = range > 0 ? position * total / range : 0;
        const JournalEntry* e = oldest;
        while (e->newer && target >= EntryHeight(e)) {
            target -= EntryHeight(e);
            e = e->newer;
        }
        m_topEntry = e;
        m_topOffset = static_cast<int>(std::min<int64_t>(target, std::max(EntryHeight(e) - 1, 0)));
    }
    Render();
}

void CTextGump::PageTrack(int px, int py)
{
    if (px < width - 48 || px > width - 25 || py < m_textTop || py > m_textBottom || !m_topEntry || !m_thumb)
        return;
    MarkScrolledBack();
    const int target = py - 8;
    if (target < m_thumb->y) {
        for (int i = 0; i < kPageEntries && m_topEntry->older; ++i)
            m_topEntry = m_topEntry->older;
        if (!m_topEntry->older)
            m_topOffset = 0;
        UpdateThumb();
        // The thumb has not reached the pointer yet: the next tick while held pages again. Once
        // it passes the pointer, it stops there.
        const int stop = std::max(target, m_thumb->minY);
        if (m_thumb->y >= stop) {
            Render();
            return;
        }
        m_thumb->y = stop;
    } else {
        for (int i = 0; i < kPageEntries && m_topEntry->newer; ++i)
            m_topEntry = m_topEntry->newer;
        if (!m_topEntry->newer)
            m_topOffset = EntryHeight(m_topEntry) - 1;
        UpdateThumb();
        if (m_thumb->y <= target) {
            Render();
            return;
        }
        m_thumb->y = target;
    }
    OnThumbMoved(m_thumb->y - m_thumb->minY, m_thumb->maxY - m_thumb->minY, m_thumb);
    Render();
}

void CTextGump::MoveOffEntry(const JournalEntry* oldest)
{
    if (m_topEntry == oldest) {
        m_topEntry = oldest->newer;
        m_topOffset = 0;
    }
}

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
        if (child == m_thumb)
            m_thumb->maxY += dh;
        else if (child == m_follow || child->y > height / 2)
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
