#pragma once
// The session: the globals that describe the player's login and character (names, account,
// character slot, speech colours, frame interval, login servers, map-files mask, speech keyword
// table), their set-up at start-up from the defaults and the settings files, and their release.

#include <cstdint>
#include <string>
#include <vector>

#include "app/options.h"

class CPlayerMobile;

struct SessionState {
    // Names and account. The settings parser bounds each to 30 bytes.
    std::string characterName; // PlayerName
    std::string characterPassword, filterPassword, acctId, acctLastName, acctPassword;
    // The shard the player logged in to (from the server list).
    std::string shardName;
    int currentSlot = 0; // DefaultChar, 0 to 4
    uint8_t nextLoginKey = 0;

    int32_t speechHue = 0, speechFont = 3, emoteHue = 0, emoteFont = 3;
    int32_t partyColour = 0;

    // From the login-server file.
    std::vector<ServerAddress> loginServers, backupLoginServers;

    // Set by the account login window when RememberAcctPW is off.
    bool passwordNotRemembered = false;
    // The server keeps the settings files (Desktop/common). Set by the server-stored settings
    // part once it exists; until then by whoever learns it from the shard.
    bool serverStoredFiles = false;

    uint32_t playerSerial = 0;
    uint32_t frameInterval = 50; // ms
    int gameHour = 0, gameMinute = 0, gameSecondStep = 0;
    // Sent with every war-mode request; the server's war-mode message replaces them.
    uint8_t warModeBytes[3] = { 0, 0, 4 };
    // The facet the server last put the player on.
    uint8_t facet = 0;
    // Bit i: map<i>.mul exists in the install folder; bit 1 follows bit 0.
    uint16_t mapFilesMask = 0;
    // The process's current folder with a trailing '/'.
    std::string currentDir;
};

SessionState& GetSession();

// Once per process (a second call does nothing).
void InitSession();
// At exit, when set up.
void ShutdownSession();
// The allocation failure handler InitSession installs: a box, then exit code 1. Never returns.
[[noreturn]] void OnOutOfMemory();

// Computes the map-files mask from the install folder.
uint16_t ComputeMapFilesMask();
uint16_t GetMapFilesMask();

// The run-time random number modulo n; 0 for n below 1.
int RandomBelow(int n);

// Creates the player object with the session's player serial; it becomes the global player
// object (a previous one is deleted). Null when the object fails its liveness check.
CPlayerMobile* CreatePlayerMobile();

// speech.mul: records of big-endian u16 keyword id, u16 text length n, n bytes of text.
struct SpeechKeyword {
    std::string text;
    int16_t id;
};
const std::vector<SpeechKeyword>& GetSpeechKeywords();
void LoadSpeechKeywords();
// The table from a file image; a truncated last record is dropped with an error line.
std::vector<SpeechKeyword> ParseSpeechKeywords(const uint8_t* data, size_t size);
// Test support: a keyword table of the test's own in place of speech.mul's.
void SetSpeechKeywordsForTest(std::vector<SpeechKeyword> table);

// Test support: the session values back to their initial state, set-up forgotten.
void ResetSessionForTest();
