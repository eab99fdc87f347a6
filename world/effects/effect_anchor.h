#pragma once
// The drawing of graphical effects: CEffectAnchor, the small world object an effect files in the
// draw grid so that its picture is drawn in the world's draw order; the picture of an effect fixed
// on a mobile, drawn by the mobile; and the render modes, the eight blends of an effect's picture.

#include <cstdint>

#include "render/world_object.h"

class CMissileGump;
class CMobile;

class CEffectAnchor final : public CWorldObject {
public:
    // Made by its effect, which files it and deletes it.
    explicit CEffectAnchor(CMissileGump* owner);
    // Leaves the grid and tells the owner it is gone.
    ~CEffectAnchor() override;

    // The owner's current picture, clipped to the dirty rectangle being redrawn (view pixels).
    void Draw(const WorldRect& clip) override;
    // The picture's rectangle, centred on the effect's screen point with its bottom edge on it,
    // turned with the heading; in world pixels.
    void UpdateBounds() override;
    bool IsEffect() const override { return true; }
    uint32_t GetTileFlags() const override { return 4; }
    void RemoveFromWorld() override { }

    CMissileGump* GetOwner() const { return m_owner; }
    // The cell position follows the exact position (truncated toward zero).
    void SetWorldPosition(double x, double y, double z);
    // A step of a moving effect: the anchor takes the position and is filed again; one that stays
    // in its cell keeps its place there and only has its old and new rectangles drawn again, so a
    // crowded cell costs nothing more.
    void MoveWorldPosition(double x, double y, double z);
    // The picture changed in place: the rectangle is drawn again (filed, when out of the grid).
    void Refile();

    double m_worldX = 0;
    double m_worldY = 0;
    double m_worldZ = 0;
    double m_stepX = 0;
    double m_stepY = 0;
    double m_stepZ = 0;

private:
    void RedrawInPlace();

    CMissileGump* m_owner;
};

// Draws the static art of a graphic with its top-left corner at the rectangle's (world pixels),
// turned by the 256-step heading when not 0, recoloured by the hue when not 0 and blended by the
// render mode; nothing when the art is missing.
void DrawItemArtInRect(
    int graphic, int heading, const WorldRect& rect, const WorldRect& clip, uint32_t hue, uint32_t renderMode);

// The mobile's chain of fixed effects, head first, each centred on the mobile's rectangle.
void DrawMobileFixedEffects(const CMobile& mobile, const WorldRect& clip);
// Grows the mobile's rectangle for fixed effects wider or taller than it (half the difference on
// each side); gives the total widening in each direction.
void WidenForFixedEffects(const CMobile& mobile, WorldRect& rect, int32_t& widenX, int32_t& widenY);
