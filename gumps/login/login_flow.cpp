/*
 * Steers the way from the main menu to an account login, a character and back out again, and owns
 * the set of open login windows and the progress flags. Connecting and logging in run through
 * ConnectAndLogIn, while the ways back to the menu share LeaveToMainMenu or the fuller
 * ReturnToLoginScreen. When the server keeps the settings, leaving the game takes two passes: the
 * first call of QuitGame or ReturnToLoginScreen sends a request and returns, and OnLogoutConfirmed
 * calls the same function again to finish. The pending flag tells the passes apart.
 */
#include "gumps/login/login_flow.h"

#include <array>
#include <string>

#include "app/character_data.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/settings_file.h"
#include "app/igr_reporting.h"
#include "app/server_config_sync.h"
#include "comms/gm_link_protocol.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/pointer_gump.h"
#include "gumps/character/data_repository.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "gumps/social/generic_gump.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "net/server_list_messages.h"
#include "net/version_config_messages.h"
#include "platform/exit_handlers.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/view_state.h"
#include "world/party.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

LoginFlowGumpSet g_set;
LoginFlowFlags g_flags;

// The logout handshake of server-kept settings: pending between the request and the server's answer.
bool g_logoutPending = false;
bool g_logoutForQuit = false;
void* g_logoutContext = nullptr;

constexpr const char* kCannotConnect = "Couldn't connect to Varnhold Online.  Please try again in a few moments.";

// Works on the slot itself, so the holder does not keep a dangling pointer. An empty slot is fine,
// as deleting null does nothing.
template <typename T> void DeleteHeld(T*& held)
{
    delete held; // the destructor clears the pointer
    held = nullptr;
}

// The handshake needs all three: without an open connection nobody could answer, and the logout
// would wait for nothing.
bool ServerKeepsSettingsInGame()
{
    return CServerConfigSync::UsesServerFiles() && IsInGame() && HasOpenGameConnection();
}

// The first phase of a logout under server-kept settings: the files go up, the server is asked,
// and a notice stays until it answers.
void BeginLogout(bool forQuit, void* context)
{
    CServerConfigSync::CheckFiles(true);
    // From here on the next QuitGame or ReturnToLoginScreen call goes on to finish instead of
    // asking again.
    g_logoutPending = true;
    g_logoutForQuit = forQuit;
    g_logoutContext = forQuit ? context : nullptr;
    std::array<uint8_t, 2> request {};
    if (BuildLogoutRequestMessage(request))
        SendGameMessage(request);
    // The windows close before the notice is made, or the notice would be closed with them.
    CloseAllGumpsExceptView();
    CWideString text;
    GetClilocString(text, 1043327);
    const char16_t* wide = text.GetBuffer();
    (new CIGRSaveGump(wide ? wide : u""))->AddToParent(nullptr, 0);
}

void LeaveToMainMenu()
{
    ShowFreshMainMenu();
    g_flags.loginInProgress = false;
    g_flags.gameServerLogin = false;
    // Turned off before the connection closes, since this close is intended and needs no notice of
    // a lost connection.
    SetConnectionLossNotice(false);
    CloseGameConnection();
    SetMainWindowTitle("");
}

} // namespace

LoginFlowGumpSet& LoginFlowGumps() { return g_set; }

void ShowFreshMainMenu()
{
    DeleteHeld(g_set.mainMenu);
    (new CMainMenuGump)->AddToParent(nullptr, 0);
}
CMainMenuGump* GetMainMenuGump() { return g_set.mainMenu; }
CAcctLoginGump* GetAcctLoginGump() { return g_set.acctLogin; }
// This and the three accessors below return the slot by reference, so a caller can store or clear
// the pointer as well as read it.
CLoginGump*& LoginGumpGlobal() { return g_set.characterSelection; }
CServerListGump*& ServerListGumpGlobal() { return g_set.serverList; }
CCharCreationGump*& CharCreationGumpGlobal() { return g_set.charCreation; }
CStartMapGump*& StartMapGumpGlobal() { return g_set.startMap; }
void DeleteLoginGump() { DeleteHeld(g_set.characterSelection); }
void DeleteServerListGump() { DeleteHeld(g_set.serverList); }
void DeleteCharCreationGump() { DeleteHeld(g_set.charCreation); }
void DeleteStartMapGump() { DeleteHeld(g_set.startMap); }
void DeleteProfessionGump() { DeleteHeld(g_set.profession); }
LoginFlowFlags& GetLoginFlowFlags() { return g_flags; }

