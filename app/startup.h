#pragma once
// Start-up and shut-down: the program entry that decides whether this process may run at all (another
// copy, a running patcher, a desktop below 16-bit colour), sets every part up in a fixed order with each
// teardown registered right after its step, shows the splash, runs the main loop and releases what the
// loop used; the splash's end (intro movie or login screen, first-launch settings).

#include <string>
#include <vector>

// The program entry: StartClient, then RunClient. args[0] is the program; "-r <folder>" names the
// install folder. A previous instance is never passed here, so that step of the sequence never ends
// the start. Returns the quit message's code (0); the guards end the process themselves (0 for the
// first, 1 for the others).
int WinMain(const std::vector<std::string>& args);
// Installs the client's wiring and runs steps 1 to 53: every part set up, the window made and the
// splash shown. False when a launcher hand-off ended the start (WinMain then returns 0).
bool StartClient(const std::vector<std::string>& args);
// Step 54, the main loop, then the release after it; the quit message's code.
int RunClient();

// Called by the splash when its time is over: the introduction movie or the login screen, the language
// index and speech hue, and on the first launch the font and window-size settings and
// ClientFirstLaunch "no".
void OnSplashFinished(int pictureArtId);

// The splash's gump art: 274 when the language code begins with "jpn" (any case), else 277.
int GetSplashArtId(const char* languageCode);

// Step 38: AllowWindowResize goes off on a 640 x 480 screen, or on an 800 x 600 screen when the game
// window size read from vh.cfg is 800 x 600.
void ApplyWindowResizeRule(int screenWidth, int screenHeight);

// Steps 33's checks, each ending the process with its message and code 1 when it fails: the
// "VhClientApp" marker (held by this process from then on), a running patcher's "VhPatchApp" marker,
// and the desktop's colour depth.
void CheckSecondInstanceAndColour();
// Releases the "VhClientApp" marker (after the main loop, or in tests).
void CloseClientMapping();

// The splash time; tests of the whole program may shorten it with VH_TEST_SPLASH_MS.
constexpr unsigned kSplashMilliseconds = 5000;

// Test seam: with VH_STARTUP_TRACE naming a file, the start-up appends one line per step ("step 17
// MapDataFiles"), "splash shown", "splash finished" and one per teardown it registered ("teardown
// ReportShutdown") as they run, so a test that starts the program can follow it.
void TraceStartup(const std::string& line);
