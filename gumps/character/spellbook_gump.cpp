/*
 * Draws an open spellbook as a two-page spread and turns mouse input on it into page turns, casts
 * and icons dragged out. Pages count from 1: the index pages, padded to an even number, then one
 * page per spell in the book's order. Render recounts the pages, clamps the left page and repaints
 * frame 0; the hit tests use the same page arithmetic and coordinates, so a layout change must be
 * made in both. Book() looks the item up again at each use, because it can vanish while the window
 * is open. The free functions at the end open and redraw these windows.
 */
#include "gumps/character/spellbook_gump.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "app/utilities.h"
#include "audio/sound_effects.h"
#include "data/cliloc.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/magic_book.h"
#include "render/ascii_fonts.h"
#include "world/spells/spell_casting.h"
#include "world/spells/spell_catalogue.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kFirstCircleArt = 2225;
// Shared by Render, which draws the circle buttons, and OnSingleClick, which tests them, so
// picture and click area stay together.
constexpr int kCircleButtonX[8] = { 58, 93, 130, 164, 227, 260, 297, 332 };
constexpr int kCircleButtonY = 175;
constexpr int kSeparatorArt = 2101;
constexpr int kLeftPageX = 56;
constexpr int kRightPageX = 223;
constexpr int kLeftPageEnd = 195;
constexpr int kRightPageEnd = 352;
constexpr int kSpellIconY = 40;
constexpr int kTitleFont = 6;
constexpr int kBaselineFont = 7;
constexpr int kWordsFont = 8;
constexpr int kListFont = 9;
constexpr int kListHue = 648;

constexpr const char* kCircleNames[8] = { "First Circle", "Second Circle", "Third Circle", "Fourth Circle",
    "Fifth Circle", "Sixth Circle", "Seventh Circle", "Eighth Circle" };

struct KindArt {
    int kind;
    int book;
    int minimised;
};
constexpr KindArt kKindArts[] = {
    { 2, 11008, 11011 },
    { 3, 11009, 11012 },
    { 5, 11015, 11017 },
    { 6, 11014, 11016 },
    { 7, 11055, 11053 },
};
// Used for the kinds absent from the table, among them 0 (no item), 1 and 4.
constexpr KindArt kDefaultKindArt { 1, 2220, 2234 };

const KindArt& ArtOfKind(int kind)
{
    for (const KindArt& art : kKindArts)
        if (art.kind == kind)
            return art;
    return kDefaultKindArt;
}

// The art whose size the spell pages' icon areas take.
int IconSizeArt(int kind)
{
    // One size per kind, not per spell: DrawSpellPage lays out text by it and SpellAt tests clicks
    // with it, so the two must go on sharing this choice.
    if (kind == 5)
        return 21504;
    return kind == 6 ? 21248 : 2240;
}

// Circles count from 1, so circle 3 reads element 2; the range test keeps any other number from
// indexing outside the table.
const char* CircleName(int circle) { return circle >= 1 && circle <= 8 ? kCircleNames[circle - 1] : "Bad Circle"; }

// b: the baseline of "Aq" in font 7; L: the line height of the list font.
BookTextMetrics Metrics() { return MeasureBookText(kBaselineFont); }

} // namespace

// ---- Construction ---------------------------------------------------------------------------------------------

CSpellbookGump::CSpellbookGump(int px, int py, CDynamicItem* item)
    : CBookGump(ConstructBase {})
{
    // Kind, index page count and art are set before Render, which reads all three. A null item
    // gives serial 0 and kind 0, and Book() then returns null, so no spells are drawn.
    debugName = "spellbook gump";
    ownerObject = item;
    ownerSerial = item ? item->GetSerial() : 0;
    kind = item ? GetSpellbookKind(item->m_graphic) : 0;
    indexPages = GetSpellbookPageCount(kind);
    const KindArt& art = ArtOfKind(kind);
    bookArt = art.book;
    SetUpMagicBook(*this, bookArt, art.minimised, px, py);

    // HasCellShift is the condition for treating the item as a container. OpenSpellbookGump makes
    // the same test and reads this pointer back to find the window instead of making a second one.
    if (item && item->HasCellShift())
        static_cast<CContainerItem*>(static_cast<CDynamicItem*>(item))->m_openGump = this;
    const CSpellbookItem* book = Book();
    const int last = LastSpell();
    // Opens at the index spread that lists the last spell, if the book holds it. A spell listed on
    // page 4 gives left page 3, since the left page is the odd one.
    if (book && std::find(book->m_spellIds.begin(), book->m_spellIds.end(), last) != book->m_spellIds.end())
        current = static_cast<uint16_t>(MakeOddPage(GetSpellIndexInBook(last)));
    Render();
    PlaySound(kBookSound, 0, 0, 0, 0, 0);
}

