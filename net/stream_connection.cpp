#include "net/stream_connection.h"

#include <array>
#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/options.h"
#include "app/report.h"
#include "net/login_seed.h"
#include "net/message_table.h"
#include "platform/clock.h"

namespace {

bool g_quitting = false;

// Waits for one poll event on a socket for at most the given time; answers the revents, 0 on a
// time-out. Signals restart the wait with the time that is left.
short WaitForSocket(int fd, short events, uint32_t timeoutMs)
{
    const uint32_t start = platform::GetTickCount32();
    for (;;) {
        uint32_t elapsed = platform::GetTickCount32() - start;
        int left = elapsed >= timeoutMs ? 0 : static_cast<int>(timeoutMs - elapsed);
        pollfd p { fd, events, 0 };
        int n = ::poll(&p, 1, left);
        if (n > 0)
            return p.revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return POLLERR;
    }
}

// Connects a fresh non-blocking socket, waiting at most timeoutMs; false on any failure.
bool ConnectWithTimeout(int fd, uint32_t address, uint16_t port, uint32_t timeoutMs)
{
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    short ready = WaitForSocket(fd, POLLOUT, timeoutMs);
    if (!(ready & (POLLOUT | POLLERR | POLLHUP)))
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return false;
    return error == 0;
}

} // namespace

bool IsEditServerActive() { return GetOptions().hasEditServer; }
void SetQuittingFlag(bool quitting) { g_quitting = quitting; }
bool IsQuittingFlagSet() { return g_quitting; }

CStreamConnection::CStreamConnection()
    : m_decoded(kDecodedBufferSize)
    , m_raw(kRawReceiveBufferSize)
    , m_send(kSendBufferSize)
{
    Reset();
}

CStreamConnection::~CStreamConnection() { CloseHandle(); }

void CStreamConnection::Reset()
{
    m_severalShards = false;
    m_shardReady = false;
    m_gameServer = false;
    m_gamePhase = false;
    m_seeded = false;
    m_loginCipher.Reset();
    ClearStreamState();
    CMeteredSocket::Reset();
}

void CStreamConnection::ClearStreamState()
{
    ++m_generation;
    m_encryptedLength = 0;
    m_sendLength = 0;
    m_lastSendWouldBlock = false;
    m_rawStart = 0;
    m_rawLength = 0;
    m_bitOffset = 0;
    m_decodedLength = 0;
    m_decodedEnd = 0;
    m_paused = false;
    m_heldCount = 0;
    m_pauseQueue.Clear();
    m_peerClosedRead = false;
    m_lost = false;
    m_streamCipher.Reset();
    m_receiveMask = CReceiveMask();
    // The buffers stay where they are (a handler that closes the connection may still hold its
    // message); they are cleared only when bytes have been put in them since they were last.
    if (m_buffersUsed) {
        std::memset(m_decoded.data(), 0, m_decoded.size());
        std::memset(m_raw.data(), 0, m_raw.size());
        std::memset(m_send.data(), 0, m_send.size());
        m_buffersUsed = false;
    }
}

bool CStreamConnection::OnSocketError()
{
    Close();
    OnConnectionLost();
    return false;
}

int CStreamConnection::Connect(uint32_t address, uint16_t port)
{
    if (IsOpen())
        Close();
    ClearStreamState();

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return 0;
    // A blocking connect could hold the main loop for minutes on an unanswering address; the
    // connect runs non-blocking and gives up after the connect time-out.
    if (!ConnectWithTimeout(fd, address, port, m_connectTimeoutMs)) {
        ::close(fd);
        m_socket = -1;
        return 0;
    }
    m_socket = fd;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    if (IsEditServerActive()) {
        m_seeded = false;
    } else if (!RunSeedStep()) {
        Close();
        OnConnectionLost();
        return 0;
    }
    SetNonBlocking();
    return 1;
}

void CStreamConnection::AdoptSocket(int fd)
{
    if (IsOpen())
        Close();
    ClearStreamState();
    m_seeded = false;
    m_socket = fd;
    SetNonBlocking();
}

bool CStreamConnection::RunSeedStep()
{
    m_seeded = true;
    const uint32_t seed = TakeSeedForConnect(GetLocalIPv4Address);
    m_loginCipher.SetSeed(seed);

    SetBlocking();
    const std::array<uint8_t, 4> bytes = EncodeSeed(seed);
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    CountSent(bytes.size());

    m_streamCipher.SetKey(GetStreamCipherKey(seed, m_gameServer));
    m_receiveMask.SetFromKeystream(m_streamCipher.GetKeystreamBlock());
    return true;
}

void CStreamConnection::CountReceivedMessage(std::span<const uint8_t> message)
{
    if (!message.empty())
        RecordReceivedMessage(message[0], GetMessageLength(message));
}

// ---- Sending -----------------------------------------------------------------------------

bool CStreamConnection::QueueMessage(std::span<uint8_t> message)
{
    const size_t length = GetMessageLength(message);
    if (message.empty())
        return false;
    // Counted even when the buffer has no room for it below.
    RecordSentMessage(message[0], length);
    if (length == 0)
        return false;
    if (length > message.size()) {
        ReportError(
            "Message 0x%02X claims %zu bytes but its buffer holds %zu; not sent", message[0], length, message.size());
        return false;
    }
    LengthFieldToNetworkOrder(message);
    if (m_sendLength + length > kSendBufferSize)
        return false;
    uint8_t* out = m_send.data() + m_sendLength;
    m_buffersUsed = true;
    std::memcpy(out, message.data(), length);
    // Bytes queued in the login phase are stored login-ciphered; game-phase bytes are stored
    // plain and pass the stream cipher when they are sent.
    if (m_seeded && !m_gamePhase && !IsEditServerActive())
        m_loginCipher.Apply(std::span<uint8_t>(out, length));
    m_sendLength += length;
    return true;
}

bool CStreamConnection::Send() { return SendPending(); }

bool CStreamConnection::SendPending()
{
    m_lastSendWouldBlock = false;
    if (!IsOpen()) {
        if (!IsQuittingFlagSet())
            OnConnectionLost();
        return false;
    }
    if (m_seeded && m_gamePhase && !IsEditServerActive() && m_encryptedLength < m_sendLength) {
        // Everything not yet ciphered is ciphered now, including bytes queued before the switch
        // to the game phase; the server expects exactly that.
        m_streamCipher.Apply(m_send.data() + m_encryptedLength, m_sendLength - m_encryptedLength);
        m_encryptedLength = m_sendLength;
    }
    if (m_sendLength == 0)
        return false;

    ssize_t n;
    do
        n = ::send(m_socket, m_send.data(), m_sendLength, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The socket buffer is full; the bytes wait for the next writable pass.
            m_lastSendWouldBlock = true;
            return true;
        }
        Close();
        OnConnectionLost();
        return false;
    }
    const size_t sent = static_cast<size_t>(n);
    if (sent > 0) {
        std::memmove(m_send.data(), m_send.data() + sent, m_sendLength - sent);
        std::memset(m_send.data() + m_sendLength - sent, 0, sent);
        m_sendLength -= sent;
        m_encryptedLength = m_encryptedLength > sent ? m_encryptedLength - sent : 0;
        CountSent(sent);
    }
    return m_sendLength > 0;
}

void CStreamConnection::FlushOutput()
{
    while (SendPending()) {
        if (m_lastSendWouldBlock && !(WaitForSocket(m_socket, POLLOUT, kFlushTimeoutMs) & POLLOUT))
            return;
    }
}
