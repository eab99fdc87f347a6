#pragma once
// The menu bar: a thin bar, normally at the top left of the screen, with buttons that open the
// most used windows (the radar, the own paperdoll, the backpack, the journal, the skills, the chat,
// a help request and the context help). It collapses to a small stub, can be dragged anywhere, is
// kept in front by every redraw and is switched off with DisableMenubar.

#include "gump/gump.h"

class CTextButtonGump;
class CToggleControl;

inline constexpr int kMenubarWidth = 610;
inline constexpr int kMenubarHeight = 27;
inline constexpr int kMenubarStubWidth = 30;
inline constexpr int kMenubarFrameArt = 5054;
inline constexpr int kMenubarToggleOffArt = 5537;
inline constexpr int kMenubarToggleOnArt = 5540;
inline constexpr int kMenubarWideButtonArt = 2443;
inline constexpr int kMenubarNarrowButtonArt = 2445;

class CMenubarGump final : public CGump {
public:
    CMenubarGump();
    ~CMenubarGump() override;

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    // The expand toggle collapses and expands the bar.
    void OnChildChanged(CGump* child) override;

    bool IsExpanded() const;
    CToggleControl* ExpandToggle() const { return m_expandToggle; }

    // The buttons' callbacks.
    void OnRadarButton();
    void OnPaperdollButton();
    void OnBackpackButton();
    void OnJournalButton();
    void OnSkillsButton();
    void OnChatButton();
    void OnHelpRequestButton();
    void OnContextHelpButton();

private:
    CToggleControl* m_expandToggle = nullptr;
    uint8_t m_dragging = 0;
};

// The bar, or null.
CMenubarGump* GetMenubarGump();
// The help button, which the help system makes flash while a topic waits; null without a bar.
CTextButtonGump* GetMenubarHelpButton();
// The redraw's share: a bar is made and kept in front while DisableMenubar is off, and removed
// while it is on.
void UpdateMenubarExistence();

// What the buttons do.
void OpenRadarFromMenubar(CGump* bar);
void OpenPaperdollFromMenubar(CGump* bar);
void OpenBackpackFromMenubar(CGump* bar);
void OpenJournalFromMenubar(CGump* bar);
void OpenChatFromMenubar(CGump* bar);
void OpenContextHelpFromMenubar(CGump* bar);
// Asks the server for the player's skills; the answer opens the skills window.
void RequestSkillsWindow();
