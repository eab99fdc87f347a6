#pragma once
// CContextHelpGump: the 400 x 300 window in which help pages (help_index.h) are read: a title, a
// scrolling rich-text view of the current page and four buttons along the bottom (back, index,
// recent topics, search). It follows the help addresses of the pages ("?RelatedTopics5", "?Index",
// "?42") and moves through the page history. At most one exists; F1, the menu bar's help button,
// ShowHelpTopic with create set and help links open it.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CRichTextGump;
class CTextButtonGump;
class CUnicodeInputControl;

class CContextHelpGump : public CGump {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;
    static constexpr int kFrameArt = 2600;
    static constexpr int kButtonArt = 2445;
    static constexpr int kNarrowButtonArt = 2443;
    static constexpr int kSearchInputArt = 3507;
    static constexpr int kSearchInputLength = 80;
    static constexpr int kSearchInputHue = 902;
    static constexpr uint32_t kTitleCliloc = 3010000;
    static constexpr uint32_t kFirstButtonCliloc = 3010002;
    static constexpr uint16_t kTitleColour = 0x0386;
    static constexpr int32_t kHelpLinkColour = 0x001F;
    enum Command : int { kBack = 0, kIndex = 1, kRecent = 2, kSearch = 3 };

    // Centred on the screen, movable, not locked, at the top level; it becomes the one help window and
    // stops the help button's flashing.
    CContextHelpGump();
    ~CContextHelpGump() override;

    // Shows a page: the text in the page view with the help link colour, scrolled to the top.
    void SetPage(std::u16string_view page);
    // The buttons' actions (0 back, 1 index, 2 recent topics, 3 search).
    void OnHelpCommand(int command);
    // The four buttons' callbacks: the open help window's command 0, 1, 2 or 3.
    void ContextHelpButton0();
    void ContextHelpButton1();
    void ContextHelpButton2();
    void ContextHelpButton3();
    // A help address that is no topic link ("?RelatedTopics5", "?Index", "?42").
    void OnLinkClicked(std::u16string_view address);

    CRichTextGump* PageView() const { return pageView; }
    CTextButtonGump* Button(int index) const { return buttons[index]; }
    CUnicodeInputControl* SearchInput() const { return searchInput; }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void ClickAt(int, int) override { }
    void OnEnterKey() override;
    void OnCommand(int command) override { OnHelpCommand(command); }
    bool IsContextHelpGump() const override { return true; }

    // Set at creation; the server's help command kind 4 changes it.
    uint8_t movable = 1;
    // A right click does not close the window while set (help command kind 5).
    uint8_t closeLock = 0;

private:
    void DrawBackground();
    void DrawTitle();

    CRichTextGump* pageView = nullptr;
    int32_t dragging = 0;
    int32_t searchInputX = 0;
    int32_t searchInputY = 258;
    CTextButtonGump* buttons[4] = {};
    CUnicodeInputControl* searchInput = nullptr;
};

// The open Context Help window, or null.
CContextHelpGump* GetContextHelpGump();
// F1 and the menu bar's help button: an open window is kept on screen and brought to the front;
// otherwise a new one shows the current help page (through the page view's text for F1, through
// SetPage for the button).
void OpenContextHelpForKey();
void OpenContextHelpForButton();
