/*
 * Runs the one menu bar: it builds an expanded and a collapsed look with a toggle and eight
 * buttons, handles dragging and closing, and carries out what the buttons ask for.
 * UpdateMenubarExistence drives its life, creating, raising or deleting the bar according to the
 * options. The constructor records the bar and its help button in two globals, the destructor
 * clears them, and the getters hand them out after a validity check. Each button's callback is a
 * thin member that passes on to a free function, which opens a window or sends a request to the
 * server.
 */
#include "gumps/character/menubar_gump.h"

#include <array>
#include <string>

#include "app/login_steps.h"
#include "app/options.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "comms/context_help_gump.h"
#include "comms/outgoing_speech.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/skill_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/gump_composition.h"
#include "world/quick_actions.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

CMenubarGump* g_menubar = nullptr;
CTextButtonGump* g_helpButton = nullptr;

// The button labels.
constexpr uint32_t kRadarLabel = 3000430;
constexpr uint32_t kPaperdollLabel = 3001020;
constexpr uint32_t kBackpackLabel = 3000431;
constexpr uint32_t kJournalLabel = 3000129;
constexpr uint32_t kSkillsLabel = 3000130;
constexpr uint32_t kChatLabel = 3000131;
constexpr uint32_t kHelpRequestLabel = 3000134;
constexpr int kJournalKind = 7;
constexpr uint8_t kSkillsStatusRequest = 5;
constexpr int kBackpackLayer = 21;
// Equal to the stub's width, so the buttons begin just where the collapsed bar ends.
constexpr int kButtonsLeft = 30;
constexpr int kButtonTop = 1;

// Uses the same art for the hover look as for the two passed to the constructor, so the button's
// picture stays the same. The button is returned so that the caller can label it.
CTextButtonGump* AddButton(CMenubarGump* bar, int x, int art, GumpCallback callback)
{
    auto* button = new CTextButtonGump(x, kButtonTop, CButtonGump::kPush, 0, callback, art, art, false);
    button->hoverArt = art;
    button->AddToParent(bar);
    return button;
}

