/*
 * Keeps a fixed set of local files in step with the shard by comparing checksums. CheckFiles
 * uploads each active file whose checksum differs from the recorded one; ReceiveFile goes the
 * other way, inflating, filtering, writing and reloading a file, and records its checksum so that
 * the next check does not send it straight back. Both share g_sync, whose checksums are indexed by
 * file type. The switch for server files lives in the session and is not tested by the transfer
 * methods, so their callers have to heed it.
 */
#include "app/server_config_sync.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "app/character_data.h"
#include "app/file_manager.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "app/word_lists.h"
#include "comms/system_messages.h"
#include "gump/macros.h"
#include "gumps/character/skill_groups.h"
#include "gumps/character/skill_gump.h"
#include "net/send_game_message.h"
#include "net/version_config_messages.h"
#include "platform/clock.h"

namespace {

struct SyncState {
    bool checkDue = false;
    uint32_t lastCheck = 0;
    uint8_t loginConfigFlag = 0;
    std::array<uint32_t, CServerConfigSync::kFileTypes> checksums {};
};

SyncState g_sync;

constexpr int kActiveTypes[] = { 0, 1, 3, 5, 7, 9, 11 };
// Indexed by file type. From 2 up, types come in pairs with the same name, and the odd one of each
// pair is the one in kActiveTypes.
constexpr const char* kFileNames[CServerConfigSync::kFileTypes]
    = { "ignore.lst", "vhobscene.lst", "vh.cfg", "vh.cfg", "chardata.mul", "chardata.mul", "skillgrp.mul",
          "skillgrp.mul", "desktop.vhs", "desktop.vhs", "macros2d.txt", "macros2d.txt" };

std::vector<uint8_t> ReadFileBytes(int type)
{
    const std::string path = GetServerConfigFilePath(type);
    void* buffer = nullptr;
    const uint32_t size = FileManager::ReadWholeFile(path.c_str(), &buffer);
    std::vector<uint8_t> bytes;
    if (buffer) {
        bytes.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
        MemFree(buffer);
    }
    return bytes;
}

// Adler-32 of no bytes would be 1. Returning 0 matches the zeroed checksum table, so a file that
// has yielded no bytes since the start counts as unchanged and is not uploaded.
uint32_t Checksum(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    uLong sum = adler32(0, nullptr, 0);
    sum = adler32(sum, bytes.data(), static_cast<uInt>(bytes.size()));
    return static_cast<uint32_t>(sum);
}

void ReloadFile(int type)
{
    switch (type) {
    case 0:
    case 1:
        LoadWordLists();
        break;
    case 3:
        LoadConfigFile("vh.cfg", 1);
        break;
    case 5:
        LoadCharacterDataFile();
        break;
    case 7:
        LoadSkillGroups();
        RefreshSkillGumpsAfterGroupChange();
        break;
    case 9:
        break; // the desktop layout is read at the next entry into the game
    case 11:
        LoadMacros();
        break;
    default:
        break;
    }
}

// Keys a shard may not set through a settings file it sends: where the client logs in and where its
// GM chat and messenger link goes, which folders and files it reads and writes, and the stored
// account secrets. Their lines are left out, so a shard
// can move the player's options between computers but cannot redirect the next login or the files.
bool IsKeyKeptFromShard(std::string_view key)
{
    // Compares key ids, not spellings, so each form of a key that FindConfigKeyId maps to a listed
    // id is caught.
    switch (FindConfigKeyId(key)) {
    case kCfgCdRomDataPath:
    case kCfgEditServer:
    case kCfgLoginServerFile:
    case kCfgLoginServer:
    case kCfgJournalSaveFile:
    case kCfgFileManagerAddSearchPath:
    case kCfgTranslationServerIPAddress:
    case kCfgUserCentral:
    case kCfgAcctID:
    case kCfgAcctPassword:
        return true;
    default:
        return false;
    }
}

// Kept lines are rejoined with CR LF, so the result can differ from what was sent even when
// nothing is dropped. Dropped lines are counted and reported once for the whole file.
std::string WithoutKeptKeys(std::span<const uint8_t> content)
{
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    std::string out;
    int dropped = 0;
    for (const std::string& line : SplitConfigLines(text)) {
        if (IsKeyKeptFromShard(SplitConfigLine(line).key)) {
            ++dropped;
            continue;
        }
        out += line;
        out += "\r\n";
    }
    if (dropped)
        ReportError("CServerConfigSync::ReceiveFile - %d setting(s) the shard may not change were left out\n", dropped);
    return out;
}

void MakeCommonFolder()
{
    // The error_code form does not throw on a file system error. A folder that could not be made
    // shows up in ReceiveFile when the write fails.
    std::error_code error;
    std::filesystem::create_directories(MakeInstallPath("Desktop/common"), error);
}

} // namespace

std::string GetServerConfigFilePath(int type)
{
    if (type < 0 || type >= CServerConfigSync::kFileTypes)
        return {};
    if (type <= 1)
        return kFileNames[type];
    return std::string("Desktop\\common\\") + kFileNames[type];
}

bool IsActiveServerConfigType(int type) { return type == 0 || type == 1 || (type >= 3 && type <= 11 && type % 2 == 1); }

