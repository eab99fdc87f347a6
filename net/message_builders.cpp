/*
 * Turns client actions such as walking, trading, targeting and logging in into byte messages for
 * the server. A builder starts with BeginMessage, which takes the id, then appends its fields in
 * wire order in an && chain, so the first append that fails stops the rest and its false becomes
 * the result. The helpers at the top shape texts: they cut at a NUL, pad, convert to UTF-8 or put
 * a length in front. The few Send functions fill a local buffer and pass it to SendGameMessage
 * only when the build succeeded. Finish one message before beginning the next, because
 * fixed-length messages share one write position.
 */
#include "net/message_builders.h"

#include <algorithm>
#include <string>

#include "app/text_utf.h"
#include "net/connection_registry.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"

namespace {

// Fills the u32 right after the id in 0x00, 0x5D and also 0x34, the status request, so a change
// here reaches beyond the login messages.
constexpr uint32_t kLoginMarker = 0xEDEDEDED;

// The text up to its first NUL: text fields come from NUL-padded buffers.
std::string_view UpToNul(std::string_view text)
{
    // With no NUL present the whole view is returned. The result is still a view, so it lives no
    // longer than the caller's text.
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

// Marks a variable-length message as not fitting (its length word 0), so the send path drops it:
// used when a field's own count could not state the text.
bool FailMessage(std::span<uint8_t> buffer)
{
    // 0x10000 is one more than a 16-bit length word can state, so the append cannot succeed
    // whatever the buffer's size. The null source relies on the writer refusing that size before
    // it reads a byte. BeginMessage must already have run, so that there is a message to mark.
    AppendBytes(buffer, nullptr, 0x10000);
    return false;
}

// A fixed-size text field: the text cut to the field, then zeros up to its size.
bool AppendTextField(std::span<uint8_t> buffer, std::string_view text, size_t fieldSize)
{
    // Cutting at the NUL first keeps leftover bytes behind it out of the field; the loop below
    // writes zeros in their place.
    text = UpToNul(text);
    // A text that fills the field gets no NUL: 30 bytes in a 30-byte name field leave nothing to
    // pad. The 3 bytes of "Bob" are followed by 27 zeros.
    const size_t count = std::min(text.size(), fieldSize);
    bool ok = AppendBytes(buffer, text.data(), count);
    for (size_t i = count; ok && i < fieldSize; ++i)
        ok = AppendByte(buffer, 0);
    return ok;
}

// An 8-bit text and its terminating NUL.
bool AppendCString(std::span<uint8_t> buffer, std::string_view text)
{
    // An inner NUL would end the text early for the reader and leave the remaining bytes to be
    // taken for the next field.
    text = UpToNul(text);
    return AppendBytes(buffer, text.data(), text.size()) && AppendByte(buffer, 0);
}

// The UTF-8 form of a 16-bit text, cut to at most maxBytes without splitting a character.
std::string Utf8Cut(std::u16string_view text, size_t maxBytes)
{
    std::string utf8 = Utf16ToUtf8(text);
    // Being longer than maxBytes is also what makes utf8[maxBytes] a valid index for the loop
    // below.
    if (utf8.size() > maxBytes) {
        // end is the first byte to drop. With maxBytes 254 and a two-byte character at 253 and
        // 254, byte 254 is a continuation byte, so end steps back to 253 and the whole character
        // goes. If byte 254 starts a character, nothing moves and all 254 bytes stay.
        size_t end = maxBytes;
        // Step back over continuation bytes to the start of the character that does not fit.
        while (end > 0 && (static_cast<uint8_t>(utf8[end]) & 0xC0) == 0x80)
            --end;
        utf8.resize(end);
    }
    // A NUL inside the text would end it early on the other side; cut there instead.
    const size_t nul = utf8.find('\0');
    // Doing this here, and not leaving it to AppendCString, makes the returned size equal the
    // bytes later written. AppendBoardText sends that size ahead of the text.
    if (nul != std::string::npos)
        utf8.resize(nul);
    return utf8;
}

// A 16-bit text with its terminator, little-endian, preceded by its byte length.
bool AppendCountedWideText(std::span<uint8_t> buffer, std::u16string_view text)
{
    // The count includes the terminator, so an empty text sends length 2 and one zero unit. The
    // longest text that passes has 32766 units, or 65534 bytes; one more unit gives 65536, which
    // the u16 cannot hold, and the message is failed, not shortened.
    const size_t bytes = 2 * (text.size() + 1);
    if (bytes > 0xFFFF)
        return FailMessage(buffer);
    const char16_t terminator = 0;
    return AppendUInt16(buffer, static_cast<uint16_t>(bytes)) && AppendWideChars(buffer, text.data(), text.size())
        && AppendWideChars(buffer, &terminator, 1);
}

// A board text: byte (bytes + 1) and the UTF-8 text with its NUL.
bool AppendBoardText(std::span<uint8_t> buffer, std::u16string_view text)
{
    // The limit of 254 keeps size + 1 within one byte: a full text sends 255, an empty one sends 1
    // and a lone NUL.
    const std::string utf8 = Utf8Cut(text, kBoardTextMaxBytes);
    return AppendByte(buffer, static_cast<uint8_t>(utf8.size() + 1)) && AppendCString(buffer, utf8);
}

// Also serves as the opening of longer messages: callers append further fields after it. The u32
// is whatever the layout puts first, which can be kLoginMarker or the login seed as well as an
// object's serial.
bool BuildSerialOnly(std::span<uint8_t> buffer, uint8_t id, uint32_t serial)
{
    return BeginMessage(buffer, id) && AppendUInt32(buffer, serial);
}

} // namespace

// The fields add up to 104 bytes with the id. They have to be appended in exactly this order, as
// nothing on the wire names them. The appearance values go out in two groups, five before the
// server index and two after the local address.
bool BuildCreateCharacterMessage(std::span<uint8_t> buffer, const CCreateCharacterRequest& r)
{
    bool ok = BeginMessage(buffer, 0x00) && AppendUInt32(buffer, kLoginMarker) && AppendUInt16(buffer, 0xFFFF)
        && AppendUInt16(buffer, 0xFFFF) && AppendByte(buffer, 0) && AppendTextField(buffer, r.name, kNameFieldSize)
        && AppendBytes(buffer, r.clientBlock.data(), r.clientBlock.size()) && AppendByte(buffer, r.appearanceFlags)
        && AppendBytes(buffer, r.stats.data(), r.stats.size()) && AppendBytes(buffer, r.skills.data(), r.skills.size());
    // Testing ok first means no value is appended after an earlier failure, so a later append
    // cannot turn the result back to true.
    for (uint16_t value : r.appearance)
        ok = ok && AppendUInt16(buffer, value);
    ok = ok && AppendByte(buffer, r.serverIndex) && AppendByte(buffer, r.startLocation) && AppendUInt32(buffer, r.slot)
        && AppendUInt32(buffer, r.localAddress);
    for (uint16_t value : r.moreAppearance)
        ok = ok && AppendUInt16(buffer, value);
    return ok;
}

bool BuildDisconnectNoticeMessage(std::span<uint8_t> buffer)
{
    return BuildSerialOnly(buffer, DisconnectNoticeMessage::kId, 0xFFFFFFFF);
}

bool BuildWalkRequestMessage(std::span<uint8_t> buffer, uint8_t direction, uint8_t sequence, uint32_t walkKey)
{
    return BeginMessage(buffer, 0x02) && AppendByte(buffer, direction) && AppendByte(buffer, sequence)
        && AppendUInt32(buffer, walkKey);
}

bool BuildAttackRequestMessage(std::span<uint8_t> buffer, uint32_t serial)
{
    return BuildSerialOnly(buffer, 0x05, serial);
}

bool BuildUseObjectMessage(std::span<uint8_t> buffer, uint32_t serial) { return BuildSerialOnly(buffer, 0x06, serial); }

bool BuildPickUpItemMessage(std::span<uint8_t> buffer, uint32_t serial, uint16_t amount)
{
    return BuildSerialOnly(buffer, 0x07, serial) && AppendUInt16(buffer, amount);
}

// With the id this makes 14 bytes. z travels as one raw byte, so a caller holding a signed height
// passes its two's complement form, for instance 0xFB for -5.
bool BuildDropItemMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t x, uint16_t y, uint8_t z, uint32_t container)
{
    return BuildSerialOnly(buffer, 0x08, serial) && AppendUInt16(buffer, x) && AppendUInt16(buffer, y)
        && AppendByte(buffer, z) && AppendUInt32(buffer, container);
}