// Returns the first top-level gump for which the given member test is true, or null. The walk
// stops at a gump that is no longer valid instead of reading its next pointer.
CGump* FindTopLevel(bool (CGump::*kind)() const)
{
    for (CGump* gump = TopLevelGumpList(); gump && IsValidGump(gump); gump = gump->next)
        if ((gump->*kind)())
            return gump;
    return nullptr;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------------

CMenubarGump::CMenubarGump()
{
    debugName = "menubar";
    visible = IsInGame();
    width = kMenubarWidth;
    height = kMenubarHeight;
    // Frame 0 is the full bar and frame 1 the stub, both drawn from the same art; the stub's frame
    // is merely narrower.
    GumpImage* expanded = AllocateFrame(0, kMenubarWidth, kMenubarHeight);
    DrawGumpArtFrame(kMenubarFrameArt, expanded->View(), true);
    GumpImage* stub = AllocateFrame(1, kMenubarStubWidth, kMenubarHeight);
    DrawGumpArtFrame(kMenubarFrameArt, stub->View(), true);

    m_expandToggle
        = new CToggleControl(5, 3, kMenubarToggleOffArt, kMenubarToggleOnArt, 1, kDefaultTextHue, "", true, 0, 0);
    m_expandToggle->AddToParent(this);

    // The widths come from the art, so the buttons stand edge to edge. If a were 80 and b 60, the
    // skills button would stand at 30 + 80 + 3 * 60 = 290 and the context help button at 30 + 4 *
    // 80 + 3 * 60 = 530.
    const int a = GumpArtSize(kMenubarWideButtonArt).width;
    const int b = GumpArtSize(kMenubarNarrowButtonArt).width;
    AddButton(this, kButtonsLeft, kMenubarWideButtonArt, GumpAction(&CMenubarGump::OnRadarButton))
        ->SetLabelFromCliloc(kRadarLabel);
    AddButton(this, kButtonsLeft + a, kMenubarNarrowButtonArt, GumpAction(&CMenubarGump::OnPaperdollButton))
        ->SetLabelFromCliloc(kPaperdollLabel);
    AddButton(this, kButtonsLeft + a + b, kMenubarNarrowButtonArt, GumpAction(&CMenubarGump::OnBackpackButton))
        ->SetLabelFromCliloc(kBackpackLabel);
    AddButton(this, kButtonsLeft + a + 2 * b, kMenubarNarrowButtonArt, GumpAction(&CMenubarGump::OnJournalButton))
        ->SetLabelFromCliloc(kJournalLabel);
    AddButton(this, kButtonsLeft + a + 3 * b, kMenubarWideButtonArt, GumpAction(&CMenubarGump::OnSkillsButton))
        ->SetLabelFromCliloc(kSkillsLabel);
    AddButton(this, kButtonsLeft + 2 * a + 3 * b, kMenubarWideButtonArt, GumpAction(&CMenubarGump::OnChatButton))
        ->SetLabelFromCliloc(kChatLabel);
    AddButton(this, kButtonsLeft + 3 * a + 3 * b, kMenubarWideButtonArt, GumpAction(&CMenubarGump::OnHelpRequestButton))
        ->SetLabelFromCliloc(kHelpRequestLabel);
    CTextButtonGump* help = AddButton(
        this, kButtonsLeft + 4 * a + 3 * b, kMenubarWideButtonArt, GumpAction(&CMenubarGump::OnContextHelpButton));
    help->SetLabel(u"< ? >");
    g_helpButton = help;
    g_menubar = this;
}

CMenubarGump::~CMenubarGump()
{
    // A bar that is no longer the recorded one leaves the globals alone, so its destruction cannot
    // wipe the pointers to a newer bar.
    if (g_menubar == this) {
        g_menubar = nullptr;
        g_helpButton = nullptr;
    }
}

// Without a valid toggle the bar counts as expanded, so it keeps its full look and its buttons
// rather than being stuck as a stub.
bool CMenubarGump::IsExpanded() const
{
    return !m_expandToggle || !IsValidGump(m_expandToggle) || m_expandToggle->IsOn();
}

// ---- Drawing and the mouse -----------------------------------------------------------------------

void CMenubarGump::Draw(const GumpRect& clip)
{
    // Before the login the bar stays out of sight.
    visible = IsInGame();
    if (!visible)
        return;
    if (IsExpanded()) {
        currentFrame = 0;
        CGump::Draw(clip);
        return;
    }
    // The collapsed look is put together by hand: the stub's picture, then the toggle. The base
    // Draw is skipped because the buttons are still children of the bar and must not appear.
    currentFrame = 1;
    const GumpImage* stub = GetFrame(1);
    if (stub) {
        int sx = 0, sy = 0;
        LocalToScreen(sx, sy);
        BlitImageOnScreen(*stub, sx, sy, clip);
    }
    if (m_expandToggle && IsValidGump(m_expandToggle))
        m_expandToggle->Draw(clip);
}

bool CMenubarGump::ContainsPoint(int px, int py)
{
    // Asks the toggle rather than currentFrame, so the hit test uses the frame that matches the
    // toggle's present state. Pixels of value 0 do not count as the bar.
    const GumpImage* frame = GetFrame(IsExpanded() ? 0 : 1);
    return frame && frame->At(px, py) != 0;
}

void CMenubarGump::OnChildChanged(CGump* child)
{
    // Changes in the other children, such as the buttons, do not affect the bar's size.
    if (child != m_expandToggle)
        return;
    // Frame and width change together, 610 pixels expanded and 30 collapsed; the height is 27 in
    // both looks.
    currentFrame = IsExpanded() ? 0 : 1;
    width = IsExpanded() ? kMenubarWidth : kMenubarStubWidth;
}

void CMenubarGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    m_dragging = 1;
}

