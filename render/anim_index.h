#pragma once
// Which animation entry and frame show a body: the body's file set and layout, the action chosen
// from the mobile's state or ordered by the server, the corpse's death pose, and the mount bodies.

#include <cstdint>

class CMobile;

// Entry index = base + group x entries per body + action x 5 + stored direction; the group is the
// converted body less the layout's first body.
enum class AnimLayout {
    High, // base 0, 110 entries per body, group = body
    Low, // base 22000, 65 entries per body, group = body - 200
    People, // base 35000, 175 entries per body, group = body - 400
};

// The index an animation selection writes when the body has no entry in its layout (a body below
// the layout's first body); no index file holds it, so the lookup finds nothing.
inline constexpr int kNoAnimIndex = -1;

// The stored direction of a facing (3, 2, 1, 0, 1, 2, 3, 4 for facings 0..7) and whether the
// facing is drawn mirrored (facings 0, 1 and 2).
int GetStoredDirection(int facing);
bool IsFacingMirrored(int facing);
// The body the animation files draw (the first of the conversion sets 1 to 4 that converts it and
// can be drawn from, else the body itself); the set is selected for the next lookup.
int ConvertBodyAndSelectSet(int body);
// The entry index of an action and facing of a converted body in a layout, or kNoAnimIndex.
int GetAnimEntryIndex(AnimLayout layout, int convertedBody, int action, int facing);

// The standing flag of the animation choice: the mobile has no step queued or in progress (the
// player: no step of his waits to be shown).
bool IsMobileStanding(const CMobile& mobile);

// The body's animation for a mobile: returns the converted body, writes the entry index and the
// frame, selects the file set for the next lookup and, in automatic mode (server frame -1), stores
// the chosen action in the action word. In server mode the action is the action word plus the
// offset and the frame is the server frame.
int GetAnimationIndex(int body, int facing, int frameCounter, int serverFrame, int* actionWord, int actionOffset,
    bool running, const CMobile* mobile, int* outIndex, int* outFrame);
// The corpse's death pose: returns the converted body, writes the entry and its frame, selects the
// file set. Bit 0x80 of the facing chooses the second pose.
int GetCorpseAnimIndex(int body, int facing, int* outIndex, int* outFrame);

// The body of a mount item graphic (200 for a graphic outside the table).
int GetMountBodyForGraphic(int graphic);
// True for the bodies a player can ride.
bool IsMountableBody(int body);

// The animation-frame service of the data layer: the selection arguments in its order (mode is the
// server frame or -1, flag the running flag; the reserved value is not used).
int AnimationIndexService(int body, int direction, int frameCounter, int mode, int reserved, int* action,
    int actionOffset, int flag, int* animIndex, int* frameNumber, CMobile* mobile);