bool BuildLookAtObjectMessage(std::span<uint8_t> buffer, uint32_t serial)
{
    return BuildSerialOnly(buffer, 0x09, serial);
}

bool BuildTextCommandMessage(std::span<uint8_t> buffer, uint8_t type, std::string_view text)
{
    return BeginMessage(buffer, 0x12) && AppendByte(buffer, type) && AppendCString(buffer, text);
}

// Shares id 0x12 with BuildTextCommandMessage, and the type byte 0xF7 sets it apart. The three
// texts after the command text carry their own lengths. An overlong name is cut, while an overlong
// wide text fails the whole message.
bool BuildHelpPageCommandMessage(std::span<uint8_t> buffer, std::string_view text, std::string_view name,
    std::u16string_view first, std::u16string_view second)
{
    // The cap keeps the count word equal to the bytes that follow it. The name is not cut at a NUL
    // here: its count, not a terminator, tells where it ends.
    name = name.substr(0, std::min<size_t>(name.size(), 0xFFFF));
    return BeginMessage(buffer, 0x12) && AppendByte(buffer, 0xF7) && AppendCString(buffer, text)
        && AppendUInt16(buffer, static_cast<uint16_t>(name.size())) && AppendBytes(buffer, name.data(), name.size())
        && AppendCountedWideText(buffer, first) && AppendCountedWideText(buffer, second);
}

