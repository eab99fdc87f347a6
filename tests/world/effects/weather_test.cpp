// Weather: the particles following the count tick by tick, the decay that ends it, the texts and
// sounds, the events, the filter setting and the view's scrolling.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"
#include "comms/system_messages.h"
#include "tests/world/effects/effects_fixture.h"

namespace effects_test {
namespace {

    // Drives the weather by calling StartWeather with a type and a count and UpdateWeather once
    // per tick, then compares GetWeatherStatus with what the particle slots hold. Message texts
    // reach lines_ through the system message sink. Sounds are read out of the hook trace, and
    // taking the trace empties it, so a second look shows just what was played in between. The
    // filter option and the sink are global, so they are set before a test and put back after it.
    class WeatherTest : public EffectsTest {
    protected:
        void SetUp() override
        {
            EffectsTest::SetUp();
            std::srand(7);
            GetOptions().filterWeather = false;
            // The sink captures this fixture, so TearDown has to clear it; a message arriving
            // later would otherwise be appended to a destroyed vector.
            SetSystemMessageSink([this](int, int, const std::string& text) { lines_.push_back(text); });
            // Whatever the trace gathered earlier is thrown away next, so the first Sounds() of a
            // test starts from nothing.
            SetHookTracing(true);
            (void)TakeHookTrace();
        }
        void TearDown() override
        {
            SetSystemMessageSink(nullptr);
            GetOptions().filterWeather = false;
            EffectsTest::TearDown();
        }
        // Counts the occupied slots directly instead of reading liveCount, which lets the tests
        // hold the two against one another.
        static int Particles()
        {
            int n = 0;
            for (int slot = 0; slot < kMaxWeatherParticles; ++slot)
                n += GetWeatherParticle(slot) ? 1 : 0;
            return n;
        }
        // The sounds played since the last look, by id.
        static std::vector<std::string> Sounds()
        {
            std::vector<std::string> ids;
            // The prefix is ten characters with its space, which keeps PlaySoundAt lines out. The
            // id runs from there to the next space, or to the end of the line if there is none.
            for (const std::string& call : TakeHookTrace())
                if (call.rfind("PlaySound ", 0) == 0)
                    ids.push_back(call.substr(10, call.find(' ', 10) - 10));
            return ids;
        }
        std::vector<std::string> lines_;
    };

    TEST_F(WeatherTest, RainShowsTwentyThreeDropsThenFollowsTheCountOneATick)
    {
        StartWeather(0, 50, 0);
        EXPECT_EQ(lines_, std::vector<std::string> { "It begins to rain." });
        EXPECT_EQ(Particles(), 23);
        EXPECT_EQ(GetWeatherStatus().level, 23);
        // Starting at 23, one more drop per tick reaches the requested 50 after 27 ticks. The
        // extra update after the loop shows that the growth stops there.
        for (int tick = 1; tick <= 27; ++tick) {
            UpdateWeather();
            EXPECT_EQ(Particles(), 23 + tick);
        }
        UpdateWeather();
        EXPECT_EQ(Particles(), 50);
        EXPECT_EQ(GetWeatherStatus().liveCount, 50);
        // Every drop stays inside the game view, reborn when it leaves it.
        for (int tick = 0; tick < 40; ++tick) {
            UpdateWeather();
            for (int slot = 0; slot < kMaxWeatherParticles; ++slot)
                if (const CWeatherParticleGump* p = GetWeatherParticle(slot)) {
                    EXPECT_GE(p->x, 0);
                    EXPECT_LT(p->x, GetGameWindowWidth());
                    EXPECT_GE(p->y, 0);
                    EXPECT_LT(p->y, GetGameWindowHeight());
                }
        }
        // A second rain message changes only the count.
        StartWeather(0, 200, 0);
        // The request for 200 is held to 70, and the 20 drops missing from the present 50 appear
        // within the call, with no tick in between.
        EXPECT_EQ(lines_.size(), 1u);
        EXPECT_EQ(GetWeatherStatus().targetCount, 70);
        EXPECT_EQ(Particles(), 70);
    }

    TEST_F(WeatherTest, RainOfCountZeroEmptiesAndDecaysToNothing)
    {
        StartWeather(0, 0, 0);
        // Even a count of 0 opens with 23 drops. They then go one per tick, so 23 ticks empty the
        // view while the rain itself lasts on.
        EXPECT_EQ(Particles(), 23);
        for (int tick = 0; tick < 23; ++tick)
            UpdateWeather();
        EXPECT_EQ(Particles(), 0);
        // The level 23 loses 2 every 361 ticks: after 12 steps it is gone, and so is the rain.
        for (int tick = 23; tick < 11 * 361; ++tick)
            UpdateWeather();
        // By now 11 x 361 = 3971 ticks have run, counting the 23 above, and the level is 23 - 22 =
        // 1. The twelfth step would pass below zero, yet the level ends at 0.
        EXPECT_EQ(GetWeatherStatus().state, kWeatherRain);
        for (int tick = 0; tick < 361; ++tick)
            UpdateWeather();
        EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
        EXPECT_EQ(GetWeatherStatus().level, 0);
    }

