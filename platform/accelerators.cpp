/*
 * Turns key-down messages into WM_COMMAND messages by searching a small constant table in order,
 * so the first matching entry wins.
 */
#include "platform/accelerators.h"

namespace platform {

namespace {
    constexpr Accelerator kMainAccelerators[] = {
        { 'F', kModCtrl | kModShift, kCommandToggleFootsteps },
        { VK_RETURN, kModAlt, kCommandToggleFullScreen },
        { 'Z', kModCtrl, kCommandUndoKey },
        { 'Z', kModAlt, kCommandAltZ },
    };
}

std::span<const Accelerator> MainWindowAccelerators() { return kMainAccelerators; }

bool TranslateAccelerator(const WindowMessage& key, WindowMessage& command, std::span<const Accelerator> table)
{
    if (key.id != WM_KEYDOWN && key.id != WM_SYSKEYDOWN)
        return false;
    // Other modifier bits are dropped before the exact comparison; Ctrl+Shift+Z still matches
    // neither Z entry.
    const uint32_t mods = key.modifiers & (kModShift | kModCtrl | kModAlt);
    for (const Accelerator& a : table) {
        if (a.virtualKey != key.wParam || a.modifiers != mods)
            continue;
        // For Ctrl+Z, wParam becomes 65536 + 40114 = 105650.
        command = WindowMessage { key.window, WM_COMMAND, (uintptr_t(1) << 16) | a.command, 0, key.modifiers };
        return true;
    }
    return false;
}

} // namespace platform
