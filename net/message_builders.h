#pragma once
// Builders of the client's requests: each writes one message into the caller's buffer.
//
// A Build function writes through the message writer and leaves sending to the caller (usually
// SendGameMessage); a Send function builds into a buffer of its own and sends at once. Every
// builder returns true when the whole message was written. A message that does not fit its
// buffer is left marked by the writer (a variable-length one with length 0, a fixed-length one
// with an unusable write position) and the send path drops it with an error line.
//
// Fixed-size text fields are cut to the field and zero-padded, so nothing but the text itself and
// zeros ever reaches the wire. Fixed-length messages are zero-filled by BeginMessage.
//
// Main thread only: fixed-length builders share the writer's one write position.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The 30-byte client block of the login steps (its contents belong to them).
using ClientBlock = std::array<uint8_t, 30>;

// Field sizes of the fixed text fields.
inline constexpr size_t kNameFieldSize = 30;
inline constexpr size_t kBookTitleFieldSize = 60;
inline constexpr size_t kHelpTextFieldSize = 256;
inline constexpr size_t kIgrIdFieldSize = 16;
// A book line's UTF-8 form is cut to this many bytes before its NUL.
inline constexpr size_t kBookLineMaxBytes = 239;
// A board subject or line is sent with a length byte of (bytes + 1), so it holds at most this many.
inline constexpr size_t kBoardTextMaxBytes = 254;
// The course map's gump coordinates less these give map coordinates.
inline constexpr int kCourseMapOffsetX = 24;
inline constexpr int kCourseMapOffsetY = 31;

// 0x00: u32 0xEDEDEDED; u16 0xFFFF; u16 0xFFFF; byte 0; name[30]; client block[30]; byte
// appearance flags; 3 stat bytes; 3 (skill id, value) byte pairs; 5 x u16 appearance; byte game
// server index; byte start location index (255: no table); u32 character slot; u32 local IPv4;
// 2 x u16 further appearance values.
struct CCreateCharacterRequest {
    std::string_view name;
    ClientBlock clientBlock {};
    uint8_t appearanceFlags = 0;
    std::array<uint8_t, 3> stats {};
    std::array<uint8_t, 6> skills {}; // (skill id, value) x 3
    std::array<uint16_t, 5> appearance {};
    uint8_t serverIndex = 0;
    uint8_t startLocation = 255;
    uint32_t slot = 0;
    uint32_t localAddress = 0;
    std::array<uint16_t, 2> moreAppearance {};
};
bool BuildCreateCharacterMessage(std::span<uint8_t> buffer, const CCreateCharacterRequest& request);

// 0x01: u32 0xFFFFFFFF, sent when leaving the character list or the server.
struct DisconnectNoticeMessage {
    static constexpr uint8_t kId = 0x01;
};
bool BuildDisconnectNoticeMessage(std::span<uint8_t> buffer);
// 0x02: byte direction (0x80 running); byte sequence; u32 walk key.
bool BuildWalkRequestMessage(std::span<uint8_t> buffer, uint8_t direction, uint8_t sequence, uint32_t walkKey);
// 0x05: u32 serial of the mobile attacked.
bool BuildAttackRequestMessage(std::span<uint8_t> buffer, uint32_t serial);
// 0x06: u32 serial (double click).
bool BuildUseObjectMessage(std::span<uint8_t> buffer, uint32_t serial);
// 0x07: u32 item serial; u16 amount.
bool BuildPickUpItemMessage(std::span<uint8_t> buffer, uint32_t serial, uint16_t amount);
// 0x08: u32 item serial; u16 x; u16 y; byte z; u32 container serial.
bool BuildDropItemMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container);
// 0x09: u32 serial (single click).
bool BuildLookAtObjectMessage(std::span<uint8_t> buffer, uint32_t serial);
// 0x12 (var): byte command type; text + NUL.
bool BuildTextCommandMessage(std::span<uint8_t> buffer, uint8_t type, std::string_view text);
// 0x12 (var): byte 0xF7; text + NUL; u16 n; n bytes name (no NUL); u16 byte length; first
// 16-bit text with terminator, little-endian; u16 byte length; second 16-bit text with
// terminator, little-endian.
bool BuildHelpPageCommandMessage(std::span<uint8_t> buffer, std::string_view text, std::string_view name,
    std::u16string_view first, std::u16string_view second);
