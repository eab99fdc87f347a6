#pragma once
// Lighting: after the world is drawn into a dirty rectangle, every pixel is darkened by the ambient
// darkness of the time of day less the light images of the light sources around, block by block
// (at most 64 x 48 pixels) with a darkness map of the block's own. The monochrome pass keeps one
// darkness per pixel; the coloured pass one per channel, each light tinting by its graphic. Also
// the darkening tables that textured land, the radar and the censored-blood span use.

#include <cstdint>

#include "render/dirty_rects.h"

class CWorldObject;

// The global light level, 0 (bright) to 31; its writers clamp it.
extern int32_t GlobalLightLevel;
// The personal light level of the player, subtracted from the global one.
extern int32_t PersonalLightLevel;

// Clamps a light level to 0..31.
constexpr int32_t ClampLightLevel(int32_t level) { return level < 0 ? 0 : (level > 31 ? 31 : level); }

inline constexpr int kLightBlockWidth = 64;
inline constexpr int kLightBlockHeight = 48;

// The ambient darkness 0..31 of the time of day, for the monochrome or the coloured pass.
int GetAmbientDarkness(bool coloured);

// The monochrome pass over a rectangle of the render target (game-view coordinates).
void ApplyLighting(const WorldRect& rect);
// The coloured pass over the same.
void ApplyColoredLighting(const WorldRect& rect);
// The pass the setting ColoredLighting chooses.
void ApplyLightingPass(const WorldRect& rect);

// Invalidates the screen rectangle of the object's light image; nothing for light ids of 100 or
// more. Called when a light source is placed, moved, worn or removed.
void InvalidateObjectLight(const CWorldObject* object);

// How a light source tints the coloured darkness map: white, or one of the kinds 1, 2, 6, 30, 31,
// 40, 60, 61, 62.
inline constexpr int kTintWhite = 0;
int GetLightTintKind(int graphic);
// The tint curves K1..K4 at a light value (clamped to 0..31).
int GetTintCurve(int curve, int value);
// Subtracts one light value from a pixel's red, green and blue darkness by a tint kind.
void ApplyTint(int kind, int value, int8_t& red, int8_t& green, int8_t& blue);

// 32 x 32 entries [darkness x 32 + channel]: channel x (32 - darkness) / 32, truncated.
const uint8_t* DarkeningTable();
inline uint8_t Darken(int darkness, int channel) { return DarkeningTable()[darkness * 32 + channel]; }
// The same values as 32-bit words, unshifted and shifted left by 5 and by 10 (the radar's).
const uint32_t* DarkeningWords(int shift);