CSpellbookGump::~CSpellbookGump() = default;

CSpellbookItem* CSpellbookGump::Book() const
{
    // The item is held by raw pointer, so it must be known to be live before dynamic_cast touches
    // it. Callers get null for a dead item and also for one that is not a CSpellbookItem.
    if (!ownerObject || !IsLiveObject(ownerObject))
        return nullptr;
    return dynamic_cast<CSpellbookItem*>(ownerObject);
}

// ---- Pages ----------------------------------------------------------------------------------------------------

int CSpellbookGump::ListedPosition(int group, int row) const
{
    const CSpellbookItem* book = Book();
    if (!book || row < 0)
        return -1;
    // The countdown runs only on spells of the wanted group, because && skips it for the others.
    // With groups 1, 2, 1, 2 and group 2, row 1, position 1 lowers row to 0 and position 3 is
    // returned. Past the last row the result is -1, which DrawIndexPage uses as its end.
    for (int position = 0; position < book->GetSpellCount(); ++position)
        if (GetSpellIndexInBook(book->GetSpellId(position)) == group && row-- == 0)
            return position;
    return -1;
}

void CSpellbookGump::Render()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    const CSpellbookItem* book = Book();
    const int spells = book ? book->GetSpellCount() : 0;
    // An odd number of index pages gets one filler page so that the first spell falls on a left
    // page. Eight index pages and 3 spells make 11 pages; one index page and 5 spells make 1 + 5 +
    // 1 = 7, with spells from page 3.
    pageCount = static_cast<uint16_t>(spells + indexPages + indexPages % 2);
    // The left page is odd and never past the last page (the book may have lost spells).
    int page = std::max<int>(current, 1);
    page = std::min(MakeOddPage(page), std::max(MakeOddPage(pageCount), 1));
    current = static_cast<uint16_t>(page);

    DrawMagicBookSpread(*this, *frame, bookArt);
    if (kind == 1)
        for (int i = 0; i < 8; ++i)
            DrawBookArt(*frame, kFirstCircleArt + i, kCircleButtonX[i], kCircleButtonY);
    if (current <= indexPages) {
        DrawIndexPage(current, kLeftPageX);
        DrawIndexPage(current + 1, kRightPageX);
    } else {
        // Turns a page number into a zero-based place in the book. With 8 index pages, page 9
        // gives 9 - 8 - 0 - 1 = 0; with 1, page 3 gives 3 - 1 - 1 - 1 = 0. SpellAt repeats this
        // sum and OnSingleClick inverts it.
        const int position = current - indexPages - indexPages % 2 - 1;
        DrawSpellPage(position, kLeftPageX);
        // An odd page total leaves the last spread without a right page.
        if (current + 1 <= pageCount)
            DrawSpellPage(position + 1, kRightPageX);
    }
}

void CSpellbookGump::DrawIndexPage(int group, int left)
{
    GumpImage& frame = *GetFrame(0);
    const BookTextMetrics m = Metrics();
    const bool leftPage = left == kLeftPageX;
    DrawBookText(frame, kTitleFont, 0, leftPage ? 100 : 267, m.baseline + 10, "INDEX");
    if (kind == 1)
        DrawBookText(frame, kTitleFont, 0, left, m.baseline + 30, CircleName(group));
    const CSpellbookItem* book = Book();
    // The loop has no bound of its own and ends when ListedPosition gives -1. That also happens at
    // once when there is no book, so the book pointer is never used while null.
    for (int row = 0;; ++row) {
        const int position = ListedPosition(group, row);
        if (position < 0)
            break;
        const int spell = book->GetSpellId(position);
        // Row spacing must agree with IndexEntryAt, which divides by the same line height to find
        // the row under the pointer.
        const int d = 46 + row * m.lineHeight;
        DrawBookText(frame, kListFont, kListHue, left, m.baseline + d, GetSpellName(spell));
        // Only the last spell's line goes on to the marks below: one piece at the top of the page
        // and one level with the line, mirrored between the left and right page.
        if (spell != LastSpell())
            continue;
        if (leftPage) {
            DrawBookArt(frame, 2221, 184, 2);
            DrawBookArt(frame, 2223, 184, d + 6);
        } else {
            DrawBookArt(frame, 2224, 203, d + 6);
            DrawBookArt(frame, 2222, 203, 3);
        }
    }
    if (kind == 3 && leftPage) {
        const CPlayerMobile* player = GetPlayer();
        // Without a player, or with a negative amount, the page shows 0.
        const int tithing = player ? std::max(player->m_tithingPoints, 0) : 0;
        char available[48];
        std::snprintf(available, sizeof available, "Available: %d", tithing);
        DrawBookText(frame, kTitleFont, 0, kLeftPageX, 170, "Tithing Points");
        DrawBookText(frame, kTitleFont, 0, kLeftPageX, 172 + m.lineHeight, available);
    }
}