bool BuildWearItemMessage(std::span<uint8_t> buffer, uint32_t item, uint8_t layer, uint32_t mobile)
{
    return BuildSerialOnly(buffer, 0x13, item) && AppendByte(buffer, layer) && AppendUInt32(buffer, mobile);
}

bool BuildResyncRequestMessage(std::span<uint8_t> buffer)
{
    return BeginMessage(buffer, 0x22) && AppendByte(buffer, 0) && AppendByte(buffer, 0);
}

bool BuildDeathChoiceMessage(std::span<uint8_t> buffer, uint8_t choice)
{
    return BeginMessage(buffer, 0x2C) && AppendByte(buffer, choice);
}

bool BuildStatusRequestMessage(std::span<uint8_t> buffer, uint8_t type, uint32_t serial)
{
    return BuildSerialOnly(buffer, 0x34, kLoginMarker) && AppendByte(buffer, type) && AppendUInt32(buffer, serial);
}

// No entry count is sent, so the number of entries follows from the message length. Id, length,
// vendor and flag take 8 bytes and an entry takes 7, so two entries make 22 bytes.
bool BuildBuyItemsMessage(std::span<uint8_t> buffer, uint32_t vendor, uint8_t flag, std::span<const CBuyEntry> entries)
{
    bool ok = BuildSerialOnly(buffer, 0x3B, vendor) && AppendByte(buffer, flag);
    for (const CBuyEntry& entry : entries)
        ok = ok && AppendByte(buffer, entry.layer) && AppendUInt32(buffer, entry.serial)
            && AppendUInt16(buffer, entry.amount);
    return ok;
}

// Takes positions inside the gump and sends map positions: 124, 131 goes out as 100, 100. The
// difference is cast to u16, so a position left of or above the map wraps: gumpX 10 gives -14,
// sent as 65522.
bool BuildCourseMapPlotMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint8_t action, uint8_t pin, int gumpX, int gumpY)
{
    return BuildSerialOnly(buffer, CourseMapPlotMessage::kId, serial) && AppendByte(buffer, action) && AppendByte(buffer, pin)
        && AppendUInt16(buffer, static_cast<uint16_t>(gumpX - kCourseMapOffsetX))
        && AppendUInt16(buffer, static_cast<uint16_t>(gumpY - kCourseMapOffsetY));
}

