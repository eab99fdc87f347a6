/*
 * Answers name and key questions from one constant table whose row index is the scan code. Forward
 * lookups index it directly after a range check, while the reverse lookup walks it from the start.
 * Codes outside the table give an empty name or key 0, the same answers as rows without a key, so
 * callers need no separate error path. Nothing here changes state, so calls can come in any order.
 */
#include "platform/key_names.h"

#include "platform/input_messages.h"

namespace platform {

namespace {

    // A row's position is its scan code, so a row added or left out in the middle would shift the
    // keys after it. An empty name with key 0 marks a code without a key.
    struct KeyRow {
        const char* name;
        uint32_t virtualKey;
    };

    // Set-1 make codes 0x00 to 0x58 of a US keyboard. The pad's digits carry the navigation keys'
    // names and keys (what they give with Num Lock off), so a macro bound to an arrow or to Home
    // loads back onto the same key.
    constexpr KeyRow kKeys[kKeyNameCount] = {
        { "", 0 }, // 0x00
        { "Esc", VK_ESCAPE }, { "1", '1' }, { "2", '2' }, { "3", '3' }, { "4", '4' }, { "5", '5' }, { "6", '6' },
        { "7", '7' }, { "8", '8' }, { "9", '9' }, { "0", '0' }, { "-", VK_OEM_MINUS }, { "=", VK_OEM_PLUS },
        { "Backspace", VK_BACK }, { "Tab", VK_TAB }, { "Q", 'Q' }, // 0x10
        { "W", 'W' }, { "E", 'E' }, { "R", 'R' }, { "T", 'T' }, { "Y", 'Y' }, { "U", 'U' }, { "I", 'I' }, { "O", 'O' },
        { "P", 'P' }, { "[", VK_OEM_4 }, { "]", VK_OEM_6 }, { "Enter", VK_RETURN }, { "Ctrl", VK_CONTROL },
        { "A", 'A' }, { "S", 'S' }, { "D", 'D' }, // 0x20
        { "F", 'F' }, { "G", 'G' }, { "H", 'H' }, { "J", 'J' }, { "K", 'K' }, { "L", 'L' }, { ";", VK_OEM_1 },
        { "'", VK_OEM_7 }, { "`", VK_OEM_3 }, { "Shift", VK_SHIFT }, { "\\", VK_OEM_5 }, { "Z", 'Z' }, { "X", 'X' },
        { "C", 'C' }, { "V", 'V' }, { "B", 'B' }, // 0x30
        { "N", 'N' }, { "M", 'M' }, { ",", VK_OEM_COMMA }, { ".", VK_OEM_PERIOD }, { "/", VK_OEM_2 },
        { "Right Shift", VK_SHIFT }, { "Num *", VK_MULTIPLY }, { "Alt", VK_MENU }, { "Space", VK_SPACE },
        { "Caps Lock", VK_CAPITAL }, { "F1", VK_F1 }, { "F2", VK_F1 + 1 }, { "F3", VK_F1 + 2 }, { "F4", VK_F1 + 3 },
        { "F5", VK_F1 + 4 }, { "F6", VK_F1 + 5 }, // 0x40
        { "F7", VK_F1 + 6 }, { "F8", VK_F1 + 7 }, { "F9", VK_F1 + 8 }, { "F10", VK_F10 }, { "Pause", VK_PAUSE },
        { "Scroll Lock", VK_SCROLL }, { "Home", VK_HOME }, { "Up", VK_UP }, { "Page Up", VK_PRIOR },
        { "Num -", VK_SUBTRACT }, { "Left", VK_LEFT }, { "Num 5", VK_CLEAR }, { "Right", VK_RIGHT },
        { "Num +", VK_ADD }, { "End", VK_END }, { "Down", VK_DOWN }, // 0x50
        { "Page Down", VK_NEXT }, { "Insert", VK_INSERT }, { "Delete", VK_DELETE }, { "Sys Req", VK_SNAPSHOT },
        { "", 0 }, { "<>", VK_OEM_102 }, { "F11", VK_F1 + 10 }, { "F12", VK_F12 }, // 0x58
    };

} // namespace

const char* KeyNameOfScanCode(int scanCode)
{
    if (scanCode < 0 || scanCode >= kKeyNameCount)
        return "";
    return kKeys[scanCode].name;
}

std::string GetKeyNameText(uint32_t keyData, size_t limit)
{
    // The mask keeps eight bits, so codes up to 255 reach the lookup, whose range check turns
    // those past the table into an empty name. Key data 0x001E0001 gives 0x1E, which is "A".
    std::string name = KeyNameOfScanCode(static_cast<int>((keyData >> 16) & 0xFF));
    if (name.size() > limit)
        name.resize(limit);
    return name;
}

uint32_t MapScanCodeToVirtualKey(int scanCode)
{
    if (scanCode < 0 || scanCode >= kKeyNameCount)
        return 0;
    return kKeys[scanCode].virtualKey;
}

int MapVirtualKeyToScanCode(uint32_t virtualKey)
{
    if (virtualKey == 0)
        return 0;
    // Several codes can share a key and the lowest wins: VK_SHIFT gives 0x2A, not Right Shift's
    // 0x36.
    for (int code = 0; code < kKeyNameCount; ++code)
        if (kKeys[code].virtualKey == virtualKey)
            return code;
    return 0;
}

} // namespace platform
