/*
 * Looks up land, static, gump and animation records and keeps each kind's latest result in a
 * member of the one shared CArtCache, so the pointers it returns lead to storage that is
 * rewritten. Art and gumps are plain index lookups. An animation frame takes a longer path: the
 * installed index function picks the record, then ReadAnimRecord checks the layout against the
 * record's length and copies out the palette and frame header. SetAnimFrameServices must therefore
 * come before GetAnimFrame, while GetAnimFrameAt takes a ready index and uses none of the
 * services.
 */
#include "data/art_access.h"

#include <span>

#include "data/data_files.h"
#include "data/le_bytes.h"

namespace {

AnimFrameServices g_services;

constexpr int kStaticArtBase = 0x4000;
constexpr size_t kPaletteBytes = 512;
constexpr size_t kFrameHeaderBytes = 8;

// Mobile types that choose the substitute action of a missing animation.
constexpr int kMobTypeMonster = 0;
constexpr int kMobTypeSeaMonster = 1;
constexpr int kMobTypeAnimal = 2;
constexpr int kMobTypeEquipment = 4;

const ArtEntry* Lookup(ArtEntry& result, int indexFile, int dataFile, int index)
{
    // Cleared first, so nothing of the previous record remains in the fields the lookup fills.
    result = {};
    result.data = LookupIdxRecord(indexFile, dataFile, index, &result.length, &result.extra);
    return result.data ? &result : nullptr;
}

}

void SetAnimFrameServices(const AnimFrameServices& services) { g_services = services; }
const AnimFrameServices& GetAnimFrameServices() { return g_services; }

const ArtEntry* CArtCache::GetLandArtEntry(int id) { return Lookup(land_, kFileArtIdx, kFileArt, id); }

const ArtEntry* CArtCache::GetStaticArtEntry(int id)
{
    // Statics share the land art's index file, so static id 1 is read from index 0x4001.
    return Lookup(static_, kFileArtIdx, kFileArt, id + kStaticArtBase);
}

const ArtEntry* CArtCache::GetGumpArtEntry(int id) { return Lookup(gump_, kFileGumpIdx, kFileGumpArt, id); }

const AnimFrameEntry* CArtCache::GetAnimFrame(int body, int direction, int frameCounter, int mode, int reserved,
    int* action, int actionOffset, int flag, int* animIndex, int* frameNumber, CMobile* mobile, int* indexResult,
    bool fallbackAllowed)
{
    if (!g_services.getAnimationIndex)
        return nullptr;
    int localIndex = 0;
    if (!animIndex)
        animIndex = &localIndex;
    int result = g_services.getAnimationIndex(
        body, direction, frameCounter, mode, reserved, action, actionOffset, flag, animIndex, frameNumber, mobile);
    // Stored before the record is looked up, so the caller gets it even when no frame is found. A
    // substitute try writes it again.
    if (indexResult)
        *indexResult = result;

    int32_t length = 0;
    int32_t extra = 0;
    const uint8_t* record = LookupIdxRecord(kFileAnimIdx, kFileAnim, *animIndex, &length, &extra);
    if (!record) {
        anim_ = {};
        if (!fallbackAllowed || !action)
            return nullptr;
        // Action 4 serves the types the switch does not name, and also the -1 used when no type
        // service is installed. Equipment gets no substitute and leaves the caller's action as it
        // was.
        int substitute = 4;
        switch (g_services.getMobileType ? g_services.getMobileType(body) : -1) {
        case kMobTypeMonster:
            substitute = 1;
            break;
        case kMobTypeSeaMonster:
        case kMobTypeAnimal:
            substitute = 2;
            break;
        case kMobTypeEquipment:
            return nullptr;
        default:
            break;
        }
        *action = substitute;
        // The old frame number belonged to the missing action, so the substitute starts at its
        // first frame.
        if (frameNumber)
            *frameNumber = 0;
        // Passing false for the fallback limits the recursion to one level: a missing substitute
        // returns null.
        return GetAnimFrame(body, direction, 1, 0, 1, action, 0, 0, animIndex, frameNumber, mobile, indexResult, false);
    }
    return ReadAnimRecord(record, length, extra, frameNumber, mobile);
}

const AnimFrameEntry* CArtCache::GetAnimFrameAt(int index, int frame)
{
    int32_t length = 0;
    int32_t extra = 0;
    const uint8_t* record = LookupIdxRecord(kFileAnimIdx, kFileAnim, index, &length, &extra);
    if (!record) {
        anim_ = {};
        return nullptr;
    }
    return ReadAnimRecord(record, length, extra, &frame, nullptr);
}

const AnimFrameEntry* CArtCache::ReadAnimRecord(
    const uint8_t* record, int32_t length, int32_t extra, int* frameNumber, CMobile* mobile)
{
    // Emptied before the checks, so an early return leaves no pixel pointer from the frame before.
    anim_ = {};
    // The palette, the frame count and the offsets table must lie inside the record before any is read.
    std::span<const uint8_t> bytes(record, static_cast<size_t>(length));
    if (bytes.size() < kPaletteBytes + 4)
        return nullptr;
    const uint32_t storedCount = data::ReadU32(bytes, kPaletteBytes);
    // The room is divided instead of the count multiplied, so a huge count cannot overflow. A
    // 1000-byte record has 1000 - 512 - 4 = 484 bytes for offsets, enough for 121 frames.
    if (storedCount > (bytes.size() - kPaletteBytes - 4) / 4)
        return nullptr;
    const int frameCount = static_cast<int>(storedCount);

    anim_.length = length;
    anim_.extra = extra;
    anim_.frameCount = frameCount;
    for (int i = 0; i < 256; ++i)
        anim_.palette[i] = data::ReadU16(bytes, 2 * static_cast<size_t>(i));
    // Reported before a frame is chosen, so the mobile learns the count even when that frame
    // cannot be read.
    if (mobile && g_services.setMobileFrameCount)
        g_services.setMobileFrameCount(mobile, static_cast<uint16_t>(frameCount));
    int frame = frameNumber ? *frameNumber : 0;
    if (frame < 0 || frame >= frameCount) {
        frame = 0;
        // Written back so that the caller's frame number agrees with the frame returned.
        if (frameNumber)
            *frameNumber = 0;
    }
    if (frameCount == 0)
        return nullptr;

    // Offsets count from the end of the palette, not from the start of the record: offset 100 puts
    // the frame header at byte 612 and its pixel runs at 620. The check adds in 64 bits, so a
    // large offset cannot wrap round and pass.
    uint32_t offset = data::ReadU32(bytes, kPaletteBytes + 4 + 4 * static_cast<size_t>(frame));
    if (offset == 0 || kPaletteBytes + static_cast<uint64_t>(offset) + kFrameHeaderBytes > bytes.size())
        return nullptr;
    size_t at = kPaletteBytes + offset;
    anim_.centreX = data::ReadI16(bytes, at);
    anim_.centreY = data::ReadI16(bytes, at + 2);
    anim_.width = data::ReadU16(bytes, at + 4);
    anim_.height = data::ReadU16(bytes, at + 6);
    anim_.data = record + at + kFrameHeaderBytes;
    anim_.dataLength = static_cast<int32_t>(bytes.size() - at - kFrameHeaderBytes);
    return &anim_;
}

// Pointers handed out earlier still lead to these members, and read null data from here on.
void CArtCache::Clear()
{
    land_ = {};
    static_ = {};
    gump_ = {};
    anim_ = {};
}

CArtCache* GetArtCache()
{
    static CArtCache cache;
    return &cache;
}
