#pragma once
// CTextGump: the journal window. A parchment of fixed width and adjustable height that shows the
// end of the journal, newest line at the bottom, with a scroll thumb, step buttons, a follow
// indicator, a minimise button and a resize button. It follows new lines unless the player has scrolled back.

#include <cstdint>

#include "gump/gump.h"
#include "gumps/social/journal_view.h"
#include "gumps/social/parchment_mouse.h"

struct JournalEntry;
class CButtonGump;
class CThumbGump;

class CTextGump : public CGump {
public:
    CTextGump(int x, int y);

    // Lays the view out so that the newest entry ends at the bottom of the text area.
    void RebuildLines();
    // Redraws the window picture.
    void Render();
    // The step buttons and the wheel: six pixels up or down, and the view stays put from then on
    // (the follow button goes on) even when there was nothing to scroll.
    void StepUp();
    void StepDown();
    // The follow button, after it flipped: switched off, the view jumps back to the newest line.
    void OnFollowClicked();
    // The resize handle: the outline follows the pointer and gives the window its new height.
    void BeginHeightResize();
    // Pages ten entries toward the pressed point of the scroll track.
    void PageTrack(int px, int py);
    // True while the follow indicator says the view is scrolled back.
    bool ScrolledBack() const;
    const JournalEntry* TopEntry() const { return m_view.topEntry; }
    int TopOffset() const { return m_view.topOffset; }
    int TextLeft() const { return m_textLeft; }
    int TextTop() const { return m_textTop; }
    int TextRight() const { return m_textRight; }
    int TextBottom() const { return m_textBottom; }
    CThumbGump* Thumb() const { return m_view.thumb; }
    CButtonGump* FollowButton() const { return m_view.follow; }
    // The journal's share when it drops its oldest entry.
    void MoveOffEntry(const JournalEntry* oldest);
    // The journal's share of a new line: the view follows it unless scrolled back, and the thumb
    // and the picture show the longer journal either way.
    void TakeNewLine();

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    bool IsJournalGump() const override { return true; }

private:
    JournalTextArea TextArea() const { return { m_textLeft, m_textTop, m_textRight, m_textBottom }; }
    int WrapWidth() const { return TextArea().WrapWidth(); }
    int EntryHeight(const JournalEntry* entry) const { return JournalView::EntryHeight(entry, WrapWidth()); }
    void PlaceTextArea();
    void UpdateThumb() { m_view.UpdateThumb(TextArea()); }

    ParchmentMouse m_mouse;
    int32_t m_textLeft = 0;
    int32_t m_textTop = 0;
    int32_t m_textRight = 0;
    int32_t m_textBottom = 0;
    // The top entry, the pixels of it above the view, the thumb and the follow button.
    JournalView m_view;
};
