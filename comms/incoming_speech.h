#pragma once
// What others say: the one display that the Unicode speech message 0xAE and the localised messages
// 0xC1 and 0xCC (read in net/speech_messages) end in. The text is filtered, then by its speech type
// shown over the speaker, on the system line, or dropped; the journal line reads the speaker's name
// and the text.

#include <cstdint>
#include <span>
#include <string_view>

constexpr uint32_t kNoSpeaker = 0xFFFFFFFF;
// At most this many code units of an incoming text are used.
constexpr size_t kMaxIncomingSpeechUnits = 5000;

// The name (8-bit, at most 29 characters used) or the text missing drops the line, as does the
// death fade. Types 0, 2, 3, 4, 8, 9 and 7 go over the speaker (7 first removes its removable
// texts), 6 is a label ("You see: "), 13 and 14 guild and alliance chat, 15 and 16 the GM channel
// on and off; every other type is dropped.
void ShowUnicodeSpeech(uint32_t serial, uint16_t graphic, int type, uint16_t hue, uint16_t font, const char* language,
    const char* name, const char16_t* text);

// Set by the first GM channel line (type 15), cleared by type 16; allows the speech line's GM mode.
bool IsGmChannelOn();
void ResetGmChannelForTest();
