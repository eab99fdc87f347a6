#pragma once
// CDumbGump: a gump that only shows a picture from its own pixels and/or a gump art image. It takes
// no clicks and the close-all operations leave it alone.

#include <cstdint>
#include <span>

#include "gump/gump.h"

class CDumbGump : public CGump {
public:
    // The picture is width x height pixels, row by row, copied; a shorter array leaves the rest
    // transparent. A gump art (unless artId is -1) is then drawn over it at (0, 0), every pixel.
    // `tag` is the creator's own number (the resize frame numbers its edges with it). The gump is
    // not linked: the creator adds it to a parent or the top-level list.
    CDumbGump(
        int x, int y, CGump* parent, int width, int height, int tag, std::span<const uint16_t> pixels, int artId = -1);

    bool ContainsPoint(int, int) override { return false; }
    bool IsClosable() const override { return false; }

    int32_t tag = 0;
};
