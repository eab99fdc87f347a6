/*
 * Shows the party table in a manifest window and collects party messages in a chat window; the
 * Show functions reuse an open one. Button commands from the manifest end in OnCommand, which
 * starts a speech line or sends a party request, while drawing compares the table with what was
 * last painted and repaints on a difference. The chat window only arranges child panels and passes
 * scroll positions between its text area and scroll bar. Both windows register themselves in file
 * pointers on construction and clear them on destruction, so callers look there first.
 */
#include "gumps/social/party_gump.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/options.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "comms/speech_entry_line.h"
#include "comms/system_messages.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "gump/toggle_control.h"
#include "gumps/character/resize_gump.h"
#include "net/party_messages.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

CPartyGump* g_partyGump = nullptr;
CPartyChatGump* g_partyChat = nullptr;

constexpr int kTextFont = 2;
constexpr int kHeadingFont = 1;
constexpr int kTextHue = 902;
constexpr int kMessageHue = 0;
constexpr int kMessageFont = 3;

// Tell and kick commands carry the slot in their value: kTell + 3 = 13 is the fourth slot. Ten
// slots fill 10 to 19 and 20 to 29, so a larger kSlots would make the two ranges overlap.
enum Command : int { kTell = 10, kKick = 20, kInvite = 50, kMessageParty = 60, kLeave = 70, kClose = 99 };

struct ButtonArt {
    int normal, hover, pressed;
};
constexpr ButtonArt kTellArt { 4029, 4030, 4031 };
constexpr ButtonArt kKickArt { 4017, 4018, 4019 };
constexpr ButtonArt kLeaveArt { 4014, 4015, 4016 };
constexpr ButtonArt kInviteArt { 4008, 4009, 4010 };
constexpr ButtonArt kCloseArt { 249, 247, 248 };
constexpr int kLootOffArt = 4002;
constexpr int kLootOnArt = 4009;

constexpr int kChatEdgeAcross = 2700;
constexpr int kChatEdgeDown = 2701;
constexpr int kChatResizeArt = 2703;
constexpr int kScrollBarArt = 252;
constexpr int kLeastChatWidth = 93;
constexpr int kLeastChatHeight = 98;

int ArtWidth(int art) { return GumpArtSize(art).width; }
int ArtHeight(int art) { return GumpArtSize(art).height; }

uint32_t PlayerSerial()
{
    if (const CPlayerMobile* player = GetPlayer())
        return player->GetSerial();
    return GetSession().playerSerial;
}

CButtonGump* MakeButton(CGump* owner, int x, int y, const ButtonArt& art, int command)
{
    auto* button
        = new CButtonGump(x, y, CButtonGump::kPush, 0, &CGump::DispatchButtonCommand, art.normal, art.pressed, false);
    button->hoverArt = art.hover;
    button->SetCommand(command);
    button->AddToParent(owner);
    return button;
}

// A text whose top stands at y: the font's baseline below it.
void DrawText(GumpImage& image, int x, int y, int font, const std::string& text)
{
    // Without the font nothing is drawn, and the missing-font notice stays with the text routines.
    if (!IsAsciiFontLoaded(font))
        return;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, text, w, h, baseline);
    DrawAsciiText(x, y + baseline, font, kTextHue, text, image.View(), { 0, 0, image.width, image.height });
}

void DrawCentred(GumpImage& image, int left, int right, int y, int font, const std::string& text)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, text, w, h, baseline);
    // A text 100 wide between 0 and 450 starts at 0 + (450 - 0 - 100) / 2 = 175.
    DrawText(image, left + (right - left - w) / 2, y, font, text);
}

void Tell(const char* text) { ShowSystemMessage(kMessageHue, kMessageFont, text); }

void StartPartyLine(std::u16string_view text)
{
    if (CSpeechEntryLine* line = GetSpeechEntryLine())
        line->StartPartyLine(text);
}

} // namespace