bool BuildPlayCharacterMessage(std::span<uint8_t> buffer, std::string_view name, const ClientBlock& clientBlock,
    uint32_t slot, uint32_t localAddress)
{
    return BuildSerialOnly(buffer, 0x5D, kLoginMarker) && AppendTextField(buffer, name, kNameFieldSize)
        && AppendBytes(buffer, clientBlock.data(), clientBlock.size()) && AppendUInt32(buffer, slot)
        && AppendUInt32(buffer, localAddress);
}

// Shares id 0x66 with BuildBookPageMessage. The 0xFFFF stands where that message has its line
// count, which is how a request differs from page contents.
bool BuildBookPageRequestMessage(std::span<uint8_t> buffer, uint32_t book, uint16_t page)
{
    return BuildSerialOnly(buffer, 0x66, book) && AppendUInt16(buffer, 1) && AppendUInt16(buffer, page)
        && AppendUInt16(buffer, 0xFFFF);
}

bool BuildBookPageMessage(
    std::span<uint8_t> buffer, uint32_t book, uint16_t page, std::span<const std::u16string_view> lines)
{
    // The count goes out before the lines, so both the word and the loop use the capped value. An
    // empty line still sends its NUL and so keeps its place on the page.
    const size_t count = std::min<size_t>(lines.size(), 0xFFFF);
    bool ok = BuildSerialOnly(buffer, 0x66, book) && AppendUInt16(buffer, 1) && AppendUInt16(buffer, page)
        && AppendUInt16(buffer, static_cast<uint16_t>(count));
    for (size_t i = 0; ok && i < count; ++i)
        ok = AppendCString(buffer, Utf8Cut(lines[i], kBookLineMaxBytes));
    return ok;
}

bool BuildTargetResponseMessage(std::span<uint8_t> buffer, uint8_t type, uint32_t cursorId, uint8_t flags,
    uint32_t serial, uint16_t x, uint16_t y, uint16_t z, uint16_t graphic)
{
    return BeginMessage(buffer, 0x6C) && AppendByte(buffer, type) && AppendUInt32(buffer, cursorId)
        && AppendByte(buffer, flags) && AppendUInt32(buffer, serial) && AppendUInt16(buffer, x)
        && AppendUInt16(buffer, y) && AppendUInt16(buffer, z) && AppendUInt16(buffer, graphic);
}

void SendTargetCancel(CTargetRequest& request)
{
    // Exactly the size of 0x6C: id 1, type 1, cursor id 4, flags 1, serial 4 and four u16 fields,
    // 19 bytes in all.
    std::array<uint8_t, 19> buffer {};
    if (BuildTargetResponseMessage(buffer, 0, request.cursorId, request.flags, 0, 0xFFFF, 0xFFFF, 0, 0))
        SendGameMessage(buffer);
    // Cleared after the build, which still needs the old flags, and cleared even when the build
    // fails. The cursor id stays as it was.
    request.flags = 0;
}

