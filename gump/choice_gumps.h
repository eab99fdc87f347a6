#pragma once
// The choice lists: CScrollChoiceGump, a framed list of up to 100 entries with a scroll bar that
// the player picks from with the mouse (the server choice list, pickers that fill a linked input
// control), and CPanelChoiceGump, the same entry store drawn in font 9 over a background art
// without a scroll bar (short lists of character creation). A press picks on the next mouse tick
// and again every second tick while the button stays down; a press released before that tick picks
// on its release, so a quick click or a tap is not lost.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CThumbGump;
class CUnicodeInputControl;

struct ChoiceEntry {
    int32_t id = 0;
    // 0 = the default text hue.
    int16_t hue = 0;
    std::string text;
    std::u16string wideText;
    std::string column2;
    std::string column3;
};

// The entry store, the hover, the press-hold-pick cadence and the double-click bookkeeping the two
// choice lists share.
class CChoiceGumpBase : public CGump {
public:
    static constexpr int kMaxEntries = 100;
    // Each text holds 79 characters.
    static constexpr size_t kMaxEntryText = 79;

    // Stores the entry at the end; false (nothing stored) when the list is full, however many
    // entries a server list offers.
    bool AddEntry(
        int32_t id, std::string_view text, int hue = 0, std::string_view column2 = {}, std::string_view column3 = {});
    bool AddEntry(int32_t id, std::u16string_view text, int hue = 0);
    void ClearEntries() { count = 0; }
    // Empties every text of all the entries.
    void ClearEntryTexts();
    const ChoiceEntry& Entry(int index) const { return entries_[static_cast<size_t>(index)]; }
    void SetStatusText(std::string_view text);
    // Draws the list into the bitmap.
    virtual void DrawEntries() = 0;
    // Picks the entry at a local point (nothing outside the text rectangle or past the last entry).
    virtual void PickAt(int px, int py) = 0;

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnMouseLeave() override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    // The thumb sets the first entry shown (pos x count / range, at most the last entry).
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsWorldAnchored() const override { return true; }

    int32_t count = 0;
    int32_t firstShown = 0;
    // -1 = none.
    int32_t hovered = -1;
    GumpRect textRect;
    std::array<int32_t, 3> markedIds { -1, -1, -1 };
    std::string statusText;
    CGump* owner = nullptr;
    // The field a pick fills (may be null).
    CGump* linkedInput = nullptr;
    bool wideTexts = false;
    bool buttonDown = false;
    bool longPress = false;
    int32_t clickState = 0;
    uint32_t pressTime = 0;
    int32_t holdCounter = 0;
    // Set by a press until its first pick: a release that comes before any mouse tick picks then.
    bool pickPending = false;

protected:
    CChoiceGumpBase(int x, int y, int width, int height, CGump* owner, CGump* linkedInput, bool wideTexts);
    // The height of "Aq" in the font (at least 1): a row of the list.
    static int FontRowHeight(int font);
    // The entry under a local y (given that the point is inside the rectangle), or -1.
    int EntryAtY(int py, int rowHeight) const;
    // The row's text in the row's font (16-bit texts drawn with the 8-bit font).
    void DrawRowText(const ChoiceEntry& entry, int font, int hue, int x, int y, const GumpRect& clip);
    void DrawStatusText();
    // Fills the linked field with the entry; true when there is one.
    bool FillLinkedInput(const ChoiceEntry& entry);

    std::array<ChoiceEntry, kMaxEntries> entries_;
};

class CScrollChoiceGump : public CChoiceGumpBase {
public:
    static constexpr int kFont = 5;

    // Plain form: text rectangle (20, 10, width - 20, height - 30) and the scroll bar along the
    // right edge. With buttons (the server list): two more columns, the sort buttons and their
    // title under the rows.
    CScrollChoiceGump(CGump* owner, int frameArt, int x, int y, int width, int height, CGump* linkedInput,
        bool withButtons, bool wideTexts);
    ~CScrollChoiceGump() override;

    void DrawEntries() override;
    void PickAt(int px, int py) override;
    void ScrollUp();
    void ScrollDown();
    CThumbGump* Thumb() const { return thumb_; }
    int RowHeight() const;

    bool ContainsPoint(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void OnMouseMove(int px, int py) override;
    // The sort buttons' commands go to the owner.
    void OnCommand(int command) override;

    int32_t frameArt;
    bool withButtons;
    bool closeOnRightClick = false;
    // Set until a pick; a server list closed without one goes back to the login screen.
    bool closedWithoutPick = true;
    int32_t barX = 0;
    int32_t barTop = 1;
    int32_t barBottom = 0;
    GumpRect column2Rect;
    GumpRect column3Rect;

private:
    void PlaceThumb();
    CThumbGump* thumb_ = nullptr;
    CButtonGump* upButton_ = nullptr;
    CButtonGump* downButton_ = nullptr;
};

class CPanelChoiceGump : public CChoiceGumpBase {
public:
    static constexpr int kFont = 9;

    // The art is the background; the text rectangle spans (0, 0) to (x + width, y + height).
    CPanelChoiceGump(int x, int y, int width, int height, CGump* owner, CGump* linkedInput, int art, bool wideTexts);

    void DrawEntries() override;
    void PickAt(int px, int py) override;

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    bool IsClosable() const override { return false; }

    bool pointerInside = false;
};