void SendDisconnectNotice()
{
    if (!HasOpenGameConnection())
        return;
    std::array<uint8_t, 5> notice {};
    if (BuildDisconnectNoticeMessage(notice))
        SendGameMessage(notice);
}

// Reuses an open connection and otherwise makes one first. True means that the login was started,
// not that the server accepted it; false means that no connection could be made.
bool ConnectAndLogIn(CGump* given, std::string_view account, std::string_view password)
{
    if (!HasOpenGameConnection()) {
        // Hidden while the wait box is up. On failure the window is not shown again here but
        // passed to the box with the error text.
        if (given)
            given->visible = false;
        ShowLoginWaitBox("Connecting... ", GetMainMenuGump(), true);
        // Connecting blocks: the box is put on the screen first.
        RedrawGumps(GumpRect { 0, 0, 640, 480 }, 1);
        if (!ConnectToLoginServer()) {
            DeleteLoginWaitBox();
            ShowLoginWaitBox(kCannotConnect, given, true);
            return false;
        }
        DeleteLoginWaitBox();
    }
    LoginToAccount(account, password, GetSession().nextLoginKey, given);
    return true;
}

void CAcctLoginGump::OnLogin()
{
    SessionState& session = GetSession();
    // Stored before the login, because ConnectAndLogIn gets views into these strings. They must
    // not be changed until it returns.
    session.acctId = account_->GetText();
    session.acctPassword = password_->GetText();
    session.acctLastName.clear();
    // This panel has no remember box: the password is forgotten.
    session.passwordNotRemembered = true;
    WriteConfigKey(kCfgGlobalQueue, "off", 0);
    // Without a connection the account name is not written to the settings and the panel is not
    // marked busy.
    if (!ConnectAndLogIn(this, session.acctId, session.acctPassword))
        return;
    if (!HasIgrId())
        WriteConfigKey(kCfgAcctID, session.acctId, 0);
    // With the forget flag set these take the lines out of the settings file.
    WriteConfigKey(kCfgRememberAcctPW, "no", 0);
    WriteConfigKey(kCfgAcctPassword, "", 0);
    busy = true;
    visible = false;
}

void ReturnToMainMenu(CGump* given)
{
    // The main menu is left alone here because ShowFreshMainMenu deletes it through its slot;
    // deleting it here too would risk freeing it twice. The validity test covers a window that has
    // already gone.
    if (given && given != g_set.mainMenu && IsValidGump(given))
        delete given;
    g_set.acctLogin = nullptr;
    LeaveToMainMenu();
}

void CancelToMainMenu(CGump* given)
{
    if (given && IsValidGump(given))
        delete given;
    SendDisconnectNotice();
    // The notice goes out before the connection closes.
    if (CGameConnection* connection = CurrentGameConnection(); connection && connection->IsOpen())
        connection->FlushOutput();
    g_set.characterSelection = nullptr;
    LeaveToMainMenu();
}

void Relogin(CGump* given)
{
    SetConnectionLossNotice(false);
    CloseGameConnection();
    const SessionState& session = GetSession();
    // Uses the account and password still held in the session, so it only works after an earlier
    // login has stored them.
    ConnectAndLogIn(given, session.acctId, session.acctPassword);
}

// Row and slot are separate numbers: the row is saved as the default choice, while the slot picks
// the speech and emote hues and goes to PlayCharacter. Row 0 with slot 2 saves "0" but loads the
// hues of slot 2.
void PlayCharacterRow(int row, int slot, std::string_view name, std::string_view password)
{
    SessionState& session = GetSession();
    session.characterName = std::string(name);
    session.characterPassword = std::string(password);
    const std::string rowText = std::to_string(row);
    WriteConfigKey(kCfgPlayerName, session.characterName, 0);
    WriteBaseConfigKey(kCfgPlayerName, session.characterName);
    WriteConfigKey(kCfgDefaultChar, rowText, 0);
    WriteBaseConfigKey(kCfgDefaultChar, rowText);
    session.currentSlot = slot;
    // Guards the hue arrays; with a slot outside them the session keeps the hues it had.
    if (slot >= 0 && slot < kCharacterDataSlots) {
        session.speechHue = GetCharacterData().speechHues[slot];
        session.emoteHue = GetCharacterData().emoteHues[slot];
    }
    PlayCharacter(session.characterName, slot);
}

// Leaves at once, without the desktop save and logout handshake that QuitGame goes through.
void QuitFromLoginScreen() { platform::ExitProcess(0); }

