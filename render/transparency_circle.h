#pragma once
// The see-through circle round the player: tall map statics in it fade toward its centre, so the
// player is never lost behind a wall or a tree.

#include "render/art.h"
#include "render/dirty_rects.h"
#include "render/spans.h"

class CWorldObject;

struct TransparencyCircle {
    // Game-area pixels: centre +- (radius + 1).
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int radius = 64;
    int radiusSquared = 64 * 64;
    // log2 of the square when it is a power of two, else -1 (the blend then divides).
    int shift = 12;
    int centreX = 320;
    int centreY = 240;
};
const TransparencyCircle& GetTransparencyCircle();

// Radius 64 at the middle of the game area.
void InitTransparencyCircle();
// 2..256.
void SetCircleTransRadius(int radius);
// Clamped to the game area.
void SetCircleTransCentre(int x, int y);
void RebuildTransparencyCircle();
// Invalidates the circle's box (the player moved under it).
void InvalidateTransparencyCircle();
// True while the setting UseCircleTrans is on.
bool IsCircleTransEnabled();
// A map static whose top stands more than 5 above the player and whose screen rectangle meets
// the circle's box (graphics 6038..6066 never).
bool IsCutByTransparencyCircle(const CWorldObject* object);
// Draws the art clipped, each pixel inside the circle blended by its distance from the centre
// over what lies under it (transparent at the centre, whole at the edge).
void DrawArtThroughCircle(SpanRoutine span, const ArtImage& image, const WorldRect& clip, int x, int y);
// The blend of one channel-wise pixel at squared distance d (0 .. radius squared).
uint16_t CircleBlend(uint16_t source, uint16_t under, int distanceSquared);
