#pragma once
// The chat system's windows, members of the child-panel family (gump/child_panel.h):
// - CChatConversationGump: the conversation window the server opens and closes. It shows the joined
//   conference's name, the conversation, an input line, the conference's users and two drop-down
//   menus (conferences and commands), between frame strips; the right column and the input area can
//   be resized, and it minimises to a small icon that shows a mark when a user speaks meanwhile.
// - CChatGump: a small dialog with a prompt, one or two labelled inputs, OK and Cancel. Without a
//   parent it is the chat name dialog (its OK asks the server for the chat); inside the conversation
//   window it asks for a new conference's name or a command's argument.
// - CChatListGump: the drop-down list a menu button of the conversation window opens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/child_panel.h"

class CButtonGump;
class CTextAreaGump;
class CThumbGump;
class CChatListGump;

class CChatConversationGump : public CChildPanelGump {
public:
    // Art ids.
    static constexpr int kHorizontalStripArt = 2700;
    static constexpr int kVerticalStripArt = 2701;
    static constexpr int kMinimisedArt = 2642;
    static constexpr int kActivityMarkArt = 2643;
    static constexpr int kResizeGripArt = 2703;
    static constexpr int kCloseArt = 2708;
    static constexpr int kMinimiseArt = 2710;
    static constexpr int kMenuButtonArt = 252;
    static constexpr int kThumbArt = 254;
    static constexpr int kTrackArt = 256;
    // The split's defaults and the columns' least sizes.
    static constexpr int kDefaultUserListWidth = 200;
    static constexpr int kDefaultInputHeight = 120;
    static constexpr int kLeastLeftWidth = 34;
    static constexpr int kLeastTopHeight = 90;
    // The text areas' ids (their tags).
    enum Area : int { kConferenceHeader = 0, kCommandHeader = 1, kConversation = 2, kInput = 3, kUserList = 4 };
    static constexpr int kAreaCount = 5;

    struct MenuRow {
        std::u16string name;
        // Conferences: the join command expects more input. Commands: the command text.
        bool expectsMore = false;
        std::u16string command;
    };

    // A top-level window at (x, y), width x height, with the default split, that becomes the one
    // conversation window.
    CChatConversationGump(int x, int y, int width, int height, std::u16string_view chatName);
    ~CChatConversationGump() override;

    // Adds a conversation line in the kind's colours, the name's characters (first..last) in the
    // name colour; the language is kept with the line for a translation on request.
    void AddChatLine(std::u16string_view text, int kind, int nameStart, int nameEnd, const char* language);
    // Adds a line in given pixel colours (no name range).
    void AddColouredLine(std::u16string_view text, uint16_t colour, const char* language);
    // Conference rows: a new one, or the flag of the one with that name; RemoveConference drops it.
    void AddConference(std::u16string_view name, bool expectsMore);
    void RemoveConference(std::u16string_view name);
    // The user list: a user's line in its status colour, added or updated; RemoveUser drops it.
    void UpdateUser(std::u16string_view name, uint16_t colour);
    void RemoveUser(std::u16string_view name);
    void ClearUsers();
    // The one-line headers.
    void SetConferenceHeader(std::u16string_view text);
    void SetCommandHeader(std::u16string_view text);
    // Command 39's share: a minimised window that is not yet marked is marked.
    void MarkActivity();
    // Opens the menu (0 conferences, 1 commands), or closes it when open.
    void ToggleMenu(int button);
    // A row chosen in a menu, or a user in the user list.
    void OnListChoice(std::u16string_view text, CGump* source);
    // A dialog inside the window was accepted.
    void OnPromptClosed(int index, std::u16string_view first, std::u16string_view second);
    // Opens the split's resize frame (the corner grip between the conversation and the user list).
    void BeginChatSplitResize();
    // The window's own corner grip: any size from 93 x 98 to the screen's edges.
    void BeginChatWindowResize();
    // Lays the children out for the window's size and split.
    void Layout();

    int GetMinWidth() const;
    int GetMinHeight() const;
    const std::u16string& ChatName() const { return chatName; }
    void SetChatName(std::u16string_view name);
    bool Marked() const { return marked; }
    CTextAreaGump* Area(int id) const { return areas[id]; }
    CChatListGump* Menu(int button) const { return menus[button]; }
    const std::vector<MenuRow>& ConferenceRows() const { return conferences; }
    // The conference menu keeps at most this many conferences (its first row, "new conference",
    // besides); a server that names more has the rest dropped.
    static constexpr size_t kMostConferences = 500;
    const std::vector<MenuRow>& CommandRows() const { return commands; }
    int UserListWidth() const { return userListWidth; }
    int InputHeight() const { return inputHeight; }

    CGump* HitTest(int px, int py, CGump* excluded) override;
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void Resize(int newWidth, int newHeight, int splitFlag) override;
    void OnKey(int code) override;
    void OnCommand(int command) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsChatConversationGump() const override { return true; }
    bool IsTransparent() const override { return true; }
    // Family operations.
    void Notify(int code, const char16_t* text, CGump* sender) override;
    void OnContentChanged(int offset, int extent, int tag) override;
    int OnLineEntered(const char16_t* text, CGump* sender) override;
    void OnFocusLost() override;

