#pragma once
// Items on screen: their rectangle, the hidden rules and the drawing (art, hue, translucency,
// stacks); the class operations of CStaticItem and CMultiPreviewItem are defined here.

#include <cstdint>

#include "render/art.h"
#include "render/spans.h"

class CStaticItem;

// For the duration of an item draw, the tile flags the drawing reads are replaced (when
// `replace`) by `replacement`, then OR-ed with `orBits`. Used for hidden foliage (drawn faintly)
// and for placement previews; the tile data itself is left alone.
class ItemTileFlagsScope {
public:
    ItemTileFlagsScope(uint32_t orBits, uint32_t replacement, bool replace = false);
    ~ItemTileFlagsScope();
    ItemTileFlagsScope(const ItemTileFlagsScope&) = delete;
    ItemTileFlagsScope& operator=(const ItemTileFlagsScope&) = delete;

private:
    uint32_t savedOr_;
    uint32_t savedReplacement_;
    bool savedReplace_;
};

// The static art an item shows (pile art by amount; art 24871 under CensorFlesh for the art-replaced
// graphics); empty when it has none.
ArtImage GetItemArt(const CStaticItem& item);
// The span routine of a span selector (the tile-flag bits 0x60008, +2 for a hue, 0x10/0x20 for
// blood); null when nothing is drawn.
SpanRoutine SelectItemSpan(uint32_t selector);
// Graphics 1, 8600..8612 and 8636, which are never drawn.
bool IsNoDrawGraphic(int graphic);
