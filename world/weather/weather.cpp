/*
 * Simulates rain and snow with a fixed table of particle gumps. StartWeather sets the state, level
 * and target count; UpdateWeather then runs once per tick, moving the live count one step towards
 * the target, weakening the level, rolling for lightning or thunder and stepping each particle.
 * The table holds plain pointers to gumps that other code may delete, so the particle's destructor
 * and UpdateWeather both keep slots and live count in agreement. Gusts are part of the particle
 * step and blow only in snow.
 */
#include "world/weather/weather.h"

#include <algorithm>
#include <array>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/session.h"
#include "audio/sound_effects.h"
#include "comms/system_messages.h"
#include "gump/gump_manager.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/effects/missile_gump.h"
#include "world/world_helpers.h"

namespace {

constexpr int kParticleSize = 3;
constexpr int kRainStartLevel = 23;
// The weather weakens by 2 every 361 world ticks; an event may come every 91.
constexpr uint32_t kDecayTicks = 360;
constexpr uint32_t kEventTicks = 90;
constexpr int kRainDropStep = 16;
constexpr int kSnowArt = 6000;
constexpr int kSnowPresenceArt = 6001;
constexpr int kSnowSound = 22;
constexpr int kThunderSound = 40;
constexpr int kLightningSound = 41;
constexpr int kFirstWindSound = 20;

using Picture = std::array<uint16_t, kParticleSize * kParticleSize>;

constexpr uint16_t kGreen = Rgb555(0, 13, 5);
constexpr uint16_t kBlue = Rgb555(0, 0, 30);
constexpr uint16_t kWhite = Rgb555(31, 31, 31);
constexpr Picture kRainDrop { kGreen, kBlue, kBlue, kGreen, kBlue, kGreen, kBlue, kBlue, kGreen };
constexpr Picture kSnowFlake { kBlue, kWhite, kBlue, kWhite, kWhite, kWhite, kBlue, kWhite, kBlue };

struct WeatherGlobals {
    WeatherStatus status;
    // A filled slot counts as one in status.liveCount; code that clears a slot must adjust that
    // count too.
    std::array<CWeatherParticleGump*, kMaxWeatherParticles> slots {};
    int32_t gustMaximum = 0;
    int32_t windStep = 0;
    int32_t gustLength = 0;
    // Counts particle steps, not ticks, so a gust passes faster when more flakes are alive.
    int32_t gustCounter = 0;
};

WeatherGlobals g_weather;

bool Snowing() { return g_weather.status.state == kWeatherSnow; }

// Every weather sound and bolt comes from this world point, drawn anew for each event.
SoundPosition WeatherPoint() { return { 22 + RandomBelow(30), 103, 4 }; }

int FreeSlot()
{
    for (int i = 0; i < kMaxWeatherParticles; ++i)
        if (!g_weather.slots[static_cast<size_t>(i)])
            return i;
    return -1;
}

void AddParticle(const Picture& picture, int dx, int dy, int life)
{
    if (g_weather.status.level > kMaxWeatherParticles)
        return;
    // With all 70 slots taken, the new particle is silently left out.
    const int slot = FreeSlot();
    if (slot < 0)
        return;
    auto* particle = new CWeatherParticleGump(
        RandomBelow(GetGameWindowWidth()), RandomBelow(GetGameWindowHeight()), picture, slot);
    particle->m_dx = dx;
    particle->m_dy = dy;
    particle->m_life = life;
    // The slot must be the one given to the constructor, because the destructor frees it only if
    // it finds itself there.
    g_weather.slots[static_cast<size_t>(slot)] = particle;
    particle->AddToParent(nullptr);
    ++g_weather.status.liveCount;
}

void RemoveLowestParticle()
{
    for (CWeatherParticleGump* particle : g_weather.slots) {
        if (particle) {
            delete particle; // frees its slot
            return;
        }
    }
}

void DeleteAllParticles()
{
    for (CWeatherParticleGump*& particle : g_weather.slots) {
        if (CWeatherParticleGump* p = particle) {
            // Emptied before the delete, so the destructor does not find itself and leaves
            // liveCount alone; the count is set to 0 once, after the loop.
            particle = nullptr;
            // A gump that is already gone must not be deleted a second time.
            if (IsValidGump(p))
                delete p;
        }
    }
    g_weather.status.liveCount = 0;
}

// The snow's gusts: driven once per particle per tick, as they always were.
void DriveGust()
{
    WeatherGlobals& w = g_weather;
    if (!Snowing()) {
        w.status.wind = 0;
        w.windStep = 0;
        return;
    }
    // One chance in 25000 per call: with 70 flakes, a gust starts about every 357 ticks on
    // average. A hit during a gust starts it afresh.
    if (RandomBelow(25000) == 10) {
        w.status.gustActive = true;
        w.gustMaximum = RandomBelow(10);
        w.status.wind = 0;
        w.windStep = 2;
        w.gustLength = 15000 + RandomBelow(500);
        w.gustCounter = 0;
        PlayWindSound();
    }
    if (!w.status.gustActive) {
        w.status.wind = 0;
        w.windStep = 0;
        return;
    }
    ++w.gustCounter;
    // Wind changes by 2 every 100 calls. With a maximum of 7 it climbs 2, 4, 6, 7, and after half
    // the gust's length it falls 5, 3, 1, 0.
    if (w.gustCounter % 100 == 0)
        w.status.wind = std::clamp(w.status.wind + w.windStep, 0, w.gustMaximum);
    if (w.gustCounter > w.gustLength / 2)
        w.windStep = -2;
    if (w.gustCounter > w.gustLength) {
        w.status.gustActive = false;
        w.gustCounter = 0;
        w.gustLength = 0;
    }
}

void StepParticle(CWeatherParticleGump& p)
{
    DriveGust();
    --p.m_life;
    // Positive m_dx and wind both carry the particle to the left.
    p.x = p.x - p.m_dx - g_weather.status.wind;
    p.y = p.y + p.m_dy;
    // Adds 0 or -1, so a flake's sideways step can only shrink until its rebirth draws a new one
    // from 2 to 5.
    if (Snowing() && RandomBelow(10) == 2)
        p.m_dx += RandomBelow(2) - 1;
    const int width = GetGameWindowWidth(), height = GetGameWindowHeight();
    // A particle that has used up its life or left the view is reused in place, so its slot and
    // the live count stay as they are.
    if (p.m_life >= 1 && p.x >= 0 && p.x < width && p.y >= 0 && p.y < height)
        return;
    // Reborn somewhere in the view.
    if (Snowing()) {
        p.m_dx = 2 + RandomBelow(4);
        p.m_dy = 2 + RandomBelow(4);
    }
    p.x = RandomBelow(width);
    p.y = RandomBelow(height);
    if (Snowing()) {
        p.m_life = 40 + RandomBelow(40);
        // A flake starts with the built-in picture and takes the gump art from its first rebirth
        // on.
        p.RedrawFromSnowArt();
    } else {
        p.m_life = 10 + RandomBelow(10);
    }
}

} // namespace

