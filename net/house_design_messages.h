#pragma once
// The custom house design message (0xD8): a house's whole design, its components as a plain list,
// a zlib-packed list or zlib-packed planes, stored in the multi cache and applied to the house.
//
// 0xD8: byte format (0 list, 1 packed list, 2 none, 3 planes); byte reply flag; u32 house serial;
//       u32 revision; u16 component count c; u16 data length n; n data bytes. The design holds c + 1
//       components, the first being the fixed marker {1, 0, 0, 0, 0}.

#include <cstdint>
#include <span>
#include <vector>

#include "world/multi_components.h"

void HandleCustomHouseDesignMessage(std::span<const uint8_t> message); // 0xD8

// The footprint of a multi's records; with `exact` false the largest y is one larger (the row in
// front of the house). False when the multi has no records.
bool GetHouseFootprintBounds(int& minX, int& minY, int& maxX, int& maxY, int multiId, bool exact);

// The decoders fill `design` (which already holds the marker) up to `capacity` components.
// Format 0: 5-byte records {u16 graphic, s8 x, s8 y, s8 z}; a field past the data reads 0.
void DecodeHouseDesignFormat0(std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity);
// Format 1: u16 unpacked size, u16 packed size, then zlib data of format 0's records.
void DecodeHouseDesignFormat1(std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity);
// Format 3: a plane count, then per plane a 4-byte header and its zlib data. The footprint is the
// house's (for grid planes); `hasFootprint` false skips grid planes.
struct HouseFootprint {
    bool valid = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
};
void DecodeHouseDesignPlanes(
    std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity, const HouseFootprint& footprint);
// One unpacked plane: mode 0 or 1 as a list (mode 1 takes z from the plane), mode 2 as a grid.
void DecodeHouseDesignListPlane(
    std::vector<DesignRecord>& design, std::span<const uint8_t> plane, bool withZ, int planeZ, int capacity);
void DecodeHouseDesignGridPlane(std::vector<DesignRecord>& design, std::span<const uint8_t> plane, int planeType,
    int planeZ, const HouseFootprint& footprint, int capacity);

void RegisterHouseDesignHandlers();
