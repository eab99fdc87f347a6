#pragma once
// Key names and the scan-code to virtual-key map of the keyboard's main block (set-1 make codes 0
// to 88). The macro file names a macro's key by the text GetKeyNameText gives for its key data, and
// keynames.txt lists one name per scan code; both must come from this one table, or macros would not
// load back. The numeric pad's keys share their scan codes with the navigation keys (the extended
// forms), so each pair has one name and maps to the navigation key.

#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kKeyNameCount = 89;

// The name of scan code 0..88 ("" for codes without a key, and outside the table).
const char* KeyNameOfScanCode(int scanCode);
// The name of the key a key message's key data (lParam) names: its scan code (bits 16-23) through
// KeyNameOfScanCode, at most `limit` characters. The extended bit does not change the name.
std::string GetKeyNameText(uint32_t keyData, size_t limit = 20);
// The virtual key of a scan code (0 for a code without a key).
uint32_t MapScanCodeToVirtualKey(int scanCode);
// The scan code of a virtual key (the first of the table that maps to it), 0 when none does.
int MapVirtualKeyToScanCode(uint32_t virtualKey);

} // namespace platform
