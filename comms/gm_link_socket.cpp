#include "comms/gm_link_socket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/options.h"
#include "app/report.h"
#include "comms/gm_link_protocol.h"
#include "comms/messenger_store.h"
#include "gump/gump_manager.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "platform/clock.h"

namespace {

CGMSSock* g_link = nullptr;
// Calendar seconds of the last connection attempt; 0 before the first.
int64_t g_lastAttempt = 0;

constexpr int kPollTimeoutMs = 1;

// The service's IPv4 address (host order), or the host name to look it up by, and its port; false
// when none is known.
bool FindServiceAddress(int port, uint32_t& address, std::string& host, uint16_t& servicePort)
{
    const ServerAddress& setting = GetOptions().userCentral;
    servicePort = static_cast<uint16_t>(port);
    if (setting.address != 0 || !setting.host.empty()) {
        if (setting.port > 0 && setting.port <= 0xFFFF)
            servicePort = static_cast<uint16_t>(setting.port);
        address = setting.address;
        if (address == 0)
            host = setting.host;
        return true;
    }
    // Without the setting, the service runs beside the game server the player is on.
    const CGameConnection* game = CurrentGameConnection();
    if (!game || !game->IsOpen())
        return false;
    sockaddr_in peer {};
    socklen_t length = sizeof peer;
    if (::getpeername(game->Handle(), reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return false;
    address = ntohl(peer.sin_addr.s_addr);
    return true;
}

bool SystemResolve(const std::string& host, uint32_t& address)
{
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool known = false;
    for (const addrinfo* a = found; a && !known; a = a->ai_next)
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in {};
            std::memcpy(&in, a->ai_addr, sizeof in);
            address = ntohl(in.sin_addr.s_addr);
            known = true;
        }
    ::freeaddrinfo(found);
    return known;
}

GmLinkHostResolver g_resolver;

bool IsZeroPair(const uint8_t* at) { return at[0] == 0 && at[1] == 0; }

// Whether one of the four units in the eight bytes at `at` is zero.
bool HasZeroUnit(const uint8_t* at)
{
    uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) != 0;
}

// The first even offset from `offset` (even) on that holds a zero unit, or, when the bytes up to
// `length` hold none, the first even offset at which no whole unit is left. Eight bytes are looked
// at a time up to the word that holds the zero unit: a long line is searched as fast as it comes.
int32_t FindZeroPair(const uint8_t* buffer, int32_t offset, int32_t length)
{
    while (offset + 8 <= length && !HasZeroUnit(buffer + offset))
        offset += 8;
    while (offset + 1 < length && !IsZeroPair(buffer + offset))
        offset += 2;
    return offset;
}

// Points the link's watch at a flag of the caller's frame for the life of a scope, restoring the
// outer watch after; the link's destructor clears the flag it points at.
class AliveWatch {
public:
    AliveWatch(bool*& slot, bool& flag)
        : slot_(slot)
        , outer_(slot)
        , flag_(flag)
    {
        slot = &flag;
    }
    ~AliveWatch()
    {
        if (flag_)
            slot_ = outer_;
        else if (outer_)
            *outer_ = false;
    }
    AliveWatch(const AliveWatch&) = delete;
    AliveWatch& operator=(const AliveWatch&) = delete;

private:
    bool*& slot_;
    bool* outer_;
    bool& flag_;
};

} // namespace

// A lookup of the service's host, run on a thread of its own: a slow resolver must not stall the
// game. The thread holds a share of it, so a link that gave up waiting (or was deleted) leaves the
// thread nothing dangling.
struct CGMSSock::HostLookup {
    std::string host;
    std::atomic<bool> done { false };
    // Written by the thread before `done`.
    bool found = false;
    uint32_t address = 0;
};

