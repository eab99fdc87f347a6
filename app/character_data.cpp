/*
 * Keeps one in-memory table of speech and emote hues and moves it to and from its small binary
 * file. Loading resets the table, reads the file, parses it and copies the current slot's hues
 * into the session; saving formats the table and replaces the file. Both try the chosen path first
 * and the current folder second. SetCharacterHues changes the table alone, so a save has to follow
 * before a change reaches the disk.
 */
#include "app/character_data.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"

namespace {

constexpr const char* kCharacterDataName = "chardata.mul";
constexpr size_t kOldFormSize = 20;
constexpr size_t kVersionTextSize = 7;
// Four bytes for each slot, two for its speech hue and two for its emote hue: 7 + 4 * 6 = 31.
constexpr size_t kCurrentFormSize = kVersionTextSize + 4 * kCharacterDataSlots;

void SetDefaults(CharacterData& data)
{
    std::fill(std::begin(data.speechHues), std::end(data.speechHues), kDefaultSpeechHue);
    std::fill(std::begin(data.emoteHues), std::end(data.emoteHues), kDefaultEmoteHue);
}

CharacterData g_data = [] {
    CharacterData data;
    SetDefaults(data);
    return data;
}();

// The caller checks that at + 1 is inside the view. The casts to uint8_t stop bytes of 0x80 and
// above from turning negative: 25 02 in hex gives 0x25 + 0x200 = 549.
int32_t ReadU16(std::string_view bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Keeps the low 16 bits of the hue; anything above them is lost on a save and reload.
void WriteU16(std::string& out, int32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

bool ReadFile(const std::string& path, std::string& out)
{
    if (path.empty())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The file is at most 31 bytes; anything much larger is not ours and is not read whole.
    char buffer[64];
    in.read(buffer, sizeof buffer);
    // A read shorter than the buffer is the normal case here, so gcount gives the length. An empty
    // file still counts as read, and parsing then refuses it.
    out.assign(buffer, static_cast<size_t>(in.gcount()));
    return true;
}

bool WriteFile(const std::string& path, std::string_view content)
{
    // An error here is not looked at: if the folder is still missing, the write below fails and
    // reports it.
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return FileManager::ReplacePathContent(path, content);
}

// The result indexes the hue arrays, so a session slot outside 0 to 5 is brought to the nearest
// end: -1 gives 0, 9 gives 5.
int CurrentSlot() { return std::clamp(GetSession().currentSlot, 0, kCharacterDataSlots - 1); }

} // namespace

CharacterData& GetCharacterData() { return g_data; }

std::string GetCurrentFolderCharacterDataPath()
{
    const std::string& dir = GetSession().currentDir;
    return (dir.empty() ? std::string("./") : dir) + kCharacterDataName;
}

std::string GetCharacterDataPath()
{
    const SessionState& s = GetSession();
    if (s.serverStoredFiles)
        return GetCommonFilePath(kCharacterDataName);
    if (!s.shardName.empty() && !s.characterName.empty()) {
        std::string path = GetCharacterFilePath(kCharacterDataName);
        if (!path.empty())
            return path;
    }
    return GetCurrentFolderCharacterDataPath();
}

bool ParseCharacterData(std::string_view bytes, CharacterData& out)
{
    // Comes first so that a refused file leaves defaults, and so that the sixth slot has hues when
    // the old form fills just five.
    SetDefaults(out);
    if (bytes.size() == kOldFormSize) {
        for (int i = 0; i < 5; ++i) {
            out.speechHues[i] = ReadU16(bytes, 2 * i);
            out.emoteHues[i] = ReadU16(bytes, 10 + 2 * i);
        }
        return true;
    }
    if (bytes.size() < kVersionTextSize)
        return false;
    // sscanf needs a terminating NUL, which a string_view does not promise, hence the copy.
    const std::string versionText(bytes.substr(0, kVersionTextSize));
    int version = 0;
    if (std::sscanf(versionText.c_str(), " ver %d", &version) != 1 || version != 1)
        return false;
    // Bytes beyond the 31 are accepted and ignored.
    if (bytes.size() < kCurrentFormSize)
        return false;
    for (int i = 0; i < kCharacterDataSlots; ++i) {
        out.speechHues[i] = ReadU16(bytes, kVersionTextSize + 2 * i);
        out.emoteHues[i] = ReadU16(bytes, kVersionTextSize + 12 + 2 * i);
    }
    return true;
}

std::string FormatCharacterData(const CharacterData& data)
{
    std::string out = " ver 1\n";
    for (int32_t hue : data.speechHues)
        WriteU16(out, hue);
    for (int32_t hue : data.emoteHues)
        WriteU16(out, hue);
    return out;
}

void LoadCharacterDataFile()
{
    SetDefaults(g_data);
    std::string bytes;
    if (!ReadFile(GetCharacterDataPath(), bytes) && !ReadFile(GetCurrentFolderCharacterDataPath(), bytes))
        return;
    CharacterData loaded;
    if (ParseCharacterData(bytes, loaded))
        g_data = loaded;
    else
        ReportError("chardata.mul: %zu bytes of another size or version; the default hues are used", bytes.size());
    // A file that is there sets the current hues from its slot, the defaults when it could not be read.
    SessionState& s = GetSession();
    s.speechHue = g_data.speechHues[CurrentSlot()];
    s.emoteHue = g_data.emoteHues[CurrentSlot()];
}

bool SaveCharacterDataFile()
{
    const std::string content = FormatCharacterData(g_data);
    const std::string path = GetCharacterDataPath();
    if (WriteFile(path, content))
        return true;
    const std::string fallback = GetCurrentFolderCharacterDataPath();
    // When the first path already was the current folder, a second try would repeat the same
    // failure.
    return fallback != path && WriteFile(fallback, content);
}

void SetCharacterHues(int slot, int32_t speechHue, int32_t emoteHue)
{
    if (slot < 0 || slot >= kCharacterDataSlots)
        return;
    g_data.speechHues[slot] = speechHue;
    g_data.emoteHues[slot] = emoteHue;
}
