// The receive half of CStreamConnection: reading, unmasking, framing in both phases, decoding,
// the pause queue and delivery.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>

#include "app/report.h"
#include "net/byte_order.h"
#include "net/huffman.h"
#include "net/message_layouts.h"
#include "net/message_table.h"
#include "net/stream_connection.h"

namespace {

constexpr uint8_t kPauseControlId = 0x33;
constexpr uint8_t kFirstInvalidId = kFirstInvalidMessageId;

} // namespace

bool CStreamConnection::Receive()
{
    if (!IsOpen())
        return false;
    // Drop the bytes the last call consumed, once per call, so the free space is whole again.
    CompactReceiveBuffer();
    const uint32_t generation = m_generation;
    bool peerClosed = false;
    while (m_rawLength < kRawReceiveBufferSize) {
        ssize_t n = ::recv(m_socket, m_raw.data() + m_rawLength, kRawReceiveBufferSize - m_rawLength, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            Close();
            OnConnectionLost();
            return false;
        }
        if (n == 0) {
            peerClosed = true;
            break;
        }
        AcceptReceivedBytes(static_cast<size_t>(n));
    }
    // What came before the end of the stream is handled first: it may be a redirect, or a handler
    // may close the connection itself.
    if (m_rawLength > m_rawStart)
        ExtractMessages();
    if (peerClosed && IsOpen() && generation == m_generation)
        OnPeerClosed();
    return !m_lost;
}

void CStreamConnection::OnPeerClosed()
{
    if (FollowsRedirectAfterPeerClose()) {
        // The server has named the next server and ended this connection, which the redirect
        // leaves anyway: it is followed on the next pass, and the end of the stream is not read
        // again meanwhile.
        m_peerClosedRead = true;
        return;
    }
    // The server has gone: reported at once, not when a later send fails.
    Close();
    m_lost = true;
    OnConnectionLost();
}

bool CStreamConnection::InjectReceivedBytes(const uint8_t* data, size_t size)
{
    if (!IsOpen())
        return false;
    m_lost = false;
    while (size > 0 && !m_lost && IsOpen()) {
        CompactReceiveBuffer();
        size_t room = kRawReceiveBufferSize - m_rawLength;
        if (room == 0)
            break;
        size_t take = size < room ? size : room;
        std::memcpy(m_raw.data() + m_rawLength, data, take);
        AcceptReceivedBytes(take);
        data += take;
        size -= take;
        ExtractMessages();
    }
    return !m_lost;
}

void CStreamConnection::AcceptReceivedBytes(size_t count)
{
    m_buffersUsed = true;
    uint8_t* bytes = m_raw.data() + m_rawLength;
    if (m_seeded && m_gamePhase && !IsEditServerActive())
        m_receiveMask.Apply(std::span<uint8_t>(bytes, count));
    m_rawLength += count;
    CountReceived(count);
}

void CStreamConnection::CompactReceiveBuffer()
{
    // In the game phase whole bytes already passed by the decoder count as consumed.
    m_rawStart += m_bitOffset / 8;
    m_bitOffset %= 8;
    if (m_rawStart == 0)
        return;
    const size_t live = m_rawLength - m_rawStart;
    std::memmove(m_raw.data(), m_raw.data() + m_rawStart, live);
    std::memset(m_raw.data() + live, 0, m_rawStart);
    m_rawLength = live;
    m_rawStart = 0;
}

void CStreamConnection::ProtocolError(const char* what)
{
    if (m_lost || !IsOpen())
        return;
    ReportError("Connection closed: malformed message from the server (%s)", what);
    m_lost = true;
    Close();
    // Close cleared m_lost with the rest of the state; the loss is still this call's result.
    m_lost = true;
    OnConnectionLost();
}

bool CStreamConnection::HoldsItsLayout(const uint8_t* message, size_t length)
{
    const size_t required = GetRequiredMessageLength(std::span<const uint8_t>(message, length));
    if (required <= length)
        return true;
    char what[96];
    std::snprintf(what, sizeof what, "0x%02X of %zu bytes, whose own counts need %zu", message[0], length, required);
    ProtocolError(what);
    return false;
}

uint8_t* CStreamConnection::ActiveBase() { return m_gamePhase ? m_decoded.data() : m_raw.data() + m_rawStart; }

size_t& CStreamConnection::ActiveLength() { return m_gamePhase ? m_decodedLength : m_rawLength; }

