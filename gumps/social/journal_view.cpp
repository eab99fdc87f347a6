/*
 * Keeps the scroll position of a journal view and converts between it, the entries on screen and
 * the thumb. The position is topEntry with topOffset, the pixel rows of that entry hidden above
 * the area, and entries are linked by older and newer. Stepping, paging and thumb drags set the
 * follow button's frame to 1, which owners read through ScrolledBack to decide whether to call
 * ShowNewest. Heights are measured again on use, so the same wrap width has to go to layout,
 * drawing and thumb handling.
 */
#include "gumps/social/journal_view.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "comms/journal.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/thumb_gump.h"
#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kJournalEntryFont = 9;
constexpr int kJournalIndent = 2;
constexpr int kJournalTextColour = 30;
constexpr int kJournalPageEntries = 10;

} // namespace

// The entry must not be null. Font, indent and wrap width match those in DrawEntries, otherwise
// the scroll arithmetic would drift from the drawn text. A negative total counts as 0.
int JournalView::EntryHeight(const JournalEntry* entry, int wrapWidth)
{
    int widest = 0, total = 0, extra = 0;
    if (entry->wide)
        MeasureWrappedUnicodeText(entry->wideText, wrapWidth, widest, total, extra);
    else
        MeasureWrappedAsciiText(kJournalEntryFont, entry->text, wrapWidth, widest, total, extra, kJournalIndent);
    return std::max(total, 0);
}

// The button's frame is the sole record of this state. Without a button the view counts as
// following, which is the case while the window is being built.
bool JournalView::ScrolledBack() const { return follow && follow->currentFrame == 1; }

void JournalView::MarkScrolledBack()
{
    if (follow)
        follow->currentFrame = 1;
}

void JournalView::ShowNewest(const JournalTextArea& area)
{
    const JournalEntry* newest = GetNewestJournalEntry();
    if (!newest) {
        topEntry = nullptr;
        topOffset = 0;
        return;
    }
    topEntry = newest;
    // During this walk topOffset is the entry's last row, so topOffset + 1 is its full height.
    topOffset = EntryHeight(newest, area.WrapWidth()) - 1;
    int room = area.bottom - area.top - 4;
    while (room > 0) {
        if (room >= topOffset + 1) {
            const JournalEntry* older = topEntry->older;
            if (!older) {
                // The whole journal fits, so the text starts at the top of the area and leaves the
                // space below it empty.
                topOffset = 0;
                return;
            }
            room -= topOffset + 1;
            topEntry = older;
            topOffset = EntryHeight(older, area.WrapWidth()) - 1;
        } else {
            // The top entry fits partly, so its upper rows are hidden. With room 150 and entries
            // 18 high, eight take 144, and the ninth has 6 left: its offset goes from 17 to 11.
            topOffset -= room;
            return;
        }
    }
    // An entry of height 0 gives an offset of -1, which is raised to 0 here.
    topOffset = std::max(topOffset, 0);
}

void JournalView::UpdateThumb(const JournalTextArea& area) const
{
    if (!thumb)
        return;
    std::vector<std::string> texts;
    int first = 0, index = 0;
    for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer, ++index) {
        if (e == topEntry)
            first = index;
        if (e->wide) {
            std::string narrow;
            // The thumb's line list takes byte strings, so units from 0x100 up become a question
            // mark. This affects the thumb's input, not the drawn text.
            for (char16_t unit : e->wideText)
                narrow.push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
            texts.push_back(std::move(narrow));
        } else {
            texts.push_back(e->text);
        }
    }
    // The views point into texts, so they are built once it has stopped growing, and texts must
    // outlive the call below.
    std::vector<std::string_view> views(texts.begin(), texts.end());
    ThumbLineListView view;
    view.left = area.left;
    view.right = area.right;
    view.firstVisible = first;
    view.offset = topOffset;
    view.lines = views;
    thumb->UpdateFromLineList(view);
}

