#pragma once
// The server-described gump messages and the property list: their fields read, checked and handed
// on to the generic gump and to the property cache.
//
// 0xB0: u32 serial; u32 type id; u32 x; u32 y; u16 layout length n; n bytes layout (8-bit, ending at
//       its NUL or its end); u16 line count m; m x {u16 length k; k UTF-16 big-endian units}.
// 0xDD: u32 serial; u32 type id; u32 x; u32 y; u32 packed layout length p; p bytes; u32 line count
//       m; u32 packed lines length q; q bytes. Each packed block is {u32 unpacked length; zlib data};
//       the unpacked lines are m x {u16 length k; k UTF-16 big-endian units}.
// 0xD6: u16 version (0 or 1); u32 serial; two bytes; u32 revision; entries {u32 cliloc; u16 byte
//       length n; n bytes of UTF-16 little-endian argument text} up to a cliloc of 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

void HandleGenericGumpMessage(std::span<const uint8_t> message); // 0xB0
void HandleCompressedGenericGumpMessage(std::span<const uint8_t> message); // 0xDD
void HandlePropertyListMessage(std::span<const uint8_t> message); // 0xD6

// An unpacked block is never allowed to claim more than this.
inline constexpr uint32_t kMaxUnpackedGumpBytes = 1u << 20;
// A property's argument text keeps at most this many characters.
inline constexpr size_t kMaxPropertyArgumentUnits = 511;

// A packed block: none (no data, success) when it is shorter than 5 bytes; otherwise its data,
// inflated to at most the size it claims (and at most kMaxUnpackedGumpBytes). Failure (nullopt)
// when zlib refuses the data or the claimed size is too small or too large.
struct UnpackedText {
    bool present = false;
    std::vector<uint8_t> bytes;
};
std::optional<UnpackedText> UnpackZlibText(std::span<const uint8_t> block);
// The lines of an unpacked line block: at most `count`, each as host-order UTF-16 cut at its first
// zero unit; reading stops at the end of the data.
std::vector<std::u16string> SplitGumpTextLines(uint32_t count, std::span<const uint8_t> data);

void RegisterGenericGumpHandlers();
