#pragma once
// The speech messages from the server: 8-bit speech (0x1C) with its own display, and Unicode speech
// (0xAE) and the localised messages 0xC1 and 0xCC, whose text (the cliloc text once resolved) goes
// to the Unicode speech display.
//
// 0xAE: u32 serial (all bits set: none); u16 graphic (not used); byte type; u16 hue; u16 font;
//       4 bytes language; name[30]; UTF-16 big-endian text ended by a zero unit.
// 0x1C: u32 serial; u16 graphic; byte type; u16 hue; u16 font; name[30]; NUL-ended 8-bit text.
// 0xC1: u32 serial; u16 graphic; byte type; u16 hue; u16 font; u32 cliloc; name[30]; arguments:
//       UTF-16 little-endian, NUL-ended, tab-separated.
// 0xCC: as 0xC1 up to the cliloc; byte affix flags; name[30]; NUL-ended 8-bit affix; arguments:
//       UTF-16 big-endian, NUL-ended, tab-separated, at most 512 units used.

#include <cstdint>
#include <span>

void HandleSpeechMessage(std::span<const uint8_t> message); // 0x1C
void HandleUnicodeSpeechMessage(std::span<const uint8_t> message); // 0xAE
void HandleLocalizedMessage(std::span<const uint8_t> message); // 0xC1
void HandleLocalizedAffixMessage(std::span<const uint8_t> message); // 0xCC

// The 8-bit speech display: filtered when ObscenityFilter is on, then by type (0 to 10) over the
// speaker, on the system line or dropped. A missing name or text, or the death fade, shows nothing.
void ShowIncomingSpeech(
    uint32_t serial, uint16_t graphic, int type, uint16_t hue, uint16_t font, const char* name, const char* text);

// Localised texts are cut to this many characters.
constexpr size_t kMaxLocalizedTextUnits = 1023;
constexpr size_t kMaxAffixArgumentUnits = 512;

void RegisterSpeechHandlers();
