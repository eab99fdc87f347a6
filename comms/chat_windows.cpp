/*
 * Runs the chat window: conversation, typed input, user list, two drop-down menus and the
 * minimised icon. OpenChatConversation creates the single window or brings the open one forward,
 * and a file-level pointer lets the message handlers find it. Layout places the child gumps from
 * the window size and the split, and runs again after each Resize. Menu rows, user names and
 * prompt answers come back through Notify and OnPromptClosed; most become text in the input line,
 * and a line entered there goes out through SendChatText. Deleting the window saves the split and
 * leaves the chat.
 */
#include "comms/chat_windows.h"

#include <algorithm>
#include <cstdlib>

#include "app/options.h"
#include "app/report.h"
#include "comms/chat_protocol.h"
#include "comms/translation_link.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "gump/thumb_gump.h"
#include "gumps/character/resize_gump.h"
#include "net/login_confirm_messages.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/spans.h"

namespace {

CChatConversationGump* g_conversation = nullptr;
std::u16string g_playerChatName;

// The window's sizes: the least the corner grip gives, and the largest a saved desktop may ask for.
constexpr int kLeastWidth = 93;
// Besides these floors for the whole window, GetMinWidth and GetMinHeight keep the left column and
// the upper panes from shrinking to nothing.
constexpr int kLeastHeight = 98;
constexpr int kLargestSide = 4096;
// A press that moves further than this drags the window.
constexpr int kDragSlop = 4;
// The window's header row is at least one line high.
constexpr int kLineHeight = 18;

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

CChildPanelGump* MakeStripPanel(CGump* owner) { return new CChildPanelGump(owner); }

// Tells a command that goes into the input line as it stands from one whose first argument is
// asked for in a dialog. An empty text, as a missing table entry gives, counts as one that asks.
bool EndsWithDollar(const std::u16string& text) { return !text.empty() && text.back() == u'$'; }

// The command menu's ten rows: their labels' and commands' "chat" entries.
constexpr int kCommandLabelEntries[] = { 3, 4, 5, 6, 7, 9, 10, 11, 12, 14 };
// Pairs with kCommandLabelEntries by position, so both arrays must keep the same length and order.
// Row 0 has to stay the private message entry (68), because OnPromptClosed ends that row's text
// differently from the others.
constexpr int kCommandEntries[] = { 68, 71, 84, 83, 80, 72, 73, 75, 76, 85 };

} // namespace

// Moves a thumb to match its pane. The pointer may be null or refer to a gump already deleted, so
// both are checked first. An empty pane has no range to follow; its thumb goes to the start with a
// range of 1 instead of 0.
void FollowChatPane(CThumbGump* thumb, int offset, int extent)
{
    if (!thumb || !IsValidGump(thumb))
        return;
    if (extent > 0)
        thumb->SetPosition(offset, extent);
    else
        thumb->SetPosition(0, 1);
}

// Null while no window is open: the constructor sets the pointer as its last step and the
// destructor clears it.
CChatConversationGump* GetChatConversation() { return g_conversation; }

// The name outlives the window: closing the chat leaves it in place until ForgetPlayerChatName
// clears it or the next opening replaces it.
const std::u16string& PlayerChatName() { return g_playerChatName; }

void ForgetPlayerChatName() { g_playerChatName.clear(); }

