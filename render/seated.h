#pragma once
// Seated figures: a human standing still on a chair, bench or stool is drawn from a standing or
// riding frame rendered into a private 64 x 128 buffer and copied to the screen through a remap
// table that bends the legs forward or lowers the body onto the seat; for two facings the chair's
// back is drawn again over the figure.

#include <cstdint>

#include "render/anim_frame.h"
#include "render/dirty_rects.h"

class CMobile;

inline constexpr int kSeatBufferWidth = 64;
inline constexpr int kSeatBufferHeight = 128;
// What an empty pixel of the seat buffer holds. Drawn colours are 15-bit, so none has bit 15 and a
// figure's black (0) stays black rather than turning into a hole.
inline constexpr uint16_t kSeatBufferEmpty = 0x8000;

// A row of the sittable table: facing mask (0x1 facing 0, 0x2 facing 2, 0x4 facing 4, 0x8 facing
// 6, 0x10 only while standing still), rises for facings 2/4 and 0/6, chair-back margin.
struct SeatRow {
    int graphic;
    int mask;
    int riseSide;
    int riseFront;
    int backMargin;
};
// The row of a graphic, or null.
const SeatRow* FindSeatRow(int graphic);

// The seat test; selects the table row of the seat it finds.
bool IsMobileSeated(const CMobile* mobile);
// The facing the seated figure shows, from the selected row's mask.
int ChooseSeatFacing(int facing);
// The riding (seat facings 0 and 6) or standing (2 and 4) frame of the body, frame 0; selects the
// file set. Returns the converted body.
int GetSeatedAnimIndex(int body, int seatFacing, int* outIndex, int* outFrame);
// Draws a frame into the seat buffer with its anchor at column 32, row 80.
void RenderFrameToSeatBuffer(uint16_t hue, const AnimFrameView& frame);
// Copies the buffer to the render target through the seat facing's remap and draws the chair's
// back again for facings 0 and 6.
void DrawSeatBuffer(CMobile* mobile);
// The seated hit test on the last rendered buffer (game-area point).
bool HitTestSeatBuffer(int pointX, int pointY);
// Builds the four remap tables; a start-up initialiser.
void BuildSeatRemapTables();
// The source pixel (row * 64 + column) a destination pixel of a seat facing reads.
int GetSeatRemapSource(int seatFacing, int row, int column);
// The buffer's 64 x 128 pixels, kSeatBufferEmpty where nothing was rendered.
const uint16_t* GetSeatBuffer();

// The seated forms of the mobile's drawing and rectangle.
void DrawSeatedMobile(CMobile& mobile, const WorldRect& clip);
void ComputeSeatedRect(CMobile& mobile, WorldRect* out);
