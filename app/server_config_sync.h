#pragma once
// Settings files kept by the shard: while the shard says so, the options, word lists, character
// data, skill groups, desktop layout and macros live in Desktop/common; each file that changed goes
// up zlib-compressed (0xD0), each file the shard sends is written safely and reloaded, and logging
// out waits for the shard's confirmation (0xD1) after a last upload.

#include <array>
#include <cstdint>
#include <span>
#include <string>

class CServerConfigSync {
public:
    static constexpr int kFileTypes = 12;
    static constexpr uint32_t kCheckIntervalMs = 300000;
    // The largest compressed upload and the largest file taken from the shard.
    static constexpr size_t kUploadLimit = 4096;
    static constexpr size_t kReceiveLimit = 8192;

    static void SetUseServerFiles(bool on);
    static bool UsesServerFiles();
    static void SetLoginConfigFlag(uint8_t flag);
    static uint8_t GetLoginConfigFlag();
    // In the game only: without force, sets the check due once five minutes have passed and returns;
    // a due or forced check uploads every active file whose checksum changed.
    static void CheckFiles(bool force);
    static void UploadFile(int type);
    // A file the shard sent (0xD0 while the switch is on): written, recorded and reloaded.
    static void ReceiveFile(int type, std::span<const uint8_t> data);

    // The logout handshake's wait is kept by the login windows (gumps/login/login_flow.h); the 0xD1
    // handler's part: the check state and the login config flag are cleared, the wait ends.
    static void OnLogoutConfirmed();

    static uint32_t GetChecksum(int type);
    static bool IsCheckDue();
    // Test support: everything back to its start.
    static void ResetForTest();
};

// The path of a file type (0 to 11): "ignore.lst", "vhobscene.lst", else "Desktop\common\<file>";
// empty for a type outside 0 to 11.
std::string GetServerConfigFilePath(int type);
// True for the types every operation handles: 0, 1, 3, 5, 7, 9 and 11.
bool IsActiveServerConfigType(int type);