void CStreamConnection::ExtractMessages()
{
    const uint32_t generation = m_generation;
    while (IsOpen() && generation == m_generation) {
        bool goOn = m_gamePhase ? ExtractGameMessage() : ExtractLoginMessage();
        if (!goOn)
            return;
    }
}

bool CStreamConnection::ExtractLoginMessage()
{
    const uint32_t generation = m_generation;
    const size_t available = m_rawLength - m_rawStart;
    if (available <= m_heldCount)
        return false;
    uint8_t* message = m_raw.data() + m_rawStart + m_heldCount;
    size_t rest = available - m_heldCount;
    const uint8_t id = message[0];
    const bool variable = id < kFirstInvalidId && IsVariableLengthMessage(id);
    size_t length;
    if (variable) {
        if (rest < kVariableHeaderSize)
            return false;
        LengthFieldToHostOrder(std::span<uint8_t>(message, kVariableHeaderSize));
        length = LoadHostOrder16(message + 1);
        if (length < kVariableHeaderSize)
            length = kVariableHeaderSize;
    } else if (id < kFirstInvalidId) {
        length = GetFixedMessageLength(id);
    } else {
        length = 1; // delivered alone; the dispatcher ignores it
    }

    if (m_heldCount + length > kRawReceiveBufferSize) {
        // Held messages leave no room for this one: end the pause first.
        if (variable)
            LengthFieldToNetworkOrder(std::span<uint8_t>(message, kVariableHeaderSize));
        EndPauseForRoom();
        return true;
    }
    if (rest < length) {
        // Incomplete: framed again once more bytes arrive, so the field goes back as it came.
        if (variable)
            LengthFieldToNetworkOrder(std::span<uint8_t>(message, kVariableHeaderSize));
        return false;
    }
    if (variable && !HoldsItsLayout(message, length))
        return false;
    if (m_paused) {
        DeliverMessage(message, length);
        return IsOpen() && generation == m_generation;
    }
    DeliverMessage(message, length);
    if (!IsOpen() || generation != m_generation)
        return false;
    m_rawStart += length;
    return true;
}

bool CStreamConnection::ExtractGameMessage()
{
    const uint32_t generation = m_generation;
    DecodeResult result = DecompressMessage();
    if (result == DecodeResult::NeedMore)
        return false;
    if (result == DecodeResult::BufferFull) {
        if (m_heldCount == 0) {
            ProtocolError("a message longer than 65,536 bytes");
            return false;
        }
        // Held messages fill the decoded buffer: deliver them now and go on decoding.
        EndPauseForRoom();
        return true;
    }
    if (m_decodedEnd < m_heldCount + 1) {
        // An empty message: nothing to deliver; go on with what follows.
        return true;
    }
    uint8_t* message = m_decoded.data() + m_heldCount;
    const size_t size = m_decodedEnd - m_heldCount;
    const uint8_t id = message[0];
    if (id >= kFirstInvalidId) {
        ProtocolError("an invalid message id");
        return false;
    }
    size_t length;
    if (IsVariableLengthMessage(id)) {
        if (size < kVariableHeaderSize) {
            ProtocolError("a message shorter than its length field");
            return false;
        }
        LengthFieldToHostOrder(std::span<uint8_t>(message, kVariableHeaderSize));
        length = LoadHostOrder16(message + 1);
        if (length < kVariableHeaderSize) {
            ProtocolError("a length below 3");
            return false;
        }
    } else {
        length = GetFixedMessageLength(id);
    }
    if (size != length) {
        ProtocolError("a message whose size differs from its length");
        return false;
    }
    if (!HoldsItsLayout(message, length))
        return false;
    if (m_paused) {
        DeliverMessage(message, length);
        return IsOpen() && generation == m_generation;
    }
    DeliverMessage(message, length);
    if (!IsOpen() || generation != m_generation)
        return false;
    std::memset(m_decoded.data(), 0, m_decodedEnd);
    m_decodedLength = 0;
    m_decodedEnd = 0;
    return true;
}