CChatConversationGump* OpenChatConversation(std::u16string_view chatName)
{
    // Cuts the name at its first zero unit. Without one, find gives npos and the minimum falls
    // back to the whole length, so "Bob" padded with zeros and plain "Bob" both give "Bob".
    g_playerChatName = chatName.substr(0, std::min(chatName.find(u'\0'), chatName.size()));
    // One conversation window: a second would never hear the chat's messages.
    if (CChatConversationGump* open = GetChatConversation(); open && IsValidGump(open)) {
        open->SetChatName(g_playerChatName);
        open->BringToFront();
        return open;
    }
    // The saved places are read into locals before the window is built, because the constructor's
    // Layout calls SaveSplit, which overwrites slots 4 and 5 with the default split.
    const int32_t* saved = GetDesktopSavedPlaces().chat;
    int px = 0, py = 0, w = 640, h = 480;
    int userList = CChatConversationGump::kDefaultUserListWidth;
    int input = CChatConversationGump::kDefaultInputHeight;
    bool minimisedBefore = false;
    // A saved width or height of zero or less means there is no usable saved place, and the
    // defaults above stand as a whole.
    if (saved[2] > 0 && saved[3] > 0) {
        // The desktop file is the player's: sizes out of reason are brought back into it.
        px = saved[0];
        py = saved[1];
        w = std::clamp(saved[2], kLeastWidth, kLargestSide);
        h = std::clamp(saved[3], kLeastHeight, kLargestSide);
        // A saved split has to lie inside the window. With a window 400 wide, a saved list width
        // of 150 is taken, while 500 is ignored and the default stays. The input height is checked
        // in the same way against the window's height.
        if (saved[4] > 0 && saved[4] < w)
            userList = saved[4];
        if (saved[5] > 0 && saved[5] < h)
            input = saved[5];
        minimisedBefore = saved[6] != 0;
    }
    auto* window = new CChatConversationGump(px, py, w, h, chatName);
    // With the split flag set, Resize takes the sizes of the left and upper part, not those of the
    // window. For a window 640 wide and a list of 150 it gets 490, and turns that back into a list
    // width of 640 - 490 = 150.
    window->Resize(w - userList, h - input, 1);
    if (minimisedBefore)
        window->OnMinimiseClicked();
    return window;
}

CChatConversationGump::CChatConversationGump(int px, int py, int w, int h, std::u16string_view name)
    : CChildPanelGump(nullptr, false)
    , chatName(name.substr(0, std::min(name.find(u'\0'), name.size())))
{
    debugName = "chat conversation gump";
    x = savedX = px;
    y = savedY = py;
    width = std::max(w, 1);
    height = std::max(h, 1);
    rowPitch = width;

    const ConfigOptions& o = GetOptions();
    // Layout addresses these nine strips by index, so they must exist before it is first called.
    for (int i = 0; i < 9; ++i)
        strips.push_back(MakeStripPanel(this));
    areas[kConferenceHeader]
        = new CTextAreaGump(this, false, false, 1, kConferenceHeader, o.chatColorConferenceMenuBackground);
    areas[kCommandHeader] = new CTextAreaGump(this, false, false, 1, kCommandHeader, o.chatColorCommandMenuBackground);
    areas[kConversation] = new CTextAreaGump(this, true, false, 256, kConversation, o.chatColorTextBackground);
    areas[kInput] = new CTextAreaGump(this, true, false, 12, kInput, o.chatColorInputBackground);
    areas[kUserList] = new CTextAreaGump(this, false, true, 3000, kUserList, o.chatColorUserListBackground);

    // Each button carries its index as its command, which OnCommand hands to ToggleMenu: 0 opens
    // the conferences, 1 the commands.
    for (int i = 0; i < 2; ++i) {
        menuButtons[i] = new CButtonGump(
            0, 0, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, kMenuButtonArt, kMenuButtonArt + 1, false);
        menuButtons[i]->SetCommand(i);
        menuButtons[i]->AddToParent(this);
    }
    minimiseButton = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CChatConversationGump::OnMinimiseClicked),
        kMinimiseArt, kMinimiseArt + 1, false);
    minimiseButton->AddToParent(this);
    closeButton = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CChatConversationGump::OnCloseClicked),
        kCloseArt, kCloseArt + 1, false);
    closeButton->AddToParent(this);
    windowGrip = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CChatConversationGump::BeginChatWindowResize),
        kResizeGripArt, kResizeGripArt, false);
    windowGrip->AddToParent(this);
    splitGrip = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CChatConversationGump::BeginChatSplitResize),
        kResizeGripArt, kResizeGripArt, false);
    splitGrip->AddToParent(this);

    // Row 0 is the "new conference" row and stays first for the life of the window. AddConference
    // and RemoveConference search from row 1 on, so no server name can change or erase it, and
    // OnListChoice knows it by its position.
    conferences.push_back(MenuRow { GetChatString(kChatNewConferenceRow), false, {} });
    SetupCommandMenu();
    Layout();

    const uint16_t menuColour = ChatPixel(o.chatColorMenuOption);
    areas[kConversation]->AddLine(GetChatString(kChatWelcome), ChatPixel(o.chatColorSystemMessage), 0, -1, -1);
    // The input starts with one empty line, so there is a last line for the menus and prompts to
    // write their text into.
    areas[kInput]->AddLine(u"", ChatPixel(o.chatColorInput), 0, -1, -1);
    areas[kConferenceHeader]->AddLine(GetChatString(kChatNoConference), menuColour, 0, -1, -1);
    areas[kCommandHeader]->AddLine(GetChatString(kChatCommandHeader), menuColour, 0, -1, -1);

    // Frame 0 is the minimised form, ready whoever minimises the window (the close-all operations
    // minimise it rather than close it).
    RedrawIcon();
    AddToParent(nullptr);
    g_conversation = this;
}

