#pragma once
// The main window's keyboard accelerators, kept in code: a key-down with exactly the listed
// modifiers becomes a WM_COMMAND for the window instead of a key message.

#include <cstdint>
#include <span>

#include "platform/input_messages.h"

namespace platform {

inline constexpr uint16_t kCommandToggleFullScreen = 40089; // Alt+Enter
inline constexpr uint16_t kCommandUndoKey = 40114; // Ctrl+Z, reaches the window and is ignored
inline constexpr uint16_t kCommandAltZ = 40117; // Alt+Z, likewise
inline constexpr uint16_t kCommandToggleFootsteps = 40143; // Ctrl+Shift+F

struct Accelerator {
    uint32_t virtualKey;
    uint32_t modifiers; // KeyModifier bits, matched exactly
    uint16_t command;
};

std::span<const Accelerator> MainWindowAccelerators();

// When `key` is a WM_KEYDOWN or WM_SYSKEYDOWN that matches an entry, fills `command` with the
// WM_COMMAND for the same window (command id in the low word of wParam, 1 in the high word as for
// every accelerator) and returns true; the key message is then neither translated nor dispatched.
bool TranslateAccelerator(const WindowMessage& key, WindowMessage& command,
    std::span<const Accelerator> table = MainWindowAccelerators());

} // namespace platform
