// Feeds arbitrary bytes to the settings reader as the settings text (the base file, a per-character copy
// and a named file), then reads a key, rewrites the text and writes a key into it, so a hostile settings
// file can neither crash the client nor corrupt memory. Everything runs on the text in memory, by the
// same functions the file reader and writer use.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetReportEcho(false);
        // No install folder: an option that reaches for a file finds none and touches nothing.
        FileManager::SetCommandLine({ "settings_fuzz", "-r", "/nonexistent-vh-install/" });
        InitFileManager();
        // Search folders from the input must not pile up across runs.
        GetOptionHooks().addSearchFolder = [](const char*) { return true; };
        return true;
    }();
    (void)ready;
    // Boxes are recorded, never shown, and only for this input: a recorder kept across inputs would
    // hold every box the run ever raised.
    platform::MessageBoxRecorder boxes;
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The first byte (also part of the text) picks one of the ways the text is read or written, so that
    // each input takes one pass over the text rather than all of them.
    const uint8_t mode = size > 0 ? data[0] : 0;
    ResetSessionForTest();
    InitOptionsAtStartup();
    switch (mode % 4) {
    case 0:
        ApplyConfigText(text, (mode & 4) != 0, (mode >> 3) & 1);
        break;
    case 1: {
        std::string value;
        FindConfigKeyInText(text, (mode & 4) ? kCfgMusic : kCfgLoginServer, value);
        break;
    }
    case 2:
        // The options the text sets go into the rewrite too.
        ApplyConfigText(text, false, 1);
        RewriteConfigText(text, (mode & 4) != 0);
        break;
    default: {
        bool changed = false;
        ApplyConfigKeyToText(
            text, (mode & 4) ? kCfgAcctPassword : kCfgLastTip, "1", (mode & 8) != 0, (mode & 16) != 0, changed);
        break;
    }
    }
    // Options the text set are used as paths and keys: make sure they stay sane.
    GetCharacterConfigPath();
    return 0;
}