void CServerConfigSync::SetUseServerFiles(bool on)
{
    GetSession().serverStoredFiles = on;
    if (GetOptions().verboseDiagnostics)
        ShowSystemMessage(33, 3, on ? "Client WILL use server config files!" : "Client WILL NOT use server config files!");
}

bool CServerConfigSync::UsesServerFiles() { return GetSession().serverStoredFiles; }
void CServerConfigSync::SetLoginConfigFlag(uint8_t flag) { g_sync.loginConfigFlag = flag; }
uint8_t CServerConfigSync::GetLoginConfigFlag() { return g_sync.loginConfigFlag; }

// A timed check takes two calls: the first finds the interval over and sets checkDue, the next
// does the work. A forced check works at once and uploads without reloading the files into the
// client.
void CServerConfigSync::CheckFiles(bool force)
{
    TraceHook("CheckFiles");
    if (!IsInGame())
        return;
    if (!g_sync.checkDue && !force) {
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 gives 0x200, or 512 ms.
        if (static_cast<uint32_t>(platform::GetTickCount32() - g_sync.lastCheck) > kCheckIntervalMs)
            g_sync.checkDue = true;
        return;
    }
    g_sync.loginConfigFlag = 0;
    for (int type : kActiveTypes) {
        const uint32_t sum = Checksum(ReadFileBytes(type));
        if (sum == g_sync.checksums[type])
            continue;
        // Recorded before the upload, so a file that UploadFile turns down is tried again only
        // after its content or the recorded checksum changes.
        g_sync.checksums[type] = sum;
        UploadFile(type);
        if (!force)
            ReloadFile(type);
    }
    g_sync.checkDue = false;
    g_sync.lastCheck = platform::GetTickCount32();
}

void CServerConfigSync::UploadFile(int type)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(type);
    std::vector<uint8_t> packed;
    if (!bytes.empty()) {
        packed.resize(kUploadLimit);
        // In and out: the buffer's capacity goes in, the packed length comes back. The limit
        // therefore applies to the compressed size, and compress fails rather than writing past
        // it. An empty file skips this and goes up as an empty payload, which ReceiveFile also
        // reads as an empty file.
        uLongf packedSize = kUploadLimit;
        if (compress(packed.data(), &packedSize, bytes.data(), static_cast<uLong>(bytes.size())) != Z_OK) {
            ReportError("CServerConfigSync::UploadFile - %s does not compress into %zu bytes; not sent\n",
                GetServerConfigFilePath(type).c_str(), kUploadLimit);
            return;
        }
        packed.resize(packedSize);
    }
    std::vector<uint8_t> message(packed.size() + 4);
    if (BuildConfigFileMessage(message, static_cast<uint8_t>(type), packed))
        SendGameMessage(message);
}

void CServerConfigSync::ReceiveFile(int type, std::span<const uint8_t> data)
{
    // Done before any test, so even an ignored or dropped file restarts the five-minute wait. A
    // check already marked due stays due.
    g_sync.lastCheck = platform::GetTickCount32();
    if (!IsActiveServerConfigType(type))
        return;
    std::vector<uint8_t> content;
    if (!data.empty()) {
        content.resize(kReceiveLimit);
        uLongf size = kReceiveLimit;
        if (uncompress(content.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK) {
            // A payload that does not inflate into the limit is dropped: the player's file stays whole.
            ReportError("CServerConfigSync::ReceiveFile - file type %d does not inflate into %zu bytes; dropped\n",
                type, kReceiveLimit);
            return;
        }
        content.resize(size);
    }
    std::string bytes = type == 3 ? WithoutKeptKeys(content) : std::string(content.begin(), content.end());
    const std::string path = GetServerConfigFilePath(type);
    if (type > 1)
        MakeCommonFolder();
    if (!FileManager::ReplaceFileContent(path.c_str(), bytes))
        return;
    // Taken from the bytes written, not from those received, because the filter may have changed a
    // type 3 file. A failed write returns above, leaving the old checksum and the loaded settings
    // in place.
    g_sync.checksums[type] = Checksum(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    g_sync.lastCheck = platform::GetTickCount32();
    ReloadFile(type);
    // While the login config flag is set, the file goes back up as it now stands on disk, for type
    // 3 without the kept keys. The flag lasts until a due or forced check, a logout or a new
    // value.
    if (g_sync.loginConfigFlag != 0)
        UploadFile(type);
}

// The checksums are kept, so files that stay unchanged after the logout are not uploaded again by
// the next check.
void CServerConfigSync::OnLogoutConfirmed()
{
    g_sync.checkDue = false;
    g_sync.lastCheck = 0;
    g_sync.loginConfigFlag = 0;
}

uint32_t CServerConfigSync::GetChecksum(int type)
{
    return type >= 0 && type < kFileTypes ? g_sync.checksums[type] : 0;
}

bool CServerConfigSync::IsCheckDue() { return g_sync.checkDue; }

// The switch sits in the session, outside SyncState, so it needs its own reset.
void CServerConfigSync::ResetForTest()
{
    g_sync = SyncState {};
    GetSession().serverStoredFiles = false;
}