CStreamConnection::DecodeResult CStreamConnection::DecompressMessage()
{
    // The decoder checks for room itself and never writes past the decoded buffer.
    size_t bits = m_bitOffset;
    HuffmanStatus status
        = DecodeHuffmanMessage(std::span<const uint8_t>(m_raw.data() + m_rawStart, m_rawLength - m_rawStart), bits,
            std::span<uint8_t>(m_decoded.data(), kDecodedBufferSize), m_decodedLength);
    // Whole bytes consumed move the start of the raw bytes; they are dropped from the buffer
    // once per receive. After an end code the offset is already on the next byte boundary, so
    // the padding behind the code is skipped.
    m_rawStart += bits / 8;
    m_bitOffset = static_cast<unsigned>(bits % 8);
    switch (status) {
    case HuffmanStatus::MessageEnd:
        m_decodedEnd = m_decodedLength;
        return DecodeResult::Message;
    case HuffmanStatus::OutputFull:
        return DecodeResult::BufferFull;
    case HuffmanStatus::NeedInput:
        break;
    }
    return DecodeResult::NeedMore;
}

void CStreamConnection::DeliverMessage(uint8_t* message, size_t length)
{
    if (!m_paused) {
        ++m_deliveryDepth;
        HandlePacket(std::span<uint8_t>(message, length));
        --m_deliveryDepth;
        return;
    }
    if (message[0] != kPauseControlId) {
        QueuePausedMessage(message, length);
        return;
    }
    // Pause control while paused: it never reaches the dispatcher. Its two bytes join the held
    // area, so they leave the buffer together with the held messages.
    m_heldCount += 2;
    if (message[1] == 0) {
        m_paused = false;
        ReplayPausedMessages();
    }
}

void CStreamConnection::QueuePausedMessage(uint8_t* message, size_t length)
{
    const uint32_t offset = static_cast<uint32_t>(message - ActiveBase());
    if (!m_pauseQueue.Add(offset, static_cast<uint32_t>(length))) {
        // Cannot happen while the buffers bound the count; if it did, the message is dropped
        // and its bytes leave with the held ones.
        ReportError("Paused message queue is full; message 0x%02X dropped", message[0]);
    }
    m_paused = true;
    m_heldCount += length;
}

void CStreamConnection::EndPauseForRoom()
{
    m_paused = false;
    ReplayPausedMessages();
}

void CStreamConnection::SetGamePhase(bool on)
{
    if (on != m_gamePhase && (m_heldCount > 0 || m_pauseQueue.Count() > 0)) {
        if (m_deliveryDepth == 0) {
            // The held messages arrived before the switch: they are handled in their own phase.
            m_paused = false;
            ReplayPausedMessages();
        } else {
            ReportError(
                "Connection: %zu held messages dropped at a phase switch made during a delivery", m_pauseQueue.Count());
            DropHeldMessages();
        }
    }
    m_gamePhase = on;
}

void CStreamConnection::DropHeldMessages()
{
    // The bytes stay where they are, since a handler may still be reading one of them; they only
    // leave the active area.
    const size_t held = m_heldCount;
    m_pauseQueue.Clear();
    m_heldCount = 0;
    m_paused = false;
    if (m_gamePhase) {
        m_decodedLength = 0;
        m_decodedEnd = 0;
    } else {
        const size_t available = m_rawLength - m_rawStart;
        m_rawStart += held < available ? held : available;
    }
}

void CStreamConnection::ReplayPausedMessages()
{
    const uint32_t generation = m_generation;
    for (size_t i = 0; i < m_pauseQueue.Count(); ++i) {
        const CPausedMessageQueue::Entry entry = m_pauseQueue.At(i);
        // Entries always lie inside the held area; checked anyway so that no state change made
        // by a handler can turn one into a read outside the buffer.
        if (static_cast<size_t>(entry.offset) + entry.length > m_heldCount)
            break;
        DeliverMessage(ActiveBase() + entry.offset, entry.length);
        if (!IsOpen() || generation != m_generation)
            return;
    }
    m_pauseQueue.Clear();
    size_t held = m_heldCount;
    m_heldCount = 0;
    if (m_gamePhase) {
        if (held > m_decodedLength)
            held = m_decodedLength;
        std::memmove(m_decoded.data(), m_decoded.data() + held, m_decodedLength - held);
        std::memset(m_decoded.data() + m_decodedLength - held, 0, held);
        m_decodedLength -= held;
        m_decodedEnd = m_decodedEnd > held ? m_decodedEnd - held : 0;
    } else {
        const size_t available = m_rawLength - m_rawStart;
        m_rawStart += held < available ? held : available;
    }
}
