/*
 * Supplies storage for four world object classes, one pool per class, and constructs the objects
 * in it. Each Alloc function takes a raw slot, builds the object there with placement new and then
 * fills it in; it returns null when no block can be allocated, so callers must check. The Return
 * functions only put the slot back and run no destructor, so the object must be torn down first.
 * Nothing here locks, so calls must not overlap between threads.
 */
#include "world/object_pools.h"

#include <new>
#include <vector>

#include "app/report.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "render/land_tile.h"
#include "world/world_objects.h"

namespace {
// Blocks of raw storage for N objects, never released. A free slot holds no object: objects are
// constructed when handed out and torn down when returned, so a reused slot starts clean and a
// stale pointer to a returned object is refused by the live-object registry.
template <typename T, size_t N> class CObjectPool {
public:
    // Grows only when no slot is free, and hands out the most recently returned slot first.
    void* Take()
    {
        if (free_.empty() && !Grow())
            return nullptr;
        void* slot = free_.back();
        free_.pop_back();
        return slot;
    }
    // A slot must come from this pool and be given back once; giving it twice would hand the same
    // storage to two objects.
    void Give(void* slot) { free_.push_back(slot); }
    PoolStats Stats() const { return { blocks_.size(), free_.size() }; }

private:
    bool Grow()
    {
        void* block = ::operator new(sizeof(T) * N, std::align_val_t(alignof(T)), std::nothrow);
        if (!block) {
            ReportError("CObjectPool::Grow - out of memory for a block of %zu objects\n", N);
            return false;
        }
        blocks_.push_back(block);
        // Take calls Grow only with an empty list, so this makes room for the N slots pushed
        // below.
        free_.reserve(free_.size() + N);
        // Slots N-1 down to 1 go on the free list so that slot 1 is on top; slot 0 is handed out.
        auto* bytes = static_cast<unsigned char*>(block);
        // The index is unsigned, so the loop stops at 1 and slot 0 is pushed separately; a test
        // for >= 0 would never end.
        for (size_t i = N - 1; i >= 1; --i)
            free_.push_back(bytes + i * sizeof(T));
        free_.push_back(bytes);
        return true;
    }

    std::vector<void*> blocks_;
    std::vector<void*> free_;
};

CObjectPool<CStaticItem, kStaticItemBlock>& StaticPool()
{
    // Allocated once and never deleted, so objects returned during program exit still find their
    // pool.
    static auto* pool = new CObjectPool<CStaticItem, kStaticItemBlock>();
    return *pool;
}
CObjectPool<CDynamicItem, kDynamicItemBlock>& DynamicPool()
{
    static auto* pool = new CObjectPool<CDynamicItem, kDynamicItemBlock>();
    return *pool;
}
CObjectPool<CLandTile, kLandTileBlock>& LandPool()
{
    static auto* pool = new CObjectPool<CLandTile, kLandTileBlock>();
    return *pool;
}
CObjectPool<CStretchedLandTile, kLandTileBlock>& StretchedPool()
{
    static auto* pool = new CObjectPool<CStretchedLandTile, kLandTileBlock>();
    return *pool;
}
} // namespace

CStaticItem* AllocStaticItem(int graphic)
{
    void* slot = StaticPool().Take();
    if (!slot)
        return nullptr;
    auto* item = new (slot) CStaticItem();
    const int remapped = RemapGraphicForSeason(graphic);
    // The mask keeps the low 14 bits, so 0x4001 becomes 0x0001; the tile data lookup below uses
    // this masked value. Without a record, amount and hue stay as constructed.
    item->m_graphic = static_cast<uint16_t>(remapped & 0x3FFF);
    if (const StaticTileData* record = LookupStaticTileData(item->m_graphic)) {
        item->m_amount = static_cast<uint16_t>(record->value & 0xFFFF);
        item->m_hue = record->value2;
    }
    item->RecomputeArtGraphic();
    return item;
}

CDynamicItem* AllocDynamicItem(uint32_t serial, int graphic, int graphicOffset)
{
    void* slot = DynamicPool().Take();
    if (!slot)
        return nullptr;
    auto* item = new (slot) CDynamicItem();
    item->SetSerial(serial);
    // Stored before SetGraphic so that the offset is already in place when that runs. Only -128 to
    // 127 fit.
    item->m_graphicOffset = static_cast<int8_t>(graphicOffset);
    item->SetGraphic(graphic);
    return item;
}

CLandTile* AllocLandTile(int graphic, int x, int y, int z)
{
    void* slot = LandPool().Take();
    if (!slot)
        return nullptr;
    auto* tile = new (slot) CLandTile();
    tile->SetTile(graphic, x, y, z);
    return tile;
}

CStretchedLandTile* AllocStretchedLandTile(int graphic, int x, int y, int z, const int8_t corners[4])
{
    void* slot = StretchedPool().Take();
    if (!slot)
        return nullptr;
    auto* tile = new (slot) CStretchedLandTile();
    tile->SetTile(graphic, x, y, z, corners);
    return tile;
}

void ReturnStaticItemStorage(CStaticItem* storage) { StaticPool().Give(storage); }
void ReturnDynamicItemStorage(CDynamicItem* storage) { DynamicPool().Give(storage); }
void ReturnLandTileStorage(CLandTile* storage) { LandPool().Give(storage); }
// Stretched tiles need their own function, since each pool's slots are sized for its own class.
void ReturnStretchedLandTileStorage(CStretchedLandTile* storage) { StretchedPool().Give(storage); }

// Slots in use are blocks times the block size, less the free ones: 2 blocks of 512 with 24 free
// means 1000 static items.
PoolStats GetStaticItemPoolStats() { return StaticPool().Stats(); }
PoolStats GetDynamicItemPoolStats() { return DynamicPool().Stats(); }
PoolStats GetLandTilePoolStats() { return LandPool().Stats(); }
PoolStats GetStretchedLandTilePoolStats() { return StretchedPool().Stats(); }