void JournalView::DrawEntries(const platform::SurfaceView& image, const JournalTextArea& area) const
{
    const GumpRect clip { area.left, area.top, area.right + 1, area.bottom + 1 };
    const UnicodeTextStateScope keep;
    const int wrapWidth = area.WrapWidth();
    // Starts above the area by the hidden rows, and the clip cuts those off. With top 68 and
    // offset 11, drawing begins at 57.
    int y = area.top - topOffset;
    for (const JournalEntry* e = topEntry; e && y <= area.bottom; e = e->newer) {
        if (e->wide)
            DrawWrappedUnicodeText(
                image, wrapWidth, e->wideText, area.left, y, HueColour(e->hue, kJournalTextColour), clip, false);
        else
            DrawAsciiTextWrapped(
                area.left, y, kJournalEntryFont, e->hue, e->text, wrapWidth, image, clip, kJournalIndent, 0, false);
        y += EntryHeight(e, wrapWidth);
    }
}

bool JournalView::FollowThumb(int position, int range, int wrapWidth)
{
    MarkScrolledBack();
    const JournalEntry* oldest = GetOldestJournalEntry();
    if (!oldest)
        return false;
    // Tested before the other end, so a range of 0 with position 0 shows the oldest entry.
    if (position <= 1) {
        topEntry = oldest;
        topOffset = 0;
    } else if (position >= range) {
        topEntry = GetNewestJournalEntry();
        topOffset = EntryHeight(topEntry, wrapWidth) - 1;
    } else {
        int64_t total = 0;
        for (const JournalEntry* e = oldest; e; e = e->newer)
            total += EntryHeight(e, wrapWidth);
        // Scales the thumb position to a pixel depth in the whole journal, then walks down to the
        // entry holding it. With ten entries of 18, position 55 of 100 gives 99: five entries use
        // up 90, so the sixth is on top with 9 rows hidden. The product is 64-bit because total
        // is.
        int64_t target = range > 0 ? position * total / range : 0;
        const JournalEntry* e = oldest;
        while (e->newer && target >= EntryHeight(e, wrapWidth)) {
            target -= EntryHeight(e, wrapWidth);
            e = e->newer;
        }
        topEntry = e;
        topOffset = static_cast<int>(std::min<int64_t>(target, std::max(EntryHeight(e, wrapWidth) - 1, 0)));
    }
    return true;
}

bool JournalView::PageTrack(CGump& window, int px, int py, const JournalTextArea& area)
{
    // The scroll column runs from 48 to 25 pixels left of the window's right edge.
    if (px < window.width - 48 || px > window.width - 25 || py < area.top || py > area.bottom || !topEntry || !thumb)
        return false;
    MarkScrolledBack();
    const int target = py - 8;
    if (target < thumb->y) {
        for (int i = 0; i < kJournalPageEntries && topEntry->older; ++i)
            topEntry = topEntry->older;
        if (!topEntry->older)
            topOffset = 0;
        UpdateThumb(area);
        // The thumb has not reached the pointer yet: the next tick while held pages again. Once
        // it passes the pointer, it stops there.
        const int stop = std::max(target, thumb->minY);
        if (thumb->y >= stop)
            return true;
        thumb->y = stop;
    } else {
        for (int i = 0; i < kJournalPageEntries && topEntry->newer; ++i)
            topEntry = topEntry->newer;
        if (!topEntry->newer)
            topOffset = EntryHeight(topEntry, area.WrapWidth()) - 1;
        UpdateThumb(area);
        if (thumb->y <= target)
            return true;
        // Needs no limit at maxY, because this line is reached when the thumb has already gone
        // below target.
        thumb->y = target;
    }
    // Works the position out again from the corrected thumb. With minY 80, maxY 180 and the thumb
    // at 100, that is position 20 of 100. CTextGump redraws inside this call, hence the false
    // result.
    window.OnThumbMoved(thumb->y - thumb->minY, thumb->maxY - thumb->minY, thumb);
    return false;
}

void JournalView::MoveOffEntry(const JournalEntry* oldest)
{
    // Must run while the entry is still linked, since its newer pointer is read. If it was the
    // last entry, topEntry becomes null, which DrawEntries shows as no text.
    if (topEntry == oldest) {
        topEntry = oldest->newer;
        topOffset = 0;
    }
}
