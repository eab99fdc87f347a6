/*
 * Builds one facet's land and statics in memory and writes them as mul files. The constructor lays
 * down identical filled blocks, SetCell patches single cells inside that byte image, and AddStatic
 * gathers statics by block until StaticsPair turns each list into a record. Write leaves the
 * builder unchanged, so cells and statics can still be added afterwards.
 */
#include "testkit/datakit/map_writer.h"

namespace datakit {

namespace {
    int FileNumber(int facet) { return facet <= 1 ? 0 : facet; }
}

FacetMapBuilder::FacetMapBuilder(int widthCells, int heightCells, uint16_t fillTile, int8_t fillZ)
    : width_(widthCells)
    , height_(heightCells)
{
    Bytes block = MapBlock(fillTile, fillZ);
    map_.reserve(static_cast<size_t>(BlockCount()) * block.size());
    for (int i = 0; i < BlockCount(); ++i)
        map_.insert(map_.end(), block.begin(), block.end());
}

void FacetMapBuilder::SetCell(int x, int y, uint16_t landTile, int8_t z)
{
    // Cells outside the map are dropped silently.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // A block is 196 bytes: a 4-byte header, then 64 cells of 3 bytes, row by row. On a map 16
    // cells high, cell (9, 10) is in block 3 at cell 17, so its offset is 588 + 4 + 51 = 643.
    size_t at = static_cast<size_t>(BlockNumber(x, y)) * 196 + 4 + static_cast<size_t>(((y & 7) * 8 + (x & 7)) * 3);
    map_[at] = static_cast<uint8_t>(landTile);
    map_[at + 1] = static_cast<uint8_t>(landTile >> 8);
    map_[at + 2] = static_cast<uint8_t>(z);
}

void FacetMapBuilder::AddStatic(int x, int y, uint16_t graphic, int8_t z, uint16_t hue)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    statics_[BlockNumber(x, y)].push_back(
        StaticSpec { graphic, static_cast<uint8_t>(x & 7), static_cast<uint8_t>(y & 7), z, hue });
}

IdxMulPair FacetMapBuilder::StaticsPair() const
{
    IdxMulPair pair(BlockCount());
    for (const auto& [block, list] : statics_)
        pair.Set(block, StaticsRecord(list));
    return pair;
}

void FacetMapBuilder::Write(const InstallFolder& folder, int facet) const
{
    folder.Write(FacetMapFileName(facet), map_);
    IdxMulPair pair = StaticsPair();
    // A data file must have at least one byte to be mapped; an empty statics file gets one unused record.
    if (pair.DataBytes().empty()) {
        std::vector<StaticSpec> one(1);
        pair.Reserve(BlockCount() + 1);
        // Index BlockCount() is one past the last real block, so the filler puts no static on any
        // cell.
        pair.Set(BlockCount(), StaticsRecord(one));
    }
    folder.WritePair(FacetStaIdxFileName(facet), FacetStaticsFileName(facet), pair);
}

std::string FacetMapFileName(int facet) { return "map" + std::to_string(FileNumber(facet)) + ".mul"; }
std::string FacetStaIdxFileName(int facet) { return "staidx" + std::to_string(FileNumber(facet)) + ".mul"; }
std::string FacetStaticsFileName(int facet) { return "statics" + std::to_string(FileNumber(facet)) + ".mul"; }

void WritePatchList(const InstallFolder& folder, std::string_view name, std::span<const uint32_t> blocks)
{
    ByteWriter writer;
    for (uint32_t block : blocks)
        writer.U32(block);
    folder.Write(name, writer.Get());
}

} // namespace datakit
