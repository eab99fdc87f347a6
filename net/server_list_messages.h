#pragma once
// The server and character list messages of the login phase (0x81, 0x82, 0x85, 0x86, 0xA8,
// 0xA9), the session tables they fill and the replies they send on their own.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Character names and password texts keep at most this many characters.
constexpr size_t kCharacterTextLimit = 29;
// Server names keep at most this many characters.
constexpr size_t kServerNameLimit = 15;
constexpr int kCharacterSlots = 6;

struct CharacterSlot {
    int32_t index = -1; // -1: empty
    std::string name;
    std::string password;
};

struct LoginTables {
    std::array<CharacterSlot, kCharacterSlots> slots;
    uint8_t characterCount = 0;
    int32_t chosenSlot = 0;
    // Start locations: count + 1 entries each; a location without a city name has no text.
    uint8_t startCount = 0;
    std::vector<std::optional<std::string>> startTexts;
    std::vector<int32_t> startIndexes;
};
LoginTables& GetLoginTables();

struct GameServerEntry {
    std::optional<std::string> name; // none for an entry with an empty name
    uint16_t index = 0; // sent back in the server choice
    uint8_t percentFull = 0;
    int8_t timeZone = 0;
    uint8_t hourDistance = 0;
    uint16_t listValue = 0; // filled by the server list window
    uint32_t address = 0; // network byte order
    // The row's entry in the shard pinger, or -1: rows without a name take none, so the pinger's
    // order is not the table's.
    int pingEntry = -1;
};
struct GameServerTable {
    int8_t count = 0;
    std::vector<GameServerEntry> entries; // count + 1 entries
};
GameServerTable& GetGameServerTable();

// The hour distance between a server's time zone and the local one (both in hours).
uint8_t ComputeHourDistance(int serverZone, int localZone);

// Sets the login-phase window title: account, blank, last name, and " (shard)" in the game-server
// phase.
void SetLoginWindowTitle();

void HandleGameServerListMessage(std::span<const uint8_t> message); // 0xA8
void HandleCharacterListMessage(std::span<const uint8_t> message); // 0xA9
void HandleShardCharacterListMessage(std::span<const uint8_t> message); // 0x81
void HandleLoginDeniedMessage(std::span<const uint8_t> message); // 0x82
void HandleDeleteCharacterResultMessage(std::span<const uint8_t> message); // 0x85
void HandleCharacterListUpdateMessage(std::span<const uint8_t> message); // 0x86

// The login-phase texts of the character-deletion answer and the login denial.
const char* DeleteCharacterResultText(uint8_t code);
struct LoginDenialText {
    uint32_t cliloc; // 0: no text
    bool secondFlag;
};
LoginDenialText GetLoginDenialText(uint8_t reason);

// Empties the character-list and start-location texts (session set-up and shut-down).
void ClearLoginListTexts();

// Registers the six handlers with the dispatcher.
void RegisterServerListHandlers();

// Test support: every table empty.
void ResetServerListTablesForTest();
