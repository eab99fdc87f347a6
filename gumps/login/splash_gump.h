#pragma once
// The least of the splash screen the start-up shows: a gump art picture centred in the window for a fixed
// time, then a callback. The login windows replace this file with the same names.

#include <cstdint>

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
