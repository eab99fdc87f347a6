#pragma once
// The player's predictive walk: the queue of at most four steps the server has not both seen
// confirmed and the client shown, the walk requests with their sequence numbers, what the
// server's acknowledgements, refusals and forced steps do to the queue, the resynchronisation,
// and the per-tick showing of a step (durations, falls, the view scroll, the draw height).

#include <cstdint>

constexpr int kWalkQueueSize = 4;

struct WalkStep {
    uint8_t direction = 0;
    // The facing before this step; a step whose direction equals it is a move, else a turn.
    uint8_t previousFacing = 0;
    uint8_t sequence = 0;
    // The server confirmed the step before it was shown.
    bool acknowledged = false;
    bool run = false;
    // A move ending 11 or more below the player's height when it was queued.
    bool fall = false;
    // System tick count of the request.
    uint32_t requestTime = 0;
    int8_t newZ = 0;

    bool IsMove() const { return direction == previousFacing; }
};

struct WalkQueue {
    WalkStep steps[kWalkQueueSize] {};
    int count = 0;
    // Steps before this index have been shown and wait for their acknowledgement.
    int nextIndex = 0;
};

struct WalkState {
    WalkQueue queue;
    // The sequence of the next request: 0 after a reset or a refusal, then 1 to 255 and round
    // again to 1.
    uint8_t sequence = 0;
    // Requests sent and not yet acknowledged.
    int outstanding = 0;
    // Frame calendar seconds and frame milliseconds of the last request or forced step.
    uint32_t lastRequestSeconds = 0;
    uint32_t lastRequestMilliseconds = 0;
    // Walking stops until the server sets the position again.
    bool blocked = false;
    // The resynchronisation request went out; cleared only by the player update (0x20).
    bool resyncSent = false;
    // While the server has the player follow another mobile: a step is shown only once confirmed.
    bool confirmedOnly = false;

    // The step being shown.
    int framesIntoStep = 0;
    int framesOfStep = 0;
    // The run flag of the last completed step.
    bool running = false;
    bool falling = false;
    int fallStartZ = 0;
    int fallEndZ = 0;
    // Counts the step frames; 3 when the player comes to rest. The mobile drawing reads it.
    int walkFrameCounter = 0;
    // Added to the view scroll while a step is shown.
    int scrollOffsetX = 0;
    int scrollOffsetY = 0;
};

WalkState& GetWalkState();

// Empties the queue and zeroes the sequence counter, the step frames, the walk frame counter,
// running, blocked, confirmed-only and the outstanding count (resync sent stays).
void ResetWalkState();
// A step toward the pointer while a mouse button is held: only when not blocked and every queued
// step has been shown. Screen directions are 0 up, clockwise to 7.
void WalkTowardCell(int screenDirection, int runMode);
// A walking key; bit 0x40000000 of the key flags marks a repeat, which waits for the shown steps
// like WalkTowardCell. Runs while Ctrl was held at the last key message.
void WalkInDirection(int screenDirection, intptr_t keyFlags);
// Run mode 1 runs, 0 walks, -1 runs when the pointer is far from the view centre. allowMove false
// asks for a turn only. Ignored while blocked, with a full queue or without a game connection.
void RequestWalkStep(int screenDirection, int runMode, bool allowMove);
// The step animation; once per world tick.
void AdvancePlayerWalk();
// The server confirmed a request (0x22).
void AcknowledgeWalkStep(int sequence);
// The server refused a step (0x21, with the position) or set the position (0x20: sequence -1, the
// player taken from the view centre).
void RejectWalk(int sequence, int x, int y, int z);
// The server moves the player one step in a world direction (0x97).
void QueueForcedStep(int direction);
void QueueWalkStep(int direction);
// The view scroll offset of a step direction after some frames of it.
void ComputeWalkScrollOffset(int direction, int framesIntoStep, int* x, int* y);

// Read by the frame tick, the mobile drawing and the player's idle turn.
bool IsPlayerStepPending();
uint32_t GetLastWalkRequestTime();
bool IsPlayerRunning();
// Whether the pointer is outside the ellipse round the view centre (run mode -1).
bool IsRunByCursorDistance();
