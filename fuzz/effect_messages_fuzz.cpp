// Arbitrary effect, drag, sequence, weather, animation and death messages, in any order, with
// update passes, weather ticks and animation steps between them, against a small world with the
// player, two mobiles and an item: every handler reads inside its message, effects and sequences
// whose mobiles die or go stay sound, and the world is whole at the end.
//
// Input: a stream of records {selector, length, length bytes}. The selector picks the message id;
// its top bit also runs one update pass, weather tick and animation step after the message.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "app/client_wiring.h"
#include "app/report.h"
#include "fuzz/message_records.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "net/packet_manager.h"
#include "render/animated_objects.h"
#include "testkit/worldkit/world_env.h"
#include "world/effects/effect_sequence.h"
#include "world/weather/weather.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kIds[] = { 0x23, 0x65, 0x6E, 0x70, 0x7B, 0xAF, 0xC0, 0xC7 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static worldkit::WorldEnvironment* env = [] {
        SetReportEcho(false);
        auto* e = new worldkit::WorldEnvironment;
        InstallClientWiring();
        return e;
    }();
    (void)env;

    auto* player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    for (uint32_t serial : { 0x01u, 0x02u }) {
        auto* mobile = new CMobile(serial, 225, 0);
        mobile->PlaceAt(static_cast<int>(98 + serial), 101, 0);
    }
    CreateServerObject(0x40000001, 0x0E75, 0)->PlaceAt(102, 99, 0);

    ForEachMessageRecord(data, size, kIds, [](uint8_t selector, std::span<const uint8_t> delivered) {
        if (MessageHandler handler = GetMessageHandler(delivered[0]))
            handler(delivered);
        if (selector & 0x80) {
            UpdateGumps();
            UpdateWeather();
            TickAnimatedObjects();
        }
    });
    // Mobiles leave while effects and sequences still point at them.
    worldkit::DestroyAllWorldObjects();
    for (int i = 0; i < 8; ++i) {
        UpdateGumps();
        UpdateWeather();
    }
    const char* problem = nullptr;
    if (!CheckWorldInvariants(&problem))
        std::abort();

    ShutdownEffectSequences();
    ShutdownWeather();
    CloseAllGumpsExceptView();
    (void)TakeShownMessageBoxes();
    ResetAnimatedObjectsForTest();
    return 0;
}
