#pragma once
// CMahjongTextGump: the pane in the middle of the mahjong board that repeats the journal. Only its
// text is drawn (the table shows through), with a scroll thumb and a follow button that works as the
// journal window's: off, new lines keep the newest in view; scrolling by hand turns it on and freezes
// the view; clicking it turns it off again. Pressing the text and moving drags the whole board.

#include <cstdint>

#include "gump/gump.h"
#include "gumps/social/journal_view.h"

struct JournalEntry;
class CButtonGump;
class CMahjongBoardGump;
class CThumbGump;

class CMahjongTextGump : public CGump {
public:
    static constexpr int kX = 170;
    static constexpr int kY = 170;
    static constexpr int kWidth = 336;
    static constexpr int kHeight = 330;
    static constexpr int kTextLeft = 15;
    static constexpr int kTextTop = 15;
    static constexpr int kTextRight = 321;
    static constexpr int kTextBottom = 315;

    // A child of the board (the caller links it).
    explicit CMahjongTextGump(CMahjongBoardGump* board);

    // Lays the view out so that the newest entry ends at the bottom of the text rectangle.
    void RebuildLines();
    // Draws the entries from the top one down into the cleared bitmap.
    void Render();
    // The journal's share of a new line and of its dropped oldest entry.
    void TakeNewLine();
    void MoveOffEntry(const JournalEntry* oldest);
    // The follow button, after it flipped: switched off, the log jumps back to the newest line.
    void OnFollowClicked();
    // Pages up to ten entries toward a press in the scroll column.
    void PageTrack(int px, int py);
    bool ScrolledBack() const;
    const JournalEntry* TopEntry() const { return m_view.topEntry; }
    int TopOffset() const { return m_view.topOffset; }
    CThumbGump* Thumb() const { return m_view.thumb; }
    CButtonGump* FollowButton() const { return m_view.follow; }

    // A point belongs to the pane on its text's pixels and on its children only.
    bool ContainsPoint(int px, int py) override;
    void Draw(const GumpRect& clip) override;
    uint16_t* GetPixels() override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void OnMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsMahjongTextGump() const override { return true; }

private:
    static constexpr JournalTextArea kTextArea { kTextLeft, kTextTop, kTextRight, kTextBottom };
    // Draws the text when the pane has no picture yet.
    void RenderIfNone();

    CMahjongBoardGump* m_board = nullptr;
    // The top entry, the pixels of it above the view, the thumb and the follow button.
    JournalView m_view;
    int32_t m_pressed = 0;
    int32_t m_clickState = 0;
    uint32_t m_clickTime = 0;
    int32_t m_tickPhase = 0;
};

// The journal's calls into the open board's pane (nothing without a board).
void RelayMahjongJournalPane();
void MoveMahjongJournalPaneOffEntry(const JournalEntry* oldest);