void CChatConversationGump::SetChatName(std::u16string_view name)
{
    chatName = name.substr(0, std::min(name.find(u'\0'), name.size()));
}

// Closing the window is what leaves the chat: the "X" line is sent from here, so OnCloseClicked
// needs no message of its own. It is sent only while in the world and able to send game messages.
CChatConversationGump::~CChatConversationGump()
{
    if (g_conversation == this)
        g_conversation = nullptr;
    // A translation that answers after the window went has nowhere to go.
    CancelTranslationRequests(this);
    SaveSplit();
    if (IsInWorld() && CanSendGameMessages())
        SendChatLine(u"X");
}

// Fills each row with the label the menu shows and the command text that choosing it produces. The
// rows keep the order of the two arrays, since prompt indices are worked out from row numbers.
void CChatConversationGump::SetupCommandMenu()
{
    commands.clear();
    for (size_t i = 0; i < std::size(kCommandEntries); ++i)
        commands.push_back(
            MenuRow { GetChatString(kCommandLabelEntries[i]), false, GetChatString(kCommandEntries[i]) });
}

// Gives the x at which the right column begins at present, not a lower limit. A window 640 wide
// with a list of 150 gives 490; if the list leaves less than kLeastLeftWidth, that value is used
// instead. GetMinHeight does the same for the line above the input.
int CChatConversationGump::GetMinWidth() const { return std::max(width - userListWidth, kLeastLeftWidth); }
int CChatConversationGump::GetMinHeight() const { return std::max(height - inputHeight, kLeastTopHeight); }

// Writes the same two slots that OpenChatConversation reads. The stored values are the raw split,
// even when GetMinWidth or GetMinHeight holds the drawn line further out.
void CChatConversationGump::SaveSplit()
{
    int32_t* saved = GetDesktopSavedPlaces().chat;
    saved[4] = userListWidth;
    saved[5] = inputHeight;
}