void CMenubarGump::HandleCapturedMouseMove(int px, int py)
{
    // The press point stays as it was: coordinates are relative to the bar, so after each move the
    // pointer is over that point again.
    if (m_dragging && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CMenubarGump::OnLeftButtonUp(int, int)
{
    m_dragging = 0;
    ReleaseMouseCaptureOf(this);
}

void CMenubarGump::OnRightButtonUp(int, int)
{
    // The next redraw makes a fresh bar at the top left unless the setting is on.
    ReleaseMouseCaptureOf(this);
    // The capture is released first, while the bar still exists. Nothing may use a member after
    // this line; the destructor clears the globals, which lets UpdateMenubarExistence see that the
    // bar is gone.
    delete this;
}

// ---- Buttons -------------------------------------------------------------------------------------

void CMenubarGump::OnRadarButton() { OpenRadarFromMenubar(this); }
void CMenubarGump::OnPaperdollButton() { OpenPaperdollFromMenubar(this); }
void CMenubarGump::OnBackpackButton() { OpenBackpackFromMenubar(this); }
void CMenubarGump::OnJournalButton() { OpenJournalFromMenubar(this); }
void CMenubarGump::OnSkillsButton() { RequestSkillsWindow(); }
void CMenubarGump::OnChatButton() { OpenChatFromMenubar(this); }
void CMenubarGump::OnHelpRequestButton() { SendHelpRequest(); }
void CMenubarGump::OnContextHelpButton() { OpenContextHelpFromMenubar(this); }

void OpenRadarFromMenubar(CGump*) { CreateGumpByArtId(kLargeRadarArt); }

void OpenPaperdollFromMenubar(CGump*) { OpenOwnPaperdoll(); }

// Opens no window itself: it sends the server a use request for the object on the player's layer
// 21. Without a player or a backpack it does nothing.
void OpenBackpackFromMenubar(CGump*)
{
    CPlayerMobile* player = GetPlayer();
    const CDynamicItem* backpack = player ? player->m_layers[kBackpackLayer] : nullptr;
    if (!backpack)
        return;
    std::array<uint8_t, 8> buffer {};
    // The message is sent only when the builder reports that it could fill the buffer.
    if (BuildUseObjectMessage(buffer, backpack->GetSerial()))
        SendGameMessage(buffer);
}

void OpenJournalFromMenubar(CGump*) { CreateGumpByArtId(kJournalKind); }

void RequestSkillsWindow()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    std::array<uint8_t, 16> buffer {};
    if (BuildStatusRequestMessage(buffer, kSkillsStatusRequest, player->GetSerial()))
        SendGameMessage(buffer);
    // Reached only with a player, so a press without one leaves no skills window pending.
    SetSkillGumpPending(true);
}

void OpenChatFromMenubar(CGump*)
{
    // An open conversation window is raised and brought back on screen, and the server is not
    // asked again.
    if (CGump* chat = FindTopLevel(&CGump::IsChatConversationGump)) {
        chat->BringToFront();
        chat->KeepOnScreen();
        return;
    }
    // The name the server last opened the chat under; before the first chat it is empty, and the
    // server asks for one.
    SendOpenChatMessage(PlayerChatName());
}

void OpenContextHelpFromMenubar(CGump*) { OpenContextHelpForButton(); }

// ---- The bar's existence -------------------------------------------------------------------------

CMenubarGump* GetMenubarGump() { return g_menubar && IsValidGump(g_menubar) ? g_menubar : nullptr; }

// The button belongs to the bar, so its pointer is handed out only while the bar itself is valid.
CTextButtonGump* GetMenubarHelpButton() { return GetMenubarGump() ? g_helpButton : nullptr; }

void UpdateMenubarExistence()
{
    CMenubarGump* bar = GetMenubarGump();
    if (GetOptions().disableMenubar) {
        // The bar may be null here, and deleting null does nothing, so the option can stay on
        // through repeated redraws.
        delete bar;
        return;
    }
    // This covers the first redraw and also the one after a right click has deleted the bar. The
    // constructor records the new bar; AddToParent with null links it at top level.
    if (!bar) {
        bar = new CMenubarGump;
        bar->AddToParent(nullptr);
    }
    // Kept above every window, and never taking the typing from the window that has it.
    bar->BringToFront(1);
    // Before the login the bar is there but out of sight: nothing of it is saved or drawn.
    bar->visible = IsInGame();
}
