#pragma once
// The game-protocol connection: connect and seed, the framed receive path with its pause queue,
// and the ciphered send path, all over fixed buffers the object owns.

#include <cstddef>
#include <cstdint>
#include <span>

#include "net/login_cipher.h"
#include "net/net_socket.h"
#include "net/paused_message_queue.h"
#include "net/stream_cipher.h"
#include "platform/zeroed_array.h"

constexpr size_t kRawReceiveBufferSize = 0x80000; // 512 KB of received bytes
constexpr size_t kDecodedBufferSize = 0x10000; // 64 KB of decoded messages (game phase)
constexpr size_t kSendBufferSize = 0x10000; // 64 KB of queued output

// Connect gives up on a peer that does not answer within this time.
constexpr uint32_t kDefaultConnectTimeoutMs = 20000;
// FlushOutput gives up when the peer accepts nothing for this long.
constexpr uint32_t kFlushTimeoutMs = 5000;

// While the EditServer setting holds an address, connections send no seed and use no cipher. It
// is the setting itself, read at every connect and send.
bool IsEditServerActive();

// Set while the client is quitting: a closed connection is then not reported lost.
void SetQuittingFlag(bool quitting);
bool IsQuittingFlagSet();

class CStreamConnection : public CMeteredSocket {
public:
    CStreamConnection();
    ~CStreamConnection() override;

    // Clears every flag, counter and buffer and forgets the socket handle.
    void Reset() override;

    // Called once whenever the connection is lost (socket error, failed send, malformed stream).
    virtual void OnConnectionLost() { }
    // Close, then OnConnectionLost; answers false.
    virtual bool OnSocketError();
    // Reads what the socket holds and delivers every complete message; false when the
    // connection was lost.
    virtual bool Receive();
    // One send step; true while bytes remain queued.
    virtual bool Send();
    virtual bool HasPendingOutput() const { return m_sendLength > 0; }
    // Receives each framed message in place: exactly its length, the variable-length field in
    // host order.
    virtual void HandlePacket(std::span<uint8_t> message) { (void)message; }

    // Connects to an IPv4 address (host order) and port, sends the seed and keys the ciphers;
    // 1 on success, 0 on failure. The game-server, game-phase, several-shards and shard-ready
    // flags are kept, so callers set them first.
    int Connect(uint32_t address, uint16_t port);
    void SetConnectTimeout(uint32_t milliseconds) { m_connectTimeoutMs = milliseconds; }
    // Takes a socket that is already connected (a harness or tool made it, for instance with
    // socketpair) in place of Connect: fresh stream state, no seed, no cipher.
    void AdoptSocket(int fd);

    // Records a delivered message (id and total length) in the received statistics and totals.
    void CountReceivedMessage(std::span<const uint8_t> message);

    // Counts the message and appends it to the send buffer (login-ciphered in the login phase).
    // The caller's buffer gets its length field in network order, so a buffer is queued once.
    // False when the message did not fit and was dropped. The span must hold the whole message.
    bool QueueMessage(std::span<uint8_t> message);
    // One send of the pending bytes; true while bytes remain.
    bool SendPending();
    // Sends until the buffer is empty, the connection fails, or the peer stalls for
    // kFlushTimeoutMs.
    void FlushOutput();

    // The dispatcher pauses delivery on message 0x33; messages are then held until it resumes.
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }

    void SetGameServerFlag(bool on) { m_gameServer = on; }
    bool GameServerFlag() const { return m_gameServer; }
    // Switches the receive path between plain framing and the decoded stream and the send path
    // between the two ciphers. Messages held by a pause were framed in the old phase's buffer, so
    // they leave it first: delivered in order, or dropped with an error line when the switch comes
    // from inside a delivery, where delivering them would run handlers out of order.
    void SetGamePhase(bool on);
    bool GamePhase() const { return m_gamePhase; }
    void SetSeveralShardsFlag(bool on) { m_severalShards = on; }
    bool SeveralShardsFlag() const { return m_severalShards; }
    void SetShardReadyFlag(bool on) { m_shardReady = on; }
    bool ShardReadyFlag() const { return m_shardReady; }
    bool IsSeeded() const { return m_seeded; }

    // False once the peer has closed its side after a redirect that leaves this connection: it
    // stays open until the redirect is followed, but polling it for reading would only report the
    // end of the stream again.
    bool WantsToReceive() const { return IsOpen() && !m_peerClosedRead; }

    // Read access for tests and tools.
    size_t SendLength() const { return m_sendLength; }
    const uint8_t* SendBuffer() const { return m_send.data(); }
    size_t EncryptedLength() const { return m_encryptedLength; }
    size_t HeldCount() const { return m_heldCount; }
    size_t HeldMessages() const { return m_pauseQueue.Count(); }
    const CReceiveMask& ReceiveMask() const { return m_receiveMask; }
    const CLoginCipher& LoginCipher() const { return m_loginCipher; }
    const CStreamCipher& StreamCipher() const { return m_streamCipher; }

    // The receive path on bytes that did not come from the socket (the fuzz target and the
    // benchmarks); unmasks them in the game phase as Receive does. False when the stream was
    // malformed and the connection was lost.
    bool InjectReceivedBytes(const uint8_t* data, size_t size);

