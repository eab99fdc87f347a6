#pragma once
// The video subsystem's start and stop, and the facts about the desktop the start-up rules read
// (colour depth, screen size). Tests install their own facts, since a real desktop always reports
// 24 or 32 bits and one size.

#include <optional>

namespace platform {

// Starts SDL's video subsystem once; later calls report the first result.
bool InitVideo();
void QuitVideo();
bool VideoStarted();

struct DisplayFacts {
    int bitsPerPixel = 0;
    int desktopWidth = 0;
    int desktopHeight = 0;
};

// The installed facts, else the primary desktop's mode; nothing when video cannot start.
// Test seam for child processes (never set by players): a number in the environment variable
// VH_TEST_DISPLAY_BITS replaces the desktop's bits per pixel, so a test can start the client on
// an "8-bit desktop".
std::optional<DisplayFacts> GetDisplayFacts();

// Installs facts for tests for the life of a scope.
class ScopedDisplayFacts {
public:
    explicit ScopedDisplayFacts(const DisplayFacts& facts);
    ~ScopedDisplayFacts();
    ScopedDisplayFacts(const ScopedDisplayFacts&) = delete;
    ScopedDisplayFacts& operator=(const ScopedDisplayFacts&) = delete;

private:
    std::optional<DisplayFacts> previous_;
};

} // namespace platform