// The switch does two jobs for a kind of object: it picks the type, serial and graphic for the
// answer and records the target in lastTarget. Only the lastTarget fields that belong to the new
// kind are written, the others keep older values, so readers must look at kind first.
bool SendTargetObject(CTargetRequest& request, const CTargetObject& object, CLastTarget& lastTarget)
{
    // These defaults are the land answer. The other cases change only what differs, so a graphic
    // set on a land object is not sent.
    uint8_t type = 1;
    uint32_t serial = 0;
    uint16_t graphic = 0;
    bool showCurrentTarget = false;
    switch (object.kind) {
    case TargetObjectKind::Land:
        lastTarget.kind = 2;
        lastTarget.x = object.x;
        lastTarget.y = object.y;
        break;
    case TargetObjectKind::Dynamic:
        type = 0;
        serial = object.serial;
        graphic = object.graphic;
        // Targeting the player leaves lastSerial alone, though kind and serial below do record the
        // player. Picking mobile A, then the player, then A again therefore does not ask for the
        // gump a second time.
        if (!object.isPlayer) {
            // Must come before the next line: once lastSerial holds this object's serial, the
            // comparison would always come out false.
            showCurrentTarget = object.isMobile && object.serial != lastTarget.lastSerial;
            lastTarget.lastSerial = object.serial;
        }
        lastTarget.kind = 1;
        lastTarget.serial = object.serial;
        break;
    case TargetObjectKind::Static:
        graphic = object.graphic;
        lastTarget.kind = 3;
        lastTarget.x = object.x;
        lastTarget.y = object.y;
        lastTarget.graphic = object.graphic;
        break;
    }
    std::array<uint8_t, 19> buffer {};
    // z is signed in the object and a u16 on the wire; the cast keeps its bits, so -5 goes out as
    // 0xFFFB.
    if (BuildTargetResponseMessage(buffer, type, request.cursorId, request.flags, serial, object.x, object.y,
            static_cast<uint16_t>(object.z), graphic))
        SendGameMessage(buffer);
    request.flags = 0;
    return showCurrentTarget;
}

bool BuildSecureTradeMessage(
    std::span<uint8_t> buffer, uint8_t action, uint32_t container, uint32_t value1, uint32_t value2)
{
    return BeginMessage(buffer, 0x6F) && AppendByte(buffer, action) && AppendUInt32(buffer, container)
        && AppendUInt32(buffer, value1) && AppendUInt32(buffer, value2) && AppendByte(buffer, 0);
}

bool BuildBulletinBoardRequestMessage(std::span<uint8_t> buffer, uint8_t action, uint32_t board, uint32_t message)
{
    return BeginMessage(buffer, 0x71) && AppendByte(buffer, action) && AppendUInt32(buffer, board)
        && AppendUInt32(buffer, message);
}

// Shares id 0x71 with BuildBulletinBoardRequestMessage; the fields from the subject onwards are
// what this one adds.
bool BuildBulletinBoardPostMessage(std::span<uint8_t> buffer, uint8_t action, uint32_t board, uint32_t replyTo,
    std::u16string_view subject, std::span<const std::u16string_view> lines)
{
    bool ok = BeginMessage(buffer, 0x71) && AppendByte(buffer, action) && AppendUInt32(buffer, board)
        && AppendUInt32(buffer, replyTo);
    // An empty subject is a single 0 byte, while an empty line in the loop below goes through
    // AppendBoardText and becomes 1 and a NUL.
    ok = ok && (subject.empty() ? AppendByte(buffer, 0) : AppendBoardText(buffer, subject));
    // The count is one byte, so lines past 255 are left out. Without the cap, 256 lines would
    // announce 0 and the line data would follow unexplained.
    const size_t count = std::min<size_t>(lines.size(), 0xFF);
    ok = ok && AppendByte(buffer, static_cast<uint8_t>(count));
    for (size_t i = 0; ok && i < count; ++i)
        ok = AppendBoardText(buffer, lines[i]);
    return ok;
}

bool BuildWarModeMessage(std::span<uint8_t> buffer, uint8_t warFlag, const std::array<uint8_t, 3>& lastBytes)
{
    return BeginMessage(buffer, 0x72) && AppendByte(buffer, warFlag)
        && AppendBytes(buffer, lastBytes.data(), lastBytes.size());
}

bool BuildPingMessage(std::span<uint8_t> buffer, uint8_t value)
{
    return BeginMessage(buffer, 0x73) && AppendByte(buffer, value);
}

bool BuildRenameMessage(std::span<uint8_t> buffer, uint32_t serial, std::string_view name)
{
    return BuildSerialOnly(buffer, 0x75, serial) && AppendTextField(buffer, name, kNameFieldSize);
}

bool BuildItemListMenuResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t menuId, uint16_t index, uint16_t graphic, uint16_t hue)
{
    return BuildSerialOnly(buffer, 0x7D, serial) && AppendUInt16(buffer, menuId) && AppendUInt16(buffer, index)
        && AppendUInt16(buffer, graphic) && AppendUInt16(buffer, hue);
}