// 0x13: u32 item serial; byte layer; u32 mobile serial.
bool BuildWearItemMessage(std::span<uint8_t> buffer, uint32_t item, uint8_t layer, uint32_t mobile);
// 0x22: byte 0; byte 0.
bool BuildResyncRequestMessage(std::span<uint8_t> buffer);
// 0x2C: byte choice.
bool BuildDeathChoiceMessage(std::span<uint8_t> buffer, uint8_t choice);
// 0x34: u32 0xEDEDEDED; byte request type (4 status, 5 paperdoll/desktop); u32 serial.
bool BuildStatusRequestMessage(std::span<uint8_t> buffer, uint8_t type, uint32_t serial);

// 0x3B (var): u32 vendor serial; byte flag; per entry byte layer, u32 item serial, u16 amount.
struct CBuyEntry {
    uint8_t layer = 0;
    uint32_t serial = 0;
    uint16_t amount = 0;
};
bool BuildBuyItemsMessage(std::span<uint8_t> buffer, uint32_t vendor, uint8_t flag, std::span<const CBuyEntry> entries);

// 0x56: u32 map serial; byte action; byte pin; u16 x - 24; u16 y - 31. The server sends the same
// layout to apply its own edits (HandleCourseMapPlotMessage).
struct CourseMapPlotMessage {
    static constexpr uint8_t kId = 0x56;
};
bool BuildCourseMapPlotMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint8_t action, uint8_t pin, int gumpX, int gumpY);
// 0x5D: u32 0xEDEDEDED; name[30]; client block[30]; u32 character slot; u32 local IPv4.
bool BuildPlayCharacterMessage(std::span<uint8_t> buffer, std::string_view name, const ClientBlock& clientBlock,
    uint32_t slot, uint32_t localAddress);
// 0x66 (var): u32 book serial; u16 1; u16 page; u16 0xFFFF.
bool BuildBookPageRequestMessage(std::span<uint8_t> buffer, uint32_t book, uint16_t page);
// 0x66 (var): u32 book serial; u16 1; u16 page; u16 line count n; n x UTF-8 line + NUL (each cut to
// 239 bytes at a character boundary).
bool BuildBookPageMessage(
    std::span<uint8_t> buffer, uint32_t book, uint16_t page, std::span<const std::u16string_view> lines);
// 0x6C: byte target type; u32 cursor id; byte target flags; u32 serial; u16 x; u16 y; u16 z;
// u16 graphic.
bool BuildTargetResponseMessage(std::span<uint8_t> buffer, uint8_t type, uint32_t cursorId, uint8_t flags,
    uint32_t serial, uint16_t x, uint16_t y, uint16_t z, uint16_t graphic);

// The server's last targeting request, kept by the targeting code.
struct CTargetRequest {
    uint32_t cursorId = 0;
    uint8_t type = 0;
    uint8_t flags = 0;
};
// 0x6C cancel: byte 0; u32 cursor id; byte flags; u32 0; u16 0xFFFF; u16 0xFFFF; u16 0; u16 0.
// Sends it and clears the request's flags; leaving target mode is the caller's step.
void SendTargetCancel(CTargetRequest& request);

