#pragma once
// Mobiles on screen: their anchor, body, mount and worn layers as frames, the hue rules, the
// rectangle and the band proxies. The class operations themselves (CMobile::Draw, UpdateBounds,
// ...) are defined in render/mobile_draw.cpp; picking and seated figures use the helpers below.

#include <cstdint>

#include "render/anim_frame.h"
#include "render/equipment_order.h"

struct AnimFrameEntry;
class CDynamicItem;
class CMobile;
class CContainerItem;

// How a mobile moves on screen: the offset added to its anchor, its frame counter and whether
// it runs. Other mobiles step back from their new cell (minus their step offset); the player
// steps toward his next cell (plus his walk offset), with his own counter and running flag.
struct MobileMotion {
    int offsetX = 0;
    int offsetY = 0;
    int frameCounter = 0;
    bool running = false;
};
MobileMotion GetMobileMotion(const CMobile& mobile);

// Ghost bodies 402, 403, 607 and 608 are drawn as 400, 401, 605 and 606.
int GetDrawnBody(int body);
// Bodies that cast no shadow: 21, 52, 95, 150, 151 and 221.
bool CastsShadow(int body);

// The scroll-space anchor of the mobile's feet without the rider raise (x = column key x 22 + 1,
// y = the foot line), moved by its motion; and the foot line itself.
void GetMobileAnchor(const CMobile& mobile, int* x, int* y);
int GetMobileFootLine(const CMobile& mobile);

// A frame copied out of the data layer's one result record, so that the next read leaves it be.
struct AnimFrameCopy {
    uint16_t palette[256] {};
    AnimFrameView view;
    int frame = 0;
    int frameCount = 0;

    // False (and an empty view) for a missing frame.
    bool Take(const AnimFrameEntry* entry);
    explicit operator bool() const { return static_cast<bool>(view); }
};

// The body frame a mobile shows now; `action` receives its action word after the choice.
bool ReadMobileBodyFrame(CMobile& mobile, AnimFrameCopy& out, int* action);
// The frame of another body (a worn item's or a mount's) read as the mobile's body is, with the
// given action word and server frame (-1 for the automatic choice); a missing entry is tried once
// more with the substitute action of the body's type. The mobile keeps its body's frame count.
bool ReadMobileLayerFrame(CMobile& mobile, int body, int action, int serverFrame, AnimFrameCopy& out);

// The mount a mobile rides: the graphic that chose the table row, the body drawn, the rider
// raise and the mount's own hue.
struct MountInfo {
    const CDynamicItem* item = nullptr;
    int graphic = 0;
    int body = 0;
    int raise = 0;
    uint16_t hue = 0;
    bool inTable = false;
};
bool ResolveMount(const CMobile& mobile, MountInfo& out);
// The mount's action for the rider's action word; 13 means the mount is not drawn.
int GetMountAction(const MountInfo& mount, int riderAction);
// The mount a mobile rides and its frame as drawn for the rider's action word; false when it rides
// none or its frame is not drawn (then the rider is drawn unmounted).
bool ReadMountFrame(CMobile& mobile, int riderAction, MountInfo& mount, AnimFrameCopy& frame);

// A body through the body .def table when the table remaps it, taking the entry's hue for a hue of 0
// (`hue` may be null).
int ThroughBodyDef(int body, uint16_t* hue);

// What a standing figure shows now: its body frame and action word, its mount and the mount's
// frame, its anchor (without the rider raise) and whether it is drawn mirrored.
struct FigureFrames {
    AnimFrameCopy body;
    int action = 0;
    bool mirrored = false;
    int anchorX = 0;
    int anchorY = 0;
    MountInfo mount;
    AnimFrameCopy mountFrame;
    bool mounted = false;
    // How far the mount lifts the rider (0 when it rides none).
    int Raise() const { return mounted ? mount.raise : 0; }
};
// False when the body draws nothing (bodies of 1000 and above, a missing frame).
bool ReadFigureFrames(CMobile& mobile, FigureFrames& out);

// A worn layer as drawn on a human figure: the item and its animation body after the body .def
// table (and the wearer's equipment conversion when `convert`), with the .def hue when the item
// has none. False for an empty layer, a covered one, or a body outside 400..999.
struct WornLayer {
    const CDynamicItem* item = nullptr;
    int body = 0;
    uint16_t hue = 0;
};
bool ResolveWornLayer(const CMobile& mobile, int layer, bool convert, WornLayer& out);

// Files the band proxies of a placed mobile whose body or mount is creature-like.
void CreateMobileDrawProxies(CMobile* mobile, int cellX, int cellY);
