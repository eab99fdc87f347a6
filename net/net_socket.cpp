/*
 * Owns a POSIX socket descriptor, with -1 standing for none, and wraps the calls made on it. Each
 * way of closing goes through CloseHandle, while Close and DestroyAndDelete then run the virtual
 * Reset for derived state. The metered class files messages by id and in totals, and a free
 * function looks up the host's IPv4 address.
 */
#include "net/net_socket.h"

#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

CWinsockInit::CWinsockInit()
{
    // Every send already passes MSG_NOSIGNAL; ignoring the signal as well covers writes that
    // other code (libraries, the GM chat socket) may make without it.
    std::signal(SIGPIPE, SIG_IGN);
}

CWinsockInit::~CWinsockInit() = default;

void CWinsockInit::DestroyAndDelete(uint32_t flags)
{
    if (flags & 1u)
        delete this;
}

// Calls CloseHandle rather than Close, since a virtual Reset would no longer reach a derived class
// from here.
CNetSocket::~CNetSocket() { CloseHandle(); }

void CNetSocket::Reset() { m_socket = -1; }

void CNetSocket::DestroyAndDelete(uint32_t flags)
{
    // Closing must come before Reset, which overwrites the descriptor and would leave it open for
    // good.
    CloseHandle();
    Reset();
    if (flags & 1u)
        delete this;
}

void CNetSocket::Close()
{
    CloseHandle();
    Reset();
}

void CNetSocket::CloseHandle()
{
    if (m_socket != -1) {
        ::close(m_socket);
        // Makes a repeated call harmless, as when DestroyAndDelete closes and the destructor then
        // does so again.
        m_socket = -1;
    }
}

void CMeteredSocket::RecordSentMessage(uint8_t id, size_t length)
{
    m_sentStats.Record(id, static_cast<uint32_t>(length));
    m_sentTotals.Add(length);
}

void CMeteredSocket::RecordReceivedMessage(uint8_t id, size_t length)
{
    m_receivedStats.Record(id, static_cast<uint32_t>(length));
    m_receivedTotals.Add(length);
}

namespace {

bool SetNonBlockingFlag(int fd, bool on)
{
    if (fd == -1)
        return false;
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    // Starts from the flags just read, so the descriptor's other status flags survive the switch.
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

} // namespace

bool CNetSocket::SetBlocking() { return SetNonBlockingFlag(m_socket, false); }

bool CNetSocket::SetNonBlocking() { return SetNonBlockingFlag(m_socket, true); }

uint16_t CNetSocket::PeerPort() const
{
    if (m_socket == -1)
        return 0;
    sockaddr_in peer {};
    socklen_t length = sizeof peer;
    // An unconnected socket fails the call, and a peer that is not IPv4 would not fit this address
    // layout; both give 0.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET)
        return 0;
    return ntohs(peer.sin_port);
}

uint32_t GetLocalIPv4Address()
{
    // The zeroed last byte is never offered to gethostname, so even a cut name stays terminated.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return 0;
    addrinfo hints {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return 0;
    uint32_t address = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            sockaddr_in in {};
            std::memcpy(&in, a->ai_addr, sizeof in);
            address = ntohl(in.sin_addr.s_addr);
            break;
        }
    }
    ::freeaddrinfo(found);
    return address;
}
