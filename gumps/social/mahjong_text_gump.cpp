#include "gumps/social/mahjong_text_gump.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "gumps/social/mahjong_board.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kPaneArt = 2080; // its tooltip is the journal's
constexpr int kThumbArt = 9780;
constexpr int kFollowArt = 2092;
constexpr int kEntryFont = 9;
constexpr int kIndent = 2;
constexpr int kTextColour = 30;
constexpr int kPageEntries = 10;
constexpr int kDragSlack = 4;
// The scroll column, from the pane's right edge.
constexpr int kColumnFromRight = 48;
constexpr int kColumnToRight = 25;

} // namespace

CMahjongTextGump::CMahjongTextGump(CMahjongBoardGump* board)
    : CGump(kX, kY, nullptr, nullptr, 1, kWidth, kHeight)
    , m_board(board)
{
    debugName = "text gump";
    artId = kPaneArt;
    const int thumbHeight = GumpArtSize(kThumbArt).height;
    m_thumb = new CThumbGump(302, kTextTop, true, kHeight, this, kThumbArt);
    m_thumb->AddToParent(this);
    // No art while off: the button shows, and takes clicks, only while the view is frozen.
    m_follow = new CButtonGump(305, kHeight - thumbHeight, CButtonGump::kToggle, 0,
        GumpAction(&CMahjongTextGump::OnScrollLockToggled), 0, kFollowArt, false);
    m_follow->AddToParent(this);
    RebuildLines();
    UpdateThumb();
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

int CMahjongTextGump::EntryHeight(const JournalEntry* entry)
{
    int widest = 0, total = 0, extra = 0;
    if (entry->wide)
        MeasureWrappedUnicodeText(entry->wideText, WrapWidth(), widest, total, extra);
    else
        MeasureWrappedAsciiText(kEntryFont, entry->text, WrapWidth(), widest, total, extra, kIndent);
    return std::max(total, 0);
}

bool CMahjongTextGump::ScrolledBack() const { return m_follow && m_follow->currentFrame == 1; }

void CMahjongTextGump::MarkScrolledBack()
{
    if (m_follow)
        m_follow->currentFrame = 1;
}

void CMahjongTextGump::RebuildLines()
{
    const JournalEntry* newest = GetNewestJournalEntry();
    if (!newest) {
        m_topEntry = nullptr;
        m_topOffset = 0;
        return;
    }
    m_topEntry = newest;
    m_topOffset = EntryHeight(newest) - 1;
    int room = kTextBottom - kTextTop - 4;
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
    m_topOffset = std::max(m_topOffset, 0);
}

void CMahjongTextGump::UpdateThumb()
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
    view.left = kTextLeft;
    view.right = kTextRight;
    view.firstVisible = first;
    view.offset = m_topOffset;
    view.lines = views;
    m_thumb->UpdateFromLineList(view);
}

void CMahjongTextGump::Render()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    // Only the text: the board shows through everything else.
    frame->Clear();
    const platform::SurfaceView image = frame->View();
    const GumpRect clip { kTextLeft, kTextTop, kTextRight + 1, kTextBottom + 1 };
    const UnicodeTextStateScope keep;
    int y = kTextTop - m_topOffset;
    for (const JournalEntry* e = m_topEntry; e; e = e->newer) {
        if (e->wide)
            DrawWrappedUnicodeText(
                image, WrapWidth(), e->wideText, kTextLeft, y, HueColour(e->hue, kTextColour), clip, false);
        else
            DrawAsciiTextWrapped(
                kTextLeft, y, kEntryFont, e->hue, e->text, WrapWidth(), image, clip, kIndent, 0, false);
        y += EntryHeight(e);
        if (y > kTextBottom)
            break;
    }
}

void CMahjongTextGump::TakeNewLine()
{
    if (!ScrolledBack()) {
        RebuildLines();
        UpdateThumb();
    }
    Render();
}

void CMahjongTextGump::MoveOffEntry(const JournalEntry* oldest)
{
    if (m_topEntry == oldest) {
        m_topEntry = oldest->newer;
        m_topOffset = 0;
    }
}

void CMahjongTextGump::OnScrollLockToggled()
{
    if (ScrolledBack())
        return;
    RebuildLines();
    UpdateThumb();
    Render();
}

void CMahjongTextGump::OnThumbMoved(int position, int range, CGump*)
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

void CMahjongTextGump::PageTrack(int px, int py)
{
    if (px < width - kColumnFromRight || px > width - kColumnToRight || py < kTextTop || py > kTextBottom || !m_topEntry
        || !m_thumb)
        return;
    MarkScrolledBack();
    const int target = py - 8;
    if (target < m_thumb->y) {
        for (int i = 0; i < kPageEntries && m_topEntry->older; ++i)
            m_topEntry = m_topEntry->older;
        if (!m_topEntry->older)
            m_topOffset = 0;
        UpdateThumb();
        // The thumb stops at the press once it passes it.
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
}

// ---- The mouse ----

bool CMahjongTextGump::ContainsPoint(int px, int py)
{
    RenderIfNone();
    const GumpImage* frame = GetFrame(0);
    if (frame && frame->At(px, py) != 0)
        return true;
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            break;
        if (child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    }
    return false;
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
    if (m_clickState != 0 && (std::abs(px - pressX) > kDragSlack || std::abs(py - pressY) > kDragSlack))
        m_clickState = 0;
    if ((px != pressX || py != pressY) && m_board && IsValidGump(m_board)) {
        m_board->MoveBy(px - pressX, py - pressY, true);
        m_board->PlacePanel();
    }
}

void CMahjongTextGump::OnMouseTick()
{
    if (m_pressed) {
        if (m_tickPhase == 1) {
            m_tickPhase = 0;
            PageTrack(pressX, pressY);
        } else {
            m_tickPhase = 1;
        }
    }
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
