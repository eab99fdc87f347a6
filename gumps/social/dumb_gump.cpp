/*
 * Builds its picture once, in the constructor: the caller's pixels go in first, then the optional
 * art.
 */
#include "gumps/social/dumb_gump.h"

#include <algorithm>

#include "render/art.h"
#include "render/spans.h"

CDumbGump::CDumbGump(
    int x, int y, CGump* parent, int width, int height, int creatorTag, std::span<const uint16_t> pixels, int art)
    : CGump(x, y, parent, nullptr, 1, std::max(width, 0), std::max(height, 0))
    , tag(creatorTag)
{
    debugName = "dumb gump";
    artId = art;
    noHit = true;
    // The members hold the sizes clamped to 0 or more; the parameters of the same name may be
    // negative.
    GumpImage* frame = AllocateFrame(0, this->width, this->height);
    if (!frame)
        return;
    std::copy_n(pixels.begin(), std::min(pixels.size(), frame->pixels.size()), frame->pixels.begin());
    if (art != -1)
        ::DrawGumpArt(SpanCopy, art, 0, 0, frame->View());
}