bool IsPlayerInParty()
{
    const uint32_t serial = PlayerSerial();
    // Empty slots hold serial 0, so an unknown player's 0 is ruled out first; otherwise it could
    // match an empty slot.
    return serial != 0 && GetPartyMembers().Contains(serial);
}

// ---- The manifest ----

CPartyGump* GetPartyGump() { return g_partyGump; }

CPartyGump::CPartyGump()
{
    debugName = "PartyGump";
    width = ArtWidth(202) + ArtWidth(203) + 455;
    height = kHeight;
    rowPitch = width;
    int screenWidth = 0, screenHeight = 0;
    GetGumpScreenSize(screenWidth, screenHeight);
    x = savedX = (screenWidth - width) / 2;
    y = savedY = (screenHeight - kHeight) / 2;
    AllocateFrame(0, width, height);
    AllocateFrame(1, width, height);

    for (int i = 0; i < kSlots; ++i)
        tellButtons[i] = MakeButton(this, 35, 50 + 25 * i, kTellArt, kTell + i);
    MakeButton(this, 70, 310, kTellArt, kMessageParty);
    lootBox = new CToggleControl(
        70, 335, kLootOffArt, kLootOnArt, kTextFont, kTextHue, "", GetPartyMembers().canLoot != 0, 0, 0);
    lootBox->AddToParent(this);
    MakeButton(this, 70, 360, kLeaveArt, kLeave);
    MakeButton(this, 225 - ArtWidth(kCloseArt.normal) / 2, 430, kCloseArt, kClose);
    AddKickButtons();
    AddInviteButton();
    AddToParent(nullptr);
    g_partyGump = this;
    // builtFrom is still empty, so this first call paints both frames; it has to come after the
    // loot box is made, since it reads the box.
    Render();
}

CPartyGump::~CPartyGump()
{
    if (g_partyGump == this)
        g_partyGump = nullptr;
}

void CPartyGump::AddKickButtons()
{
    if (!GetPartyMembers().leader)
        return;
    // Slots that still have a live button are passed over, so calling this again for a later
    // member list adds no duplicates.
    for (int i = 0; i < kSlots; ++i)
        if (!kickButtons[i] || !IsValidGump(kickButtons[i]))
            kickButtons[i] = MakeButton(this, 80, 50 + 25 * i, kKickArt, kKick + i);
}

void CPartyGump::RemoveKickButtons()
{
    // The validity test keeps a button that has already gone from being deleted twice, and the
    // null lets AddKickButtons make a new one.
    for (CButtonGump*& button : kickButtons) {
        if (button && IsValidGump(button))
            delete button;
        button = nullptr;
    }
}

void CPartyGump::AddInviteButton()
{
    if (GetPartyMembers().leader && (!inviteButton || !IsValidGump(inviteButton)))
        inviteButton = MakeButton(this, 70, 385, kInviteArt, kInvite);
}

void CPartyGump::RemoveInviteButton()
{
    if (inviteButton && IsValidGump(inviteButton))
        delete inviteButton;
    inviteButton = nullptr;
}

void CPartyGump::RenderFixed()
{
    GumpImage* image = AllocateFrame(0, width, height);
    DrawGumpArtFrameRect(0, 0, kFrameWidth, kHeight, kFrameArt, image->View(), true);
    const ArtSize bar = GumpArtSize(kSlotBarArt);
    const CPartyMembers& party = GetPartyMembers();
    for (int i = 0; i < kSlots; ++i) {
        const int barX = (kFrameWidth - bar.width) / 2 + 45;
        const int barY = 50 + 25 * i;
        ::DrawGumpArt(SpanCopyNonZero, kSlotBarArt, barX, barY, image->View());
        const CPartyMembers::Member& member = party.members[static_cast<size_t>(i)];
        std::string label = "[" + std::to_string(i + 1) + "] ";
        // strnlen stops at 30 bytes, so a name that fills its array without a terminator is not
        // read past that point. An empty slot keeps its bare number.
        if (member.serial != 0)
            label += std::string(member.name.data(), strnlen(member.name.data(), 30));
        int w = 0, h = 0, baseline = 0;
        MeasureAsciiText(kTextFont, label, w, h, baseline);
        DrawText(*image, barX + (bar.width - w) / 2, barY + (bar.height - h) / 2, kTextFont, label);
    }
    DrawCentred(*image, 0, kFrameWidth, 20, kTextFont, "Party Manifest");
    DrawText(*image, 40, 30, kHeadingFont, "Tell");
    DrawText(*image, ArtWidth(4008) + 80, 307, kTextFont, "Send the party a message");
}

