/*
 * Answers questions about graphics and world objects, and keeps no state of its own. Graphic
 * classes are looked up in small tables of ranges, flag tests go to the static tile data, and a
 * name comes from either the tile-data record or the cliloc texts. Distance and sight are measured
 * from the outermost parent when the object is held in something else. The graphic tests that take
 * an item read it without a null check, while the distance and reach queries accept null.
 */
#include "world/item_queries.h"

#include "data/cliloc.h"
#include "data/map_view.h"
#include "data/tile_data.h"
#include "world/spells/spell_catalogue.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {
struct GraphicRange {
    int first;
    int last;
};

// Both ends of a range count, so a single graphic is written as a pair of equal numbers. The scan
// is linear and does not need sorted rows.
template <size_t N> bool InRanges(const GraphicRange (&ranges)[N], int graphic)
{
    for (const GraphicRange& range : ranges)
        if (graphic >= range.first && graphic <= range.last)
            return true;
    return false;
}

// Shares no graphic with kOptionBlit: 7389 to 7408 fills the gap between 7388 and 7409 there.
constexpr GraphicRange kArtReplaced[] = { { 6941, 6942 }, { 7389, 7408 }, { 7583, 7588 }, { 7597, 7602 } };
constexpr GraphicRange kOptionBlit[]
    = { { 3616, 3616 }, { 3618, 3619 }, { 4379, 4385 }, { 4622, 4630 }, { 4650, 4656 }, { 4677, 4685 }, { 4702, 4705 },
          { 4719, 4722 }, { 4728, 4731 }, { 5701, 5701 }, { 7367, 7388 }, { 7409, 7442 }, { 7570, 7582 } };
// Each range here also lies inside kOptionBlit, but not the reverse: 4650 to 4656 and 7570 to 7574
// are only in that table.
constexpr GraphicRange kUntargetable[] = { { 3616, 3616 }, { 3618, 3619 }, { 4379, 4385 }, { 4622, 4630 },
    { 4677, 4685 }, { 4702, 4705 }, { 4719, 4722 }, { 4728, 4731 }, { 7575, 7582 } };
constexpr GraphicRange kSpecialName[] = { { 3827, 3833 }, { 7981, 8050 }, { 8800, 8828 }, { 11601, 11616 } };
} // namespace

bool IsArtReplacedGraphicId(int graphic) { return InRanges(kArtReplaced, graphic); }
bool IsArtReplacedGraphic(const CStaticItem* item) { return IsArtReplacedGraphicId(item->GetTileIndex()); }
bool IsOptionBlitGraphicId(int graphic) { return InRanges(kOptionBlit, graphic); }
bool IsOptionBlitGraphic(const CStaticItem* item) { return IsOptionBlitGraphicId(item->GetTileIndex()); }
bool IsUntargetableGraphic(const CStaticItem* item) { return InRanges(kUntargetable, item->GetTileIndex()); }
bool IsSpecialNameGraphic(int graphic) { return InRanges(kSpecialName, graphic); }
bool IsPileGraphicId(int graphic) { return graphic == 654 || graphic == 3821 || graphic == 3824; }

bool HasContainerFlag(int graphic) { return (GetStaticTileFlags(graphic) & kTileFlagContainer) != 0; }
bool HasMapFlag(int graphic) { return (GetStaticTileFlags(graphic) & kTileFlagMap) != 0; }
bool IsSpellbookGraphic(int graphic) { return GetSpellbookKind(graphic) != 0; }

