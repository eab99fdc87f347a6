#pragma once
// The socket start-up holder, the socket handle class and the metered socket every TCP link of
// the client builds on, plus the local address look-up used for the seed.

#include <cstddef>
#include <cstdint>

// Process-wide socket start-up. POSIX needs no library start-up, but one object still marks the
// span in which sockets may exist (created before the first, destroyed after the last), and it
// makes a write to a reset peer an error instead of a SIGPIPE that would end the client.
class CWinsockInit {
public:
    CWinsockInit();
    virtual ~CWinsockInit();
    CWinsockInit(const CWinsockInit&) = delete;
    CWinsockInit& operator=(const CWinsockInit&) = delete;

    // Runs the teardown; frees the object when bit 0 of the flags is set.
    virtual void DestroyAndDelete(uint32_t flags);
};

// A socket handle; -1 means no socket.
class CNetSocket {
public:
    CNetSocket() = default;
    virtual ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    virtual void Reset();
    // Closes an open socket and resets; frees the object when bit 0 of the flags is set.
    virtual void DestroyAndDelete(uint32_t flags);
    // Closes an open socket, then runs the (virtual) Reset, so a derived class clears its state too.
    virtual void Close();

    bool IsOpen() const { return m_socket != -1; }
    int Handle() const { return m_socket; }
    // Switch the socket between blocking and non-blocking mode; false when there is no socket or
    // the switch failed.
    bool SetBlocking();
    bool SetNonBlocking();

protected:
    // Closes the descriptor without running Reset; safe from destructors.
    void CloseHandle();

    int m_socket = -1;
};

// Byte and message counts in one direction of a metered socket.
struct CTrafficCounts {
    uint64_t bytes = 0; // bytes that crossed the socket
    uint64_t messages = 0; // messages recorded (queued or delivered)
    uint64_t messageBytes = 0; // the total length of those messages
};

// A socket that keeps statistics of what it sends and receives. Nothing in the client shows them
// yet, so plain running counts serve.
class CMeteredSocket : public CNetSocket {
public:
    CMeteredSocket() = default;

    void CountSent(size_t bytes) { m_sent.bytes += bytes; }
    void CountReceived(size_t bytes) { m_received.bytes += bytes; }
    void RecordSentMessage(size_t length)
    {
        ++m_sent.messages;
        m_sent.messageBytes += length;
    }
    void RecordReceivedMessage(size_t length)
    {
        ++m_received.messages;
        m_received.messageBytes += length;
    }
    const CTrafficCounts& SentCounts() const { return m_sent; }
    const CTrafficCounts& ReceivedCounts() const { return m_received; }

private:
    CTrafficCounts m_sent;
    CTrafficCounts m_received;
};

// The first IPv4 address of this host's name, in host order; 0 when the name does not resolve.
uint32_t GetLocalIPv4Address();
