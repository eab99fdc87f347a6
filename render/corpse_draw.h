#pragma once
// Corpses on screen: the death pose of the body held in the amount field, and for human bodies the
// equipment left on it, each in its own death pose, in the world layer order of the corpse's facing.
// The class operations (CCorpseItem::Draw, UpdateBounds) are defined in render/corpse_draw.cpp;
// picking tests the same pose at the same anchor.

struct AnimFrameCopy;
class CCorpseItem;

// The death pose of a body for a facing, shown only when its frame is below the entry's frame count.
bool ReadDeathPose(int body, int facing, AnimFrameCopy& out);
// The scroll-space anchor of a corpse's pose: its column and its foot line.
int CorpseAnchorX(const CCorpseItem& corpse);
int CorpseFootLine(const CCorpseItem& corpse);