// Places all the children anew from the window size, the split and the art sizes. Differences that
// could reach zero or below in a small window are raised to 1, so the panes and tracks keep a
// positive size.
void CChatConversationGump::Layout()
{
    const int a = ArtWidth(kVerticalStripArt), b = ArtHeight(kHorizontalStripArt);
    const int m = ArtWidth(kMenuButtonArt), n = ArtHeight(kMenuButtonArt);
    const int W = width, H = height;
    const int L = GetMinWidth(), T = GetMinHeight();
    // The header row takes the taller of the menu button and a text line. With a border of 4 and a
    // button 12 high, the row is 18 and the panes start at 4 + 18 + 4 = 26; with a button 20 high
    // they start at 28.
    const int header = std::max(n, kLineHeight);
    const int panesTop = b + header + b;
    const int closeWidth = ArtWidth(kCloseArt), minimiseWidth = ArtWidth(kMinimiseArt);

    // The frame, the line under the header row, the line between the columns, the line above the
    // input, and the two thumbs' tracks.
    strips[0]->MakeStrip(false, kHorizontalStripArt, 0, 0, W);
    strips[1]->MakeStrip(false, kHorizontalStripArt, 0, H - b, W);
    strips[2]->MakeStrip(true, kVerticalStripArt, 0, b, H - 2 * b);
    strips[3]->MakeStrip(true, kVerticalStripArt, W - a, b, H - 2 * b);
    strips[4]->MakeStrip(false, kHorizontalStripArt, a, b + header, W - 2 * a);
    strips[5]->MakeStrip(true, kVerticalStripArt, L - a, b, H - 2 * b);
    strips[6]->MakeStrip(false, kHorizontalStripArt, a, T, std::max(L - 2 * a, 1));
    strips[7]->MakeStrip(true, kTrackArt, a, panesTop, std::max(T - panesTop, 1));
    strips[8]->MakeStrip(true, kTrackArt, L, panesTop, std::max(H - b - panesTop, 1));

    menuButtons[0]->x = a;
    menuButtons[0]->y = b;
    menuButtons[1]->x = L;
    menuButtons[1]->y = b;
    // The right end of the header is built from right to left: the minimise button is placed from
    // the close button, and the command header below ends where the minimise button starts. The
    // buttons therefore have to be placed before the areas.
    closeButton->x = W - a - closeWidth;
    closeButton->y = b;
    minimiseButton->x = closeButton->x - minimiseWidth;
    minimiseButton->y = b;

    areas[kConferenceHeader]->Resize(a + m, b, std::max(L - a - (a + m), 1), header);
    areas[kCommandHeader]->Resize(L + m, b, std::max(minimiseButton->x - (L + m), 1), header);
    // Each scrolling pane leaves a track of the menu button's width on its left. With L = 490, a =
    // 4 and m = 20, the conversation starts at 24 and is 490 - 4 - 24 = 462 wide.
    areas[kConversation]->Resize(a + m, panesTop, std::max(L - a - (a + m), 1), std::max(T - panesTop, 1));
    areas[kInput]->Resize(a, T + b, std::max(L - 2 * a, 1), std::max(H - b - (T + b), 1));
    areas[kUserList]->Resize(L + m, panesTop, std::max(W - a - (L + m), 1), std::max(H - b - panesTop, 1));
    // The user list reads from its top, as a list does (the conversation keeps to its newest line).
    areas[kUserList]->ScrollTo(0);

    // New thumbs for the new tracks.
    for (CThumbGump** thumb : { &conversationThumb, &userListThumb })
        if (*thumb && IsValidGump(*thumb))
            delete *thumb;
    conversationThumb = new CThumbGump(a, panesTop, true, T, this, kThumbArt);
    conversationThumb->AddToParent(this);
    userListThumb = new CThumbGump(L, panesTop, true, H - b, this, kThumbArt);
    userListThumb->AddToParent(this);
    // The fresh thumbs know nothing of the panes' scroll state, so it is passed to them here;
    // otherwise they would stay at their initial place until the content next changed.
    OnContentChanged(areas[kConversation]->Offset(), areas[kConversation]->Extent(), kConversation);
    OnContentChanged(areas[kUserList]->Offset(), areas[kUserList]->Extent(), kUserList);

    const int gripWidth = ArtWidth(kResizeGripArt), gripHeight = ArtHeight(kResizeGripArt);
    windowGrip->x = W - gripWidth;
    windowGrip->y = H - gripHeight;
    // The split grip sits where the line between the columns meets the line above the input, so
    // one grip moves both.
    splitGrip->x = L - a;
    splitGrip->y = T;
    SaveSplit();
}

// ---- Content ----

void CChatConversationGump::AddChatLine(
    std::u16string_view text, int kind, int nameStart, int nameEnd, const char* language)
{
    // The kind picks both colours. The name colour is meant for the characters from nameStart to
    // nameEnd, and -1, -1 says the line holds no name.
    const ChatColours colours = ChatColourPair(kind);
    areas[kConversation]->AddLine(text, colours.text, colours.name, nameStart, nameEnd, language);
}

void CChatConversationGump::AddColouredLine(std::u16string_view text, uint16_t colour, const char* language)
{
    // There is no name range here, so the one colour is given for both text and name.
    areas[kConversation]->AddLine(text, colour, colour, -1, -1, language);
}

