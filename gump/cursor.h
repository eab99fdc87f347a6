#pragma once
// The software cursor: its kind (automatic direction arrows over the game view, the normal pointer,
// target, busy), the 46-row cursor table with hot spots, the two image sets, the pointer position,
// and the drawing: composed into the back buffer at each present, and moved between frames by the
// 25 ms pointer timer. The locks are taken in the order present, position, cursor, image.

#include <cstdint>

#include "platform/locks.h"

// Cursor kinds: 0 automatic, 0-7 direction rows, 17 the normal pointer, 19 target, 20 busy.
inline constexpr int kCursorAutomatic = 0;
inline constexpr int kCursorNormal = 17;
inline constexpr int kCursorTarget = 19;
inline constexpr int kCursorBusy = 20;
inline constexpr int kCursorRows = 46;
inline constexpr int kCursorFirstArt = 24659;
inline constexpr int kCursorImageCount = 39;
// Posted to the main window when the pointer timer saw the cursor move between frames.
inline constexpr uint32_t kCursorMovedMessage = 0x0400 + 0x43;

// One row of the cursor table.
struct CursorRow {
    int firstArt = -1;
    int lastArt = -1;
    uint8_t hotX = 0;
    uint8_t hotY = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    bool valid = false;
};

// Start-up: clears the state, sets the automatic kind, fills the table's art ranges (hot spots
// unset). Shut-down frees the images.
void MouseStartup();
void MouseShutdown();
void ResetCursorTable();
const CursorRow& GetCursorRow(int row);
// Hot spots and images from the static art (after the art files are open).
void LoadCursorImages();
void EnableSoftwareCursor(bool on);
bool IsSoftwareCursorEnabled();

int GetCursorKind();
// Outside the game every kind becomes the normal pointer; while the busy counter is raised every
// kind becomes busy. A change marks the image dirty.
void SetCursorKind(int kind);
void PushBusyCursor();
void PopBusyCursor();
int GetBusyCounter();
bool IsCursorImageDirty();

// The point the pointer designates: position plus the current row's hot spot.
void GetMouseHotSpot(int& x, int& y);
void GetCursorImageSize(int& width, int& height);
int GetCurrentCursorRow();
// Stores the pointer for a client point (the hot spot lands on it) and updates the image.
void SetPointerPosition(int x, int y);
// Direction 0-7 from the game view's centre to the hot spot; -1 outside the game view unless
// `anyPlace`.
int GetDirectionFromMouse(bool anyPlace);
bool IsMouseNearViewCentre();
// Chooses the table row for the kind, the direction and war mode.
void UpdateCursorImage();
// Copies what the timer thread may read of the main thread's state (the game view's place and
// size, war mode, the game flag); called on the main thread before the cursor is used.
void RefreshCursorContext();

// Present path: puts the cursor into the back buffer before it is shown, and takes it out after.
void ComposeCursorIntoBackBuffer();
void RemoveCursorFromBackBuffer();
// Direct path: moves the cursor on the shown picture without a new frame. Runs the screen work on
// the main thread; from the timer it posts kCursorMovedMessage.
void DrawSoftwareCursor(bool takePresentLock);
// The main thread's part of a move between frames (the window procedure calls it).
void RedrawCursorOnScreen();
// Every 25 ms on the pointer timer's thread while MouseThread is on.
void MouseTimerCallback();

// Guards presentation, the full-screen switches and the pointer timer's screen work.
platform::CriticalSection& PresentLock();