void CPartyGump::RenderChanging()
{
    GumpImage* image = AllocateFrame(1, width, height);
    const int textX = ArtWidth(4008) + 80;
    DrawText(*image, textX, 334, kTextFont, lootBox && lootBox->IsOn() ? "Party can loot me" : "Party CANNOT loot me");
    if (GetPartyMembers().leader) {
        DrawText(*image, textX, 360, kTextFont, "Disband the party");
        DrawText(*image, 80, 30, kHeadingFont, "Kick");
        DrawText(*image, textX, 385, kTextFont, "Add New Member");
    } else {
        DrawText(*image, textX, 360, kTextFont, "Leave the party");
    }
}

// lootSeen starts true while the box starts at the party's flag. With the flag off, the first call
// sets lootSeen to false, finds box and flag agreeing and sends nothing; a later click makes them
// differ, so the flag is written and, inside a party, sent.
void CPartyGump::CheckLootChoice()
{
    if (!lootBox || !IsValidGump(lootBox))
        return;
    const bool checked = lootBox->IsOn();
    if (checked == lootSeen)
        return;
    lootSeen = checked;
    CPartyMembers& party = GetPartyMembers();
    if ((party.canLoot != 0) == checked)
        return;
    party.canLoot = checked ? 1 : 0;
    // Outside a party the choice goes out with the next accepted invitation.
    if (IsPlayerInParty())
        SendPartyLootSetting();
}

void CPartyGump::Render()
{
    CheckLootChoice();
    // The frames are built again only when what they show has changed.
    const CPartyMembers& party = GetPartyMembers();
    // The state is one line for each slot, such as 5:Ann, then one byte for the leader flag and
    // one for the box. Reordered members or a changed name therefore also cause a repaint.
    std::string state;
    for (const CPartyMembers::Member& member : party.members)
        state += std::to_string(member.serial) + ':' + std::string(member.name.data(), strnlen(member.name.data(), 32))
            + '\n';
    state += static_cast<char>(party.leader);
    state += static_cast<char>(lootBox && lootBox->IsOn());
    if (state == builtFrom)
        return;
    builtFrom = std::move(state);
    RenderFixed();
    RenderChanging();
}

void CPartyGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    Render();
    const GumpRect rect = ScreenRect();
    // Frame 0 goes down before frame 1 because the changing captions lie on its backing; the
    // buttons come last, on top of both.
    for (int i = 0; i < 2; ++i)
        if (const GumpImage* image = GetFrame(i))
            BlitImageOnScreen(*image, rect.left, rect.top, clip);
    DrawChildren(*this, clip);
}

bool CPartyGump::ContainsPoint(int px, int py)
{
    // Bounds are tested before the pixel is read, as a point outside would index the wrong pixel
    // or run past the array. A zero pixel counts as a hole.
    const GumpImage* image = GetFrame(0);
    return image && px >= 0 && py >= 0 && px < image->width && py < image->height
        && image->pixels[static_cast<size_t>(py) * image->width + static_cast<size_t>(px)] != 0;
}

void CPartyGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    pressed = true;
    pressX = px;
    pressY = py;
}

void CPartyGump::HandleCapturedMouseMove(int px, int py)
{
    if (pressed)
        MoveBy(px - pressX, py - pressY, true);
}

void CPartyGump::OnLeftButtonUp(int, int)
{
    pressed = false;
    SetMouseCapture(nullptr);
}

void CPartyGump::OnRightButtonUp(int, int)
{
    // The capture is dropped before the window is deleted, so no further mouse events are directed
    // at it.
    SetMouseCapture(nullptr);
    delete this;
}

