#include "gumps/social/dumb_gump.h"

#include <algorithm>

CDumbGump::CDumbGump(
    int x, int y, CGump* parent, int width, int height, int /*flag*/, std::span<const uint16_t> pixels, int art)
    : CGump(x, y, parent, nullptr, 1, std::max(width, 0), std::max(height, 0))
{
    debugName = "dumb gump";
    artId = art;
    noHit = true;
    if (GumpImage* frame = AllocateFrame(0, this->width, this->height))
        std::copy_n(pixels.begin(), std::min(pixels.size(), frame->pixels.size()), frame->pixels.begin());
}