    // Button callbacks.
    void OnMinimiseClicked();
    void OnCloseClicked();

private:
    void SetupCommandMenu();
    void RedrawIcon();
    void FocusInput();
    void TranslateLineAtMouse();
    void SaveSplit();

    std::u16string chatName;
    int32_t userListWidth = kDefaultUserListWidth;
    int32_t inputHeight = kDefaultInputHeight;
    std::vector<MenuRow> conferences;
    std::vector<MenuRow> commands;
    CChatListGump* menus[2] = {};
    bool marked = false;
    // The user list was full and a name was dropped (said once until the list is cleared).
    bool userListFull = false;
    // The same for the conference list (said once until a conference leaves it).
    bool conferenceListFull = false;
    // Click state: the press flag, the stage (0, 1 single, 2 double), the first press's time, the
    // drag flag.
    bool pressed = false;
    int32_t clickStage = 0;
    uint32_t firstPressTime = 0;
    bool dragging = false;
    CTextAreaGump* areas[kAreaCount] = {};
    CThumbGump* conversationThumb = nullptr;
    CThumbGump* userListThumb = nullptr;
    CButtonGump* minimiseButton = nullptr;
    CButtonGump* closeButton = nullptr;
    CButtonGump* menuButtons[2] = {};
    CButtonGump* windowGrip = nullptr;
    CButtonGump* splitGrip = nullptr;
    std::vector<CChildPanelGump*> strips;
};

// A chat pane's thumb follows its pane's scroll offset within its extent, and sits at the top when
// the pane has nothing to scroll.
void FollowChatPane(CThumbGump* thumb, int offset, int extent);

// The open conversation window, or null.
CChatConversationGump* GetChatConversation();
// Command 1005: the window at the desktop's saved place, size and split (else at (0, 0), 640 x 480),
// minimised when it was saved so, with the player's chat name. With the window open already, that
// one window comes to the front and takes the name.
CChatConversationGump* OpenChatConversation(std::u16string_view chatName);
// The player's chat name: the one the server last opened the chat under in this session (empty
// before), kept when the window closes; the chat is asked for again under it.
const std::u16string& PlayerChatName();
// The session ended: the next one learns its chat name anew.
void ForgetPlayerChatName();

class CChatGump : public CChildPanelGump {
public:
    static constexpr int kWidth = 200;
    static constexpr int kRowHeight = 18;
    static constexpr int kOkArt = 2714;
    static constexpr int kCancelArt = 2708;
    static constexpr uint16_t kPromptColour = 0x7C1F;
    static constexpr uint16_t kLabelColour = 0x7FE0;
    static constexpr uint16_t kInputColour = 0x7FFF;

    // Inside the conversation window (`owner`) or, without one, a top-level chat name dialog; the
    // index is -1 for a new conference, else the command row's 2 x row + 1. No second input when the
    // second label is null. Centred on the owner (on (320, 240) without one); the first input takes
    // the keyboard focus.
    CChatGump(CChatConversationGump* owner, int index, std::u16string_view prompt, std::u16string_view firstLabel,
        const char16_t* secondLabel);
    ~CChatGump() override;

    // OK: the owner hears the inputs (without one, the chat is asked for with the first input as
    // the chat name); Cancel tells nothing. Either deletes the dialog.
    void Accept();
    void Cancel();
    std::u16string InputText(int input) const;
    int Index() const { return index; }
    bool HasSecondInput() const { return inputs[1] != nullptr; }
    int SelectedInput() const { return selected; }

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnKey(int code) override;
    int OnLineEntered(const char16_t* text, CGump* sender) override;
    void OnCommand(int command) override;

private:
    void Select(int input);

    CChatConversationGump* owner;
    int32_t index;
    bool cancelled = true;
    int32_t selected = 0;
    CTextAreaGump* prompt = nullptr;
    CTextAreaGump* labels[2] = {};
    CTextAreaGump* inputs[2] = {};
    CButtonGump* okButton = nullptr;
    CButtonGump* cancelButton = nullptr;
};

// The open chat name dialog (the one without a parent), or null.
CChatGump* GetChatNameDialog();

class CChatListGump : public CChildPanelGump {
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kShownRows = 11;
    static constexpr int kMostRows = 2048;

    // A child of the window at (x, y), listing the rows' names on the background (a chat colour
    // setting, RGB555).
    CChatListGump(
        CChatConversationGump* owner, int x, int y, const std::vector<std::u16string>& rows, int32_t background);

    // Sizes the list for its rows, within the owner's size.
    void Fit();
    CTextAreaGump* Rows() const { return list; }

    void Notify(int code, const char16_t* text, CGump* sender) override;
    void OnContentChanged(int offset, int extent, int tag) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;

private:
    CChatConversationGump* owner;
    std::vector<std::u16string> names;
    int32_t background;
    CTextAreaGump* list = nullptr;
    CThumbGump* thumb = nullptr;
    std::vector<CChildPanelGump*> strips;
};
