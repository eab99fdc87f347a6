#pragma once
// CGMSSock: the one TCP connection of the GM chat and messenger link. It keeps its own receive and
// send buffers, cuts the received stream into lines of little-endian 16-bit units ended by a zero
// unit, and connects again at most once a minute while the player is in the game with a messenger
// id. The network pump polls it once per pass after the game connections; it never blocks the main
// loop (a host name is looked up on a thread of its own, the connection is made without waiting,
// and later polls complete both). Main thread only, but for the lookup's thread.
//
// Where the service is: the UserCentral setting ("a.b.c.d,port" or "host,port"; without a port the
// service's port 5300), else the game server's address at port 5300.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/net_socket.h"

class CGMSSock : public CMeteredSocket {
public:
    static constexpr int32_t kReceiveSize = 524288;
    static constexpr int32_t kSendSize = 65536;
    static constexpr int kServicePort = 5300;
    // Attempts come at most once per this many seconds of calendar time.
    static constexpr int64_t kReconnectSeconds = 60;
    // A host name lookup or a connection under way that has not completed after this long is given up.
    static constexpr uint32_t kConnectTimeoutMs = 10000;
    // An unfinished line longer than the protocol's bound (30000 units) is dropped as it comes.
    static constexpr int32_t kLongestLineBytes = 60000;

    // A host name lookup running on a thread of its own (the .cpp).
    struct HostLookup;

    CGMSSock();
    ~CGMSSock() override;

    void Reset() override;
    // Starts the connection to the service without waiting for it; true when it is made or under
    // way (the handle is then open and non-blocking, or -1 while the host's name is looked up),
    // false (handle -1) when it failed at once.
    bool Connect(int port);
    // A rate-limited connection attempt (see the .cpp); the reason only names the cause in the
    // diagnostics. Creates the link object when there is none.
    static void Reconnect(const char* reason);
    // The per-pass service: completes a connection under way, reads, sends, and hands the complete
    // lines to HandleGmsLine.
    void Poll();
    // Sends what is queued; true while bytes remain queued.
    bool SendPending();
    // Hands every complete received line to HandleGmsLine, in order.
    void SplitLines();
    // Appends the NUL-ended text and its terminator when both fit in the free send space: the bytes
    // queued (two per unit, terminator included), else 0 and nothing is queued.
    int QueueLine(const char16_t* text);

    // Takes a socket that is already connected (a test's socketpair) in place of Connect.
    void AdoptSocket(int fd);

    // A host lookup or a connection under way.
    bool IsConnecting() const { return m_connecting || m_lookup != nullptr; }
    int32_t ReceiveLength() const { return m_receiveLength; }
    int32_t SendLength() const { return m_sendLength; }
    const uint8_t* SendBuffer() const { return m_sendBuffer.get(); }

private:
    // Opens the non-blocking socket and starts the connection to a known address.
    bool OpenConnection(uint32_t address, uint16_t port);
    // A host lookup under way: true when it ended with an address and the connection was started;
    // false while it waits, or when it failed or took too long (the handle stays -1 and the next
    // attempt follows the once-a-minute rule).
    bool FinishLookup();
    // Drops the receive state of a stream that ended: a partial line of it is no line of the next.
    void ForgetReceived();
    // A connection under way: true when it completed, false while it waits or when it failed (then
    // the socket is closed and a new attempt asked for).
    bool FinishConnect();
    // Reads what the socket holds; false when the connection ended (closed and a new attempt asked).
    bool ReadAvailable();

    std::unique_ptr<uint8_t[]> m_receiveBuffer;
    std::unique_ptr<uint8_t[]> m_sendBuffer;
    int32_t m_receiveLength = 0;
    int32_t m_sendLength = 0;
    bool m_connecting = false;
    uint32_t m_connectStart = 0;
    // The lookup of the service's host this link waits for, and the port to connect to then.
    std::shared_ptr<HostLookup> m_lookup;
    uint16_t m_lookupPort = 0;
    // Set while the rest of an over-long line is being dropped up to its terminator.
    bool m_skippingLine = false;
    // How much of the unfinished line at the buffer's start was already searched for its end (an
    // even count): a line that comes in many small pieces is searched once, not once per piece.
    int32_t m_searched = 0;
    // A flag on the stack of the operation running now; the destructor clears it, so an operation
    // whose line handler deleted the link stops (gm_link_socket.cpp).
    bool* m_alive = nullptr;
};

// The link object, or null.
CGMSSock* GetGmLink();
// Start-up: deletes a link object that exists and creates a new one (the first poll connects).
void CreateGmChatLink();
// Shut-down: deletes the link object.
void DeleteGmChatLink();
// True while the link object exists and its socket is open (connected or connecting).
bool IsGmLinkOpen();
// The network pump's per-pass call: polls the link object when one exists.
void PollGmChatLink();

// ---- For tests ----
// Replaces the system's host name lookup (called on the lookup's thread): the IPv4 address in host
// order, false when the name is not known. Null restores the system's.
using GmLinkHostResolver = std::function<bool(const std::string& host, uint32_t& address)>;
void SetGmLinkHostResolver(GmLinkHostResolver resolver);
// Forgets the time of the last connection attempt, so the next poll may try at once.
void ResetGmLinkAttemptTime();
int64_t GmLinkLastAttemptSeconds();
