#pragma once
// The socket start-up holder, the socket handle class and the metered socket every TCP link of
// the client builds on, plus the local address look-up used for the seed.

#include <cstddef>
#include <cstdint>

#include "net/traffic_stats.h"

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
    // The port of the peer the socket is connected to; 0 when there is none.
    uint16_t PeerPort() const;

protected:
    // Closes the descriptor without running Reset; safe from destructors.
    void CloseHandle();

    int m_socket = -1;
};

// A socket that keeps statistics of what it sends and receives (traffic_stats.h): a meter, the
// per-id message statistics and the totals of each direction. The stream connection feeds them
// from its send and receive paths; other sockets count their bytes through CountSent and
// CountReceived.
class CMeteredSocket : public CNetSocket {
public:
    CMeteredSocket() = default;

    void CountSent(size_t bytes) { m_sentMeter.AddBytes(bytes); }
    void CountReceived(size_t bytes) { m_receivedMeter.AddBytes(bytes); }

    const CTrafficMeter& ReceivedMeter() const { return m_receivedMeter; }
    const CTrafficMeter& SentMeter() const { return m_sentMeter; }
    const CMessageStats& ReceivedStats() const { return m_receivedStats; }
    const CMessageStats& SentStats() const { return m_sentStats; }
    const CTrafficTotals& ReceivedTotals() const { return m_receivedTotals; }
    const CTrafficTotals& SentTotals() const { return m_sentTotals; }

protected:
    // One message by id and total length in the sent or received statistics and totals.
    void RecordSentMessage(uint8_t id, size_t length);
    void RecordReceivedMessage(uint8_t id, size_t length);

private:
    CTrafficMeter m_receivedMeter;
    CTrafficMeter m_sentMeter;
    CMessageStats m_receivedStats;
    CMessageStats m_sentStats;
    CTrafficTotals m_receivedTotals;
    CTrafficTotals m_sentTotals;
};

// The first IPv4 address of this host's name, in host order; 0 when the name does not resolve.
uint32_t GetLocalIPv4Address();
