/*
 * Draws one stone pattern lying and standing and stores both as gumps, choosing each pixel by its
 * distance along and across the strip so that a single set of rules serves either direction.
 */
#include "testkit/datakit/edge_art.h"

#include <vector>

namespace datakit {

namespace {

    uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31)); }

    // A carved stone strip: light rim on the side facing the game area, a dark notch at the start
    // of every copy.
    std::vector<uint16_t> Strip(int width, int height, bool horizontal)
    {
        std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, Rgb(14, 12, 9));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int along = horizontal ? x : y;
                const int across = horizontal ? y : x;
                uint16_t& p = pixels[static_cast<size_t>(y) * width + x];
                // The rim is tested first, so it runs unbroken past the notch at along 0 and 1.
                // The diagonals repeat every 8 pixels and the length of 32 is a multiple of that,
                // so they keep their rhythm from one copy to the next.
                if (across == 0 || across == kEdgeStripThickness - 1)
                    p = Rgb(24, 21, 15);
                else if (along < 2)
                    p = Rgb(5, 4, 3);
                else if ((along + across) % 8 == 0)
                    p = Rgb(18, 16, 11);
            }
        return pixels;
    }

} // namespace

void AddGameAreaEdgeArt(IdxMulPair& gumps)
{
    gumps.Set(2700, GumpArt(kEdgeStripLength, kEdgeStripThickness, Strip(kEdgeStripLength, kEdgeStripThickness, true)),
        GumpExtra(kEdgeStripLength, kEdgeStripThickness));
    gumps.Set(2701, GumpArt(kEdgeStripThickness, kEdgeStripLength, Strip(kEdgeStripThickness, kEdgeStripLength, false)),
        GumpExtra(kEdgeStripThickness, kEdgeStripLength));
}

} // namespace datakit
