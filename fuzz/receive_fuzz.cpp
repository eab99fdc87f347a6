// Arbitrary server byte streams, split anywhere, through the receive path in both phases.
//
// Input: byte 0 picks the phase (bit 0: game phase) and seeds the split pattern; the rest is the
// stream, fed in pieces of 1 to 64 bytes. Delivered messages are read back with the bounded
// reader, and 0x33 pauses as the dispatcher would, so the pause queue is exercised too.
#include <cstddef>
#include <cstdint>
#include <span>

#include <sys/socket.h>
#include <unistd.h>

#include "app/report.h"
#include "net/message_reader.h"
#include "net/message_table.h"
#include "net/stream_connection.h"

namespace {

class FuzzConnection : public CStreamConnection {
public:
    void HandlePacket(std::span<uint8_t> message) override
    {
        if (message.empty() || message.size() != GetMessageLengthOrOne(message))
            __builtin_trap();
        CMessageReader reader(message);
        uint8_t value = 0;
        while (reader.ReadByte(value))
            sum += value;
        if (message[0] == 0x33 && message.size() >= 2 && message[1] != 0)
            SetPaused(true);
    }
    void OnConnectionLost() override
    {
        if (++lost > 1)
            __builtin_trap(); // a loss is reported once
    }

    static size_t GetMessageLengthOrOne(std::span<const uint8_t> message)
    {
        if (!IsValidMessageId(message[0]))
            return 1;
        size_t length = GetMessageLength(message);
        return length < 3 && IsVariableLengthMessage(message[0]) ? 3 : length;
    }

    unsigned sum = 0;
    int lost = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // One connection for every input: its buffers are large, and building it afresh each time
    // would cost more than the framing under test. Adopting a new socket clears its stream state.
    static FuzzConnection* const connection = [] {
        SetReportEcho(false);
        return new FuzzConnection;
    }();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    ::close(fds[1]);
    connection->lost = 0;
    connection->AdoptSocket(fds[0]);
    connection->SetGamePhase(data[0] & 1);

    uint32_t state = data[0] * 2654435761u + 1;
    size_t at = 1;
    while (at < size && connection->IsOpen()) {
        state = state * 1664525u + 1013904223u;
        size_t piece = 1 + (state >> 24) % 64;
        if (piece > size - at)
            piece = size - at;
        connection->InjectReceivedBytes(data + at, piece);
        at += piece;
    }
    return 0;
}
