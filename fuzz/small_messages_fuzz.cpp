// Arbitrary light, time, sound, music, war-mode, course map, arrow, error-code, property, version,
// settings-file, damage, buff and dye-window messages, in any order, against a small world with the player and
// a map item whose course window is open: every handler reads inside its message and the world
// stays sound. The transfer log is taken apart without writing its file.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id;
// the bytes follow the id.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "comms/journal.h"
#include "fuzz/message_records.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gump/property_cache.h"
#include "gumps/character/course_gump.h"
#include "gumps/character/data_repository.h"
#include "gumps/character/timer_manager.h"
#include "gumps/login/login_flow.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/small_messages.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "testkit/worldkit/world_env.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kIds[] = { 0x4E, 0x4F, 0x53, 0x54, 0x56, 0x5B, 0x6D, 0x72, 0x90, 0xBA, 0xBB, 0xC9, 0xCA, 0xDB, 0xDC,
    0x0B, 0xBD, 0xBE, 0xD0, 0xDF, 0x95 };
constexpr uint32_t kMap = 0x40000050;
constexpr int kMapGraphic = 5355;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        e->Tile(kMapGraphic).flags = kTileFlagMap;
        InstallClientWiring();
        SetGameMessageSink([](std::span<const uint8_t>) {});
        platform::SetProcessExitHook([](int) {});
        return e;
    }();
    (void)env;

    platform::MessageBoxRecorder boxes; // error code 1's system box
    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    auto* map = static_cast<CMapItem*>(CreateServerObject(kMap, kMapGraphic, 0));
    map->PlaceAt(101, 100, 0);
    (new CCourseGump(0, 0, kCourseMapArt, map, 0, 0, 5120, 4096, 200, 150))->AddToParent(nullptr);
    CServerConfigSync::SetUseServerFiles(size % 2 == 0);

    ForEachMessageRecord(data, size, kIds, [map](uint8_t, std::span<const uint8_t> delivered) {
        std::vector<uint8_t> message(delivered.begin(), delivered.end());
        // Error code 9 saves the desktop, which writes the settings files: not here.
        if (message[0] == 0x53 && message.size() > 1 && message[1] == 9)
            message[1] = 10;
        try {
            if (message[0] == 0xDB)
                (void)FormatTransferLog(message, 0);
            else if (MessageHandler handler = GetMessageHandler(message[0]))
                handler(message);
        } catch (const platform::ProcessExitRequested&) {
            // Error code 1 without a character list ends the client; here the run goes on.
        }
        if (map->GetPinCount() > 1000)
            std::abort();
    });
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    GetDataRepository().Clear();
    ResetTimerManagerForTest();
    ResetPropertyCacheForTest();
    JournalShutdown();
    JournalStartup();
    (void)TakeShownMessageBoxes();
    CServerConfigSync::SetUseServerFiles(false);
    worldkit::DestroyAllWorldObjects();
    CloseAllGumpsExceptView();
    ResetLoginFlowForTest();
    return 0;
}
