#include "gump/gump_art.h"

bool GumpArtExists(int id)
{
    int width = 0, height = 0;
    GetGumpArtSize(id, width, height);
    return width > 0 && height > 0;
}

CGump* NewArtGump(CWorldObject* owner, int artId, int x, int y)
{
    int width = 0, height = 0;
    GetGumpArtSize(artId, width, height);
    auto* gump = new CGump(x, y, nullptr, owner, 1, width, height);
    gump->artId = artId;
    RenderArtIntoFrame(gump);
    return gump;
}

void RenderArtIntoFrame(CGump* gump)
{
    if (!gump || gump->artId < 0 || gump->width <= 0 || gump->height <= 0)
        return;
    GumpImage* frame = gump->AllocateFrame(0, gump->width, gump->height);
    DrawGumpArt(SpanCopyNonZero, gump->artId, 0, 0, frame->pixels.data(), frame->width, frame->height);
}
