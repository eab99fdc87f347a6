#pragma once
// Weather: rain, a fierce storm, snow or a brewing storm as the server sets it (message 0x65). Up
// to 70 small particle gumps (rain drops or snowflakes) drift across the game view, the system line
// says when weather begins, and lightning, thunder and wind come now and then. The weather steps
// once per world tick, follows the view when the player walks, and is cleared whenever the player
// is placed anew. The setting FilterWeather makes the client ignore the weather messages.

#include <cstdint>
#include <span>

#include "gumps/social/dumb_gump.h"

inline constexpr int kMaxWeatherParticles = 70;

enum WeatherState : uint8_t {
    kWeatherRain = 0,
    kWeatherSnow = 2,
    kWeatherNone = 255,
};

// One rain drop or snowflake: a 3 x 3 picture placed in the world view.
class CWeatherParticleGump final : public CDumbGump {
public:
    CWeatherParticleGump(int x, int y, std::span<const uint16_t> pixels, int slot);
    // Frees its slot, whoever deletes it.
    ~CWeatherParticleGump() override;

    bool IsWorldAnchored() const override { return true; }
    // The snowflake picture from gump art 6000, clipped to the particle.
    void RedrawFromSnowArt();

    int32_t m_life = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;

private:
    int m_slot;
};

// The weather as it stands (tests and the demo's checks read it).
struct WeatherStatus {
    uint8_t state = kWeatherNone;
    int8_t targetCount = 0;
    int8_t level = 0;
    int32_t liveCount = 0;
    uint32_t decayTicks = 0;
    uint32_t eventTicks = 0;
    bool gustActive = false;
    int32_t wind = 0;
};
const WeatherStatus& GetWeatherStatus();
// The particle in a slot, or null.
CWeatherParticleGump* GetWeatherParticle(int slot);

// Start-up: every slot free, no weather, every count 0.
void ResetWeather();
// Teardown: deletes every particle still shown.
void ShutdownWeather();
// Message 0x65: weather type, particle count (at most 70 are used), value.
void StartWeather(int type, int count, int value);
// No weather and no particles (the player is placed anew).
void StopWeather();
// One world tick: particles follow the count, drift, are reborn; the weather decays and now and
// then lightning strikes or thunder rolls.
void UpdateWeather();
// The view scrolled by (dx, dy) pixels: every particle moves with it.
void ShiftWeatherParticles(int dx, int dy);
// One new particle in the first free slot.
void AddRainDrop();
void AddSnowFlake();
void RollWeatherEvent();
void StrikeLightning();
void PlayThunder();
void PlayWindSound();
