#pragma once
// Record access for the renderer: land, static and gump art records, and animation frames with their
// palette and frame header. Decoding the pixels is the renderer's work.

#include <cstdint>

class CMobile;

// Art and gump result: the record as stored, its length and its index extra.
struct ArtEntry {
    const uint8_t* data;
    int32_t length;
    int32_t extra; // gump art: width in the high 16 bits, height in the low 16 bits
};

// Animation result: the chosen frame's header and a pointer to its pixel runs.
struct AnimFrameEntry {
    const uint8_t* data; // the frame's pixel runs
    int32_t dataLength; // bytes from data to the end of the record; the runs never reach beyond it
    int32_t length; // the whole record
    int32_t extra;
    uint16_t palette[256];
    int32_t centreX;
    int32_t centreY;
    int32_t width;
    int32_t height;
    // Frames of the whole entry, as its header counts them (bounded by the record).
    int32_t frameCount;
};

// The renderer's animation-index choice (body conversion, animation set, frame group); it selects the
// animation set for the next lookup and writes the anim.idx index into `animIndex`.
using AnimationIndexFunction = int (*)(int body, int direction, int frameCounter, int mode, int reserved, int* action,
    int actionOffset, int flag, int* animIndex, int* frameNumber, CMobile* mobile);
// The mobile type of a body: 0 monster, 1 sea monster, 2 animal, 3 human, 4 equipment.
using MobileTypeFunction = int (*)(int body);
// Stores a record's frame count into the mobile's server animation parameters.
using MobileFrameCountFunction = void (*)(CMobile* mobile, uint16_t frameCount);

struct AnimFrameServices {
    AnimationIndexFunction getAnimationIndex = nullptr;
    MobileTypeFunction getMobileType = nullptr;
    MobileFrameCountFunction setMobileFrameCount = nullptr;
};
// Installed by the renderer and the world model at start-up; without an index function no frame is found.
void SetAnimFrameServices(const AnimFrameServices& services);
const AnimFrameServices& GetAnimFrameServices();

// The one art accessor. Each operation keeps one result record and overwrites it on every call, so a
// caller copies what it needs before calling the same operation again.
class CArtCache {
public:
    // Land art id n (index n of artidx.mul/art.mul), or null.
    const ArtEntry* GetLandArtEntry(int id);
    // Static art id n (index n + 0x4000), or null.
    const ArtEntry* GetStaticArtEntry(int id);
    // Gump art id n (index n of gumpidx.mul/gumpart.mul), or null.
    const ArtEntry* GetGumpArtEntry(int id);
    // The frame chosen by the eleven selection arguments (see AnimationIndexFunction), or null. When the
    // record is missing and the fallback is allowed, a substitute action by mobile type is written to
    // `action` and tried once. A frame number at or beyond the record's frame count becomes 0.
    const AnimFrameEntry* GetAnimFrame(int body, int direction, int frameCounter, int mode, int reserved, int* action,
        int actionOffset, int flag, int* animIndex, int* frameNumber, CMobile* mobile, int* indexResult,
        bool fallbackAllowed);
    // Frame `frame` of entry `index` of the animation set selected for the next lookup (frame 0 when
    // `frame` is at or beyond the entry's frame count), or null.
    const AnimFrameEntry* GetAnimFrameAt(int index, int frame);
    // Clears every result (the teardown at exit).
    void Clear();

private:
    const AnimFrameEntry* ReadAnimRecord(
        const uint8_t* record, int32_t length, int32_t extra, int* frameNumber, CMobile* mobile);

    ArtEntry land_ {};
    ArtEntry static_ {};
    ArtEntry gump_ {};
    AnimFrameEntry anim_ {};
};

// The accessor, created on first use.
CArtCache* GetArtCache();
