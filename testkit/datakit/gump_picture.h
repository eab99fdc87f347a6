#pragma once
// A gump art picture drawn from code: 5-5-5 pixels with colour 0 transparent, every write outside
// the picture dropped, added to a gump file pair with its size.

#include <cstdint>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

inline uint16_t Rgb5(int r, int g, int b)
{
    return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
}

struct GumpPicture {
    GumpPicture(int w, int h, uint16_t fill = 0)
        : width(w)
        , height(h)
        , pixels(static_cast<size_t>(w) * h, fill)
    {
    }
    void Set(int x, int y, uint16_t colour)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y) * width + x] = colour;
    }
    // [x0, x1) x [y0, y1).
    void Fill(int x0, int y0, int x1, int y1, uint16_t colour)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, colour);
    }
    // A one-pixel outline of [x0, x1) x [y0, y1).
    void Frame(int x0, int y0, int x1, int y1, uint16_t colour)
    {
        Fill(x0, y0, x1, y0 + 1, colour);
        Fill(x0, y1 - 1, x1, y1, colour);
        Fill(x0, y0, x0 + 1, y1, colour);
        Fill(x1 - 1, y0, x1, y1, colour);
    }
    void Frame(uint16_t colour) { Frame(0, 0, width, height, colour); }
    void AddTo(IdxMulPair& gumps, int id) const
    {
        gumps.Set(id, GumpArt(width, height, pixels), GumpExtra(width, height));
    }

    int width, height;
    std::vector<uint16_t> pixels;
};

} // namespace datakit