bool BuildAccountLoginMessage(
    std::span<uint8_t> buffer, std::string_view account, std::string_view password, uint8_t value)
{
    return BeginMessage(buffer, 0x80) && AppendTextField(buffer, account, kNameFieldSize)
        && AppendTextField(buffer, password, kNameFieldSize) && AppendByte(buffer, value);
}

bool BuildDeleteCharacterMessage(
    std::span<uint8_t> buffer, std::string_view password, uint32_t slot, uint32_t localAddress)
{
    return BeginMessage(buffer, 0x83) && AppendTextField(buffer, password, kNameFieldSize) && AppendUInt32(buffer, slot)
        && AppendUInt32(buffer, localAddress);
}

// The seed takes the u32 slot after the id, so BuildSerialOnly can write it although it is no
// object serial.
bool BuildGameServerLoginMessage(
    std::span<uint8_t> buffer, uint32_t seed, std::string_view account, std::string_view password)
{
    return BuildSerialOnly(buffer, 0x91, seed) && AppendTextField(buffer, account, kNameFieldSize)
        && AppendTextField(buffer, password, kNameFieldSize);
}

// Title and author sit in fixed fields here and are cut to 60 and 30 bytes.
// BuildBookHeaderNewMessage sends the same data with lengths instead of fixed fields.
bool BuildBookHeaderMessage(std::span<uint8_t> buffer, uint32_t book, std::string_view title, std::string_view author)
{
    return BuildSerialOnly(buffer, 0x93, book) && AppendByte(buffer, 0) && AppendByte(buffer, 0)
        && AppendUInt16(buffer, 0) && AppendTextField(buffer, title, kBookTitleFieldSize)
        && AppendTextField(buffer, author, kNameFieldSize);
}

bool BuildDyeResponseMessage(std::span<uint8_t> buffer, uint32_t serial, uint16_t value, uint16_t hue)
{
    return BuildSerialOnly(buffer, 0x95, serial) && AppendUInt16(buffer, value) && AppendUInt16(buffer, hue);
}

bool BuildNameRequestMessage(std::span<uint8_t> buffer, uint32_t serial)
{
    return BuildSerialOnly(buffer, 0x98, serial);
}

bool BuildTextPromptResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint32_t promptId, uint32_t type, std::string_view text)
{
    return BuildSerialOnly(buffer, 0x9A, serial) && AppendUInt32(buffer, promptId) && AppendUInt32(buffer, type)
        && AppendCString(buffer, text);
}

bool BuildHelpRequestMessage(std::span<uint8_t> buffer, uint8_t kind, std::string_view text)
{
    return BeginMessage(buffer, 0x9B) && AppendByte(buffer, kind) && AppendTextField(buffer, text, kHelpTextFieldSize);
}

// Unlike the buy message this one states its entry count, so the word and the loop share one
// capped value.
bool BuildSellItemsMessage(std::span<uint8_t> buffer, uint32_t vendor, std::span<const CSellEntry> entries)
{
    const size_t count = std::min<size_t>(entries.size(), 0xFFFF);
    bool ok = BuildSerialOnly(buffer, 0x9F, vendor) && AppendUInt16(buffer, static_cast<uint16_t>(count));
    for (size_t i = 0; ok && i < count; ++i)
        ok = AppendUInt32(buffer, entries[i].serial) && AppendUInt16(buffer, entries[i].amount);
    return ok;
}

bool BuildSelectServerMessage(std::span<uint8_t> buffer, uint16_t index)
{
    return BeginMessage(buffer, 0xA0) && AppendUInt16(buffer, index);
}

bool BuildTipRequestMessage(std::span<uint8_t> buffer, uint16_t tip, uint8_t button)
{
    return BeginMessage(buffer, 0xA7) && AppendUInt16(buffer, tip) && AppendByte(buffer, button);
}