// What SendTargetObject needs of the picked world object.
enum class TargetObjectKind : uint8_t { Land, Dynamic, Static };
struct CTargetObject {
    TargetObjectKind kind = TargetObjectKind::Land;
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int16_t z = 0;
    bool isMobile = false;
    bool isPlayer = false;
};
// The last target remembered for the "last target" actions: kind 1 an object (serial), 2 a
// position (x, y), 3 a static (x, y, graphic); lastSerial is the last targeted serial.
struct CLastTarget {
    uint8_t kind = 0;
    uint32_t serial = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t graphic = 0;
    uint32_t lastSerial = 0;
};
// 0x6C answer for a picked object: land gives type 1, serial 0, graphic 0; a server object type 0
// with its serial and graphic; a static type 1, serial 0 and its graphic. Sends it, updates the
// last target and clears the request's flags. True when the current-target gump should be shown
// for the object (a mobile other than the player, not the last targeted serial); leaving target
// mode and showing that gump are the caller's steps.
bool SendTargetObject(CTargetRequest& request, const CTargetObject& object, CLastTarget& lastTarget);

// 0x6F (var, 17): byte action; u32 trade container serial; u32 value; u32 value; byte 0.
bool BuildSecureTradeMessage(
    std::span<uint8_t> buffer, uint8_t action, uint32_t container, uint32_t value1, uint32_t value2);
// 0x71 (var, 12): byte action; u32 board serial; u32 message serial.
bool BuildBulletinBoardRequestMessage(std::span<uint8_t> buffer, uint8_t action, uint32_t board, uint32_t message);
// 0x71 (var): byte action; u32 board serial (0 when the board is gone); u32 message replied to;
// subject as byte (bytes + 1) and UTF-8 + NUL, or a single byte 0 when empty; byte line count;
// per line byte (bytes + 1) and UTF-8 + NUL. Texts are cut to 254 bytes at a character boundary
// and at most 255 lines are sent.
bool BuildBulletinBoardPostMessage(std::span<uint8_t> buffer, uint8_t action, uint32_t board, uint32_t replyTo,
    std::u16string_view subject, std::span<const std::u16string_view> lines);
// 0x72: byte war flag; the three bytes of the last war mode message received.
bool BuildWarModeMessage(std::span<uint8_t> buffer, uint8_t warFlag, const std::array<uint8_t, 3>& lastBytes);
// 0x73: byte value (0 from the keep-alive).
bool BuildPingMessage(std::span<uint8_t> buffer, uint8_t value);
// 0x75: u32 serial; name[30].
bool BuildRenameMessage(std::span<uint8_t> buffer, uint32_t serial, std::string_view name);
// 0x7D: u32 menu serial; u16 menu id; u16 chosen index; u16 graphic; u16 hue.
bool BuildItemListMenuResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue);
// 0x80: account[30]; password[30]; byte value from the login step.
bool BuildAccountLoginMessage(
    std::span<uint8_t> buffer, std::string_view account, std::string_view password, uint8_t value);
// 0x83: password[30]; u32 character slot; u32 local IPv4.
bool BuildDeleteCharacterMessage(
    std::span<uint8_t> buffer, std::string_view password, uint32_t slot, uint32_t localAddress);
// 0x91: u32 seed (the redirect's key); account[30]; password[30].
bool BuildGameServerLoginMessage(
    std::span<uint8_t> buffer, uint32_t seed, std::string_view account, std::string_view password);
// 0x93: u32 book serial; byte 0; byte 0; u16 0; title[60]; author[30].
bool BuildBookHeaderMessage(std::span<uint8_t> buffer, uint32_t book, std::string_view title, std::string_view author);
// 0x95: u32 serial; u16 value from the request; u16 chosen hue.
bool BuildDyeResponseMessage(std::span<uint8_t> buffer, uint32_t serial, uint16_t value, uint16_t hue);
// 0x98 (var, 7): u32 serial.
bool BuildNameRequestMessage(std::span<uint8_t> buffer, uint32_t serial);
// 0x9A (var): u32 serial; u32 prompt id; u32 type; text + NUL.
bool BuildTextPromptResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint32_t promptId, uint32_t type, std::string_view text);
// 0x9B: byte kind; text[256] (at most 256 bytes, NUL-padded).
bool BuildHelpRequestMessage(std::span<uint8_t> buffer, uint8_t kind, std::string_view text);

