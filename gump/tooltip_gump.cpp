/*
 * Supplies tooltip texts and builds the window that shows them. BuildTooltipForRedraw asks the
 * gump under the pointer for its text and returns a new tooltip once the same gump and text have
 * lasted longer than the delay. The constructor wraps that text in markup, measures it and sizes
 * its frame to fit. GetGumpArtTooltipText is a separate lookup, from an art id through the string
 * tables to the cliloc. The timer, the table texts and the last measurement live in g_tooltip.
 */
#include "gump/tooltip_gump.h"

#include <algorithm>
#include <array>
#include <vector>

#include "app/options.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "data/string_table.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/html_document.h"
#include "gump/rich_text_gump.h"
#include "platform/clock.h"
#include "render/gump_composition.h"

namespace {

constexpr int kBackgroundArt = 9274;
constexpr int kStartWidth = 65;
constexpr int kWidthStep = 16;
// Texts of this length or more are shown without the added centring and font tags.
constexpr size_t kPlainTextLength = 1000;
// Rendered without a frame, scroll bar or caret, outlined (the markup view's flags).
constexpr int32_t kViewFlags = 0x8086;

// The string tables that name gump art, by the first id each covers; the highest comes first.
struct ArtTextTable {
    const char* name;
    int base;
};
// The order decides the lookup, since the first table that covers the id and has an entry wins.
// The last one has the largest base, so its ids are reached only after the range tables prove too
// short for them.
constexpr ArtTextTable kTables[] = { { "gt_5400", 5400 }, { "gt_5000", 5000 }, { "gt_4000", 4000 }, { "gt_2400", 2400 },
    { "gt_2310", 2310 }, { "gt_2000", 2000 }, { "gt_1010", 1010 }, { "gt_0000", 0 }, { "tooltips", 100000 } };
constexpr int kFirstClilocId = 500000;

struct TooltipState {
    // The tables' texts for the language they were read for (copies: the tables may be freed).
    std::string language;
    // Without this flag, a code equal to the initial language would count as already read.
    bool loaded = false;
    std::array<std::vector<std::u16string>, std::size(kTables)> texts;
    // The gump that last answered under the pointer, its text, and since when.
    const CGump* lastGump = nullptr;
    std::u16string lastText;
    uint32_t since = 0;
    // The last measured text: the width it was laid out at and what it measured.
    std::u16string measuredText;
    int32_t measuredFont = -1;
    int measuredWidth = 0;
    int measuredTextWidth = 0;
    int measuredTextHeight = 0;
};

TooltipState g_tooltip;

void LoadTables()
{
    const char* code = GetLanguageCode() ? GetLanguageCode() : "";
    if (g_tooltip.loaded && g_tooltip.language == code)
        return;
    // Set before reading, so a missing table is not tried again at each lookup.
    g_tooltip.loaded = true;
    g_tooltip.language = code;
    for (size_t t = 0; t < std::size(kTables); ++t) {
        std::vector<std::u16string>& texts = g_tooltip.texts[t];
        // Cleared even if the table then fails to load, so no text of the previous language
        // remains.
        texts.clear();
        const CStringTable* table = LoadStringTable(kTables[t].name, code, kTables[t].name, false, false, false);
        if (!table)
            continue;
        for (int32_t i = 0; i < table->GetCount(); ++i) {
            const CWideString* text = table->GetString(i);
            // A null string still takes an entry; skipping it would shift all later ids.
            texts.emplace_back(text && text->GetBuffer() ? text->GetBuffer() : u"");
        }
    }
}

const std::u16string* TableText(size_t table, int index)
{
    const std::vector<std::u16string>& texts = g_tooltip.texts[table];
    // The pointer leads into the cached texts and holds until they are read again or reset.
    if (index < 0 || static_cast<size_t>(index) >= texts.size())
        return nullptr;
    return &texts[static_cast<size_t>(index)];
}

std::u16string Markup(std::u16string_view text)
{
    if (text.size() >= kPlainTextLength)
        return std::u16string(text);
    const int32_t font = GetOptions().toolTipFont;
    std::u16string markup = font == 0 ? u"<CENTER><BASEFONT SIZE 7>"
        : font == 1                   ? u"<CENTER><BASEFONT SIZE 4>"
                                      : u"<CENTER><BASEFONT SIZE 1>";
    markup += text;
    markup += u"</CENTER>";
    return markup;
}

void Measure(const std::u16string& markup, int limit, int& layoutWidth, int& textWidth, int& textHeight)
{
    const int32_t font = GetOptions().toolTipFont;
    // Each tooltip is a new gump, so the same text comes here again and again; the kept result
    // saves laying it out anew.
    if (g_tooltip.measuredText == markup && g_tooltip.measuredFont == font) {
        layoutWidth = g_tooltip.measuredWidth;
        textWidth = g_tooltip.measuredTextWidth;
        textHeight = g_tooltip.measuredTextHeight;
        return;
    }
    const auto measureAt = [&](int w) {
        CHtmlDocument(markup, kViewFlags, GetOptions().toolTipTextColor).Measure(w, textWidth, textHeight, 0, 0, false);
    };
    // Integer division makes the test: 65 wide and 60 high gives 1, so it widens to 81; 45 high
    // gives 1 again; at 97 and 40 high the result is 2 and it stops. A height of 0 ends it at
    // once.
    int w = kStartWidth;
    measureAt(w);
    // Wider until the width is at least twice the height; never wider than the screen.
    while (textHeight > 0 && w / textHeight <= 1 && w + kWidthStep <= limit) {
        w += kWidthStep;
        measureAt(w);
    }
    layoutWidth = w;
    g_tooltip.measuredText = markup;
    g_tooltip.measuredFont = font;
    g_tooltip.measuredWidth = w;
    g_tooltip.measuredTextWidth = textWidth;
    g_tooltip.measuredTextHeight = textHeight;
}

} // namespace

