#pragma once
// ParchmentMouse: the mouse of the journal's parchment windows (the journal and the tips window).
// A press brings the window forward and counts toward a double click; moving more than four pixels
// while held, or holding past the double-click time, turns the press into a drag; while held, every
// other tick pages the scroll track toward the press point; a double click restores a minimised
// window. Each window keeps one and calls it from its own mouse handlers.

#include <cstdint>

class CGump;

struct ParchmentMouse {
    // The left button went down at the window's local (px, py).
    void Press(CGump& window, int px, int py);
    // The pointer moved with the capture on the window: the window follows it while held.
    void Move(CGump& window, int px, int py);
    // The tick's paging half: true on every other tick while held, when the window pages its track
    // at the press point.
    bool TickPage();
    // The tick's double-click half: a lone press older than the double-click time stops counting,
    // and one still held becomes a drag.
    void TickDoubleClick();
    // The left button went up: ends a drag, or restores a minimised window on a double click.
    void Release(CGump& window);

    int32_t dragging = 0;
    int32_t tickPhase = 0;
    int32_t pressed = 0;
    uint32_t firstClickTime = 0;
    int32_t clickStage = 0;
};