// Adds a conference, or only updates its expectsMore flag when the name is already listed. That
// flag decides how OnListChoice ends the join command.
void CChatConversationGump::AddConference(std::u16string_view name, bool expectsMore)
{
    const auto it = std::find_if(
        conferences.begin() + 1, conferences.end(), [&](const MenuRow& row) { return row.name == name; });
    if (it != conferences.end()) {
        it->expectsMore = expectsMore;
    } else if (conferences.size() > kMostConferences) {
        // The size counts the "new conference" row too, so passing the limit means exactly
        // kMostConferences real ones are held: with a limit of 100, 101 rows. The flag keeps the
        // report to one until RemoveConference makes room. The list is unchanged, so the menu
        // needs no rebuilding.
        if (!conferenceListFull)
            ReportError("CChatConversationGump::AddConference - the conference list holds %zu conferences; more "
                        "are dropped\n",
                kMostConferences);
        conferenceListFull = true;
        return;
    } else {
        conferences.push_back(MenuRow { std::u16string(name), expectsMore, {} });
    }
    // An open menu shows the rows anew.
    if (menus[0] && IsValidGump(menus[0])) {
        // The menu holds copies of the names taken when it was opened. The first call closes it
        // and the second builds it again from the changed rows.
        ToggleMenu(0);
        ToggleMenu(0);
    }
}

void CChatConversationGump::RemoveConference(std::u16string_view name)
{
    const auto it = std::find_if(
        conferences.begin() + 1, conferences.end(), [&](const MenuRow& row) { return row.name == name; });
    if (it == conferences.end())
        return;
    conferences.erase(it);
    // There is room again, so the next overflow is reported anew.
    conferenceListFull = false;
    if (menus[0] && IsValidGump(menus[0])) {
        ToggleMenu(0);
        ToggleMenu(0);
    }
}

// Adds a user or gives a listed one a new colour. The name is looked up first because a full list
// must still accept changes to the users it already shows; only new names are turned away.
void CChatConversationGump::UpdateUser(std::u16string_view name, uint16_t colour)
{
    CTextAreaGump* users = areas[kUserList];
    const auto& lines = users->Lines();
    const bool known
        = std::any_of(lines.begin(), lines.end(), [&](const CTextAreaGump::Line& line) { return line.text == name; });
    // A full list keeps the users it shows: a server that names more has the rest dropped, said once.
    if (!known && users->LineCount() >= users->maxLines) {
        if (!userListFull)
            ReportError("CChatConversationGump::UpdateUser - the user list holds %d names; more are dropped\n",
                users->maxLines);
        userListFull = true;
        return;
    }
    users->UpdateLine(name, colour, colour, -1, -1);
}

void CChatConversationGump::RemoveUser(std::u16string_view name) { areas[kUserList]->RemoveLine(name); }
// Emptying the list also re-arms the overflow report, which is otherwise made once.
void CChatConversationGump::ClearUsers()
{
    areas[kUserList]->Clear();
    userListFull = false;
}

void CChatConversationGump::SetConferenceHeader(std::u16string_view text)
{
    areas[kConferenceHeader]->Clear();
    areas[kConferenceHeader]->AddLine(text, ChatPixel(GetOptions().chatColorMenuOption), 0, -1, -1);
}

void CChatConversationGump::SetCommandHeader(std::u16string_view text)
{
    areas[kCommandHeader]->Clear();
    areas[kCommandHeader]->AddLine(text, ChatPixel(GetOptions().chatColorMenuOption), 0, -1, -1);
}

// Marks the icon when something happens while the window is minimised. Nothing is redrawn if the
// mark is already there, and restoring by double click removes it.
void CChatConversationGump::MarkActivity()
{
    if (!minimised || marked)
        return;
    marked = true;
    RedrawIcon();
}

// ---- Menus and dialogs ----

void CChatConversationGump::ToggleMenu(int button)
{
    if (button < 0 || button > 1)
        return;
    if (menus[button] && IsValidGump(menus[button])) {
        delete menus[button];
        menus[button] = nullptr;
        return;
    }
    const ConfigOptions& o = GetOptions();
    const std::vector<MenuRow>& rows = button == 0 ? conferences : commands;
    std::vector<std::u16string> names;
    for (const MenuRow& row : rows)
        names.push_back(row.name);
    // The menu hangs directly below the header row, at the left edge of its column: x 0 for the
    // conferences, the start of the right column for the commands.
    const int top = ArtHeight(kHorizontalStripArt) + std::max(ArtHeight(kMenuButtonArt), kLineHeight);
    menus[button] = new CChatListGump(this, button == 0 ? 0 : GetMinWidth(), top, names,
        button == 0 ? o.chatColorConferenceMenuBackground : o.chatColorCommandMenuBackground);
}

