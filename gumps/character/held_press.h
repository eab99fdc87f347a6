#pragma once
// The click machine the shop, the bill and the two pickers share, kept in each window's own fields
// (dragging, held, pressTick, clickState): a press counts toward a double click, the mouse tick ends
// a lone press once the double-click time is over, and a held press becomes a drag when it outlasts
// that time or moves more than four pixels.

#include <cstdlib>

#include "platform/clock.h"
#include "platform/double_click.h"

// A press at (px, py), counted whatever time passed since the last one (the tick has ended a lone
// press that is too old).
template <typename Window> void TakeHeldPress(Window& window, int px, int py)
{
    window.held = 1;
    window.pressX = px;
    window.pressY = py;
    if (window.clickState == 1) {
        window.clickState = 2;
    } else {
        window.clickState = 1;
        window.pressTick = platform::GetTickCount32();
    }
}

// A release that ends a drag, and whether it ends a double click.
template <typename Window> bool ReleaseHeldPress(Window& window)
{
    window.held = 0;
    if (window.dragging) {
        window.dragging = 0;
        window.clickState = 0;
        return false;
    }
    if (window.clickState != 2)
        return false;
    window.clickState = 0;
    return true;
}

// A release for a window that a double click does nothing in.
template <typename Window> void DropHeldPress(Window& window)
{
    window.held = 0;
    window.dragging = 0;
    if (window.clickState == 2)
        window.clickState = 0;
}

// A captured move: false while no press is held; a counted press that moves more than four pixels
// becomes a drag.
template <typename Window> bool MoveHeldPress(Window& window, int px, int py)
{
    if (!window.held)
        return false;
    if ((window.clickState == 1 || window.clickState == 2)
        && (std::abs(px - window.pressX) > 4 || std::abs(py - window.pressY) > 4)) {
        window.dragging = 1;
        window.clickState = 0;
    }
    return true;
}

// The tick: true when a lone press has outlasted the double-click time and stops counting (a held
// one becoming a drag); the window then answers a released one as a single click.
template <typename Window> bool LonePressEnded(Window& window)
{
    if (window.clickState != 1 || platform::GetTickCount32() - window.pressTick <= platform::GetDoubleClickTime())
        return false;
    window.clickState = 0;
    if (window.held)
        window.dragging = 1;
    return true;
}
