/*
 * Holds the land and static tile tables in one shared state, fills them from tiledata.mul and
 * applies single blocks to both the tables and the file. InitTileData must run first: until the
 * tables exist, loading does nothing, lookups give null and block writes are refused. The block
 * writers compare each new record with the stored one and call the hooks for what changed, so the
 * world model and renderer can follow.
 */
#include "data/tile_data.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/report.h"
#include "data/install_dir.h"
#include "data/le_bytes.h"

namespace {

// Sizes in the file, where fields are packed: 4 + 2 + 20 bytes here, and 4 + 1 + 1 + 4 + 2 + 2 + 2
// + 1 + 20 for a static. The structs may be padded, so records are read field by field.
constexpr int kLandRecordSize = 26;
constexpr int kStaticRecordSize = 37;

struct TileDataState {
    std::unique_ptr<LandTileData[]> land;
    std::unique_ptr<StaticTileData[]> statics;
    TileDataHooks hooks;
};

TileDataState& State()
{
    static TileDataState state;
    return state;
}

// The caller must pass a full record, as the name is copied without a length check.
void ReadLand(std::span<const uint8_t> r, LandTileData& out)
{
    out.flags = data::ReadU32(r, 0);
    out.textureId = data::ReadU16(r, 4);
    std::memcpy(out.name, r.data() + 6, sizeof out.name);
}

void ReadStatic(std::span<const uint8_t> r, StaticTileData& out)
{
    out.flags = data::ReadU32(r, 0);
    out.weight = data::ReadU8(r, 4);
    out.quality = data::ReadU8(r, 5);
    out.value = data::ReadU32(r, 6);
    out.animation = data::ReadU16(r, 10);
    out.value2 = data::ReadU16(r, 12);
    out.value3 = data::ReadU16(r, 14);
    out.height = data::ReadU8(r, 16);
    std::memcpy(out.name, r.data() + 17, sizeof out.name);
}

bool WriteAll(FILE* file, std::span<const uint8_t> bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}

void SetTileDataHooks(TileDataHooks hooks) { State().hooks = std::move(hooks); }
const TileDataHooks& GetTileDataHooks() { return State().hooks; }

void InitTileData()
{
    TileDataState& state = State();
    if (state.hooks.clearWorldLists)
        state.hooks.clearWorldLists();
    // The new arrays start zeroed and replace any older ones, so record pointers fetched before
    // this call become invalid.
    state.land = std::make_unique<LandTileData[]>(kTileDataCount);
    state.statics = std::make_unique<StaticTileData[]>(kTileDataCount);
    LoadTileData();
}

void FreeTileData()
{
    State().land.reset();
    State().statics.reset();
}

void LoadTileData()
{
    if (const FileManager::FileView file = data::MapInstallFile("tiledata.mul"))
        LoadTileDataFromBytes(file.Bytes());
}

void LoadTileDataFromBytes(std::span<const uint8_t> file)
{
    TileDataState& state = State();
    if (!state.land || !state.statics)
        return;
    size_t at = 0;
    for (int id = 0; id < kTileDataCount; ++id) {
        // A 4-byte header precedes every group of 32 records and is skipped: land record 32 starts
        // at 836 + 4 = 840.
        if (id % 32 == 0)
            at += 4;
        if (at + kLandRecordSize > file.size())
            return;
        ReadLand(file.subspan(at, kLandRecordSize), state.land[id]);
        at += kLandRecordSize;
    }
    // The statics follow directly, so at carries on from the land part; after 512 land groups it
    // stands at 428,032.
    for (int id = 0; id < kTileDataCount; ++id) {
        if (id % 32 == 0)
            at += 4;
        if (at + kStaticRecordSize > file.size())
            return;
        ReadStatic(file.subspan(at, kStaticRecordSize), state.statics[id]);
        at += kStaticRecordSize;
    }
}

LandTileData* GetLandTileData(int id)
{
    if (id < 0 || id >= kTileDataCount || !State().land)
        return nullptr;
    return &State().land[id];
}

StaticTileData* GetStaticTileData(int id)
{
    if (id < 0 || id >= kTileDataCount || !State().statics)
        return nullptr;
    return &State().statics[id];
}

bool WriteLandTileBlock(int block, std::span<const uint8_t> blockData)
{
    TileDataState& state = State();
    if (block < 0 || block >= 512 || blockData.size() < static_cast<size_t>(kLandTileBlockSize) || !state.land) {
        ReportError("WriteLandTileBlock - block %d with %zu bytes refused\n", block, blockData.size());
        return false;
    }
    FILE* file = data::OpenInstallFile("tiledata.mul", "r+b");
    // Each step runs only if the one before succeeded. Block 2 starts at byte 1672, and its 4
    // header bytes are written first, leaving the file positioned at the first record.
    bool ok = file && std::fseek(file, static_cast<long>(block) * kLandTileBlockSize, SEEK_SET) == 0
        && WriteAll(file, blockData.first(4));
    for (int i = 0; i < 32; ++i) {
        int id = block * 32 + i;
        std::span<const uint8_t> record
            = blockData.subspan(4 + static_cast<size_t>(i) * kLandRecordSize, kLandRecordSize);
        LandTileData fresh {};
        ReadLand(record, fresh);
        // The hook gets the tile id, not the texture id, and runs before the store, so the table
        // still holds the old texture at that moment.
        if (fresh.textureId != state.land[id].textureId && state.hooks.invalidateLandTilesOfTexture)
            state.hooks.invalidateLandTilesOfTexture(static_cast<uint16_t>(id));
        state.land[id] = fresh;
        // Records are written one after another without seeking, so after a failed write no more
        // are attempted, while the table updates go on.
        if (ok)
            ok = WriteAll(file, record);
    }
    if (file)
        data::CloseInstallFile(file);
    if (!ok)
        ReportError("WriteLandTileBlock - could not write block %d to tiledata.mul\n", block);
    return ok;
}

bool WriteStaticTileBlock(int block, std::span<const uint8_t> blockData)
{
    TileDataState& state = State();
    if (block < 512 || block >= 1024 || blockData.size() < static_cast<size_t>(kStaticTileBlockSize)
        || !state.statics) {
        ReportError("WriteStaticTileBlock - block %d with %zu bytes refused\n", block, blockData.size());
        return false;
    }
    FILE* file = data::OpenInstallFile("tiledata.mul", "r+b");
    // Static blocks are numbered from 512: block 513 starts at 428,032 + 1188 = 429,220 and holds
    // ids 32 to 63.
    bool ok = file
        && std::fseek(file, kStaticTileSectionOffset + static_cast<long>(block - 512) * kStaticTileBlockSize, SEEK_SET)
            == 0
        && WriteAll(file, blockData.first(4));
    bool rebuild = false;
    for (int i = 0; i < 32; ++i) {
        int id = (block - 512) * 32 + i;
        std::span<const uint8_t> record
            = blockData.subspan(4 + static_cast<size_t>(i) * kStaticRecordSize, kStaticRecordSize);
        StaticTileData fresh {};
        ReadStatic(record, fresh);
        // This refers to the table slot itself, so all comparisons must come before fresh is
        // stored.
        const StaticTileData& old = state.statics[id];
        // The exclusive or leaves only the changed bits; gaining or losing either flag asks for a
        // rebuild.
        if ((fresh.flags ^ old.flags) & (kTileFlagLightSource | kTileFlagAnimated))
            rebuild = true;
        bool refile = fresh.flags != old.flags || fresh.value2 != old.value2;
        state.statics[id] = fresh;
        // Re-filed after the store, so that the objects are placed by their new tile data.
        if (refile && state.hooks.replaceGraphicInGrid)
            state.hooks.replaceGraphicInGrid(static_cast<uint16_t>(id));
        if (ok)
            ok = WriteAll(file, record);
    }
    if (file)
        data::CloseInstallFile(file);
    // Runs once after the loop, so the lists are rebuilt from all 32 new records, even if the file
    // write failed.
    if (rebuild && state.hooks.rebuildLightAndAnimatedLists)
        state.hooks.rebuildLightAndAnimatedLists();
    if (!ok)
        ReportError("WriteStaticTileBlock - could not write block %d to tiledata.mul\n", block);
    return ok;
}
