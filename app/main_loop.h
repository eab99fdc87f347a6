#pragma once
// The main loop and the frame tick: the loop drains the window messages, keeps the server-stored
// settings in step, pumps the network and runs the frame tick every frame interval (with a
// catch-up rule when it falls behind); the frame tick runs the periodic work of every part by
// elapsed time on the frame clock: the 500 ms timer check, the world tick (more than 75 ms), the
// 62 ms animation tick and the 33 ms tick that steps the game clock, updates the gumps and draws.

#include <cstdint>

struct MainLoopState {
    // The time (tick counter) the next frame is due, minus the interval.
    uint32_t frameStart = 0;
    // Counted down every pass; at 0 the player's serial is checked.
    int passCounter = 100;
};
MainLoopState& GetMainLoopState();

// The frame tick's last-run times (frame clock, ms). All start at 0, so the first frame after
// start-up runs every tick.
struct FrameTickState {
    uint32_t frameClock = 0;
    uint32_t frameSeconds = 0;
    uint32_t lastTimerCheck = 0;
    uint32_t lastWorldTick = 0;
    uint32_t lastAnimationTick = 0;
    uint32_t lastFastTick = 0;
    uint32_t lastClockStep = 0;
};
FrameTickState& GetFrameTickState();

// Frames start from now: set just before the splash is shown.
void StartFramePacing();

// catchUp 0: a normal frame; 1: a catch-up frame, which runs all timed work but never draws.
void RunFrame(int catchUp);

// One pass of the main loop. False when the quit message was taken; exitCode then holds its code.
bool RunMainLoopPass(int& exitCode);
// Passes until the quit message; between passes it waits for input until the next frame is due
// (at most 10 ms, so the network is still served often), rather than spinning a core.
int RunMainLoop();

// Test support: both states back to their start.
void ResetMainLoopForTest();
