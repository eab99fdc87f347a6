#pragma once
// Small helpers of the world model: the animation-timing table (animinfo.mul), the game view size,
// the art the server sends to an edit client, the world view gump, the animation tick and a few
// lookups.

#include <cstdint>
#include <span>

class CStaticItem;
struct ArtEntry;

// Walk and run ticks of one body (signed, as the file has them).
struct AnimTiming {
    int8_t walk = 4;
    int8_t run = 2;
};
constexpr int kAnimTimingBodies = 1000;
// The timing of a body 0 to 999; other bodies read entry 50.
const AnimTiming& GetAnimTiming(int body);
// Opens "animinfo.mul" through the file manager and reads it; every entry is {4, 2} without it.
void LoadAnimInfo();
// Reads 1000 {walk, run} pairs; a pair with a 0 (or missing from a short file) becomes {4, 2},
// and any replacement shows one warning box. Null data means the file could not be opened.
void LoadAnimInfoFromBytes(const uint8_t* data, size_t size);
// Test support: every entry {4, 2}.
void ResetAnimInfoForTest();

// Stores art sent by the server (0x42). Only while an edit server is configured; an id outside
// 0..65535 or data shorter than the record it describes is refused. Marker -1 empties the record.
void StoreServerArtTile(std::span<const uint8_t> data, int artId, int marker, int extra);
// The art record of id & 0x7FFF, or of id 0 when that one is missing.
const ArtEntry* GetArtWithFallback(int id);

// Makes the world view gump (once at start-up) and lays the gumps out again.
void CreateWorldViewGump();
// The animation sub-tick: steps the mobiles' server animations.
void TickAnimations();

int GetGameWindowWidth();
int GetGameWindowHeight();
int GetGameWindowHalfWidth();
int GetGameWindowHalfHeight();
// 800 x 600 when exactly that is asked, else 640 x 480; then the gumps are laid out again.
void SetGameWindowSize(int width, int height);

void SetAnimationFileSet(uint8_t set);
uint8_t GetAnimationFileSet();

// The 256-step angle (0 to 255) from (x1, y1) to (x2, y2), 0 straight up and 64 to the right.
int DirectionAngle(int x1, int y1, int x2, int y2);
// The animation id of the object's graphic in tile data; -1 for no object.
int GetItemAnimId(const CStaticItem* object);

// Death screen: message 0x2C starts it; the frame renderer (RenderFrame) advances the counter once
// per frame while a game connection exists, darkening the picture, and ends it at 32.
int& DeathFadeCounter();
void StartDeathScreen();