namespace {

// The newest lookup. A lookup that is still under way is the one the next attempt for the same host
// waits for: a resolver that never answers holds one thread, not one more a minute.
std::shared_ptr<CGMSSock::HostLookup> g_lookup;

std::shared_ptr<CGMSSock::HostLookup> StartHostLookup(const std::string& host)
{
    if (g_lookup && !g_lookup->done.load(std::memory_order_acquire)) {
        if (g_lookup->host == host)
            return g_lookup;
        ReportError("CGMSSock::Connect - the lookup of \"%s\" is still under way", g_lookup->host.c_str());
        return nullptr;
    }
    auto lookup = std::make_shared<CGMSSock::HostLookup>();
    lookup->host = host;
    GmLinkHostResolver resolve = g_resolver ? g_resolver : GmLinkHostResolver(SystemResolve);
    try {
        std::thread([lookup, resolve = std::move(resolve)] {
            uint32_t address = 0;
            lookup->found = resolve(lookup->host, address);
            lookup->address = address;
            lookup->done.store(true, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        ReportError("CGMSSock::Connect - no thread for the lookup of \"%s\"", host.c_str());
        return nullptr;
    }
    g_lookup = lookup;
    return lookup;
}

} // namespace

CGMSSock::CGMSSock()
    : m_receiveBuffer(new uint8_t[kReceiveSize])
    , m_sendBuffer(new uint8_t[kSendSize])
{
    ReportMessage("CGMSSock::CGMSSock(): begin.\n");
    m_receiveLength = 0;
    m_sendLength = 0;
}

CGMSSock::~CGMSSock()
{
    if (m_alive)
        *m_alive = false;
    CloseHandle();
    if (g_link == this)
        g_link = nullptr;
}

void CGMSSock::Reset()
{
    CMeteredSocket::Reset();
    m_connecting = false;
    m_lookup.reset();
}

void CGMSSock::ForgetReceived()
{
    m_receiveLength = 0;
    m_skippingLine = false;
    m_searched = 0;
}

bool CGMSSock::Connect(int port)
{
    Close();
    ForgetReceived();
    uint32_t address = 0;
    std::string host;
    uint16_t servicePort = 0;
    if (!FindServiceAddress(port, address, host, servicePort))
        return false;
    if (host.empty())
        return OpenConnection(address, servicePort);
    m_lookup = StartHostLookup(host);
    if (!m_lookup)
        return false;
    m_lookupPort = servicePort;
    m_connectStart = platform::GetTickCount32();
    return true;
}

bool CGMSSock::OpenConnection(uint32_t address, uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    const int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (result != 0 && errno != EINPROGRESS && errno != EINTR) {
        ::close(fd);
        return false;
    }
    m_socket = fd;
    // A connect under way completes in a later poll; the main loop never waits for it.
    m_connecting = result != 0;
    m_connectStart = platform::GetTickCount32();
    return true;
}

bool CGMSSock::FinishLookup()
{
    if (!m_lookup->done.load(std::memory_order_acquire)) {
        if (platform::GetTickCount32() - m_connectStart < kConnectTimeoutMs)
            return false;
        ReportError("CGMSSock::Poll - the lookup of the service host \"%s\" did not end within %u ms",
            m_lookup->host.c_str(), static_cast<unsigned>(kConnectTimeoutMs));
        m_lookup.reset();
        return false;
    }
    const std::shared_ptr<HostLookup> lookup = std::move(m_lookup);
    if (!lookup->found) {
        ReportError("CGMSSock::Connect - the service host \"%s\" is not known", lookup->host.c_str());
        return false;
    }
    return OpenConnection(lookup->address, m_lookupPort);
}

void CGMSSock::AdoptSocket(int fd)
{
    Close();
    ForgetReceived();
    m_socket = fd;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reconnect: the list state becomes Unavailable; nothing more unless the game connection is open and
// the player has a messenger id; then at most one attempt per minute of calendar time, creating the
// link object when there is none and recording the attempt whatever its result.
void CGMSSock::Reconnect(const char* reason)
{
    SetMessengerListState(kMessengerListUnavailable);
    if (!HasOpenGameConnection() || MessengerUserId() < 0)
        return;
    const int64_t now = platform::GetCalendarSeconds();
    if (g_lastAttempt >= now - kReconnectSeconds)
        return;
    if (!g_link)
        g_link = new CGMSSock;
    ReportPlain("CGMSSock::Reconnect - %s\n", reason ? reason : "");
    g_link->Connect(kServicePort);
    g_lastAttempt = now;
}

bool CGMSSock::FinishConnect()
{
    pollfd p { m_socket, POLLOUT, 0 };
    const int ready = ::poll(&p, 1, 0);
    if (ready == 0) {
        if (platform::GetTickCount32() - m_connectStart < kConnectTimeoutMs)
            return false;
        ReportError("CGMSSock::Poll - the service did not answer the connection within %u ms",
            static_cast<unsigned>(kConnectTimeoutMs));
        Close();
        Reconnect("connection timed out");
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (ready < 0 || ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        Close();
        Reconnect("connection refused");
        return false;
    }
    m_connecting = false;
    return true;
}

void CGMSSock::Poll()
{
    // A line's handler may delete this link (the return to the login screen): the steps after it
    // then stop.
    bool alive = true;
    const AliveWatch watch(m_alive, alive);
    if (m_lookup && !FinishLookup())
        return;
    if (m_socket == -1) {
        if (!BulkDeletionFlag())
            Reconnect("dunno, select with invalid socket");
        return;
    }
    if (m_connecting && !FinishConnect())
        return;
    pollfd p { m_socket, static_cast<short>(POLLIN | POLLPRI | (m_sendLength > 0 ? POLLOUT : 0)), 0 };
    if (::poll(&p, 1, kPollTimeoutMs) <= 0)
        return;
    if (p.revents & (POLLERR | POLLNVAL)) {
        Close();
        Reconnect("exception state on socket");
        return;
    }
    if ((p.revents & (POLLIN | POLLPRI | POLLHUP)) && (!ReadAvailable() || !alive))
        return;
    if (p.revents & POLLOUT)
        SendPending();
    if (m_receiveLength > 0)
        SplitLines();
}

bool CGMSSock::ReadAvailable()
{
    while (kReceiveSize - m_receiveLength > 0) {
        const int32_t space = kReceiveSize - m_receiveLength;
        const ssize_t got = ::recv(m_socket, m_receiveBuffer.get() + m_receiveLength, static_cast<size_t>(space), 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                break;
            Close();
            Reconnect("Exiting due to closed connection.");
            return false;
        }
        if (got == 0) {
            // The service ended its side. The lines it sent before that are still its lines; then
            // the link closes and the next attempt follows the once-a-minute rule (a socket left
            // open would read the end again on every pass and never reconnect).
            if (m_receiveLength > 0) {
                bool alive = true;
                const AliveWatch watch(m_alive, alive);
                SplitLines();
                if (!alive)
                    return false;
            }
            Close();
            Reconnect("Exiting due to closed connection.");
            return false;
        }
        CountReceived(static_cast<size_t>(got));
        m_receiveLength += static_cast<int32_t>(got);
        if (got < space)
            break;
        // The buffer is full: take the lines out to make room before reading on.
        bool alive = true;
        const AliveWatch watch(m_alive, alive);
        SplitLines();
        if (!alive)
            return false;
    }
    return true;
}

bool CGMSSock::SendPending()
{
    if (m_socket == -1) {
        if (!BulkDeletionFlag())
            Reconnect("dunno, select with invalid socket");
        return false;
    }
    if (m_connecting || m_sendLength <= 0)
        return m_sendLength > 0;
    const ssize_t sent = ::send(m_socket, m_sendBuffer.get(), static_cast<size_t>(m_sendLength), MSG_NOSIGNAL);
    if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        Close();
        Reconnect("socket error in send");
        return false;
    }
    const int32_t count = static_cast<int32_t>(sent);
    std::memmove(m_sendBuffer.get(), m_sendBuffer.get() + count, static_cast<size_t>(m_sendLength - count));
    m_sendLength -= count;
    CountSent(static_cast<size_t>(count));
    return m_sendLength > 0;
}

// The lines are whole 16-bit units from the start of the stream, so pairs are read at even offsets.
// Every complete line goes to HandleGmsLine; runs of zero units between lines count as one
// separator; an unfinished line stays at the front for the next pass. The bytes left are moved to
// the front once per call (not once per line), so a burst of short lines costs one copy.
void CGMSSock::SplitLines()
{
    bool alive = true;
    const AliveWatch watch(m_alive, alive);
    uint8_t* buffer = m_receiveBuffer.get();
    int32_t start = 0;
    int32_t offset = m_searched;
    for (;;) {
        offset = FindZeroPair(buffer, offset, m_receiveLength);
        if (offset + 1 >= m_receiveLength)
            break;
        if (m_skippingLine)
            m_skippingLine = false;
        else
            HandleGmsLine(buffer + start, static_cast<size_t>(offset + 2 - start));
        if (!alive)
            return;
        offset += 2;
        while (offset + 1 < m_receiveLength && IsZeroPair(buffer + offset))
            offset += 2;
        start = offset;
    }
    // An unfinished line longer than any line the protocol handles is dropped now, and what follows
    // of it up to its terminator as it arrives, so a peer that never ends its line cannot fill the
    // buffer and stall the link.
    if (!m_skippingLine && (offset - start) > kLongestLineBytes) {
        ReportError("CGMSSock::SplitLines - a line of more than %d units without its end is dropped",
            static_cast<int>(kGmsMaxLineUnits));
        m_skippingLine = true;
    }
    if (m_skippingLine)
        start = offset;
    m_searched = offset - start;
    if (start > 0) {
        std::memmove(buffer, buffer + start, static_cast<size_t>(m_receiveLength - start));
        m_receiveLength -= start;
    }
}

int CGMSSock::QueueLine(const char16_t* text)
{
    if (!text)
        return 0;
    size_t units = 0;
    while (text[units] != 0)
        ++units;
    const size_t bytes = 2 * (units + 1);
    if (bytes > static_cast<size_t>(kSendSize - m_sendLength))
        return 0;
    uint8_t* out = m_sendBuffer.get() + m_sendLength;
    for (size_t i = 0; i <= units; ++i) {
        out[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    m_sendLength += static_cast<int32_t>(bytes);
    return static_cast<int>(bytes);
}

CGMSSock* GetGmLink() { return g_link; }

void CreateGmChatLink()
{
    delete g_link;
    g_link = new CGMSSock;
}

void DeleteGmChatLink()
{
    delete g_link;
    g_link = nullptr;
}

bool IsGmLinkOpen() { return g_link && g_link->IsOpen(); }

void PollGmChatLink()
{
    if (g_link)
        g_link->Poll();
}

void ResetGmLinkAttemptTime() { g_lastAttempt = 0; }
void SetGmLinkHostResolver(GmLinkHostResolver resolver) { g_resolver = std::move(resolver); }
int64_t GmLinkLastAttemptSeconds() { return g_lastAttempt; }
