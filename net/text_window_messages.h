#pragma once
// The messages that open or fill the windows showing text from the server: books, bulletin boards,
// signs, tips and notices, help pop-ups, profiles and a web page in the player's browser. (The
// paperdoll's open message is net/paperdoll_messages.h.) Each reads its fields with the bounded
// reader; a text cut short by the message's end ends there, and what does not fit a window is cut
// at the window's bounds with one error line.
//
// 0x66: u32 book serial; u16 page count n; n x {u16 page number; u16 line count k; k NUL-ended
//       UTF-8 lines}.
// 0x69, 0x6A: two bytes, not used.
// 0x71: byte sub-type; 0 open board {u32 board; name[30] UTF-8}; 1 summary {u32 board; u32 message;
//       u32 parent; poster, subject, time each as byte length + UTF-8}; 2 whole message {u32 board;
//       u32 message; poster, subject, time; u16; u16; byte p; p x {u16, u16}; byte line count m;
//       m x {byte length L; L bytes, the first L - 1 the UTF-8 line}}.
// 0x8B: u32 serial; u16 gump art; u16 length + first text; u16 length + sign text (8-bit).
// 0x93: u32 book serial; byte held whole; byte editable; u16 page count; title[60]; author[30].
// 0xA5: the web address (8-bit) filling the rest of the message.
// 0xA6: byte type (0 tip, 1 version, other a notice); u32 number; u16 length + 8-bit text.
// 0xB7: u32 serial; UTF-16 big-endian text filling the rest of the message.
// 0xB8: u32 serial; 8-bit header up to a NUL; footer and profile, each UTF-16 big-endian up to a
//       zero unit.
// 0xD4: u32 book serial; byte held whole; byte editable; u16 page count; u16 title length + UTF-8
//       title; u16 author length + UTF-8 author.

#include <cstdint>
#include <span>

void HandleBookPagesMessage(std::span<const uint8_t> message); // 0x66
void HandleReserved69Message(std::span<const uint8_t> message); // 0x69, 0x6A
void HandleBulletinBoardMessage(std::span<const uint8_t> message); // 0x71
void HandleSignGumpMessage(std::span<const uint8_t> message); // 0x8B
void HandleBookHeaderMessage(std::span<const uint8_t> message); // 0x93
void HandleOpenWebPageMessage(std::span<const uint8_t> message); // 0xA5
void HandleTipNoticeMessage(std::span<const uint8_t> message); // 0xA6
void HandleHelpTextMessage(std::span<const uint8_t> message); // 0xB7
void HandleProfileMessage(std::span<const uint8_t> message); // 0xB8
void HandleBookHeaderNewMessage(std::span<const uint8_t> message); // 0xD4

// The help pop-up of 0xB7 is this many pixels wide and high.
inline constexpr int kHelpPopupWidth = 160;
inline constexpr int kHelpPopupHeight = 100;

void RegisterTextWindowHandlers();
