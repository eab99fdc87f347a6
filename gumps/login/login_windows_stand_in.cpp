/*
 * Keeps the one open window of each kind for character selection, server list, character creation
 * and start map, together with the login flags and the creation choices. Whoever opens a window
 * stores it through the matching global reference, and the window's destructor takes it out again.
 * Character lines gathered by CLoginGump lead through OnLogin to PlayCharacter, while both ways of
 * picking a server meet in SelectGameServerEntry, which names the shard and sends the choice.
 * ReturnToLoginScreen undoes all this in a fixed order and ends with a login screen.
 */
#include "gumps/login/login_windows_stand_in.h"

#include <algorithm>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "comms/messenger_stand_in.h"
#include "gump/gump_manager.h"
#include "net/connection_registry.h"
#include "gumps/login/main_menu_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"

namespace {
CLoginGump* g_loginGump = nullptr;
CServerListGump* g_serverList = nullptr;
CCharCreationGump* g_charCreation = nullptr;
CStartMapGump* g_startMap = nullptr;
LoginFlowFlags g_flags;
CharacterCreationChoices g_choices;

// Works on the global itself, passed by reference. A null pointer is allowed, since delete ignores
// it.
template <typename T> void DeleteHeld(T*& held)
{
    delete held; // the destructor clears the global
    held = nullptr;
}

// The comparison protects a newer window: if the global already names another instance, the late
// destructor of the old one leaves it alone.
template <typename T> void Forget(T*& held, const T* gump)
{
    if (held == gump)
        held = nullptr;
}
} // namespace

CLoginGump::~CLoginGump() { Forget(g_loginGump, this); }
CServerListGump::~CServerListGump() { Forget(g_serverList, this); }
CCharCreationGump::~CCharCreationGump() { Forget(g_charCreation, this); }
CStartMapGump::~CStartMapGump() { Forget(g_startMap, this); }

void CLoginGump::AddCharacter(const std::string& name, int slot)
{
    if (static_cast<int>(lines.size()) >= kMaxLines)
        return;
    lines.push_back({ name, slot });
    newButtonShown = static_cast<int>(lines.size()) < kMaxLines;
}

void CLoginGump::RemoveCharacter(int slot)
{
    std::erase_if(lines, [slot](const Line& line) { return line.slot == slot; });
    newButtonShown = true;
    // Keeps the selection inside the shortened list: with three lines and selected 2, removing one
    // gives min(2, 1) = 1. An empty list gives 0, which OnLogin rejects by its range check.
    selected = std::min(selected, std::max(0, GetCharacterCount() - 1));
}

void CLoginGump::OnLogin()
{
    if (selected < 0 || selected >= GetCharacterCount())
        return;
    const Line& line = lines[static_cast<size_t>(selected)];
    GetSession().characterName = line.name;
    PlayCharacter(line.name, line.slot);
}

void CLoginGump::OnNewCharacter()
{
    TraceHook("CLoginGump::OnNewCharacter");
    if (GetCharacterCount() >= kMaxLines || CharCreationGumpGlobal())
        return;
    // The constructor does not register the window, so the pointer has to be set here; the test
    // above relies on it to keep a second creation window from opening.
    CharCreationGumpGlobal() = new CCharCreationGump;
    CharCreationGumpGlobal()->AddToParent(nullptr, 0);
}

void CLoginGump::OnKey(int code)
{
    if (code == 13)
        OnLogin();
}

void CServerListGump::ChooseServer(int entry) { SelectGameServerEntry(entry); }

void SelectGameServerEntry(int entry)
{
    const GameServerTable& table = GetGameServerTable();
    // Both limits are needed because the count is held apart from the entries and may exceed their
    // number.
    if (entry < 0 || entry >= table.count || static_cast<size_t>(entry) >= table.entries.size())
        return;
    const GameServerEntry& server = table.entries[static_cast<size_t>(entry)];
    if (!server.name)
        return;
    GetSession().shardName = *server.name;
    std::array<uint8_t, 8> buffer {};
    if (BuildSelectServerMessage(buffer, server.index))
        SendGameMessage(buffer);
}

void ChooseServerByIndex(int serverIndex)
{
    const GameServerTable& table = GetGameServerTable();
    for (int i = 0; i < table.count && static_cast<size_t>(i) < table.entries.size(); ++i)
        if (table.entries[static_cast<size_t>(i)].index == serverIndex) {
            // Passes the row number, not the server index; the first matching row wins, and
            // without a match nothing is sent.
            SelectGameServerEntry(i);
            return;
        }
}

void ReturnToLoginScreen()
{
    TraceHook("ReturnToLoginScreen");
    SetConnectionLossNotice(false);
    CloseGameConnection();
    SetInGameFlag(false);
    g_flags = {};
    ResetWorldAfterDisconnect();
    // Must come before the new menu is made, or that menu would be closed with the rest.
    CloseAllGumpsExceptView();
    SetMainWindowTitle("");
    GetSession().shardName.clear();
    GetSession().characterName.clear();
    ResetMessengerLink();
    // A menu that is still registered after the closing is kept, so there are never two from here.
    if (!GetMainMenuGump())
        (new CMainMenuGump)->AddToParent(nullptr, 0);
}

CLoginGump*& LoginGumpGlobal() { return g_loginGump; }
CServerListGump*& ServerListGumpGlobal() { return g_serverList; }
CCharCreationGump*& CharCreationGumpGlobal() { return g_charCreation; }
CStartMapGump*& StartMapGumpGlobal() { return g_startMap; }
void DeleteLoginGump() { DeleteHeld(g_loginGump); }
void DeleteServerListGump() { DeleteHeld(g_serverList); }
void DeleteCharCreationGump() { DeleteHeld(g_charCreation); }
void DeleteStartMapGump() { DeleteHeld(g_startMap); }

// The panel has no global here; it is looked up among the menu's children on each call.
CAcctLoginGump* GetAcctLoginGump()
{
    CMainMenuGump* menu = GetMainMenuGump();
    return menu ? menu->GetAcctLoginGump() : nullptr;
}

void AddLoginScreenButtons(CGump*) { TraceHook("AddLoginScreenButtons"); }

LoginFlowFlags& GetLoginFlowFlags() { return g_flags; }
CharacterCreationChoices& GetCharacterCreationChoices() { return g_choices; }
void CollectCharacterCreationChoices() { TraceHook("CollectCharacterCreationChoices"); }

void ResetLoginWindowsForTest()
{
    // The windows are not deleted, only forgotten; a destructor that runs later finds its global
    // changed and leaves it as it is.
    g_loginGump = nullptr;
    g_serverList = nullptr;
    g_charCreation = nullptr;
    g_startMap = nullptr;
    g_flags = {};
    g_choices = {};
}