void QuitGame(void* context)
{
    TraceHook("QuitGame");
    if (ServerKeepsSettingsInGame()) {
        if (!g_logoutPending) {
            // The desktop is saved before BeginLogout, which sends the files up and closes the
            // windows. The second pass does not save again, as those windows are gone by then.
            SaveDesktop();
            // The context is kept and handed back by OnLogoutConfirmed; a null one is replaced by
            // a non-null placeholder.
            BeginLogout(true, context ? context : &g_logoutPending);
            return;
        }
        g_logoutPending = false;
        CServerConfigSync::SetUseServerFiles(false);
        SetInGameFlag(false);
        GetSession().acctId.clear();
    } else {
        SaveDesktop();
    }
    ResetWorldAfterDisconnect();
    CloseAllGumpsExceptView();
    // The game room's billing service hears the end of play before the process goes.
    StopIgrThreadsAndWait();
    platform::ExitProcess(0);
}

// Takes the client from the game back to a fresh main menu without ending the process. Connections
// go first, then the world and windows, and last the data kept for the old character. Under
// server-kept settings the first call only starts the logout and returns.
void ReturnToLoginScreen()
{
    if (ServerKeepsSettingsInGame()) {
        if (!g_logoutPending) {
            BeginLogout(false, nullptr);
            return;
        }
        g_logoutPending = false;
        CServerConfigSync::SetUseServerFiles(false);
        GetSession().acctId.clear();
    }

    SignalIgrThreadsStop();
    StopIgrThreadsAndWait();
    // Every server link hears the client leave and goes.
    SetConnectionLossNotice(false);
    // The links are collected first, so that destroying one cannot upset the walk over the list it
    // belongs to.
    std::vector<CShardLink*> links;
    for (const auto& link : GetShardLinks())
        links.push_back(link.get());
    for (CShardLink* link : links) {
        if (link->connection && link->connection->IsOpen()) {
            std::array<uint8_t, 5> notice {};
            if (BuildDisconnectNoticeMessage(notice)) {
                link->connection->QueueMessage(notice);
                // Flushed at once, because the link is destroyed right after and a message still
                // queued would be lost with it.
                link->connection->FlushOutput();
            }
        }
        DestroyShardLink(link);
    }
    SendDisconnectNotice();
    CloseGameConnection();
    SetCurrentShardLink(nullptr);
    EnsureGameConnection();

    SetInGameFlag(false);
    g_flags = {};
    if (CPlayerMobile* player = GetPlayer()) {
        player->m_lastStrength = -1;
        player->m_lastDexterity = -1;
        player->m_lastIntelligence = -1;
    }
    ShowPointerGump(0, 0, false);
    // The login screens lie over the world view; hidden, it takes no click meant for them.
    if (CMapGump* view = GetWorldViewGump(); view && IsValidGump(view))
        view->visible = false;
    ResetWorldAfterDisconnect();
    CloseAllGumpsExceptView();
    ClearGenericGumpPositions();
    SetMainWindowTitle("");
    GetSession().shardName.clear();
    GetSession().characterName.clear();
    ResetMessengerLink();

    // The login screens use a 640 x 480 area, so a windowed client is brought back to that size;
    // full screen is left as it is.
    if (!GetMainWindowState().fullScreen)
        SetMainWindowClientRect(0, 0, 640, 480);
    BackBufferState& buffer = BackBuffer();
    buffer.ClearPixels();
    // Has to come after CloseAllGumpsExceptView, which would otherwise close the new menu too.
    ShowFreshMainMenu();
    // The next character starts with no party, no server target lists, no selection and no buffs
    // of the last one.
    GetPartyMembers().Clear();
    HostileSerialList().clear();
    FollowerSerialList().clear();
    ClearTargetLists();
    GetDataRepository().Clear();
}

void OnLogoutConfirmed()
{
    // Quitting and returning share one server answer, so the flag stored by BeginLogout decides
    // which of them is finished.
    if (g_logoutPending && g_logoutForQuit) {
        QuitGame(g_logoutContext);
        return;
    }
    ReturnToLoginScreen();
}

void ChooseServerByIndex(int serverIndex)
{
    if (CServerListGump* list = g_set.serverList) {
        list->ChooseServer(serverIndex);
        return;
    }
    // A list without its window (the older combined list): the choice goes out directly.
    SendServerChoice(serverIndex);
}

// Only forgets the window pointers and deletes nothing, so the windows must be destroyed
// separately.
void ResetLoginFlowForTest()
{
    g_set = {};
    g_flags = {};
    g_logoutPending = false;
    g_logoutForQuit = false;
    g_logoutContext = nullptr;
}
