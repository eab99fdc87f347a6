#pragma once
// The party's two windows. The party manifest (CPartyGump) lists the ten party slots and offers a
// tell to a member, kicking (for the leader), inviting a new member (for the leader), leaving or
// disbanding the party and the loot permission. The party chat window (CPartyChatGump) is a
// resizable pane that collects the party's messages. The party itself (members, leader flag, loot
// flag) is the world model's party table, which the party messages fill; these windows read it and
// ask the server through the party messages.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/child_panel.h"

class CButtonGump;
class CTextAreaGump;
class CToggleControl;

class CPartyGump : public CGump {
public:
    static constexpr int kSlots = 10;
    static constexpr int kFrameArt = 2600;
    static constexpr int kSlotBarArt = 1141;
    static constexpr int kFrameWidth = 450;
    static constexpr int kHeight = 480;

    // Centred on the screen, with the buttons the leader flag asks for now; the one manifest.
    CPartyGump();
    ~CPartyGump() override;

    // Leader changes (the party messages call them when a member list arrives).
    void AddKickButtons();
    void RemoveKickButtons();
    void AddInviteButton();
    void RemoveInviteButton();
    // Builds both frames anew from the party table (and sends a changed loot choice).
    void Render();

    CButtonGump* KickButton(int slot) const { return kickButtons[slot]; }
    CButtonGump* InviteButton() const { return inviteButton; }
    CToggleControl* LootBox() const { return lootBox; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnCommand(int command) override;
    bool IsPartyGump() const override { return true; }

private:
    void CheckLootChoice();
    void RenderFixed();
    void RenderChanging();

    CButtonGump* tellButtons[kSlots] = {};
    CButtonGump* kickButtons[kSlots] = {};
    CButtonGump* inviteButton = nullptr;
    CToggleControl* lootBox = nullptr;
    bool lootSeen = true;
    bool pressed = false;
    // What the frames were last built from (the party table, the leader flag and the loot box).
    std::string builtFrom;
};

class CPartyChatGump : public CChildPanelGump {
public:
    static constexpr int kMostLines = 128;

    // At (x, y), width x height, titled by its first line; the one party chat window.
    CPartyChatGump(int x, int y, int width, int height, std::u16string_view title);
    ~CPartyChatGump() override;

    // A line in the party message colour; past 128 lines the oldest goes.
    void AddLine(std::u16string_view text);
    CTextAreaGump* Lines() const { return textArea; }
    // The corner grip: the outline for any size from 93 x 98 to the screen's edges.
    void BeginChatWindowResize();

    void Resize(int newWidth, int newHeight, int flag) override;
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnContentChanged(int offset, int extent, int tag) override;
    void OnScrollBarThumb(int position, int range, CGump* bar) override;
    void OnScrollBarButton(int id, CGump* bar) override;

private:
    void Layout();

    CTextAreaGump* textArea = nullptr;
    CScrollBarGump* scrollBar = nullptr;
    CChildPanelGump* edges[4] = {};
    CButtonGump* resizeButton = nullptr;
    bool dragging = false;
};

// The open windows, or null.
CPartyGump* GetPartyGump();
CPartyChatGump* GetPartyChatGump();
// Brings the manifest to the front and on screen, or opens it.
void ShowPartyGump();
// Brings the party chat window to the front, or opens it when the player is in a party.
void ShowPartyChat();
// A member list arrived: the open manifest follows the leader flag.
void RefreshPartyGump(bool leaderForm);
// A party message ("[name]: text") for the open party chat window.
void AppendPartyChatLine(std::u16string_view line);
// True when the player's serial is one of the ten members'.
bool IsPlayerInParty();
