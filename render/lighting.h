#pragma once
// The light state the world model writes and the light pass reads.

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