void CPartyGump::OnCommand(int command)
{
    CPartyMembers& party = GetPartyMembers();
    if (command >= kTell && command < kTell + kSlots) {
        if (party.members[static_cast<size_t>(command - kTell)].serial == 0) {
            Tell("There is no one in that party slot.");
            return;
        }
        // The line takes the slot counted from 1, so command 12 gives t3. Copying each char into a
        // char16_t is enough because the text is plain ASCII.
        const std::string text = "t" + std::to_string(command - kTell + 1);
        StartPartyLine(std::u16string(text.begin(), text.end()));
    } else if (command >= kKick && command < kKick + kSlots) {
        const uint32_t serial = party.members[static_cast<size_t>(command - kKick)].serial;
        if (serial == 0) {
            Tell("There is no one in that party slot.");
            return;
        }
        if (!party.leader) {
            Tell("You are not the party leader. You shouldn't have this button.");
            return;
        }
        SendPartyRemoveMember(serial);
        // serial is a copy, so clearing a matching slot cannot change the value being compared.
        // The slot is emptied here without waiting for the server's answer, and Render then shows
        // it vacant.
        for (CPartyMembers::Member& member : party.members)
            if (member.serial == serial)
                member = CPartyMembers::Member {};
        Render();
    } else if (command == kInvite) {
        if (!GetTargetModeState().active)
            SendPartyAddMember(0);
    } else if (command == kMessageParty) {
        if (IsPlayerInParty())
            StartPartyLine(u" ");
        else
            Tell("You are not in a party.");
    } else if (command == kLeave) {
        if (IsPlayerInParty()) {
            // Leaving is a removal of the player's own serial. The table is not changed here, so
            // the names stay until it is updated.
            SendPartyRemoveMember(PlayerSerial());
            Render();
        } else {
            Tell("You are not in a party.");
        }
    } else if (command == kClose) {
        delete this;
    }
}

void ShowPartyGump()
{
    if (CPartyGump* manifest = g_partyGump; manifest && IsValidGump(manifest)) {
        manifest->BringToFront();
        manifest->KeepOnScreen();
        return;
    }
    new CPartyGump;
}

void RefreshPartyGump(bool leaderForm)
{
    CPartyGump* manifest = g_partyGump;
    if (!manifest || !IsValidGump(manifest))
        return;
    // The Add calls also test the table's own leader flag, so that flag must be set before this
    // runs or no button appears. The Remove calls act on leaderForm alone.
    if (leaderForm) {
        manifest->AddKickButtons();
        manifest->AddInviteButton();
    } else {
        manifest->RemoveKickButtons();
        manifest->RemoveInviteButton();
    }
    manifest->Render();
}

// ---- The party chat window ----

CPartyChatGump* GetPartyChatGump() { return g_partyChat; }

CPartyChatGump::CPartyChatGump(int px, int py, int w, int h, std::u16string_view title)
    : CChildPanelGump(nullptr, false)
{
    debugName = "party chat gump";
    x = savedX = px;
    y = savedY = py;
    width = w;
    height = h;
    frames.clear();
    textArea = new CTextAreaGump(this, true, false, kMostLines, 0, 0);
    scrollBar = new CScrollBarGump(this);
    for (CChildPanelGump*& edge : edges)
        edge = new CChildPanelGump(this);
    resizeButton = new CButtonGump(0, 0, CButtonGump::kPush, 0, GumpAction(&CPartyChatGump::BeginChatWindowResize),
        kChatResizeArt, kChatResizeArt, false);
    resizeButton->AddToParent(this);
    // Layout uses all the children, so it follows their creation, and it gives the text area its
    // first real size before the title is added as a line.
    Layout();
    AddLine(title);
    AddToParent(nullptr);
    g_partyChat = this;
}

CPartyChatGump::~CPartyChatGump()
{
    if (g_partyChat == this)
        g_partyChat = nullptr;
}

