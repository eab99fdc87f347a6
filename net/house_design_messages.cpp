/*
 * Decodes a custom house design (0xD8) into component records and stores them in the multi cache
 * under the house's serial. The handler checks the header, finds the house object, puts in one
 * seed record and passes the data to the decoder for the format: 0 is a raw list, 1 the same list
 * packed, 3 a series of separately packed planes. The decoders append to one shared vector and
 * stop at the same capacity, derived from the message's count. When the records are complete, the
 * cache entry is replaced, applied to the house and announced, in that order.
 */
#include "net/house_design_messages.h"

#include <algorithm>

#include <zlib.h>

#include "app/report.h"
#include "housing/house_designer.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// Bytes past the end read as 0. The format 0 decoder depends on this, because it runs to the
// capacity and not to the end of its data.
uint16_t Be16(std::span<const uint8_t> d, size_t at)
{
    const uint8_t hi = at < d.size() ? d[at] : 0;
    const uint8_t lo = at + 1 < d.size() ? d[at + 1] : 0;
    return static_cast<uint16_t>((hi << 8) | lo);
}

// Offsets are signed, so the byte 0xFE reads as -2.
int8_t S8(std::span<const uint8_t> d, size_t at) { return static_cast<int8_t>(at < d.size() ? d[at] : 0); }

// The z a plane gives components that carry none.
int PlaneZ(int type)
{
    // Types 1 to 4 and 5 to 8 share the same four heights, which start at 7 and rise by 20: types
    // 2 and 6 both give 27. Type 0 and those above 8 lie at 0.
    switch (type) {
    case 1:
    case 5:
        return 7;
    case 2:
    case 6:
        return 27;
    case 3:
    case 7:
        return 47;
    case 4:
    case 8:
        return 67;
    default:
        return 0;
    }
}

bool Full(const std::vector<DesignRecord>& design, int capacity) { return static_cast<int>(design.size()) >= capacity; }

// zlib into a buffer of the claimed size; the size zlib reports bounds what is read. False when the
// data does not unpack.
bool Unpack(std::span<const uint8_t> packed, size_t claimed, std::vector<uint8_t>& out)
{
    // Refilling the buffer wipes what an earlier plane left in it, and the minimum of one byte
    // gives zlib a real pointer. Claimed sizes stay small because the callers take them from
    // 16-bit or 12-bit fields.
    out.assign(std::max<size_t>(claimed, 1), 0);
    uLongf length = static_cast<uLongf>(claimed);
    const int result = uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size()));
    if (result != Z_OK)
        return false;
    // The list and grid decoders go by the size of the buffer, so unused space at its end would be
    // read as more components.
    out.resize(length);
    return true;
}

} // namespace

bool GetHouseFootprintBounds(int& minX, int& minY, int& maxX, int& maxY, int multiId, bool exact)
{
    const MultiRecords records = GetMultiRecords(multiId);
    // The outputs are left untouched in this case, so a caller must test the result before using
    // them.
    if (records.count <= 0)
        return false;
    // Each bound starts at the opposite extreme, so the first record replaces all four.
    minX = minY = 0x7FFFFFFF;
    maxX = maxY = -0x7FFFFFFF;
    for (int i = 0; i < records.count; ++i) {
        const MultiFileRecord r = records.Get(i);
        minX = std::min<int>(minX, r.x), maxX = std::max<int>(maxX, r.x);
        minY = std::min<int>(minY, r.y), maxY = std::max<int>(maxY, r.y);
    }
    // Unless exact bounds are asked for, the footprint gets one more row: y from -3 to 3 is
    // returned as -3 to 4.
    if (!exact)
        ++maxY;
    return true;
}

// Five bytes make a record: graphic, x, y and z. The list is always filled to capacity, with zero
// records once the data ends: a seed record, a capacity of 4 and 10 bytes give two real records
// and one of zeros.
void DecodeHouseDesignFormat0(std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity)
{
    for (size_t at = 0; !Full(design, capacity); at += 5)
        design.push_back({ Be16(data, at), 0, S8(data, at + 2), S8(data, at + 3), S8(data, at + 4) });
}

