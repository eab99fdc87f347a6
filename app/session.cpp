/*
 * Holds the login and character state of the process in one SessionState and brings it up and down
 * with the program. InitSession lays down defaults first, lets the settings files change them,
 * then loads the character data, macros and speech keywords; ShutdownSession lets go of the sound
 * lock, the keywords and the macros again. Both are guarded by g_sessionReady. The other functions
 * work from the same state and folders: the map-files mask, the player object made with the stored
 * serial, and the keyword table parsed from a file image.
 */
#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

#include "app/character_data.h"
#include "app/file_manager.h"
#include "app/igr_reporting.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "app/spam_limiter.h"
#include "app/utilities.h"
#include "audio/sound_lock.h"
#include "comms/speech_entry_line.h"
#include "gump/gump.h"
#include "gump/macros.h"
#include "net/server_list_messages.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Reached through GetSession: the options' start-up values are set during static
// initialisation, possibly before this file's globals exist.
SessionState& Session()
{
    static SessionState session;
    return session;
}
bool g_sessionReady = false;
constexpr int kDefaultPlayerBody = 400;
std::vector<SpeechKeyword> g_keywords;

const char kOutOfMemoryText[] = "There is not enough memory to continue execution.  If you do not have virtual memory "
                                "enabled, this could be the problem. Otherwise, you may be low on disk space, or may "
                                "need to increase the amount of space allocated for virtual memory.";

void NewHandler() { OnOutOfMemory(); }

void SetSessionDefaults()
{
    // Fields not named here, such as shardName and the login server lists, keep what they hold,
    // which matters when InitSession runs again after ShutdownSession.
    SessionState& s = Session();
    s.characterName = "VH Player";
    s.characterPassword.clear();
    s.filterPassword.clear();
    s.acctId.clear();
    s.acctLastName.clear();
    s.acctPassword.clear();
    s.gameHour = s.gameMinute = s.gameSecondStep = 0;
    s.playerSerial = 0;
    s.frameInterval = 50;
    s.speechHue = 52;
    s.speechFont = 3;
    s.emoteHue = 995;
    s.emoteFont = 3;
    s.partyColour = 144;
    s.nextLoginKey = 0;
    s.currentSlot = 0;

    ConfigOptions& o = GetOptions();
    o.cdRomDataPath.clear();
    o.cacheSize = 0;
    o.hdUsage = true;
    o.loginServerFile.clear();

    char dir[261];
    s.currentDir = FileManager::GetCurrentDir(dir, sizeof dir) ? dir : "";
}

} // namespace

SessionState& GetSession() { return Session(); }

void InitSession()
{
    if (g_sessionReady)
        return;
    // Set before the work starts, so a nested call made during the set-up would return at once.
    g_sessionReady = true;
    std::set_new_handler(NewHandler);
    InitSoundLock();

    SetSessionDefaults();
    ClearTargetLists();
    LoadIgrSettings();

    // vh.cfg comes first because GetLoginServerFileName looks at the loginServerFile option, which
    // SetSessionDefaults has just emptied; while that stays empty the second file is login.cfg.
    LoadConfigFile("vh.cfg", 1);
    LoadConfigFile(GetLoginServerFileName().c_str(), 0);

    // Replaces whatever hue the two settings files left; the loaders below start from 52.
    Session().speechHue = 52;
    LoadCharacterDataFile();
    LoadMacros();
    LoadSpeechKeywords();

    Session().warModeBytes[0] = 0;
    Session().warModeBytes[1] = 0;
    Session().warModeBytes[2] = 4;
    ClearLoginListTexts();
    ResetSpamCounter();

    Session().mapFilesMask = ComputeMapFilesMask();
}

void ShutdownSession()
{
    if (!g_sessionReady)
        return;
    g_sessionReady = false;
    DeleteSoundLock();
    ClearLoginListTexts();
    g_keywords.clear();
    g_keywords.shrink_to_fit();
    DestroySpeechEntryLine();
    FreeMacros();
}

void OnOutOfMemory()
{
    // The box must be visible, so full screen gives way first.
    const OptionHooks& hooks = GetOptionHooks();
    if (hooks.isFullScreen && hooks.setFullScreen && hooks.isFullScreen())
        hooks.setFullScreen(false);
    ShowMessageBoxAndExit(kOutOfMemoryText, "Out of memory", 1);
    std::exit(1); // not reached: the box above ends the process
}

uint16_t ComputeMapFilesMask()
{
    const std::string install = FileManager::GetInstallDir();
    uint16_t mask = 0;
    // Bit 1 is not searched for but copied from bit 0 below: with map0.mul and map2.mul present
    // the loop gives 5 and the result is 7.
    for (unsigned i = 0; i < 16; ++i) {
        if (i == 1)
            continue;
        char name[16];
        std::snprintf(name, sizeof name, "map%u.mul", i);
        if (FileManager::FindInDir(install.c_str(), name))
            mask |= static_cast<uint16_t>(1u << i);
    }
    // Facet 1 uses facet 0's map.
    if (mask & 1u)
        mask |= 2u;
    return mask;
}

uint16_t GetMapFilesMask() { return Session().mapFilesMask; }

int RandomBelow(int n) { return n < 1 ? 0 : std::rand() % n; }

CPlayerMobile* CreatePlayerMobile()
{
    // The old object has to go first: once the new one has taken over the global pointer,
    // GetPlayer no longer leads to the old one.
    if (CPlayerMobile* old = GetPlayer())
        old->Destroy();
    // The constructor makes it the global player object; the server's first player update gives
    // the real body.
    auto* player = new CPlayerMobile(Session().playerSerial, kDefaultPlayerBody, 0);
    if (!IsLiveObject(player)) {
        ReportError("CreatePlayerMobile: the new player object failed its liveness check");
        player->Destroy();
        return nullptr;
    }
    return player;
}

const std::vector<SpeechKeyword>& GetSpeechKeywords() { return g_keywords; }

void SetSpeechKeywordsForTest(std::vector<SpeechKeyword> table) { g_keywords = std::move(table); }

std::vector<SpeechKeyword> ParseSpeechKeywords(const uint8_t* data, size_t size)
{
    std::vector<SpeechKeyword> table;
    size_t pos = 0;
    // pos never passes size, so size - pos cannot wrap. The bytes 00 05 00 02 68 69 give id 5,
    // length 2 and the text "hi".
    while (data && size - pos >= 4) {
        const int16_t id = static_cast<int16_t>((data[pos] << 8) | data[pos + 1]);
        const size_t n = (static_cast<size_t>(data[pos + 2]) << 8) | data[pos + 3];
        pos += 4;
        // The length is compared with what is left, so no read goes past the image; the complete
        // records before the short one are still returned.
        if (n > size - pos) {
            ReportError("speech.mul: the last record (id %d) is cut short; it is left out", id);
            return table;
        }
        table.push_back({ std::string(reinterpret_cast<const char*>(data + pos), n), id });
        pos += n;
    }
    if (data && pos != size)
        ReportError("speech.mul: %zu stray bytes after the last record", size - pos);
    return table;
}

void LoadSpeechKeywords()
{
    // Emptied first, so a failed read leaves no keywords of an earlier load.
    g_keywords.clear();
    void* image = nullptr;
    const uint32_t size = FileManager::ReadWholeFile("speech.mul", &image);
    if (size > 0 && image)
        g_keywords = ParseSpeechKeywords(static_cast<const uint8_t*>(image), size);
    MemFree(image);
}

void ResetSessionForTest()
{
    Session() = SessionState {};
    g_sessionReady = false;
    g_keywords.clear();
}
