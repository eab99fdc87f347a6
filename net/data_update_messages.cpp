#include "net/data_update_messages.h"

#include <array>
#include <cstring>
#include <vector>

#include "app/options.h"
#include "app/report.h"
#include "app/session_commands.h"
#include "audio/sound_effects.h"
#include "data/data_files.h"
#include "data/map.h"
#include "data/map_view.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/stream_connection.h"
#include "render/dirty_rects.h"
#include "render/world_pass.h"
#include "world/multi_components.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kDesolationSeason = 4;
constexpr int kDesolationSound = 581;

// The write-backs act only while EditServer names a server.
bool HasEditServer() { return IsEditServerActive(); }

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
void Little32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Little16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// A tile data block in the file's layout: the header and every record's integers turned little-endian,
// the names copied.
std::vector<uint8_t> TileDataBlockToFileOrder(std::span<const uint8_t> wire, bool land)
{
    std::vector<uint8_t> out;
    const uint8_t* p = wire.data();
    Little32(out, Big32(p));
    p += 4;
    for (int i = 0; i < 32; ++i) {
        Little32(out, Big32(p)); // flags
        if (land) {
            Little16(out, Big16(p + 4)); // texture
            out.insert(out.end(), p + 6, p + 26);
            p += 26;
        } else {
            out.push_back(p[4]); // weight
            out.push_back(p[5]); // quality
            Little32(out, Big32(p + 6)); // value
            Little16(out, Big16(p + 10)); // animation
            Little16(out, Big16(p + 12));
            Little16(out, Big16(p + 14));
            out.push_back(p[16]); // height
            out.insert(out.end(), p + 17, p + 37);
            p += 37;
        }
    }
    return out;
}

// Reads the listed fields of an ignored message, so a short one is noticed as the others are.
void ReadAndIgnore(std::span<const uint8_t> message, size_t fieldBytes)
{
    CMessageReader reader(message);
    reader.ReadBytes(fieldBytes);
}

// Step 5 of the season change: the world is built again around the player with the new season's statics.
void RebuildWorldForSeason(CPlayerMobile& player)
{
    const int x = player.m_x, y = player.m_y, z = player.m_z;
    const int region = GetMapViewState().regionByte;
    // The clear resets the walk state too.
    ClearWorldObjects();
    player.RemoveFromGrid();
    player.PlaceAt(x, y, z);
    SetViewCenter(x, y, z, region);
    ClearBackBuffer();
    UpdateRoofCut();
    RequestFullRedraw();
}

} // namespace

// 0x3E: u32; eight u32.
void HandleReserved3EMessage(std::span<const uint8_t> message) { ReadAndIgnore(message, 36); }

// 0x3F (var): u32; a statics block {u32 count, u32, count records of 7 bytes}.
void HandleEditStaticsMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.UInt32();
    const uint32_t count = reader.UInt32();
    reader.UInt32();
    // The records are skipped a record at a time: a count larger than the message only reads to its end.
    for (uint32_t i = 0; i < count && reader.GetRemaining() >= 7; ++i)
        reader.ReadBytes(7);
}

// 0x40: a 200-byte terrain block.
void HandleEditTerrainMessage(std::span<const uint8_t> message) { ReadAndIgnore(message, 200); }

// 0x41 (var): u32 block number; the block with big-endian integers.
void HandleTileDataUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t block = reader.UInt32();
    if (!HasEditServer() || block > 1023)
        return;
    const bool land = block < 512;
    const std::span<const uint8_t> data = reader.ReadBytes(land ? kLandTileBlockSize : kStaticTileBlockSize);
    if (data.empty()) {
        ReportError("Tile data update (0x41): block %u is shorter than its records; dropped\n", block);
        return;
    }
    const std::vector<uint8_t> fileOrder = TileDataBlockToFileOrder(data, land);
    if (land)
        WriteLandTileBlock(static_cast<int>(block), fileOrder);
    else
        WriteStaticTileBlock(static_cast<int>(block), fileOrder);
}

// 0x42 (var): u32 art id; u32 index extra; u32 presence (0xFFFFFFFF removes); the art record.
void HandleArtUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t artId = reader.UInt32();
    const uint32_t extra = reader.UInt32();
    const uint32_t presence = reader.UInt32();
    if (!HasEditServer() || reader.HasOverrun() || artId > 0xFFFF)
        return;
    // The art store checks the record against its own length rule; it is given only the message's bytes.
    const std::span<const uint8_t> record = reader.ReadBytes(reader.GetRemaining());
    StoreServerArtTile(record, static_cast<int>(artId), presence == 0xFFFFFFFF ? -1 : 0, static_cast<int>(extra));
}

// 0x43: u32; u32; 544 bytes.
void HandleEditDataBlockMessage(std::span<const uint8_t> message) { ReadAndIgnore(message, 552); }

// 0x44: u32; u32; eight 88-byte hue records.
void HandleHueGroupUpdateMessage(std::span<const uint8_t> message) { ReadAndIgnore(message, 712); }

// 0x45: u32.
void HandleReserved45Message(std::span<const uint8_t> message) { ReadAndIgnore(message, 4); }

// 0x57: char[40]; u32; six u16; u32; char[40]; u16; u16; u16; byte; u16.
void HandleRegionRecordMessage(std::span<const uint8_t> message) { ReadAndIgnore(message, 109); }

