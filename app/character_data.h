#pragma once
// The character data file (chardata.mul): the speech and emote hues of each character slot.
// Little-endian; the old form is exactly 20 bytes (five speech hues, five emote hues), the
// current form " ver 1\n" followed by six speech hues and six emote hues (31 bytes).

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kCharacterDataSlots = 6;
constexpr int32_t kDefaultSpeechHue = 52;
constexpr int32_t kDefaultEmoteHue = 549;

struct CharacterData {
    int32_t speechHues[kCharacterDataSlots];
    int32_t emoteHues[kCharacterDataSlots];
};
CharacterData& GetCharacterData();

// Desktop/common/chardata.mul while the server keeps the settings files; else the character's
// folder when the shard and character names are known; else the current folder.
std::string GetCharacterDataPath();
// chardata.mul in the session's current folder.
std::string GetCurrentFolderCharacterDataPath();

// Resets the table to the defaults and reads the file; a file of the right size and version then
// sets the current speech and emote hues from the current slot. A missing, short or unknown file
// leaves the defaults (and the current hues as they were).
void LoadCharacterDataFile();
// Writes the current form; falls back to the current folder when the chosen path fails.
bool SaveCharacterDataFile();
// The table from a file image; false (table at the defaults) for another size or version.
bool ParseCharacterData(std::string_view bytes, CharacterData& out);
std::string FormatCharacterData(const CharacterData& data);

// The options window's change of the current slot's hues.
void SetCharacterHues(int slot, int32_t speechHue, int32_t emoteHue);
