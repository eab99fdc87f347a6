// Takes an arbitrary received message apart with the bounded reader, driven by its own bytes, and
// copies what it reads into a bounded writer message: neither may step outside its buffer.
//
// Input: byte 0 picks the first field kinds; the rest is the message (length word in wire order).
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "net/message_reader.h"
#include "net/message_table.h"
#include "net/message_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t ops = data[0] * 2654435761u;
    std::vector<uint8_t> message(data + 1, data + size); // exact size for the sanitizer
    LengthFieldToHostOrder(message);
    CMessageReader reader(message);
    if (reader.GetLength() > message.size() || reader.GetHeaderSize() > reader.GetLength())
        std::abort();

    std::vector<uint8_t> echo(40);
    BeginMessage(echo, 0x1C);
    for (int i = 0; i < 64; ++i) {
        const size_t before = reader.GetPosition();
        // Where a failed read leaves the position: in place, but a byte run is skipped all the same.
        size_t afterFailure = before;
        bool ok = false;
        switch (ops % 7) {
        case 0: {
            uint8_t v = 1;
            ok = reader.ReadByte(v);
            if (!ok && v != 0)
                std::abort();
            AppendByte(echo, v);
            break;
        }
        case 1: {
            uint16_t v = 1;
            ok = reader.ReadUInt16(v);
            if (!ok && v != 0)
                std::abort();
            AppendUInt16(echo, v);
            break;
        }
        case 2: {
            uint32_t v = 1;
            ok = reader.ReadUInt32(v);
            if (!ok && v != 0)
                std::abort();
            AppendUInt32(echo, v);
            break;
        }
        case 3: {
            const auto bytes = reader.ReadBytes(ops % 13);
            ok = bytes.size() == ops % 13;
            afterFailure = before + ops % 13;
            AppendBytes(echo, bytes.data(), bytes.size());
            break;
        }
        case 4: {
            std::string_view text;
            ok = reader.ReadBoundedCString(text);
            if (ok && text.data()[text.size()] != '\0')
                std::abort();
            AppendBytes(echo, text.data(), text.size());
            break;
        }
        case 5: {
            const std::string_view text = reader.ReadCString();
            ok = reader.GetPosition() != before;
            AppendBytes(echo, text.data(), text.size());
            break;
        }
        default:
            reader.SetPosition(ops % 50);
            ok = true;
            break;
        }
        if (!ok && reader.GetPosition() != afterFailure)
            std::abort();
        if (!ok && !reader.HasOverrun())
            std::abort();
        // The next field kind comes from the message itself when it has a byte to spare.
        uint8_t next = 0;
        if (i < static_cast<int>(message.size()))
            next = message[i];
        ops = (ops >> 3) ^ (next * 40503u) ^ static_cast<uint32_t>(i);
    }
    if (GetMessageLength(echo) > echo.size())
        std::abort();
    return 0;
}
