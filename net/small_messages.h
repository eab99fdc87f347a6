#pragma once
// The small server messages: light levels (0x4E, 0x4F), the game clock (0x5B), sounds (0x54) and
// music (0x6D), the war-mode state (0x72), the course map (0x90, 0x56), the quest arrow (0xBA),
// error codes (0x53), the property-list revision notice (0xDC), the character-transfer log (0xDB)
// and three messages that are read and ignored (0xBB, 0xC9, 0xCA).

#include <cstdint>
#include <span>
#include <string>

void HandlePersonalLightMessage(std::span<const uint8_t> message); // 0x4E
void HandleGlobalLightMessage(std::span<const uint8_t> message); // 0x4F
void HandleErrorCodeMessage(std::span<const uint8_t> message); // 0x53
void HandlePlaySoundMessage(std::span<const uint8_t> message); // 0x54
void HandleCourseMapPlotMessage(std::span<const uint8_t> message); // 0x56
void HandleGameTimeMessage(std::span<const uint8_t> message); // 0x5B
void HandlePlayMusicMessage(std::span<const uint8_t> message); // 0x6D
void HandleWarModeMessage(std::span<const uint8_t> message); // 0x72
void HandleCourseMapDisplayMessage(std::span<const uint8_t> message); // 0x90
void HandleQuestArrowMessage(std::span<const uint8_t> message); // 0xBA
void HandleReservedBBMessage(std::span<const uint8_t> message); // 0xBB
void HandleReservedC9Message(std::span<const uint8_t> message); // 0xC9 and 0xCA
void HandleCharacterTransferLogMessage(std::span<const uint8_t> message); // 0xDB
void HandlePropertyListRevisionMessage(std::span<const uint8_t> message); // 0xDC

// Sound ids above this are dropped by the sound message.
inline constexpr int kHighestServerSoundId = 1488;
// The course map's pin positions: the server's are this far from the client's.
inline constexpr int kCoursePinOffsetX = 24;
inline constexpr int kCoursePinOffsetY = 31;

// A property-list revision from the server (0xDC with form 1, the extended message's notice with
// form 0): sets how requests go out, and asks for the list when the cached one is older.
void RequestOutdatedPropertyList(uint32_t serial, uint32_t revision, int requestForm);

// The transfer log: "translog.txt" in the process's current folder, appended as text.
std::string TransferLogPath();
// What one transfer-log message appends; empty when the message is ignored or cut short (a cut
// message is reported). now is the calendar time of the "Date:" line.
std::string FormatTransferLog(std::span<const uint8_t> message, int64_t now);

void RegisterSmallMessageHandlers();
