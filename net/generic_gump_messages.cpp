/*
 * Turns gump messages into open gumps and property list messages into cache entries. The plain and
 * the packed gump message differ in how they obtain the layout and the lines; after that both go
 * through SplitGumpTextLines, LayoutText and ShowGenericGump. Blocks that are cut or do not unpack
 * drop the message, whereas missing lines are reported and the gump still opens. A property list
 * is cleared, refilled entry by entry and then announced, and that order must hold.
 */
#include "net/generic_gump_messages.h"

#include <string_view>

#include <zlib.h>

#include "app/options.h"
#include "app/report.h"
#include "app/wide_string.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gump/property_cache.h"
#include "gumps/social/generic_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"

namespace {

// Hue and font of the property texts echoed to the player when verbose diagnostics are on.
constexpr int kVerboseHue = 33;
constexpr int kVerboseFont = 3;
// Argument texts of 1024 bytes or more keep their first 512 units, of which 511 are used.
constexpr size_t kLongArgumentBytes = 1024;

// The caller must pass at least four bytes, since nothing is checked here. The casts come before
// the shifts because a byte would otherwise be promoted to a signed int, and a shift by 24 could
// reach its sign bit.
uint32_t BigEndian32(std::span<const uint8_t> bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

// The layout text: up to its first NUL, or the end of its data.
std::string_view LayoutText(std::span<const uint8_t> bytes)
{
    // The view owns nothing, so the bytes must stay alive for as long as the text is used.
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Without a NUL, find returns npos, and the minimum turns that into the full length.
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

// A gump pushed out by the bound goes as a right click closes it: its server hears button 0.
void CloseLikeThePlayer(CGump* window)
{
    // The reply needs the live gump and so precedes the delete. The cast relies on this closer
    // being registered for CGenericGump windows, as ShowGenericGump does.
    static_cast<CGenericGump*>(window)->SendReply(0);
    delete window;
}

void ShowGenericGump(uint32_t serial, uint32_t type, uint32_t x, uint32_t y, std::string_view layout,
    const std::vector<std::u16string>& lines)
{
    // A gump sent again under the serial and type of an open one is its new state: the old one goes
    // without a reply, since the server waits for the new one's.
    const uint64_t key = uint64_t(serial) << 32 | type;
    // The key has the serial in its upper 32 bits and the type in its lower ones: serial 0x10 with
    // type 2 gives 0x1000000002. Two types under one serial can thus be open together.
    if (CGump* open = FindServerWindow(ServerWindowKind::kGenericGump, key))
        delete open;
    // The gump files itself among the top-level gumps.
    auto* gump = new CGenericGump(static_cast<int32_t>(x), static_cast<int32_t>(y), layout, lines, serial, type);
    AdmitServerWindow(ServerWindowKind::kGenericGump, key, gump, CloseLikeThePlayer);
}

} // namespace

std::optional<UnpackedText> UnpackZlibText(std::span<const uint8_t> block)
{
    // Four bytes hold no more than the length prefix. The result is a success with present false,
    // which the packed gump handler accepts for the lines but not for the layout.
    if (block.size() <= 4)
        return UnpackedText {};
    const uint32_t claimed = BigEndian32(block);
    // Checked before the buffer is sized, so a message cannot make the client allocate more than 1
    // MiB here.
    if (claimed > kMaxUnpackedGumpBytes)
        return std::nullopt;
    UnpackedText out;
    // At least one byte, so that zlib gets a real pointer even for a claimed size of 0; the length
    // passed to it is still the claimed one.
    out.bytes.resize(std::max<uint32_t>(claimed, 1));
    uLongf length = claimed;
    const int result = uncompress(out.bytes.data(), &length, block.data() + 4, static_cast<uLong>(block.size() - 4));
    if (result != Z_OK)
        return std::nullopt;
    // A block that claimed more than it holds gives what it holds.
    out.bytes.resize(length);
    out.present = true;
    return out;
}

// The bytes 00 02 00 48 00 69 with a count of 1 give the single line "Hi".
std::vector<std::u16string> SplitGumpTextLines(uint32_t count, std::span<const uint8_t> data)
{
    std::vector<std::u16string> lines;
    size_t at = 0;
    while (lines.size() < count && at + 2 <= data.size()) {
        const size_t units = (size_t(data[at]) << 8) | data[at + 1];
        at += 2;
        // The loop condition keeps at within the data, so the subtraction cannot wrap. A line that
        // is cut short is left out entirely.
        if (data.size() - at < 2 * units)
            break;
        std::u16string line;
        line.reserve(units);
        for (size_t i = 0; i < units; ++i) {
            const char16_t unit = static_cast<char16_t>((data[at + 2 * i] << 8) | data[at + 2 * i + 1]);
            if (unit == 0)
                break;
            line.push_back(unit);
        }
        // Advances by the full stated length even when a zero unit ended the text early; otherwise
        // the next length would be read from the middle of this line.
        at += 2 * units;
        lines.push_back(std::move(line));
    }
    return lines;
}

void HandleGenericGumpMessage(std::span<const uint8_t> message)
{
    // The message's faults, the gump's layout commands and markup among them, make one error line.
    SingleErrorLineScope oneLine;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t type = reader.UInt32();
    const uint32_t x = reader.UInt32();
    const uint32_t y = reader.UInt32();
    const uint16_t layoutLength = reader.UInt16();
    const std::span<const uint8_t> layout = reader.ReadBytes(layoutLength);
    if (reader.HasOverrun()) {
        ReportError("HandleGenericGumpMessage - the layout runs past the end of the message; dropped");
        return;
    }
    const uint16_t lineCount = reader.UInt16();
    const std::vector<std::u16string> lines = SplitGumpTextLines(lineCount, reader.ReadBytes(reader.GetRemaining()));
    if (lines.size() < lineCount)
        ReportError("HandleGenericGumpMessage - %zu of %u lines fit in the message", lines.size(), lineCount);
    ShowGenericGump(serial, type, x, y, LayoutText(layout), lines);
}

void HandleCompressedGenericGumpMessage(std::span<const uint8_t> message)
{
    // Held until the function returns, so errors reported while the gump is being built count
    // towards the same line.
    SingleErrorLineScope oneLine;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t type = reader.UInt32();
    const uint32_t x = reader.UInt32();
    const uint32_t y = reader.UInt32();
    const uint32_t packedLayoutLength = reader.UInt32();
    const std::span<const uint8_t> packedLayout = reader.ReadBytes(packedLayoutLength);
    const uint32_t lineCount = reader.UInt32();
    const uint32_t packedLinesLength = reader.UInt32();
    const std::span<const uint8_t> packedLines = reader.ReadBytes(packedLinesLength);
    // One test serves both blocks, so it has to follow the last read and precede the first
    // unpacking.
    if (reader.HasOverrun()) {
        ReportError("HandleCompressedGenericGumpMessage - a packed block runs past the end of the message; dropped");
        return;
    }
    const std::optional<UnpackedText> layout = UnpackZlibText(packedLayout);
    const std::optional<UnpackedText> lines = UnpackZlibText(packedLines);
    if (!layout || !lines) {
        ReportError(
            "HandleCompressedGenericGumpMessage - the %s block does not unpack; dropped", !layout ? "layout" : "line");
        return;
    }
    if (!layout->present) {
        ReportError("HandleCompressedGenericGumpMessage - the gump has no layout; dropped");
        return;
    }
    std::vector<std::u16string> text;
    if (lines->present)
        text = SplitGumpTextLines(lineCount, lines->bytes);
    if (text.size() < lineCount)
        ReportError("HandleCompressedGenericGumpMessage - %zu of %u lines unpacked", text.size(), lineCount);
    ShowGenericGump(serial, type, x, y, LayoutText(layout->bytes), text);
}

void HandlePropertyListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint16_t version = reader.UInt16();
    // An unknown version leaves before the clear below, so the object keeps the list it has.
    if (version > 1)
        return;
    const uint32_t serial = reader.UInt32();
    // These two bytes are read just to bring the reader to the revision.
    reader.Byte();
    reader.Byte();
    const uint32_t revision = reader.UInt32();
    ClearPropertyList(serial);
    // A cut message reads a cliloc of 0 at its end, which ends the list.
    while (const uint32_t number = reader.UInt32()) {
        const uint16_t length = reader.UInt16();
        std::u16string arguments;
        if (length != 0) {
            const std::span<const uint8_t> bytes = reader.ReadBytes(length);
            // A length of 10 gives 5 units and an odd 7 gives 3, the last byte being ignored. From
            // 1024 bytes on it is 512, which the next line lowers to 511. The reader has already
            // passed all the bytes, so the next entry starts in the right place.
            const size_t units = length < kLongArgumentBytes ? length / 2 : 512;
            arguments = LittleEndianUnits(bytes, std::min(units, kMaxPropertyArgumentUnits));
            arguments.resize(std::min(arguments.find(u'\0'), arguments.size()));
        }
        if (GetOptions().verboseDiagnostics) {
            CWideString text;
            GetClilocString(text, number);
            if (!arguments.empty())
                FormatClilocWithArgs(text, arguments.c_str(), number, false, false);
            if (text.GetBuffer())
                ShowSystemMessageW(kVerboseHue, kVerboseFont, text.GetBuffer());
        }
        StorePropertyEntry(serial, revision, number, arguments);
    }
    // Runs after the last entry is stored, and also for a list without entries, where the clear is
    // the whole change.
    PropertyListArrived(serial);
}

void RegisterGenericGumpHandlers()
{
    RegisterMessageHandler(0xB0, HandleGenericGumpMessage);
    RegisterMessageHandler(0xD6, HandlePropertyListMessage);
    RegisterMessageHandler(0xDD, HandleCompressedGenericGumpMessage);
}