// Turns a chosen row or user name into input text or a dialog, depending on which list sent it.
void CChatConversationGump::OnListChoice(std::u16string_view chosen, CGump* source)
{
    // Copied first, because the view may refer to text owned by the menu that ToggleMenu deletes
    // below.
    const std::u16string text(chosen);
    CTextAreaGump* input = areas[kInput];
    bool dialogOpened = false;
    // The source is tested for null as well, since a closed menu's pointer is null too and would
    // otherwise match.
    if (source && source == menus[0]) {
        const auto it = std::find_if(
            conferences.begin(), conferences.end(), [&](const MenuRow& row) { return row.name == text; });
        const MenuRow row = it != conferences.end() ? *it : MenuRow {};
        const bool newConference = it == conferences.begin();
        const bool found = it != conferences.end();
        ToggleMenu(0);
        if (newConference) {
            const std::u16string value = GetChatString(kChatNewConferenceValue);
            new CChatGump(
                this, -1, GetChatString(kChatNewConferenceTitle), GetChatString(kChatNewConferenceName), value.c_str());
            dialogOpened = true;
        } else if (found) {
            // The quoted name follows the join command. A conference that expects more gets a
            // trailing blank, so the player can go on typing; others end in "$". Trade gives
            // "Trade" in quotes followed by the one or the other.
            input->SetLastLineText(
                GetChatString(kChatJoinCommand) + u"\"" + row.name + u"\"" + (row.expectsMore ? u" " : u"$"));
        }
    } else if (source && source == menus[1]) {
        const auto it
            = std::find_if(commands.begin(), commands.end(), [&](const MenuRow& row) { return row.name == text; });
        ToggleMenu(1);
        if (it != commands.end()) {
            if (EndsWithDollar(it->command)) {
                input->SetLastLineText(it->command);
            } else {
                // The dialog's index carries the row, and its title is found by counting the
                // earlier commands that also ask for an argument. If rows 0 and 1 ask and row 2
                // ends in "$", row 3 gets title entry 96 + 2 = 98 and index 2 * 3 + 1 = 7.
                const int row = static_cast<int>(it - commands.begin());
                const int asked = static_cast<int>(std::count_if(
                    commands.begin(), it, [](const MenuRow& earlier) { return !EndsWithDollar(earlier.command); }));
                new CChatGump(this, 2 * row + 1, GetChatString(kChatFirstArgumentTitle + asked), u"", nullptr);
                dialogOpened = true;
            }
        }
    } else if (source && source == areas[kUserList]) {
        // With nothing typed yet, a user's name starts a private message to that user. Otherwise
        // the name is added to the text being typed, which is kept.
        if (input->GetLastLineText().empty())
            input->SetLastLineText(GetChatString(kChatPrivateMessage) + text + u" ");
        else
            input->AppendToLastLine(text);
    }
    if (!IsValidGump(this))
        return;
    // A dialog keeps the keyboard for its own input.
    if (!dialogOpened)
        FocusInput();
}

void CChatConversationGump::OnPromptClosed(int index, std::u16string_view first, std::u16string_view second)
{
    // Index -1 is the new conference dialog. Its line already has its letter and goes straight
    // out: "Guild" with "pw" as second answer gives "cGuild{pw}", and an empty second answer
    // leaves the braces off.
    if (index == -1) {
        std::u16string line = u"c" + std::u16string(first);
        if (!second.empty())
            line += u"{" + std::u16string(second) + u"}";
        SendChatLine(line);
    } else {
        // Undoes the index made in OnListChoice: 7 gives (7 - 1) / 2 = 3. Index 0 would also
        // divide to row 0, so it is ruled out separately. Row 0, the private message, ends in a
        // blank because the message itself is still to be typed after the name.
        const int row = (index - 1) / 2;
        if (index > 0 && row < static_cast<int>(commands.size()))
            areas[kInput]->SetLastLineText(commands[row].command + std::u16string(first) + (row == 0 ? u" " : u"$"));
    }
    if (IsValidGump(this))
        FocusInput();
}