// 0x76: u16 x; u16 y; u16 z; byte region; u16 map area left, top, width, height.
void HandleServerChangeMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Server change"))
        return;
    CMessageReader reader(message);
    reader.UInt16(); // x, y and z are not used
    reader.UInt16();
    reader.UInt16();
    const uint8_t region = reader.Byte();
    MapViewState& view = GetMapViewState();
    view.mapAreaLeft = reader.UInt16();
    view.mapAreaTop = reader.UInt16();
    view.mapAreaWidth = reader.UInt16();
    view.mapAreaHeight = reader.UInt16();
    SetViewCenter(-1, -1, -1, region);
    RequestFullRedraw();
    SetInWorldFlag(true);
}

// 0x92 (var): u32 multi index; u32 index extra; 12-byte component records to the end.
void HandleMultiDataUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t index = reader.UInt32();
    const uint32_t extra = reader.UInt32();
    if (!HasEditServer() || reader.HasOverrun() || index > 0x7FFFFFFF)
        return;
    const std::span<const uint8_t> bytes = reader.ReadBytes(reader.GetRemaining());
    const std::vector<MultiFileRecord> records = DecodeMultiComponentRecords(bytes.data(), bytes.size());
    std::vector<uint8_t> file;
    for (const MultiFileRecord& r : records) {
        Little16(file, r.graphic);
        Little16(file, static_cast<uint16_t>(r.x));
        Little16(file, static_cast<uint16_t>(r.y));
        Little16(file, static_cast<uint16_t>(r.z));
        Little32(file, r.flags);
    }
    WriteDataFileRecord(kFileMultiIdx, kFileMulti, static_cast<int>(index), static_cast<int32_t>(extra), file.data(),
        static_cast<int32_t>(file.size()));
}

// 0x94 (var): byte skill index; u32 index extra; the skills.mul record to the end.
void HandleDataRecordUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t index = reader.Byte();
    const uint32_t extra = reader.UInt32();
    if (!HasEditServer() || reader.HasOverrun())
        return;
    const std::span<const uint8_t> record = reader.ReadBytes(reader.GetRemaining());
    WriteDataFileRecord(kFileSkillsIdx, kFileSkills, index, static_cast<int32_t>(extra), record.data(),
        static_cast<int32_t>(record.size()));
}

// 0xBC: byte season; byte force flag.
void HandleSeasonMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Season"))
        return;
    CMessageReader reader(message);
    const int season = reader.Byte();
    const bool force = reader.Byte() != 0;
    const int effective = GetEffectiveSeason();
    const bool desolation = GetOptions().desolation;

    CShardLink* link = GetCurrentShardLink();
    if (link && link->connection && link->connection != CurrentGameConnection()) {
        // A secondary link only keeps the season for when the player comes back to it.
        if (effective == kDesolationSeason && !(link->season == kDesolationSeason && force))
            return;
        if (season == kDesolationSeason) {
            if (desolation)
                link->season = kDesolationSeason;
        } else {
            link->season = season < 5 ? static_cast<uint32_t>(season) : 0;
        }
        return;
    }

    if (effective == kDesolationSeason && !force)
        return;
    if (season == effective)
        return;
    const int next = season == kDesolationSeason ? (desolation ? kDesolationSeason : effective) : (season < 5 ? season : 0);
    SetSeason(next);

    CPlayerMobile* player = GetPlayer();
    if (!player || (player->m_x == -1 && player->m_y == -1))
        return;
    RebuildWorldForSeason(*player);
    if (GetEffectiveSeason() == kDesolationSeason && IsInWorld())
        PlaySoundAt(kDesolationSound, SoundPosition { player->m_x, player->m_y, player->m_z }, 1.0f, 0, 100, 1);
}

// 0xC6: the id alone.
void HandleEnableMapBlockCheckMessage(std::span<const uint8_t>) { EnableMapBlockCheck(); }

bool BuildMapBlockMismatchMessage(
    std::span<uint8_t> buffer, uint32_t blockNumber, uint16_t value, std::span<const uint8_t> block)
{
    if (block.size() != static_cast<size_t>(kMapBlockSize))
        return false;
    return BeginMessage(buffer, 0xC5) && AppendUInt32(buffer, blockNumber) && AppendUInt16(buffer, value)
        && AppendBytes(buffer, block.data(), block.size());
}

void SendMapBlockMismatch(uint32_t blockNumber, std::span<const uint8_t> block)
{
    std::array<uint8_t, 203> buffer {};
    if (BuildMapBlockMismatchMessage(buffer, blockNumber, 0, block))
        SendGameMessage(buffer);
}

void RegisterDataUpdateHandlers()
{
    RegisterMessageHandler(0x3E, HandleReserved3EMessage);
    RegisterMessageHandler(0x3F, HandleEditStaticsMessage);
    RegisterMessageHandler(0x40, HandleEditTerrainMessage);
    RegisterMessageHandler(0x41, HandleTileDataUpdateMessage);
    RegisterMessageHandler(0x42, HandleArtUpdateMessage);
    RegisterMessageHandler(0x43, HandleEditDataBlockMessage);
    RegisterMessageHandler(0x44, HandleHueGroupUpdateMessage);
    RegisterMessageHandler(0x45, HandleReserved45Message);
    RegisterMessageHandler(0x57, HandleRegionRecordMessage);
    RegisterMessageHandler(0x76, HandleServerChangeMessage);
    RegisterMessageHandler(0x92, HandleMultiDataUpdateMessage);
    RegisterMessageHandler(0x94, HandleDataRecordUpdateMessage);
    RegisterMessageHandler(0xBC, HandleSeasonMessage);
    RegisterMessageHandler(0xC6, HandleEnableMapBlockCheckMessage);
}