bool BuildStringQueryResponseMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t queryId, uint8_t accepted, std::string_view text)
{
    // Measured after the cut so that the count below matches what AppendCString writes, as that
    // cuts at the NUL too.
    text = UpToNul(text);
    // The test is >= because the count includes the NUL: 65534 bytes send 65535, while 65535 bytes
    // would wrap the count to 0.
    if (text.size() >= 0xFFFF) {
        // Its count word could not state it; the message cannot be sent whole.
        return BeginMessage(buffer, 0xAC) && FailMessage(buffer);
    }
    return BuildSerialOnly(buffer, 0xAC, serial) && AppendUInt16(buffer, queryId) && AppendByte(buffer, accepted)
        && AppendUInt16(buffer, static_cast<uint16_t>(text.size() + 1)) && AppendCString(buffer, text);
}

// The language field is 3 bytes here and 4 in BuildUnicodePromptResponseMessage, so a three-letter
// code has no NUL in this message but gets one there.
bool BuildHelpTextRequestMessage(std::span<uint8_t> buffer, uint32_t serial, std::string_view language)
{
    return BuildSerialOnly(buffer, 0xB6, serial) && AppendByte(buffer, 0) && AppendTextField(buffer, language, 3);
}

bool BuildProfileRequestMessage(std::span<uint8_t> buffer, uint32_t serial)
{
    return BeginMessage(buffer, 0xB8) && AppendByte(buffer, 0) && AppendUInt32(buffer, serial);
}

bool BuildProfileUpdateMessage(std::span<uint8_t> buffer, uint32_t serial, std::u16string_view profile)
{
    // Keeps the unit count from wrapping. The message's own 16-bit length runs out sooner: 12
    // bytes come before the text, which leaves room for 32761 units. NULs inside the profile are
    // sent, as the count alone marks its end.
    if (profile.size() > 0xFFFF)
        return BeginMessage(buffer, 0xB8) && FailMessage(buffer);
    return BeginMessage(buffer, 0xB8) && AppendByte(buffer, 1) && AppendUInt32(buffer, serial)
        && AppendUInt16(buffer, 1) && AppendUInt16(buffer, static_cast<uint16_t>(profile.size()))
        && AppendWideCharsBigEndian(buffer, profile.data(), profile.size());
}

bool BuildClientVersionMessage(std::span<uint8_t> buffer, std::string_view version)
{
    return BeginMessage(buffer, 0xBD) && AppendBytes(buffer, version.data(), version.size()) && AppendByte(buffer, 0);
}

// Writes 5 bytes: id, length word and sub-command. A caller's buffer needs that plus its payload,
// as the 5, 6 and 9-byte arrays below show.
bool BeginExtendedMessage(std::span<uint8_t> buffer, uint16_t subcommand)
{
    return BeginMessage(buffer, 0xBF) && AppendUInt16(buffer, subcommand);
}

void SendExtendedCommand9()
{
    std::array<uint8_t, 5> buffer {};
    if (BeginExtendedMessage(buffer, 9))
        SendGameMessage(buffer);
}

void SendExtendedCommand10()
{
    std::array<uint8_t, 5> buffer {};
    if (BeginExtendedMessage(buffer, 0x0A))
        SendGameMessage(buffer);
}

void SendQuestArrowClick(uint8_t value)
{
    // Tested before anything is built, so a click with no connection does nothing at all.
    if (!CurrentGameConnection())
        return;
    std::array<uint8_t, 6> buffer {};
    if (BeginExtendedMessage(buffer, 7) && AppendByte(buffer, value))
        SendGameMessage(buffer);
}

void SendCloseStatusCommand(uint32_t serial)
{
    if (!CurrentGameConnection())
        return;
    std::array<uint8_t, 9> buffer {};
    if (BeginExtendedMessage(buffer, 0x0C) && AppendUInt32(buffer, serial))
        SendGameMessage(buffer);
}