void CChatConversationGump::FocusInput()
{
    CTextAreaGump* input = areas[kInput];
    if (!input || !IsValidGump(input))
        return;
    SetKeyboardFocus(input);
    input->UpdateLastLineLength();
    input->Redraw();
}

void CChatConversationGump::TranslateLineAtMouse()
{
    // Lines are translated when clicked only while incoming lines are not translated by themselves.
    if (GetOptions().translationServerAutomatic)
        return;
    int offset = 0;
    const CTextAreaGump::Line* line = areas[kConversation]->LineAtMouse(offset);
    // A line without a language code, or with one that cannot be set as the source, is left alone.
    // The source language has to be set before the text is handed over.
    if (!line || line->code.empty() || !SetSpeechSourceLanguage(line->code.c_str()))
        return;
    const std::u16string text = line->text;
    // The window is passed along as the receiver, which is why its destructor cancels the requests
    // made for it.
    TranslateText(nullptr, text.c_str(), OnChatTranslated, this, 0);
}

// ---- Resizing and minimising ----

void CChatConversationGump::Resize(int newWidth, int newHeight, int splitFlag)
{
    if (splitFlag) {
        userListWidth = width - newWidth;
        inputHeight = height - newHeight;
    } else {
        width = std::clamp(newWidth, 1, kLargestSide);
        height = std::clamp(newHeight, 1, kLargestSide);
        rowPitch = width;
    }
    Layout();
    for (CChatListGump* menu : menus)
        if (menu && IsValidGump(menu))
            menu->Fit();
}

void CChatConversationGump::BeginChatWindowResize() { BeginResizeFromHandle(this, ResizeHandleKind::kFreeWindow); }

void CChatConversationGump::BeginChatSplitResize()
{
    BeginResizeFromHandle(this, ResizeHandleKind::kChatSplit, GetMinWidth() + 5, GetMinHeight() + 4);
}

// Draws the minimised form into frame 0 and must run again whenever the mark changes. The mark is
// copied over the icon without its zero pixels, so the icon shows through around it. The frame is
// at least 1 by 1, even if the art has no size.
void CChatConversationGump::RedrawIcon()
{
    const ArtSize icon = GumpArtSize(kMinimisedArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    GumpImage* frame = AllocateFrame(0, std::max(icon.width, 1), std::max(icon.height, 1));
    ::DrawGumpArt(SpanCopy, kMinimisedArt, 0, 0, frame->View());
    if (marked)
        ::DrawGumpArt(SpanCopyNonZero, kActivityMarkArt, 0, 0, frame->View());
}

void CChatConversationGump::OnMinimiseClicked()
{
    if (minimised)
        return;
    // The menus are separate pointers that ToggleMenu tests, so they are cleared along with the
    // deletion; after restoring, the first click opens a menu again.
    for (int i = 0; i < 2; ++i)
        if (menus[i] && IsValidGump(menus[i])) {
            delete menus[i];
            menus[i] = nullptr;
        }
    // The hidden input gives the keys back (to the speech line).
    if (KeyboardFocusWithin(this))
        ReleaseKeyboardFocus();
    Minimise();
    RedrawIcon();
}

// The object is gone after this, so nothing may follow that touches it.
void CChatConversationGump::OnCloseClicked() { delete this; }

// ---- Drawing and hit testing ----

// The icon is frame 0: the window has no picture of its own.
void CChatConversationGump::Draw(const GumpRect& clip) { DrawChildrenOrIcon(*this, clip, 0); }

bool CChatConversationGump::ContainsPoint(int px, int py) { return ChildrenOrIconContainPoint(*this, px, py, 0); }

CGump* CChatConversationGump::HitTest(int px, int py, CGump* excluded)
{
    // While minimised, only the icon takes the mouse, and the window answers for it, so the hidden
    // children cannot be hit.
    if (minimised)
        return ContainsPoint(px, py) ? this : nullptr;
    return CGump::HitTest(px, py, excluded);
}

// ---- Mouse and keys ----

void CChatConversationGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    pressed = true;
    dragging = false;
    BringToFront();
    const uint32_t now = platform::GetTickCount32();
    // clickStage is 0 with no click pending, 1 after a first press and 2 when a second one comes
    // within the double-click time. A later press counts as a first one again.
    if (clickStage == 1 && now - firstPressTime <= platform::GetDoubleClickTime()) {
        clickStage = 2;
    } else {
        clickStage = 1;
        firstPressTime = now;
    }
}

