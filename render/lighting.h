#pragma once
// The light state the world model writes and the light pass reads, and the darkening table that
// textured land and the censored-blood span darken channels through.

#include <cstdint>

class CWorldObject;

// The global light level, 0 (bright) to 31; its writers clamp it.
extern int32_t GlobalLightLevel;
// The second light global (the personal level) that the world reset clears.
extern int32_t PersonalLightLevel;

// Clamps a light level to 0..31.
constexpr int32_t ClampLightLevel(int32_t level) { return level < 0 ? 0 : (level > 31 ? 31 : level); }

// Invalidates the screen area the object's light covers.
void InvalidateObjectLight(const CWorldObject* object);

// 32 x 32 entries [darkness x 32 + channel]: channel x (32 - darkness) / 32, truncated.
const uint8_t* DarkeningTable();
inline uint8_t Darken(int darkness, int channel) { return DarkeningTable()[darkness * 32 + channel]; }
