#pragma once
// The data kit's map writer: a facet's map and statics built cell by cell, and raw patch lists.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

// A facet's map file and statics pair under construction; every cell starts as `fillTile` at `fillZ`.
class FacetMapBuilder {
public:
    FacetMapBuilder(int widthCells, int heightCells, uint16_t fillTile = 3, int8_t fillZ = 0);
    void SetCell(int x, int y, uint16_t landTile, int8_t z);
    void AddStatic(int x, int y, uint16_t graphic, int8_t z, uint16_t hue = 0);
    // Block numbers run down each column first.
    int BlockNumber(int x, int y) const { return (x / 8) * (height_ / 8) + (y / 8); }
    int BlockCount() const { return (width_ / 8) * (height_ / 8); }
    const Bytes& MapBytes() const { return map_; }
    IdxMulPair StaticsPair() const;
    // Writes the map, statics index and statics files of `facet` (facets 0 and 1 share map0, staidx0, statics0).
    void Write(const InstallFolder& folder, int facet) const;

private:
    int width_;
    int height_;
    Bytes map_;
    std::map<int, std::vector<StaticSpec>> statics_;
};

// The file names of a facet's map, statics index and statics.
std::string FacetMapFileName(int facet);
std::string FacetStaIdxFileName(int facet);
std::string FacetStaticsFileName(int facet);

// A patch list (mapdifl<f>.mul or stadifl<f>.mul) holding exactly these block numbers, without data files.
void WritePatchList(const InstallFolder& folder, std::string_view name, std::span<const uint32_t> blocks);

} // namespace datakit
