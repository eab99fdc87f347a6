#pragma once
// The splash screen: a 640 x 480 picture shown at start-up for a fixed time, then a callback that
// goes on to the introduction movie or the login screen. While it is up it is the gump manager's
// current box, so it gets the mouse first.

#include <cstdint>

#include "gump/gump.h"

class CSplashGump final : public CGump {
public:
    // Called with the picture's gump art id when the time is over.
    using Callback = void (*)(int pictureArtId);

    // Resets the display as the login screen does, clears the game area and draws gump art
    // `pictureArtId` into its own picture at (0, 0).
    CSplashGump(int pictureArtId, uint32_t durationMs, Callback callback);
    ~CSplashGump() override;

    // Once the time is over: stops being the current box, calls the callback and deletes itself.
    void Update() override;

    int ArtId() const { return artId_; }

private:
    uint32_t duration_;
    uint32_t start_;
    int artId_;
    Callback callback_;
};

// Shows the splash: nothing when one is open; else it is made, added at top level and made the gump
// manager's current box.
void ShowSplash(int pictureArtId, uint32_t durationMs, CSplashGump::Callback callback);
// The splash while it is shown, else null.
CSplashGump* GetSplashGump();