// 0x9F (var): u32 vendor serial; u16 entry count; per entry u32 item serial, u16 amount.
struct CSellEntry {
    uint32_t serial = 0;
    uint16_t amount = 0;
};
bool BuildSellItemsMessage(std::span<uint8_t> buffer, uint32_t vendor, std::span<const CSellEntry> entries);

// 0xA0: u16 server index.
bool BuildSelectServerMessage(std::span<uint8_t> buffer, uint16_t index);
// 0xA7: u16 tip number; byte 1 or 0 (the tip window's two buttons).
bool BuildTipRequestMessage(std::span<uint8_t> buffer, uint16_t tip, uint8_t button);
// 0xAC (var): u32 serial; u16 query id; byte 1 or 0; u16 (text length + 1); text + NUL.
bool BuildStringQueryResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t queryId, uint8_t accepted, std::string_view text);
// 0xB6: u32 serial; byte 0; three letters of the language code.
bool BuildHelpTextRequestMessage(std::span<uint8_t> buffer, uint32_t serial, std::string_view language);
// 0xB8 (var, 8): byte 0; u32 serial of the character whose profile is wanted.
bool BuildProfileRequestMessage(std::span<uint8_t> buffer, uint32_t serial);
// 0xB8 (var): byte 1; u32 serial; u16 1; u16 unit count n; n big-endian units (no terminator).
bool BuildProfileUpdateMessage(std::span<uint8_t> buffer, uint32_t serial, std::u16string_view profile);
// 0xBD (var): the client version text with its NUL.
bool BuildClientVersionMessage(std::span<uint8_t> buffer, std::string_view version);
// 0xBF (var): u16 sub-command; the caller appends the rest.
bool BeginExtendedMessage(std::span<uint8_t> buffer, uint16_t subcommand);
// 0xBF 9 (var, 5): no payload.
void SendExtendedCommand9();
// 0xBF 0x0A (var, 5): no payload.
void SendExtendedCommand10();
// 0xBF 7 (var, 6): byte value from the quest pointer. Only with a primary connection.
void SendQuestArrowClick(uint8_t value);
// 0xBF 0x0C (var, 9): u32 serial. Only with a primary connection.
void SendCloseStatusCommand(uint32_t serial);
// 0xC2 (var): u32 serial; u32 prompt id; u32 type; 4 bytes language; 16-bit text, little-endian,
// without terminator.
bool BuildUnicodePromptResponseMessage(std::span<uint8_t> buffer, uint32_t serial, uint32_t promptId, uint32_t type,
    std::string_view language, std::u16string_view text);
// 0xCF: account[30]; password[30]; byte value; internet-game-room id[16].
bool BuildIgrAccountLoginMessage(std::span<uint8_t> buffer, std::string_view account, std::string_view password,
    uint8_t value, std::span<const uint8_t> igrId);
// 0xD4 (var): u32 book serial; byte 0; byte 0; u16 0; u16 (title length + 1); title + NUL;
// u16 (author length + 1); author + NUL.
bool BuildBookHeaderNewMessage(
    std::span<uint8_t> buffer, uint32_t book, std::string_view title, std::string_view author);

// One value of an encoded command. Type 0: byte 0, u32 value. Type 2: byte 2, u16 character
// count, the characters big-endian without terminator. Type 3: byte 3, u16 a, u16 b, byte c.
// Other types write nothing.
struct CEncodedValue {
    int type = 0;
    uint32_t value = 0;
    std::u16string_view text;
    uint16_t a = 0;
    uint16_t b = 0;
    uint8_t c = 0;
};
// 0xD7 (var): u32 serial; u16 command; the values; byte 0x0A.
bool BuildEncodedCommandMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t command, std::span<const CEncodedValue> values);
// 0xD9: the hardware report's 267 bytes after the id, gathered by the report's own code; a
// shorter report is zero-padded.
bool BuildHardwareReportMessage(std::span<uint8_t> buffer, std::span<const uint8_t> report);
