#pragma once
// The demo's effect pictures: a fireball in four frames (its head to the left, so a flight turns
// it toward its target), the two explosions, a column of fire played from animation data, a ring
// of sparkles for effects on a mobile, ten lightning bolts (gump art) and the snowflake art the
// weather looks for.

#include <cstdint>

#include "testkit/datakit/datakit.h"

namespace datakit::effects {

constexpr uint16_t kFireball = 14052; // frames 14052..14055 (tile quality 4)
constexpr int kFireballFrames = 4;
constexpr uint16_t kLocationExplosion = 14001; // 13 frames
constexpr uint16_t kMobileExplosion = 14027; // 9 frames
constexpr uint16_t kFireColumn = 14089; // animation data: 6 frames
constexpr int kFireColumnFrames = 6;
constexpr uint16_t kSparkles = 14186; // 10 frames (tile quality 10)
constexpr int kSparkleFrames = 10;
constexpr uint16_t kFirstBolt = 20000; // gump art 20000..20009
constexpr uint16_t kSnowArt = 6000;
constexpr uint16_t kSnowPresenceArt = 6001;

// Static art of every effect frame.
void AddEffectArt(IdxMulPair& art);
// Tile data: the picture counts (quality) of the effects.
void AddEffectTileData(TileDataBuilder& tiles);
// Animation data of the fire column.
void AddEffectAnimData(AnimDataBuilder& animData);
// Gump art: the lightning bolts and the snowflake pictures.
void AddEffectGumpArt(IdxMulPair& gumps);

} // namespace datakit::effects
