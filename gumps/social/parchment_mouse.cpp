/*
 * Turns button, move and tick events into dragging, paging and double clicks. clickStage counts
 * presses and outlives a release, so the next press can complete a double click unless a drag or
 * TickDoubleClick has reset it.
 */
#include "gumps/social/parchment_mouse.h"

#include <cstdlib>

#include "app/main_window.h"
#include "gump/gump.h"
#include "gump/mouse_input.h"
#include "platform/clock.h"
#include "platform/double_click.h"

void ParchmentMouse::Press(CGump& window, int px, int py)
{
    window.pressX = px;
    window.pressY = py;
    pressed = 1;
    tickPhase = 1;
    window.BringToFront();
    // No time is checked here: TickDoubleClick must run regularly, or a late second press would
    // still count as a double click.
    if (clickStage == 1) {
        clickStage = 2;
    } else {
        clickStage = 1;
        firstClickTime = platform::GetTickCount32();
    }
}

void ParchmentMouse::Move(CGump& window, int px, int py)
{
    SetCursorForKind(0);
    if (pressed && clickStage != 0 && (std::abs(px - window.pressX) > 4 || std::abs(py - window.pressY) > 4)) {
        dragging = 1;
        clickStage = 0;
    }
    if (pressed)
        window.MoveBy(px - window.pressX, py - window.pressY, true);
}

bool ParchmentMouse::TickPage()
{
    if (!pressed)
        return false;
    // Press leaves the phase at 1, so the first tick flips it to 0 and pages, and the second does
    // not.
    tickPhase = tickPhase == 1 ? 0 : 1;
    return tickPhase == 0;
}

void ParchmentMouse::TickDoubleClick()
{
    if (clickStage == 1 && platform::GetTickCount32() - firstClickTime > platform::GetDoubleClickTime()) {
        clickStage = 0;
        if (pressed)
            dragging = 1;
    }
}

void ParchmentMouse::Release(CGump& window)
{
    pressed = 0;
    if (dragging) {
        dragging = 0;
        clickStage = 0;
    } else if (clickStage == 2) {
        clickStage = 0;
        if (window.minimised)
            window.Restore();
    }
    SetMouseCapture(nullptr);
}