void CPartyChatGump::Layout()
{
    // Horizontal strips are as thick as their art is high, vertical ones as their art is wide.
    // With strips 4 high and a window 100 high, inside is 92; the vertical strips, the bar and the
    // text all use it.
    const int across = ArtHeight(kChatEdgeAcross), down = ArtWidth(kChatEdgeDown);
    const int barWidth = ArtWidth(kScrollBarArt);
    const int inside = std::max(height - 2 * across, 1);
    edges[0]->MakeStrip(false, kChatEdgeAcross, 0, 0, width);
    edges[1]->MakeStrip(false, kChatEdgeAcross, 0, height - across, width);
    edges[2]->MakeStrip(true, kChatEdgeDown, 0, across, inside);
    edges[3]->MakeStrip(true, kChatEdgeDown, width - down, across, inside);
    scrollBar->SetRect(down, across, inside);
    // In a window 200 wide with side strips of 4 and a bar of 15, the text starts at 19 and gets
    // 200 - 8 - 15 = 177 pixels.
    textArea->Resize(down + barWidth, across, std::max(width - 2 * down - barWidth, 1), inside);
    resizeButton->x = width - down - resizeButton->width;
    resizeButton->y = height - across - resizeButton->height;
}

void CPartyChatGump::AddLine(std::u16string_view text)
{
    textArea->AddLine(text, TextHueColour(GetOptions().partyMessageColor), 0, -1, -1);
}

void CPartyChatGump::BeginChatWindowResize() { BeginResizeFromHandle(this, ResizeHandleKind::kFreeWindow); }

void CPartyChatGump::Resize(int newWidth, int newHeight, int)
{
    // Sizes below the least are raised, so a request for 50 by 200 gives 93 by 200. The children
    // keep their old places until Layout runs.
    width = std::max(newWidth, kLeastChatWidth);
    height = std::max(newHeight, kLeastChatHeight);
    Layout();
}

void CPartyChatGump::Draw(const GumpRect& clip)
{
    if (visible)
        DrawChildren(*this, clip);
}

bool CPartyChatGump::ContainsPoint(int px, int py) { return ChildContainsPoint(*this, px, py); }

void CPartyChatGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    dragging = true;
    pressX = px;
    pressY = py;
}

void CPartyChatGump::OnLeftButtonUp(int, int)
{
    dragging = false;
    SetMouseCapture(nullptr);
}

void CPartyChatGump::OnRightButtonDown(int, int) { }
// A right click only gives up the capture; unlike the manifest, this window stays open.
void CPartyChatGump::OnRightButtonUp(int, int) { SetMouseCapture(nullptr); }

void CPartyChatGump::HandleCapturedMouseMove(int px, int py)
{
    if (dragging)
        MoveBy(px - pressX, py - pressY, true);
}

void CPartyChatGump::OnContentChanged(int offset, int extent, int)
{
    // Text and thumb are kept in step from both sides: the text area reports its offset here, and
    // OnScrollBarThumb turns a moved thumb back into a scroll position.
    ScrollBarSetThumbPosition(scrollBar, offset, extent);
}

void CPartyChatGump::OnScrollBarThumb(int position, int range, CGump*)
{
    if (textArea && IsValidGump(textArea))
        textArea->SetScrollFromThumb(position, range);
}

void CPartyChatGump::OnScrollBarButton(int id, CGump*)
{
    if (textArea && IsValidGump(textArea))
        textArea->ScrollLine(id == 1);
}

void ShowPartyChat()
{
    if (CPartyChatGump* window = g_partyChat; window && IsValidGump(window)) {
        window->BringToFront();
        return;
    }
    // Membership matters only for opening: a window already open is still brought forward after
    // the player has left the party.
    if (IsPlayerInParty())
        new CPartyChatGump(1, 1, 200, 100, u"Party Chat");
}

void AppendPartyChatLine(std::u16string_view line)
{
    // Without an open window the line is dropped, so a window opened later starts with its title
    // alone.
    if (CPartyChatGump* window = g_partyChat; window && IsValidGump(window))
        window->AddLine(line);
}
