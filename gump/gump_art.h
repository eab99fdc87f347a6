#pragma once
// Gumps made from one gump art: the factory's plain windows show their art in frame 0.

#include "gump/gump.h"
#include "render/art.h"

class CWorldObject;

// True when the gump art id has a record.
bool GumpArtExists(int id);
// A "normal gump" of the art's size at (x, y) showing the art, bound to the owner; not linked.
CGump* NewArtGump(CWorldObject* owner, int artId, int x, int y);
// Draws the gump's art into a new frame 0 of the gump's size (nothing for a gump without art).
void RenderArtIntoFrame(CGump* gump);