void CChatConversationGump::HandleCapturedMouseMove(int px, int py)
{
    if (!pressed)
        return;
    // A press at 100 that moves to 104 is still a click; 105 starts the drag. Once started, it
    // lasts until the button is released, even if the mouse comes back.
    if (!dragging && (std::abs(px - pressX) > kDragSlop || std::abs(py - pressY) > kDragSlop))
        dragging = true;
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CChatConversationGump::OnMouseTick()
{
    if (clickStage == 1 && platform::GetTickCount32() - firstPressTime > platform::GetDoubleClickTime()) {
        // A press held past the double-click time is a hold: its release only ends the drag.
        if (pressed)
            dragging = true;
        else
            clickStage = 0;
    }
}

void CChatConversationGump::OnLeftButtonUp(int px, int py)
{
    SetMouseCapture(nullptr);
    pressed = false;
    if (dragging) {
        dragging = false;
        clickStage = 0;
        return;
    }
    if (minimised) {
        // A single click on the icon does nothing but leaves stage 1 standing, so the next press
        // can complete the double click. The mark is cleared before the redraw, so the icon is
        // plain the next time the window is minimised.
        if (clickStage == 2) {
            clickStage = 0;
            Restore();
            marked = false;
            RedrawIcon();
        }
        return;
    }
    // In the open window a double click has no meaning of its own; the stage is reset so that a
    // third press starts a new count.
    if (clickStage == 2)
        clickStage = 0;
    // The beginning of each header text, just right of its menu button, opens the menu as the
    // button does. The area's index is used as the menu's number here, so the two headers must
    // stay areas 0 and 1.
    const int reach = ArtWidth(kMenuButtonArt) - 10;
    for (int i : { kConferenceHeader, kCommandHeader }) {
        const CTextAreaGump* header = areas[i];
        if (px >= header->x && px < header->x + reach && py >= header->y && py < header->y + header->height) {
            ToggleMenu(i);
            return;
        }
    }
    TranslateLineAtMouse();
    FocusInput();
}

void CChatConversationGump::OnKey(int code)
{
    if (areas[kInput] && IsValidGump(areas[kInput]))
        areas[kInput]->OnKey(code);
}

void CChatConversationGump::OnCommand(int command) { ToggleMenu(command); }

// The opposite direction to OnContentChanged: here the player's thumb scrolls the pane, there the
// pane's content moves the thumb.
void CChatConversationGump::OnThumbMoved(int position, int range, CGump* thumb)
{
    if (thumb == conversationThumb)
        areas[kConversation]->SetScrollFromThumb(position, range);
    else if (thumb == userListThumb)
        areas[kUserList]->SetScrollFromThumb(position, range);
}

// ---- Family operations ----

void CChatConversationGump::Notify(int, const char16_t* text, CGump* sender)
{
    if (sender == menus[0] || sender == menus[1] || sender == areas[kUserList])
        OnListChoice(text ? text : u"", sender);
}

void CChatConversationGump::OnContentChanged(int offset, int extent, int tag)
{
    // Areas other than the two scrolling ones have no thumb and give null, which FollowChatPane
    // ignores.
    FollowChatPane(tag == kConversation ? conversationThumb
            : tag == kUserList          ? userListThumb
                                        : nullptr,
        offset, extent);
}

int CChatConversationGump::OnLineEntered(const char16_t* text, CGump* sender)
{
    // A typed line still has to have its command letter worked out, so it goes through
    // SendChatText and not SendChatLine. A null text is sent on as an empty line.
    if (sender == areas[kInput])
        SendChatText(text ? text : u"");
    return 1;
}

void CChatConversationGump::OnFocusLost()
{
    if (areas[kInput] && IsValidGump(areas[kInput]))
        areas[kInput]->OnFocusLost();
}