// The text has neither count nor terminator, so its end is the end of the message and nothing may
// be appended after it.
bool BuildUnicodePromptResponseMessage(std::span<uint8_t> buffer, uint32_t serial, uint32_t promptId, uint32_t type,
    std::string_view language, std::u16string_view text)
{
    return BuildSerialOnly(buffer, 0xC2, serial) && AppendUInt32(buffer, promptId) && AppendUInt32(buffer, type)
        && AppendTextField(buffer, language, 4) && AppendWideChars(buffer, text.data(), text.size());
}

bool BuildIgrAccountLoginMessage(std::span<uint8_t> buffer, std::string_view account, std::string_view password,
    uint8_t value, std::span<const uint8_t> igrId)
{
    // The id is raw bytes, so it is copied and padded here instead of through AppendTextField,
    // which would stop at the first zero byte in it.
    const size_t count = std::min(igrId.size(), kIgrIdFieldSize);
    bool ok = BeginMessage(buffer, 0xCF) && AppendTextField(buffer, account, kNameFieldSize)
        && AppendTextField(buffer, password, kNameFieldSize) && AppendByte(buffer, value)
        && AppendBytes(buffer, igrId.data(), count);
    for (size_t i = count; ok && i < kIgrIdFieldSize; ++i)
        ok = AppendByte(buffer, 0);
    return ok;
}

bool BuildBookHeaderNewMessage(
    std::span<uint8_t> buffer, uint32_t book, std::string_view title, std::string_view author)
{
    title = UpToNul(title);
    author = UpToNul(author);
    // Both lengths are checked before the message is laid out. Each count includes its NUL, so
    // 65534 bytes is the most a u16 can state.
    if (title.size() >= 0xFFFF || author.size() >= 0xFFFF) {
        return BeginMessage(buffer, 0xD4) && FailMessage(buffer);
    }
    return BuildSerialOnly(buffer, 0xD4, book) && AppendByte(buffer, 0) && AppendByte(buffer, 0)
        && AppendUInt16(buffer, 0) && AppendUInt16(buffer, static_cast<uint16_t>(title.size() + 1))
        && AppendCString(buffer, title) && AppendUInt16(buffer, static_cast<uint16_t>(author.size() + 1))
        && AppendCString(buffer, author);
}

// Writes a tag byte before each value it knows and a closing 0x0A, which is none of the tags 0, 2
// and 3. With no values the message is just serial, command and 0x0A, 10 bytes in all.
bool BuildEncodedCommandMessage(
    std::span<uint8_t> buffer, uint32_t serial, uint16_t command, std::span<const CEncodedValue> values)
{
    bool ok = BuildSerialOnly(buffer, 0xD7, serial) && AppendUInt16(buffer, command);
    for (const CEncodedValue& v : values) {
        if (!ok)
            break;
        switch (v.type) {
        case 0:
            ok = AppendByte(buffer, 0) && AppendUInt32(buffer, v.value);
            break;
        case 2: {
            // A text past 65535 units is cut, not refused, so that the count still matches the
            // units behind it.
            const size_t count = std::min<size_t>(v.text.size(), 0xFFFF);
            ok = AppendByte(buffer, 2) && AppendUInt16(buffer, static_cast<uint16_t>(count))
                && AppendWideCharsBigEndian(buffer, v.text.data(), count);
            break;
        }
        case 3:
            ok = AppendByte(buffer, 3) && AppendUInt16(buffer, v.a) && AppendUInt16(buffer, v.b)
                && AppendByte(buffer, v.c);
            break;
        // An unknown type leaves ok true and adds no bytes, so the values after it are still
        // written.
        default:
            break;
        }
    }
    return ok && AppendByte(buffer, 0x0A);
}

bool BuildHardwareReportMessage(std::span<uint8_t> buffer, std::span<const uint8_t> report)
{
    // The table length less the id: whatever the report holds beyond it has no place on the wire.
    constexpr size_t kReportBytes = 267;
    // A short report needs no padding loop: BeginMessage has already zero-filled this fixed-length
    // message, so 200 report bytes leave the last 67 at zero.
    const size_t count = std::min(report.size(), kReportBytes);
    return BeginMessage(buffer, 0xD9) && AppendBytes(buffer, report.data(), count);
}