    TEST_F(WeatherTest, SnowOfOneEndsAtItsFirstDecay)
    {
        StartWeather(2, 1, 0);
        EXPECT_EQ(lines_, std::vector<std::string> { "It begins to snow." });
        EXPECT_EQ(Sounds(), std::vector<std::string> { "22" });
        EXPECT_EQ(Particles(), 1);
        for (int tick = 0; tick < 361; ++tick)
            UpdateWeather();
        EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
        UpdateWeather();
        EXPECT_EQ(Particles(), 0);
    }

    TEST_F(WeatherTest, StormsThunderAndBrewingStartsNothing)
    {
        StartWeather(3, 40, 0);
        EXPECT_EQ(lines_, std::vector<std::string> { "A storm is brewing." });
        EXPECT_EQ(Sounds(), std::vector<std::string> { "40" });
        EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
        EXPECT_EQ(Particles(), 0);

        // Unlike rain, the storm shows its full 30 particles at once instead of opening with 23.
        StartWeather(1, 30, 0);
        EXPECT_EQ(lines_.back(), "A fierce storm approaches.");
        EXPECT_EQ(Sounds(), std::vector<std::string> { "40" });
        EXPECT_EQ(Particles(), 30);
        // A brewing storm while it rains is a lightning strike: the bolt and its sound.
        StartWeather(3, 0, 0);
        EXPECT_EQ(Sounds(), std::vector<std::string> { "41" });
        ASSERT_EQ(Effects().size(), 1u);
        EXPECT_TRUE(Effects()[0]->m_lightning);
        // Type 254 changes nothing shown; 255 ends it all.
        StartWeather(254, 5, 3);
        EXPECT_EQ(Particles(), 30);
        StartWeather(255, 0, 0);
        EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
        EXPECT_EQ(Particles(), 0);
        EXPECT_EQ(GetWeatherStatus().liveCount, 0);
    }

    TEST_F(WeatherTest, RainRollsForLightningAndThunderEveryNinetyOneTicks)
    {
        StartWeather(0, 10, 0);
        (void)Sounds();
        int strikes = 0, thunders = 0;
        for (int tick = 0; tick < 91 * 200; ++tick) {
            UpdateWeather();
            // Strikes leave effects behind, so they are closed on every tick to keep them from
            // piling up over 18200 ticks.
            CloseEffectGumps();
            for (const std::string& id : Sounds()) {
                strikes += id == "41";
                thunders += id == "40";
            }
            // Rain decays and ends by itself well within this run, so it is started again to keep
            // the rolls coming.
            if (GetWeatherStatus().state == kWeatherNone)
                StartWeather(0, 10, 0);
        }
        // 200 rolls: about 20 % strike, about 9 % thunder.
        EXPECT_NEAR(strikes, 40, 20);
        // With 200 rolls the spread is about 5.7 strikes and 4 thunders, so both margins are some
        // 3.5 standard deviations wide.
        EXPECT_NEAR(thunders, 18, 14);
    }

    TEST_F(WeatherTest, TheFilterIgnoresWeatherAndParticlesFollowTheView)
    {
        GetOptions().filterWeather = true;
        StartWeather(0, 50, 0);
        StartWeather(3, 0, 0);
        EXPECT_TRUE(lines_.empty());
        EXPECT_TRUE(Sounds().empty());
        EXPECT_EQ(Particles(), 0);

        GetOptions().filterWeather = false;
        StartWeather(0, 5, 0);
        CWeatherParticleGump* p = GetWeatherParticle(0);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->IsWorldAnchored());
        const int x = p->x, y = p->y;
        ShiftWeatherParticles(-22, 22);
        EXPECT_EQ(std::pair(p->x, p->y), std::pair(x - 22, y + 22));
        // A particle someone else deletes frees its slot.
        delete p;
        EXPECT_EQ(GetWeatherParticle(0), nullptr);
        // Rain of count 5 also opens with 23 drops and no tick has run since, so one deletion
        // leaves 22.
        EXPECT_EQ(GetWeatherStatus().liveCount, 22);
        StopWeather();
        EXPECT_EQ(Particles(), 0);
        EXPECT_EQ(GetWeatherStatus().state, kWeatherNone);
    }

} // namespace
} // namespace effects_test