// ---- The particle ----------------------------------------------------------------------------------------

CWeatherParticleGump::CWeatherParticleGump(int px, int py, std::span<const uint16_t> pixels, int slot)
    : CDumbGump(px, py, nullptr, kParticleSize, kParticleSize, 0, pixels)
    , m_slot(slot)
{
    debugName = "weather particle gump";
}

CWeatherParticleGump::~CWeatherParticleGump()
{
    // The identity check keeps the count from dropping twice when DeleteAllParticles has already
    // emptied the slot.
    if (m_slot >= 0 && m_slot < kMaxWeatherParticles && g_weather.slots[static_cast<size_t>(m_slot)] == this) {
        g_weather.slots[static_cast<size_t>(m_slot)] = nullptr;
        --g_weather.status.liveCount;
    }
}

void CWeatherParticleGump::RedrawFromSnowArt()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    ::DrawGumpArt(SpanCopy, kSnowArt, 0, 0, frame->pixels.data(), frame->width, frame->height);
}

// ---- The weather -----------------------------------------------------------------------------------------

const WeatherStatus& GetWeatherStatus() { return g_weather.status; }

CWeatherParticleGump* GetWeatherParticle(int slot)
{
    return slot >= 0 && slot < kMaxWeatherParticles ? g_weather.slots[static_cast<size_t>(slot)] : nullptr;
}

// Forgets the pointers without deleting any gump, so it suits only a moment when no particle
// exists; ShutdownWeather deletes them first.
void ResetWeather() { g_weather = WeatherGlobals {}; }

void ShutdownWeather()
{
    DeleteAllParticles();
    g_weather = WeatherGlobals {};
}

void StopWeather()
{
    // Level and target count keep their old values. UpdateWeather does not read them without
    // weather, and starting rain, a fierce storm or snow sets both anew.
    g_weather.status.state = kWeatherNone;
    DeleteAllParticles();
}

void AddRainDrop() { AddParticle(kRainDrop, kRainDropStep, kRainDropStep, 10 + RandomBelow(10)); }

void AddSnowFlake()
{
    int width = 0, height = 0;
    GetGumpArtSize(kSnowPresenceArt, width, height);
    // This art is only measured, not drawn. With a width of 0 no flake is made, although the snow
    // state and its level still hold.
    if (width == 0)
        return;
    AddParticle(kSnowFlake, 2 + RandomBelow(4), 2 + RandomBelow(4), 40 + RandomBelow(40));
}