void DecodeHouseDesignFormat1(std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity)
{
    // The data opens with the unpacked size in two bytes; the two after it are skipped, and the
    // zlib stream starts at offset 4.
    const size_t unpacked = data.size() > 1 ? Be16(data, 0) : 0;
    if (data.size() <= 4) {
        DecodeHouseDesignFormat0(design, {}, capacity);
        return;
    }
    std::vector<uint8_t> bytes;
    if (!Unpack(data.subspan(4), unpacked, bytes)) {
        ReportError("HandleCustomHouseDesignMessage - the packed component list does not unpack; no components\n");
        // Whatever zlib wrote before it failed must not be decoded, so the list is filled with
        // zero records instead.
        bytes.clear();
    }
    DecodeHouseDesignFormat0(design, bytes, capacity);
}

void DecodeHouseDesignListPlane(
    std::vector<DesignRecord>& design, std::span<const uint8_t> plane, bool withZ, int planeZ, int capacity)
{
    const size_t size = withZ ? 5 : 4;
    // A tail shorter than a whole record is ignored: 9 bytes in records of 4 give two components.
    // Unlike format 0, nothing is padded.
    for (size_t at = 0; at + size <= plane.size() && !Full(design, capacity); at += size) {
        const int16_t z = withZ ? S8(plane, at + 4) : static_cast<int16_t>(planeZ);
        design.push_back({ Be16(plane, at), 0, S8(plane, at + 2), S8(plane, at + 3), z });
    }
}

void DecodeHouseDesignGridPlane(std::vector<DesignRecord>& design, std::span<const uint8_t> plane, int planeType,
    int planeZ, const HouseFootprint& footprint, int capacity)
{
    // A grid stores no positions, so without the footprint its graphics cannot be placed.
    if (!footprint.valid)
        return;
    // Planes 1 to 4 start one tile in on both axes, while plane 0 reaches one row further in y.
    const int inset = planeType >= 1 && planeType <= 4 ? 1 : 0;
    const int startX = footprint.minX + inset, startY = footprint.minY + inset;
    const int lastY = footprint.maxY + (planeType == 0 ? 1 : 0);
    if (lastY < startY)
        return;
    int x = startX, y = startY;
    // Cells run down a column first. With x starting at 0 and y going from 0 to 2, the fourth cell
    // is at x 1, y 0. A graphic of 0 is an empty cell: it adds no record but still moves the
    // position on.
    for (size_t at = 0; at + 2 <= plane.size() && !Full(design, capacity); at += 2) {
        if (const uint16_t graphic = Be16(plane, at))
            design.push_back({ graphic, 0, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(planeZ) });
        if (++y > lastY) {
            y = startY;
            ++x;
        }
    }
}

void DecodeHouseDesignPlanes(
    std::vector<DesignRecord>& design, std::span<const uint8_t> data, int capacity, const HouseFootprint& footprint)
{
    if (data.empty())
        return;
    const int planes = data[0];
    size_t at = 1;
    std::vector<uint8_t> bytes;
    for (int p = 0; p < planes; ++p) {
        if (at + 4 > data.size()) {
            ReportError("HandleCustomHouseDesignMessage - plane %d of %d has no header; the rest is dropped\n", p + 1,
                planes);
            return;
        }
        // The two sizes have 12 bits each, their high parts sharing the last byte. The header 21
        // 2C 40 10 in hex means type 1, mode 2, 300 bytes unpacked (0x12C) and 64 packed.
        const uint8_t h0 = data[at], h1 = data[at + 1], h2 = data[at + 2], h3 = data[at + 3];
        at += 4;
        const int type = h0 & 0x0F, mode = h0 >> 4;
        const size_t unpacked = h1 | ((h3 & 0xF0) << 4);
        const size_t packed = h2 | ((h3 & 0x0F) << 8);
        if (packed > data.size() - at) {
            ReportError("HandleCustomHouseDesignMessage - plane %d claims %zu bytes but %zu remain; the rest is dropped\n",
                p + 1, packed, data.size() - at);
            return;
        }
        const std::span<const uint8_t> zipped = data.subspan(at, packed);
        // Moved on before the mode and the unpacking are checked, so a skipped plane still leaves
        // the next header in place.
        at += packed;
        if (mode > 2)
            continue;
        if (!Unpack(zipped, unpacked, bytes)) {
            ReportError("HandleCustomHouseDesignMessage - plane %d does not unpack; skipped\n", p + 1);
            continue;
        }
        // Mode 2 is a grid, mode 0 a list with a z for each component, and mode 1 a list that
        // takes the plane's z.
        if (mode == 2)
            DecodeHouseDesignGridPlane(design, bytes, type, PlaneZ(type), footprint, capacity);
        else
            DecodeHouseDesignListPlane(design, bytes, mode == 0, PlaneZ(type), capacity);
    }
}

void HandleCustomHouseDesignMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t format = reader.Byte();
    const uint8_t reply = reader.Byte();
    const uint32_t serial = reader.UInt32();
    const int32_t revision = static_cast<int32_t>(reader.UInt32());
    const int count = reader.UInt16();
    const uint16_t length = reader.UInt16();
    if (reader.HasOverrun()) {
        ReportError("HandleCustomHouseDesignMessage - the header is cut short; dropped\n");
        return;
    }
    // The house must already be in the world, because its position goes into the entry and format
    // 3 needs its component list.
    CDynamicItem* house = FindObjectBySerial(serial);
    if (!house)
        return;
    // A message is dropped, or read as far as it goes, with one error line at most.
    if (format > 3) {
        ReportError("HandleCustomHouseDesignMessage - format %u is not known; dropped\n", format);
        return;
    }
    // The data as far as the message holds it; what is missing reads as nothing.
    const size_t available = reader.GetRemaining();
    if (available < length)
        ReportError("HandleCustomHouseDesignMessage - %u data bytes claimed but %zu sent\n", length, available);
    const std::span<const uint8_t> data = reader.ReadBytes(std::min<size_t>(length, available));
    CMultiCacheEntry entry;
    entry.serial = serial;
    entry.revision = revision;
    entry.x = static_cast<int16_t>(house->m_x);
    entry.y = static_cast<int16_t>(house->m_y);
    entry.z = static_cast<int16_t>(house->m_z);
    // One more than the message's count, to make room for the seed record: a count of 20 still
    // allows 20 decoded components.
    const int capacity = count + 1;
    entry.records.reserve(static_cast<size_t>(capacity));
    entry.records.push_back({ 1, 0, 0, 0, 0 });
    switch (format) {
    case 0:
        DecodeHouseDesignFormat0(entry.records, data, capacity);
        break;
    case 1:
        DecodeHouseDesignFormat1(entry.records, data, capacity);
        break;
    case 3: {
        HouseFootprint footprint;
        if (house->m_componentList)
            footprint.valid = GetHouseFootprintBounds(footprint.minX, footprint.minY, footprint.maxX, footprint.maxY,
                house->m_componentList->m_multiId, false);
        DecodeHouseDesignPlanes(entry.records, data, capacity, footprint);
        break;
    }
    default:
        break;
    }
    // Taken once decoding is done, and before the entry is moved into the cache and may no longer
    // be read.
    entry.count = static_cast<int32_t>(entry.records.size());
    CMultiCache& cache = GetMultiCache();
    // The old entry goes first, so that the serial does not end up with two designs.
    if (cache.Find(serial))
        cache.Remove(serial);
    cache.Insert(std::move(entry), true);
    cache.ApplyToObject(serial);
    OnHouseDesignStored(serial);
    // Sent last, so the server is told only after the design has been stored and applied.
    if (reply)
        CHouseDesigner::SendCommand(kHouseCommandDesignReceived);
}

void RegisterHouseDesignHandlers() { RegisterMessageHandler(0xD8, HandleCustomHouseDesignMessage); }