void CSpellbookGump::DrawSpellPage(int position, int left)
{
    const CSpellbookItem* book = Book();
    const int spell = book ? book->GetSpellId(position) : -1;
    // No book or a negative id leaves the page blank.
    if (spell < 0)
        return;
    GumpImage& frame = *GetFrame(0);
    const BookTextMetrics m = Metrics();
    const bool leftPage = left == kLeftPageX;
    const int pageEnd = leftPage ? kLeftPageEnd : kRightPageEnd;
    if (spell == LastSpell()) {
        if (leftPage) {
            DrawBookArt(frame, 2221, 184, 2);
            DrawBookArt(frame, 2223, 184, 40);
        } else {
            DrawBookArt(frame, 2222, 200, 3);
            DrawBookArt(frame, 2224, 203, 40);
        }
    }
    DrawBookArt(frame, GetSpellIconArt(spell), left, kSpellIconY, LookupSpellFlag(spell) != 0);
    const ArtSize icon = GumpArtSize(IconSizeArt(kind));
    const std::string name(GetSpellName(spell));
    const std::string words(GetSpellWords(spell));
    if (kind == 1) {
        int w = 0, h = 0, baseline = 0;
        const char* circle = CircleName(GetSpellIndexInBook(spell));
        MeasureAsciiText(kTitleFont, circle, w, h, baseline);
        int cx = 0;
        if (leftPage) {
            const ArtSize corner = GumpArtSize(kMagicBookPrevCornerArt);
            // Centres the circle name between the page's edges but never under the corner art. A
            // width of 60 gives 56 + (139 - 60) / 2 = 95, unless the corner reaches further right.
            // The right page centres up to its own corner instead.
            cx = std::max(kLeftPageX + (kLeftPageEnd - kLeftPageX - w) / 2, kMagicBookPrevCornerX + corner.width);
        } else {
            cx = std::max(kRightPageX + (kMagicBookNextCornerX - kRightPageX - w) / 2, kRightPageX);
        }
        DrawBookText(frame, kTitleFont, 0, cx, m.baseline + 10, circle);
        const int nameX = left + 2 + icon.width + 4;
        const int nameHeight = DrawBookTextWrapped(frame, kTitleFont, 0, nameX, 34, pageEnd - nameX, name);
        // Measures a single line so that only the extra lines of a wrapped name push the words
        // down. A one-line name puts them at 34 + 0 + 38 = 72; with a line height of 15, a name 30
        // high puts them at 87.
        int lineW = 0, lineH = 0;
        MeasureAsciiText(kTitleFont, "Aq", lineW, lineH, baseline);
        DrawBookTextWrapped(
            frame, kWordsFont, kListHue, nameX, 34 + std::max(nameHeight - lineH, 0) + 38, pageEnd - nameX, words);
    } else {
        DrawBookTextWrapped(frame, kTitleFont, 0, left, 6, pageEnd - left, name);
        const int wordsX = left + icon.width + 6;
        DrawBookTextWrapped(frame, kTitleFont, kListHue, wordsX, 38, pageEnd - wordsX, words);
    }
    char line[48];
    if (kind == 3) {
        std::snprintf(line, sizeof line, "Tithing Cost:  %d", GetSpellTithing(spell));
        DrawBookText(frame, kTitleFont, 0, left, 164, line);
    }
    if (kind == 1 || kind == 2 || kind == 4) {
        const ArtSize separator = GumpArtSize(kSeparatorArt);
        // The separator is tiled across the page. The width test is needed because art of width 0
        // would never advance sx and the loop would not end.
        for (int sx = left; separator.width > 0 && sx < pageEnd; sx += separator.width)
            DrawBookArt(frame, kSeparatorArt, sx, icon.height + 44);
        DrawBookText(frame, kTitleFont, 0, left, m.baseline + icon.height + 48, "Reagents:");
        const std::string_view reagents = GetSpellReagents(spell);
        int y = m.baseline + icon.height + 64;
        // Splits the text at line breaks. The <= lets an empty text or an empty last piece pass
        // through once and draw nothing; after the last piece, start is size + 1, which ends the
        // loop. An empty line still moves y by 14.
        for (size_t start = 0; start <= reagents.size(); y += 14) {
            size_t end = reagents.find('\n', start);
            if (end == std::string_view::npos)
                end = reagents.size();
            std::string_view reagent = reagents.substr(start, end - start);
            if (!reagent.empty() && reagent.front() == ' ')
                reagent.remove_prefix(1);
            if (!reagent.empty())
                DrawBookText(frame, kListFont, kListHue, left, y, reagent);
            start = end + 1;
        }
    }
    if (kind != 1) {
        std::snprintf(line, sizeof line, "Mana Cost:  %d", GetSpellMana(spell));
        DrawBookText(frame, kTitleFont, 0, left, 178, line);
        std::snprintf(line, sizeof line, "Min. Skill:  %d", GetSpellMinSkill(spell));
        DrawBookText(frame, kTitleFont, 0, left, 192, line);
    }
}