protected:
    void ExtractMessages();
    // Decodes raw bits into the decoded buffer until an end-of-message code, the end of the
    // raw bytes, or a full decoded buffer.
    enum class DecodeResult { Message, NeedMore, BufferFull };
    DecodeResult DecompressMessage();
    void CompactReceiveBuffer();
    // Hands one framed message of the given length to HandlePacket, or holds it while paused.
    void DeliverMessage(uint8_t* message, size_t length);
    void QueuePausedMessage(uint8_t* message, size_t length);
    void ReplayPausedMessages();
    // Forgets the held messages without delivering them.
    void DropHeldMessages();
    // The peer has ended the stream (recv gave 0): Close and OnConnectionLost, unless the
    // connection only waits for a redirect that leaves it.
    void OnPeerClosed();
    // True when a redirect that moves to another connection is pending on this one, so that the
    // peer's end of the stream loses nothing. The base has no redirects.
    virtual bool FollowsRedirectAfterPeerClose() const { return false; }

private:
    void ClearStreamState();
    bool RunSeedStep();
    // Appends received bytes (already in m_raw at rawLength) after unmasking them.
    void AcceptReceivedBytes(size_t count);
    // A malformed stream: report it, Close and OnConnectionLost, exactly once.
    void ProtocolError(const char* what);
    // False (after a ProtocolError) when a framed message is shorter than its own fixed fields and
    // counts need (message_layouts.h): its length word lies.
    bool HoldsItsLayout(const uint8_t* message, size_t length);
    // One framing step of each phase; false when extraction must stop.
    bool ExtractLoginMessage();
    bool ExtractGameMessage();
    // Ends a pause forcibly because the active buffer cannot take the next message.
    void EndPauseForRoom();
    uint8_t* ActiveBase();
    size_t& ActiveLength();
    // Changes on every Reset, so the receive path notices a handler that closed (or closed and
    // reopened) the connection under it.
    uint32_t m_generation = 0;

    // Flags.
    bool m_severalShards = false;
    bool m_shardReady = false;
    bool m_gameServer = false;
    bool m_gamePhase = false;
    bool m_seeded = false;
    bool m_paused = false;
    bool m_peerClosedRead = false;
    bool m_lost = false;
    // Deliveries under way: HandlePacket calls on the stack.
    int m_deliveryDepth = 0;
    uint32_t m_connectTimeoutMs = kDefaultConnectTimeoutMs;

    // Send state.
    size_t m_encryptedLength = 0;
    size_t m_sendLength = 0;
    bool m_lastSendWouldBlock = false;

    // Receive state. The raw buffer holds bytes [m_rawStart, m_rawLength); in the login phase
    // that is the active area (held messages first), in the game phase the compressed stream,
    // whose first byte is already consumed up to m_bitOffset bits. Consumed bytes are dropped
    // once per receive rather than after every message, so a burst is framed in linear time.
    size_t m_rawStart = 0;
    size_t m_rawLength = 0;
    unsigned m_bitOffset = 0;
    size_t m_decodedLength = 0;
    size_t m_decodedEnd = 0;
    size_t m_heldCount = 0;
    CPausedMessageQueue m_pauseQueue;

    // Ciphers.
    CLoginCipher m_loginCipher;
    CStreamCipher m_streamCipher;
    CReceiveMask m_receiveMask;

    // Made of fresh zero pages, so a connection that carries no traffic (the one start-up makes)
    // never touches its 640 KB; a reset clears them only after bytes were put in them.
    platform::ZeroedArray<uint8_t> m_decoded;
    platform::ZeroedArray<uint8_t> m_raw;
    platform::ZeroedArray<uint8_t> m_send;
    // Set when received or queued bytes went into the buffers since they were last cleared (the
    // decoded buffer is only ever filled from received bytes).
    bool m_buffersUsed = false;
};
