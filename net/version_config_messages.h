#pragma once
// Small messages that serve other parts of the client: the version answers (0xBD, 0xBE), the damage
// number (0x0B), the skill lock change (0x3A out), the settings files the server keeps for the
// player (0xD0 both ways), the logout handshake (0xD1 both ways) and the buff icons (0xDF).

#include <cstdint>
#include <span>

void HandleClientVersionRequestMessage(std::span<const uint8_t> message); // 0xBD
void HandleVersionQueryMessage(std::span<const uint8_t> message); // 0xBE
void HandleDamageNumberMessage(std::span<const uint8_t> message); // 0x0B
void HandleConfigFileMessage(std::span<const uint8_t> message); // 0xD0
void HandleLogoutMessage(std::span<const uint8_t> message); // 0xD1
void HandleBuffUpdateMessage(std::span<const uint8_t> message); // 0xDF

// At most this many buff entries are read from one message, and this many characters of a text.
inline constexpr int kMaxBuffEntries = 20;
inline constexpr size_t kMaxBuffTextChars = 100;

// 0xBE (var): the value the server asked with; the client version text and its NUL.
bool BuildVersionQueryReplyMessage(std::span<uint8_t> buffer, uint32_t value);
// 0x3A (var): u16 skill index; byte lock state.
bool BuildSkillLockChangeMessage(std::span<uint8_t> buffer, uint16_t skillIndex, uint8_t lockState);
// 0xD0 (var): byte file type; the file's bytes. Builds only while the server keeps the settings
// files, and leaves the buffer untouched otherwise (false).
bool BuildConfigFileMessage(std::span<uint8_t> buffer, uint8_t fileType, std::span<const uint8_t> data);
// 0xD1 (2): byte 1. The same condition as the settings files.
bool BuildLogoutRequestMessage(std::span<uint8_t> buffer);

void RegisterVersionConfigHandlers();