void CSpellbookGump::TurnTo(int page) { TurnMagicBookTo(*this, page); }

// Goes to the index page listing the last spell, not to the spell's own page; nothing happens if
// the book lacks it.
void CSpellbookGump::OpenAtSelectedSpell()
{
    const CSpellbookItem* book = Book();
    const int last = LastSpell();
    if (book && std::find(book->m_spellIds.begin(), book->m_spellIds.end(), last) != book->m_spellIds.end())
        TurnTo(GetSpellIndexInBook(last));
}

void CSpellbookGump::NextPage() { TurnMagicBookForward(*this); }

void CSpellbookGump::PrevPage() { TurnMagicBookBack(*this); }

// ---- Hit tests ------------------------------------------------------------------------------------------------

int CSpellbookGump::IndexEntryAt(int px, int py) const
{
    // Valid only on an index spread; on spell pages the same points belong to icons and text.
    if (current > indexPages || py < 10 || py > 194)
        return -1;
    int group = 0;
    if (px >= kLeftPageX && px <= kLeftPageEnd)
        group = current;
    else if (px >= kRightPageX && px <= kRightPageEnd)
        group = current + 1;
    else
        return -1;
    // Truncation toward zero: a point a little above the first line still counts as its row.
    const int row = (py - 48) / Metrics().lineHeight;
    return ListedPosition(group, row);
}

// Gives the spell id under a point, or -1. On index pages a text line counts only when iconsOnly
// is false: double clicks cast from a line, while drags and tooltips need a real icon.
int CSpellbookGump::SpellAt(int px, int py, bool iconsOnly) const
{
    const CSpellbookItem* book = Book();
    if (!book)
        return -1;
    if (current <= indexPages) {
        if (iconsOnly)
            return -1;
        const int position = IndexEntryAt(px, py);
        return position >= 0 ? book->GetSpellId(position) : -1;
    }
    const ArtSize icon = GumpArtSize(IconSizeArt(kind));
    if (py < kSpellIconY || py > kSpellIconY + icon.height)
        return -1;
    const int position = current - indexPages - indexPages % 2 - 1;
    if (px >= kLeftPageX && px <= kLeftPageX + icon.width)
        return book->GetSpellId(position);
    // The page test matters on a last spread without a right page, where position + 1 would lie
    // past the last spell.
    if (px >= kRightPageX && px <= kRightPageX + icon.width && current + 1 <= pageCount)
        return book->GetSpellId(position + 1);
    return -1;
}

bool CSpellbookGump::OnPrevCorner(int px, int py) const { return OnMagicBookPrevCorner(px, py); }

bool CSpellbookGump::OnNextCorner(int px, int py) const { return OnMagicBookNextCorner(px, py); }

bool CSpellbookGump::ContainsPoint(int px, int py) { return MagicBookContainsPoint(*this, px, py); }

CWideString& CSpellbookGump::GetToolTipString(CWideString& out, int px, int py)
{
    // Cleared first, so that out is empty when neither a spell icon nor the window's own tooltip
    // supplies text.
    out.Assign(u"");
    if (!minimised && current > indexPages) {
        if (const int spell = SpellAt(px, py, true); spell >= 0) {
            GetClilocString(out, static_cast<uint32_t>(GetSpellInfoCliloc(spell)));
            return out;
        }
    }
    if (tooltipCliloc != kNoTooltip && tooltipCliloc != -1)
        GetClilocString(out, static_cast<uint32_t>(tooltipCliloc));
    return out;
}

// ---- Mouse ----------------------------------------------------------------------------------------------------

void CSpellbookGump::OnLeftButtonDown(int px, int py)
{
    PressMagicBook(*this, px, py);
    // Remembers the spell whose icon was pressed for HandleCapturedMouseMove. It is -1 when
    // minimised or on index pages, so no icon can be pulled out from there.
    pressedSpell = minimised ? -1 : SpellAt(px, py, true);
}

