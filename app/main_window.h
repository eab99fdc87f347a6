#pragma once
// The client's one top-level window: its creation and caption, the window procedure that turns
// window messages into input for the gumps, the speech line and the macros, the rules that keep
// the drawing area a multiple of 4 pixels and at least the game window's size, the switch between
// windowed and full screen, pasting from the clipboard and a few window helpers.

#include <cstdint>
#include <string>

#include "platform/window.h"

struct MainWindowState {
    // Always 1: typed text arrives as 16-bit units, never as code-page bytes.
    int textInputMode = 1;
    bool unicodeWindow = false;
    // The drawing area (multiples of 4); the scroll start is the view's (render/view_state.h).
    int clientWidth = 640;
    int clientHeight = 480;
    bool systemCursorShown = true;
    bool active = false;
    // The windowed client size, kept while in full screen.
    int windowedWidth = 640;
    int windowedHeight = 480;
    // Set for the whole of a switch between windowed and full screen.
    bool modeSwitch = false;
    bool fullScreen = false;
    bool firstSizeSeen = false;
    // When set, a failed browser start is not shown to the player.
    bool suppressBrowserErrors = false;
    std::string title;
};

MainWindowState& GetMainWindowState();
// The window object; it exists for the whole run, its SDL window from CreateMainWindow on.
platform::MainWindow& GetMainWindow();
// Gives the keyboard focus to the main window (start-up does, once the speech entry line exists).
void FocusMainWindow();

// flag 0 creates the window; any other value only sets the caption and shows it. False when no
// window could be made.
bool CreateMainWindow(int flag);
intptr_t MainWindowProc(platform::MainWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// "Varnhold Online" for null or an empty text, else "Varnhold Online - " and the text.
void SetMainWindowTitle(const char* text);
void SwitchToFullScreen();
void SwitchToWindowed();
// Posts command 40089 (the full-screen toggle) for the window.
void PostFullScreenToggle();
void LeaveFullScreenIfActive();
void SetFullScreen(bool on);
void PasteFromClipboard();
void SetCursorForKind(int kind);
bool OpenUrlInBrowser(const char* url);
void SetMainWindowClientRect(int x, int y, int width, int height);
void GetMainWindowPosition(int& left, int& top);

// Shut-down: stops the 25 ms pointer timer. Call before taking the present lock.
void StopMouseTimer();
bool IsMouseTimerRunning();

// Command ids of the window.
inline constexpr uint16_t kCommandClose = 40001;
inline constexpr uint16_t kCommandOptions = 40004;
inline constexpr uint16_t kCommandFullScreen = 40043;
inline constexpr uint16_t kCommandToggleMusic = 40073;
inline constexpr uint16_t kCommandToggleSound = 40074;
inline constexpr uint16_t kCommandToggleWarMode = 40115;
inline constexpr uint16_t kCommandGoFullScreen = 40116;
inline constexpr uint16_t kCommandRadar = 40120;
inline constexpr uint16_t kCommandToggleObscenityFilter = 40124;
inline constexpr uint16_t kCommandOptions2 = 40125;
inline constexpr uint16_t kCommandHelpRequest = 40140;

// Test support: the state back to its start, the window destroyed.
void ResetMainWindowForTest();