void StartWeather(int type, int count, int /*value*/)
{
    if (GetOptions().filterWeather)
        return;
    WeatherStatus& s = g_weather.status;
    s.decayTicks = 0;
    s.eventTicks = 0;
    // Type 254 does no more than restart both counters, which puts off the next weakening and the
    // next event.
    if (type == 254)
        return;
    // The limit of 70 also lets the count fit the signed 8-bit fields.
    count = std::clamp(count, 0, kMaxWeatherParticles);
    s.targetCount = static_cast<int8_t>(count);
    if (s.state == kWeatherNone) {
        switch (type) {
        case 0:
            ShowSystemMessage(0, 3, "It begins to rain.");
            s.state = kWeatherRain;
            // Rain begins with 23 drops whatever the count; UpdateWeather then closes the gap by
            // one drop per tick, so a count of 70 is reached after 47 ticks.
            s.level = kRainStartLevel;
            for (int i = 0; i < kRainStartLevel; ++i)
                AddRainDrop();
            break;
        case 1:
            ShowSystemMessage(0, 3, "A fierce storm approaches.");
            PlayThunder();
            s.state = kWeatherRain;
            s.level = static_cast<int8_t>(count);
            for (int i = 0; i < count; ++i)
                AddRainDrop();
            break;
        case 2:
            ShowSystemMessage(0, 3, "It begins to snow.");
            PlaySound(kSnowSound, 0, 0, 0, 0, 0);
            s.state = kWeatherSnow;
            s.level = static_cast<int8_t>(count);
            for (int i = 0; i < count; ++i)
                AddSnowFlake();
            break;
        case 3:
            // The state stays at none, so this is a message and one thunderclap with no particles
            // or later events.
            ShowSystemMessage(0, 3, "A storm is brewing.");
            PlayThunder();
            break;
        default:
            break;
        }
        return;
    }
    if (type == 3) {
        StrikeLightning();
        return;
    }
    if (type == 255) {
        s.state = kWeatherNone;
        DeleteAllParticles();
    }
    // The difference from the current level is made up at once: level 23 and count 40 add 17
    // particles, and the reverse removes 17.
    if (count > s.level) {
        for (int i = s.level; i < count; ++i) {
            if (type == 0 || type == 1)
                AddRainDrop();
            else
                AddSnowFlake();
        }
    } else {
        for (int i = count; i < s.level; ++i)
            RemoveLowestParticle();
    }
    s.level = static_cast<int8_t>(count);
}

void UpdateWeather()
{
    TraceHook("UpdateWeather");
    WeatherStatus& s = g_weather.status;
    // Also clears the particles left when the weather faded out at the end of an earlier tick.
    if (s.state == kWeatherNone) {
        DeleteAllParticles();
        return;
    }
    if (s.liveCount < s.targetCount) {
        if (Snowing())
            AddSnowFlake();
        else
            AddRainDrop();
    } else if (s.liveCount > s.targetCount) {
        RemoveLowestParticle();
    }
    // A level of 23 needs 12 weakenings, or 12 x 361 = 4332 ticks, to run out if no message
    // restarts the counter.
    if (++s.decayTicks > kDecayTicks) {
        s.level = static_cast<int8_t>(s.level - 2);
        if (s.level <= 0) {
            s.level = 0;
            // The particles still take this tick's step; the next call deletes them.
            s.state = kWeatherNone;
        }
        s.decayTicks = 0;
    }
    if (++s.eventTicks > kEventTicks) {
        RollWeatherEvent();
        s.eventTicks = 0;
    }
    for (size_t i = 0; i < g_weather.slots.size(); ++i) {
        CWeatherParticleGump* particle = g_weather.slots[i];
        if (!particle)
            continue;
        // Gone from the list without passing its destructor's bookkeeping: free the slot.
        if (!IsValidGump(particle)) {
            g_weather.slots[i] = nullptr;
            --s.liveCount;
            continue;
        }
        StepParticle(*particle);
    }
}

void ShiftWeatherParticles(int dx, int dy)
{
    for (CWeatherParticleGump* particle : g_weather.slots) {
        if (particle) {
            // Particles pushed out of the view are not handled here; their next step gives them a
            // new place.
            particle->x += dx;
            particle->y += dy;
        }
    }
}

void RollWeatherEvent()
{
    if (g_weather.status.state != kWeatherRain)
        return;
    // Of 100 values, 0 to 19 bring lightning, 91 to 99 thunder, and the other 71 nothing.
    const int r = RandomBelow(100);
    if (r < 20)
        StrikeLightning();
    else if (r > 90)
        PlayThunder();
}

void StrikeLightning()
{
    // One point is drawn for both, so the bolt and its sound share a place.
    const SoundPosition at = WeatherPoint();
    auto* bolt = new CMissileGump();
    bolt->InitWeatherLightning({ at.x, at.y, at.z });
    bolt->AddToParent(nullptr);
    PlaySoundAt(kLightningSound, at, 1.0f, 0, 0, 0);
}

void PlayThunder() { PlaySoundAt(kThunderSound, WeatherPoint(), 1.0f, 0, 0, 0); }

void PlayWindSound()
{
    const SoundPosition at = WeatherPoint();
    // Picks one of the sounds 20, 21 and 22.
    PlaySoundAt(kFirstWindSound + RandomBelow(3), at, 1.0f, 0, 0, 0);
}
