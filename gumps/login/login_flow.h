#pragma once
// The login flow: the controller of the screens before the world (login screen, server list,
// character selection, character creation). It keeps one pointer per kind of login-flow window,
// runs the account login, the re-login and the back paths, and holds the two ways out of a game:
// quitting the program and going back to the login screen. The one please-wait box of the flow is
// the login steps' wait box (CurrentWaitBox, app/login_steps.h).

#include <string_view>

class CGump;
class CMainMenuGump;
class CAcctLoginGump;
class CServerListGump;
class CLoginGump;
class CProfessionGump;
class CCharCreationGump;
class CStartMapGump;

// Each null or the one open window of its kind. Whatever creates a window sets its pointer; the
// window's destructor clears it.
struct LoginFlowGumpSet {
    CMainMenuGump* mainMenu = nullptr;
    CAcctLoginGump* acctLogin = nullptr;
    CServerListGump* serverList = nullptr;
    CLoginGump* characterSelection = nullptr;
    CProfessionGump* profession = nullptr;
    CCharCreationGump* charCreation = nullptr;
    CStartMapGump* startMap = nullptr;
};
LoginFlowGumpSet& LoginFlowGumps();

// The same pointers by kind, for the message handlers.
CMainMenuGump* GetMainMenuGump();
CAcctLoginGump* GetAcctLoginGump();
CLoginGump*& LoginGumpGlobal();
CServerListGump*& ServerListGumpGlobal();
CCharCreationGump*& CharCreationGumpGlobal();
CStartMapGump*& StartMapGumpGlobal();
void DeleteLoginGump();
void DeleteServerListGump();
void DeleteCharCreationGump();
void DeleteStartMapGump();
void DeleteProfessionGump();

// Set and cleared by the login steps, read by the login windows.
struct LoginFlowFlags {
    bool loginInProgress = false;
    // The login windows go back to their start on their next update.
    bool resetRequest = false;
    // The game-server login (0x91) was sent.
    bool gameServerLogin = false;
};
LoginFlowFlags& GetLoginFlowFlags();

// Connects when no connection is open and sends the account login. `given` is hidden meanwhile
// and owns the failure box. False when the login server could not be reached.
bool ConnectAndLogIn(CGump* given, std::string_view account, std::string_view password);
// Replaces the login screen (and its account login panel) with a new one.
void ShowFreshMainMenu();
// Escape in the account login: a fresh login screen (the typed text is dropped).
void ReturnToMainMenu(CGump* given);
// Escape in the character selection: the server hears the client leave, then a fresh login screen.
void CancelToMainMenu(CGump* given);
// The account login again with the stored name and password, `given` taking the login panel's place.
void Relogin(CGump* given);
// Plays the character of a row of the character table (slot value) with that character password.
void PlayCharacterRow(int row, int slot, std::string_view name, std::string_view password);
// The quit button of every login-flow screen: the process ends with code 0.
[[noreturn]] void QuitFromLoginScreen();
// Closing the main window in game: saves the desktop and ends the process, or, when the server
// keeps the settings files, first asks the server to log out and waits for its answer, which calls
// this again with the same context.
void QuitGame(void* context = nullptr);
// Back to a fresh login screen from the game or a box with the return-to-login mark.
void ReturnToLoginScreen();
// The server confirmed the logout (0xD1): the second phase of whichever way out is pending.
void OnLogoutConfirmed();

// Tells the server on the primary connection that the client leaves (0x01), when it is open.
void SendDisconnectNotice();

// The server choice of a choice list (a list without a linked field): the row with that server
// index becomes the shard and its choice is sent.
void ChooseServerByIndex(int serverIndex);

// Test support: every pointer null and the flags reset.
void ResetLoginFlowForTest();
