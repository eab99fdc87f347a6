#pragma once
// JournalView: the scrolled view of the journal that the journal window and the mahjong board's log
// pane both show. It keeps the top entry, the pixels of it hidden above the view, the thumb and the
// follow button; the window keeps its text area and passes it in, and calls the view from its
// own handlers.

#include <cstdint>

#include "platform/back_buffer.h"

struct JournalEntry;
class CButtonGump;
class CGump;
class CThumbGump;

// The text column, edges inclusive.
struct JournalTextArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int WrapWidth() const { return right - left + 1; }
};

struct JournalView {
    // The height of an entry wrapped to `wrapWidth` (never below 0).
    static int EntryHeight(const JournalEntry* entry, int wrapWidth);

    // True while the follow button is on: the view stays put when new lines come.
    bool ScrolledBack() const;
    void MarkScrolledBack();
    // Lays the view out so that the newest entry ends at the bottom of the area.
    void ShowNewest(const JournalTextArea& area);
    // Tells the thumb where the view stands in the whole journal.
    void UpdateThumb(const JournalTextArea& area) const;
    // Draws the entries from the top one down, clipped to the area.
    void DrawEntries(const platform::SurfaceView& image, const JournalTextArea& area) const;
    // The thumb at `position` of `range`: the view turns scroll-locked and goes to the entry and
    // pixel the thumb points at. False (nothing to show) for an empty journal.
    bool FollowThumb(int position, int range, int wrapWidth);
    // A press at (px, py) in the window: on the scroll column, pages up to ten entries toward the
    // press, and once the thumb passes it, puts the thumb there and has the window follow it
    // (OnThumbMoved, which draws). True when the window still has to draw the paged view.
    bool PageTrack(CGump& window, int px, int py, const JournalTextArea& area);
    // The journal drops its oldest entry: a view on it goes to the next one.
    void MoveOffEntry(const JournalEntry* oldest);

    const JournalEntry* topEntry = nullptr;
    int32_t topOffset = 0;
    CThumbGump* thumb = nullptr;
    CButtonGump* follow = nullptr;
};