void CSpellbookGump::HandleCapturedMouseMove(int px, int py)
{
    if (!MagicBookDragLeaves(*this, pressedSpell >= 0, px, py))
        return;
    // The spell leaves the book as an icon; the same spell's icon is never made twice.
    const int spell = std::exchange(pressedSpell, -1);
    TakeEntryOutOfBook(
        *this, dragging, FindSpellIconGump(spell),
        [](int ix, int iy, int entry) -> CIconGump* { return new CSpellIconGump(ix, iy, entry); }, spell);
}

void CSpellbookGump::OnLeftButtonUp(int px, int py) { ReleaseMagicBook(*this, dragging, px, py); }

void CSpellbookGump::OnMouseTick() { TickMagicBook(*this, dragging); }

void CSpellbookGump::OnSingleClick(int px, int py)
{
    if (minimised)
        return;
    // Targets are tried in order and the first hit wins: circle buttons, corners, then index
    // lines. Button i leads to index page i + 1, so the fourth one shows the spread of pages 3 and
    // 4.
    if (kind == 1) {
        for (int i = 0; i < 8; ++i)
            if (InsideBookArt(kFirstCircleArt + i, kCircleButtonX[i], kCircleButtonY, px, py)) {
                TurnTo(i + 1);
                return;
            }
    }
    if (OnPrevCorner(px, py)) {
        PrevPage();
        return;
    }
    if (OnNextCorner(px, py)) {
        NextPage();
        return;
    }
    // Leads from an index line to the spell's own page. With 8 index pages, position 2 gives 8 + 2
    // + 1 = 11; with 1 it gives 1 + 2 + 2 = 5, where the extra 1 steps over the filler page.
    if (const int position = IndexEntryAt(px, py); position >= 0)
        TurnTo(indexPages + position + (indexPages % 2 ? 2 : 1));
}

void CSpellbookGump::OnDoubleClick(int px, int py)
{
    // A minimised book only opens again; the other targets exist just on the open spread.
    if (minimised) {
        Restore();
        Render();
        return;
    }
    // On the first spread the previous corner is not handled here and the click goes on to the
    // tests below.
    if (OnPrevCorner(px, py) && current > 1) {
        TurnTo(1);
        return;
    }
    if (OnNextCorner(px, py)) {
        TurnTo(pageCount);
        PlaySound(kBookSound, 0, 0, 0, 0, 0);
        return;
    }
    // Index lines count here as well as icons, so a spell can be cast straight from the index.
    const int spell = SpellAt(px, py, false);
    if (spell < 0) {
        Render();
        return;
    }
    CastSpell(spell, ownerSerial, true);
    Minimise();
    // The page of the spell now carries the last-spell mark.
    Render();
}

// ---- Services -------------------------------------------------------------------------------------------------

void RefreshSpellbookGumps(bool turnToLastSpell)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [turnToLastSpell](CGump* gump) {
        if (!gump->IsSpellbookGump())
            return;
        auto* book = static_cast<CSpellbookGump*>(gump);
        // OpenAtSelectedSpell turns the page only if the book holds the last spell, so Render
        // follows in either case to move or remove the last-spell mark.
        if (turnToLastSpell)
            book->OpenAtSelectedSpell();
        book->Render();
    });
}

void RedrawSpellbookGumpsOfKind(int kind)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [kind](CGump* gump) {
        // IsSpellbookGump comes first because the cast is valid only for such a window.
        if (gump->IsSpellbookGump() && static_cast<CSpellbookGump*>(gump)->GetBookType() == kind)
            static_cast<CSpellbookGump*>(gump)->Render();
    });
}

CGump* OpenSpellbookGump(CDynamicItem* book)
{
    if (!book)
        return nullptr;
    // An item that fails this test has no stored window to find, so each call makes a new one. A
    // stored pointer is used only after IsValidGump accepts it; the window is then redrawn and
    // returned.
    if (book->HasCellShift()) {
        CGump* open = static_cast<CContainerItem*>(book)->m_openGump;
        if (open && IsValidGump(open)) {
            RebuildSpellbookPages(open);
            return open;
        }
    }
    auto* window = new CSpellbookGump(-1, -1, book);
    window->AddToParent(nullptr);
    return window;
}

void RebuildSpellbookPages(CGump* window)
{
    // The order matters: validity is checked before the window's own method is called, and its
    // type before the cast. Null, closed or other windows are ignored.
    if (window && IsValidGump(window) && window->IsSpellbookGump())
        static_cast<CSpellbookGump*>(window)->Render();
}
