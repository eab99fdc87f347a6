#pragma once
// The least of the login windows that the login steps and the login-phase messages use before
// those windows are built: the character selection window, the server list, the character
// creation windows and their choices, the login flow flags and the login-screen buttons. The
// login windows replace this file with the same names.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gump/gump.h"

// The character selection window: one line per character, in the order added.
class CLoginGump final : public CGump {
public:
    static constexpr int kMaxLines = 6;
    ~CLoginGump() override;

    // Puts the name into the next free line; a full window ignores further names.
    void AddCharacter(const std::string& name, int slot);
    // Removes that slot's line; the following names move up.
    void RemoveCharacter(int slot);
    int GetCharacterCount() const { return static_cast<int>(lines.size()); }
    // The Login action: plays the selected character.
    void OnLogin();
    // The New action: opens character creation when a line is free.
    void OnNewCharacter();
    void OnKey(int code) override;

    struct Line {
        std::string name;
        int slot;
    };
    std::vector<Line> lines;
    int selected = 0;
    bool active = false;
    bool newButtonShown = true;
};

// The server list window; it lists the game server table.
class CServerListGump final : public CGump {
public:
    ~CServerListGump() override;
    // The player picks table entry i: it becomes the session's shard and the choice is sent.
    void ChooseServer(int entry);
};

class CCharCreationGump final : public CGump {
public:
    ~CCharCreationGump() override;
};
class CStartMapGump final : public CGump {
public:
    ~CStartMapGump() override;
};

// The one instance of each login window; null while there is none. A window clears its global
// when it is deleted, however that happens (closing every gump deletes them too).
CLoginGump*& LoginGumpGlobal();
CServerListGump*& ServerListGumpGlobal();
CCharCreationGump*& CharCreationGumpGlobal();
CStartMapGump*& StartMapGumpGlobal();
void DeleteLoginGump();
void DeleteServerListGump();
void DeleteCharCreationGump();
void DeleteStartMapGump();

// The account login window of the login screen, or null.
class CAcctLoginGump;
CAcctLoginGump* GetAcctLoginGump();

// Table entry i becomes the session's shard and the choice is sent.
void SelectGameServerEntry(int entry);
// The server choice of a choice list (a list without a linked field): the row with that server
// index becomes the shard and its choice is sent.
void ChooseServerByIndex(int serverIndex);
// Back to the login screen from anywhere (a message box with the return-to-login mark): the game
// connection closes, the world is reset, every window closes and a fresh login screen opens.
void ReturnToLoginScreen();

// Adds the login-screen buttons (web sites, quit, credits) to a login-flow window.
void AddLoginScreenButtons(CGump* gump);

// Set and cleared by the login steps, read by the login windows.
struct LoginFlowFlags {
    bool loginInProgress = false;
    // The login windows go back to their start on their next update.
    bool resetRequest = false;
    // The game-server login (0x91) was sent.
    bool gameServerLogin = false;
};
LoginFlowFlags& GetLoginFlowFlags();

// What the creation windows collected; the create-character request sends it.
struct CharacterCreationChoices {
    std::string name;
    uint8_t flags = 0; // bits 0 and 1: the two creation flags (sex, race)
    std::array<uint8_t, 3> stats {};
    std::array<uint8_t, 6> skills {}; // (skill id, value) x 3
    uint16_t skinHue = 0, hairStyle = 0, hairHue = 0, beardStyle = 0, beardHue = 0;
    uint16_t shirtHue = 0, pantsHue = 0;
    uint8_t profession = 0;
    uint8_t serverIndex = 0;
    uint8_t startLocation = 0;
    uint32_t slot = 0;
};
CharacterCreationChoices& GetCharacterCreationChoices();
// Copies the windows' choices into the globals above (the windows fill them as they go here).
void CollectCharacterCreationChoices();

// Test support: every window global null, the flags and choices reset.
void ResetLoginWindowsForTest();