CNarrowString FormatTileName(int graphic, bool plural)
{
    std::string out;
    const StaticTileData* record = LookupStaticTileData(graphic);
    if (!record)
        return CNarrowString("");
    if (!plural) {
        // The two bits are read as one value, so both set select a third article; with neither set
        // the name gets none.
        switch (record->flags & 0xC000) {
        case 0x4000:
            out = "a ";
            break;
        case 0x8000:
            out = "an ";
            break;
        case 0xC000:
            out = "the ";
            break;
        default:
            break;
        }
    }
    const char* name = record->name;
    constexpr size_t kNameField = sizeof(record->name);
    size_t length = 0;
    // A name that fills the whole field has no terminating zero, so the field size must also stop
    // the count.
    while (length < kNameField && name[length])
        ++length;
    for (size_t i = 0; i < length;) {
        if (name[i] != '%') {
            out += name[i++];
            continue;
        }
        // A %plural/singular% choice; the '%' characters themselves are never copied.
        size_t j = i + 1;
        std::string pluralPart;
        std::string singularPart;
        // For example, "loa%ves/f%" gives "loaves" in the plural and "loaf" in the singular.
        // Without a slash the text is all plural part, so "arrow%s%" becomes "arrows" or "arrow".
        while (j < length && name[j] != '/' && name[j] != '%')
            pluralPart += name[j++];
        if (j < length && name[j] == '/') {
            ++j;
            while (j < length && name[j] != '%')
                singularPart += name[j++];
        }
        if (j < length)
            ++j; // the closing '%'
        out += plural ? pluralPart : singularPart;
        i = j;
    }
    return CNarrowString(out.c_str());
}

CNarrowString CStaticItem::GetNameWithArticle() const
{
    const bool plural = (GetTileFlags() & kTileFlagStackable) && m_amount > 1;
    return FormatTileName(GetTileIndex(), plural);
}

CWideString CStaticItem::GetName() const
{
    CWideString name;
    // The text number follows the graphic: 3821 asks for 1023821.
    GetClilocString(name, 1020000u + m_graphic);
    if ((GetTileFlags() & kTileFlagStackable) && m_amount > 1 && !IsSpecialNameGraphic(m_graphic)) {
        name.Append(u" : ");
        name.AppendInt(m_amount);
    }
    return name;
}

void GetDistanceToPoint(const CStaticItem* object, int x, int y, int* dx, int* dy)
{
    *dx = 0;
    *dy = 0;
    // The outputs are already zero here, so a null object reads as distance 0, just like the
    // player.
    if (!object || object->IsPlayer())
        return;
    int ox = object->m_x;
    int oy = object->m_y;
    if (object->IsMobile()) {
        const auto* mobile = static_cast<const CMobile*>(object);
        // A count outside the queue falls back to the current cell instead of indexing past the
        // array; with 3 moves queued, entry 2 is read.
        if (mobile->m_moveCount > 0 && mobile->m_moveCount <= kMoveQueueSize) {
            ox = mobile->m_moveQueue[mobile->m_moveCount - 1].x;
            oy = mobile->m_moveQueue[mobile->m_moveCount - 1].y;
        }
    } else if (object->IsDynamic()) {
        // The parent's own cell is read directly, without looking at moves it may have queued.
        const CDynamicItem* outer = GetOutermostParent(static_cast<const CDynamicItem*>(object));
        ox = outer->m_x;
        oy = outer->m_y;
    }
    *dx = x > ox ? x - ox : ox - x;
    *dy = y > oy ? y - oy : oy - y;
}

bool CanPlayerReach(const CStaticItem* object)
{
    const CPlayerMobile* player = GetPlayer();
    // The range test runs first, so no sight line is traced for an object that is too far away.
    if (!object || !player || !object->IsWithinRangeOfPlayer(3))
        return false;
    const CStaticItem* from = object;
    if (object->IsDynamic())
        from = GetOutermostParent(static_cast<const CDynamicItem*>(object));
    return HasLineOfSight(
               { from->m_x, from->m_y, from->m_z }, { player->m_x, player->m_y, player->m_z + 12 }, kTileFlagImpassable)
        != 0;
}

int CountContents(const CContainerItem* container)
{
    int count = 0;
    // Only the container's own list is walked, so a bag inside it counts as one item. The
    // container must not be null.
    for (const CStaticItem* item = container->m_contents; item; item = item->m_placedNext)
        ++count;
    return count;
}

void DeleteAllContents(CContainerItem* container) { DestroyContents(container); }
