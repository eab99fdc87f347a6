#pragma once
// The least of the splash screen the start-up shows: a gump art picture centred in the window for a fixed
// time, then a callback. The login windows replace this file with the same names.

#include <cstdint>
#include <span>

#include "gump/gump.h"

class CSplashGump final : public CGump {
public:
    using Callback = void (*)();

    // Shows gump art `gumpArtId` from now for `durationMs` milliseconds, then calls `callback` once and
    // deletes itself.
    CSplashGump(int gumpArtId, uint32_t durationMs, Callback callback);
    ~CSplashGump() override;

    // Draws the picture; once the time is over, calls the callback and deletes the gump.
    void Update() override;
    // Draws the picture into the back buffer, centred (nothing when the art is missing or malformed).
    void DrawPicture() const;

    int ArtId() const { return artId_; }

private:
    int artId_;
    uint32_t start_;
    uint32_t duration_;
    Callback callback_;
};

// The splash while it is shown, else null.
CSplashGump* GetSplashGump();

// Decodes a gump art record (a u32 row offset per row in 32-bit words, then per row the runs
// {u16 colour, u16 count}, little-endian; colour 0 is transparent) of width x height pixels into the
// 16-bit pixels of a bufferWidth x bufferHeight buffer with its top left at (x, y). Everything is clipped
// to the buffer and to the record; false when the record is malformed (what was drawn stays).
bool DrawGumpArt(std::span<const uint8_t> record, int width, int height, uint16_t* pixels, int bufferWidth,
    int bufferHeight, int x, int y);