CTooltipGump::CTooltipGump(int px, int py, std::u16string_view text)
{
    debugName = "TooltipGump";
    x = px;
    y = py;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    view = new CRichTextGump(this, 0, kViewFlags);
    const std::u16string markup = Markup(text);
    int layoutWidth = 0;
    // The limit is never below the first width tried, even on a narrower screen.
    Measure(markup, std::max(screenW, kStartWidth), layoutWidth, textWidth, textHeight);
    // A text taller or wider than the screen is cut to it.
    width = std::clamp(textWidth + 6, 1, std::max(screenW, 1));
    height = std::clamp(textHeight + 2, 1, std::max(screenH, 1));
    rowPitch = width;
    GumpImage* frame = AllocateFrame(0, width, height);
    // The background lets every other pixel through: the tooltip is see-through over the world.
    TileGumpArtRect(0, 0, width, height, kBackgroundArt, frame->View(), true);
    // An empty measurement gives a frame 6 by 2; std::max then makes the view 2 by 1 instead of a
    // negative height.
    view->SetRect(2, 2, std::max(width - 4, 1), std::max(height - 4, 1));
    view->SetText(markup, GetOptions().toolTipTextColor);
    AddToParent(nullptr);
}

void CTooltipGump::OnLeftButtonDown(int, int) { BringToFront(); }
// The gump is gone after this, so nothing may touch it once the call returns.
void CTooltipGump::OnRightButtonUp(int, int) { delete this; }
void CTooltipGump::OnMouseLeave() { DeleteGumpCallback(*this); }

std::u16string GetGumpArtTooltipText(int id)
{
    if (id < 0)
        return {};
    LoadTables();
    // For id 5100 the first table is skipped and gt_5000 is asked for entry 100. An entry that
    // exists but is empty still ends the search.
    for (size_t t = 0; t < std::size(kTables); ++t) {
        const int base = kTables[t].base;
        if (id < base)
            continue;
        // A range table too short for the id falls through to the next lower one.
        if (const std::u16string* text = TableText(t, id - base))
            return *text;
    }
    if (id >= kFirstClilocId) {
        CWideString text;
        GetClilocString(text, static_cast<uint32_t>(id), 0, 1);
        // An empty cliloc string counts as not found.
        if (text.GetBuffer() && text.GetBuffer()[0])
            return text.GetBuffer();
    }
    return {};
}

CTooltipGump* BuildTooltipForRedraw()
{
    int hx = 0, hy = 0, cursorW = 0, cursorH = 0;
    GetMouseHotSpot(hx, hy);
    GetCursorImageSize(cursorW, cursorH);
    CGump* gump = GumpAtPoint(hx, hy, nullptr, false);
    if (!gump || std::string_view(gump->GetDebugName()) == "tutorial gump")
        return nullptr;
    int lx = hx, ly = hy;
    // The gump gets local coordinates, so its text may differ from spot to spot; that is why the
    // text is compared as well as the gump.
    gump->ScreenToLocal(lx, ly);
    CWideString text;
    gump->GetToolTipString(text, lx, ly);
    const std::u16string now(text.GetBuffer() ? text.GetBuffer() : u"");
    const uint32_t time = platform::GetTickCount32();
    // A change of either restarts the wait. The stored pointer is only compared, never followed,
    // so it may outlast its gump.
    if (gump != g_tooltip.lastGump || now != g_tooltip.lastText) {
        g_tooltip.lastGump = gump;
        g_tooltip.lastText = now;
        g_tooltip.since = time;
        return nullptr;
    }
    const auto delay = static_cast<uint32_t>(std::max(GetOptions().toolTipPreDelay, 0));
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // milliseconds.
    if (now.empty() || time - g_tooltip.since <= delay)
        return nullptr;
    // Built at 0, 0 first, because its size is needed to place it.
    auto* tooltip = new CTooltipGump(0, 0, now);
    // Right of 320 it opens to the left: pointer 400 and width 106 give 294. Otherwise it starts
    // past the cursor image, unless that is wider than 250.
    int tx = hx > 320 ? hx - tooltip->width : (cursorW <= 250 ? hx + cursorW : hx);
    int ty = hy > 240 ? hy - tooltip->height : hy;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    // The constructor has already added it to the top level, so it is deleted, not just dropped.
    if (tx >= screenW || ty >= screenH) {
        delete tooltip;
        return nullptr;
    }
    // Pushed back by what sticks out: 300 + 400 on a screen 640 wide moves it 60 left, to 240.
    tx -= std::max(tx + tooltip->width - screenW, 0);
    ty -= std::max(ty + tooltip->height - screenH, 0);
    tooltip->x = tx;
    tooltip->y = ty;
    return tooltip;
}

// The argument is not used, as the font comes from the options; this makes the kept measurement
// stale.
void SetTooltipFont(int32_t) { g_tooltip.measuredFont = -1; }

// The next lookup reads the tables again and the hover delay starts afresh.
void ResetTooltipState() { g_tooltip = TooltipState {}; }
