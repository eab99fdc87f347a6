// The character-transfer log (0xDB): a record of each transfer the server reports, appended to
// "translog.txt".
//
// Every loop of the record ends at the message's end: the counts in the message (total, item
// sizes) are the server's word only, and a short message claiming large ones must not write
// millions of lines. A message cut short before its total is reported and nothing is written.

#include <cstdio>
#include <ctime>
#include <string>

#include "app/report.h"
#include "app/session.h"
#include "app/text_utf.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "net/message_reader.h"
#include "net/small_messages.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kTransferMarker = 187;
// The bytes the header counts before the first item: total, transfer id and two unused values.
constexpr int64_t kHeaderCount = 16;
constexpr size_t kMaxArgumentChars = 511;

uint32_t ReadUInt32LE(CMessageReader& reader)
{
    const uint32_t big = reader.UInt32();
    return ((big & 0xFFu) << 24) | ((big & 0xFF00u) << 8) | ((big >> 8) & 0xFF00u) | (big >> 24);
}

std::string Dashes() { return std::string(80, '-'); }

// One entry's line, or false when the message ends inside it.
bool ReadEntry(CMessageReader& reader, int64_t itemSize, int64_t& used, std::string& out, bool& itemEnds)
{
    uint32_t key = 0;
    if (!reader.ReadUInt32(key))
        return false;
    if (key == 0) {
        if (itemSize - (used + 4) < 4) {
            used += 4;
            itemEnds = true;
            return true;
        }
        uint16_t unused = 0;
        if (!reader.ReadUInt16(unused))
            return false;
        used += 6;
        out += "Transfer Crate\n";
        return true;
    }
    uint16_t length = 0;
    if (!reader.ReadUInt16(length))
        return false;
    const std::span<const uint8_t> bytes = reader.ReadBytes(length);
    if (bytes.size() != length)
        return false;
    const std::u16string arguments = LittleEndianUnits(bytes, kMaxArgumentChars);
    CWideString text;
    GetClilocString(text, key);
    FormatClilocWithArgs(text, arguments.c_str(), key, false, false);
    out += Utf16ToUtf8(text.GetBuffer() ? text.GetBuffer() : u"");
    out += '\n';
    used += length + 6;
    return true;
}

std::string AscTime(int64_t now)
{
    const time_t seconds = static_cast<time_t>(now);
    struct tm local { };
    char buffer[64] = {};
    if (!localtime_r(&seconds, &local) || !asctime_r(&local, buffer))
        return "\n";
    return buffer;
}

} // namespace

std::string TransferLogPath() { return GetSession().currentDir + "translog.txt"; }

std::string FormatTransferLog(std::span<const uint8_t> message, int64_t now)
{
    CMessageReader reader(message);
    if (reader.UInt32() != kTransferMarker)
        return {};
    const int64_t total = reader.UInt32();
    const uint32_t transferId = ReadUInt32LE(reader);
    ReadUInt32LE(reader);
    ReadUInt32LE(reader);

    std::string items;
    int64_t consumed = kHeaderCount;
    bool cut = reader.HasOverrun();
    while (!cut && consumed < total) {
        uint32_t itemId = 0;
        if (reader.GetRemaining() < 8) {
            cut = true;
            break;
        }
        itemId = ReadUInt32LE(reader);
        const int64_t itemSize = ReadUInt32LE(reader);
        items += "Item " + std::to_string(itemId) + " - ";
        int64_t used = 0;
        bool itemEnds = false;
        while (used < itemSize && !itemEnds) {
            if (!ReadEntry(reader, itemSize, used, items, itemEnds)) {
                cut = true;
                break;
            }
        }
        items += '\n';
        consumed += 8 + used;
    }
    if (cut) {
        ReportError("Transfer log (0xDB): the message ends before its %lld bytes; nothing written\n",
            static_cast<long long>(total));
        return {};
    }

    const SessionState& session = GetSession();
    std::string out = Dashes() + "\n";
    out += "Date: " + AscTime(now);
    out += "Account: " + session.acctId + "\n";
    out += "Server: " + session.shardName + "\n";
    out += "Character: " + session.characterName + "\n";
    out += "Transfer ID: " + std::to_string(transferId) + "\n";
    out += Dashes() + "\n\n";
    out += items;
    out += "\n\n";
    return out;
}

void HandleCharacterTransferLogMessage(std::span<const uint8_t> message)
{
    const std::string record = FormatTransferLog(message, platform::GetCalendarSeconds());
    if (record.empty())
        return;
    FILE* file = std::fopen(TransferLogPath().c_str(), "a");
    if (!file)
        return;
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
}
