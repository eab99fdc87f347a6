// The demo words of the effects, the weather, damage and death, said in the game: a child process
// runs the client's own start-up on the demo install, logs in to loopback shards playing the demo
// world (which answer the demo words as the test shard does), types the lines into the window and
// watches the world take what the shard sends.

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "demo_session.h"
#include "gumps/social/damage_numbers.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_effects.h"
#include "testkit/fakeshard/demo_words.h"
#include "world/effects/missile_gump.h"
#include "world/weather/weather.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum EffectsStop : int {
    kNoWolf = kFirstOwnStop,
    kNoEffects,
    kNoSequence,
    kNoRain,
    kRainStayed,
    kNoDamage,
    kNoDeath,
    kCloseReturned,
};

void Say(const std::u16string& line)
{
    platform::MainWindow& window = GetMainWindow();
    for (char16_t c : line + u"\r")
        MainWindowProc(window, platform::WM_CHAR, c, 0);
}

// The network and the frame tick run (the spam limiter lets queued lines go in the world tick)
// until `done`, ten seconds at most.
bool RunUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && !done(); ++i) {
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool SayAndWait(const std::u16string& line, const std::function<bool()>& done)
{
    Say(line);
    return RunUntil(done);
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "effects");
    if (!PumpUntil([] { return FindObjectBySerial(fakeshard::kDemoWolfSerial) != nullptr; }))
        _exit(kNoWolf);
    // The fireball, the fire, the sparkles and the bolt, and the sequence's first step.
    if (!SayAndWait(u"demo effects", [] { return CountEffectGumps() >= 5; }))
        _exit(kNoEffects);
    if (!RunUntil([] {
            const CMobile* player = GetPlayer();
            return player && player->m_effects != nullptr;
        }))
        _exit(kNoSequence);
    if (!SayAndWait(u"Demo Weather Rain", [] { return GetWeatherStatus().liveCount == 23; }))
        _exit(kNoRain);
    if (!SayAndWait(u"demo weather none", [] { return GetWeatherStatus().liveCount == 0; }))
        _exit(kRainStayed);
    if (!SayAndWait(u"demo damage", [] { return CountDamageNumbers() == 2; }))
        _exit(kNoDamage);
    if (!SayAndWait(u"demo death", [] {
            const CDynamicItem* wolf = FindObjectBySerial(fakeshard::kDemoWolfSerial | kDyingSerialBit);
            return wolf && FindObjectBySerial(fakeshard::kDemoCorpseSerial);
        }))
        _exit(kNoDeath);
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(EffectsInGame, TheDemoWordsShowEffectsWeatherDamageAndDeath)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    // The game server answers the demo words as the test shard does.
    fakeshard::DemoWords words;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&words](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            return words.OnClientMessage(message, notes);
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
}

} // namespace
