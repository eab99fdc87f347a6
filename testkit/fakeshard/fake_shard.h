#pragma once
// A loopback server that speaks the client's protocol: it takes the seed, undoes both client
// ciphers, Huffman-encodes and masks its replies in the game phase, and plays scripted exchanges.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/login_cipher.h"
#include "net/stream_cipher.h"
#include "testkit/fakeshard/message_log.h"

namespace fakeshard {

// The client ciphers the shard removes from the bytes it reads next, as a bit set.
enum ClientCipherLayer : unsigned {
    kClientPlain = 0,
    kClientLogin = 1, // the login cipher (bytes queued in the login phase)
    kClientStream = 2, // the stream cipher (bytes sent in the game phase)
};

constexpr uint32_t kLoopbackAddress = 0x7F000001; // 127.0.0.1, host order

// One step of a scripted exchange.
struct ScriptStep {
    // The id of the client message to wait for; none to act at once.
    std::optional<uint8_t> expectId;
    // A second id the step takes in place of that one (a create request where a play request is
    // awaited).
    std::optional<uint8_t> orId;
    // Let other client messages pass while waiting for that one (a real client may send more).
    bool skipOthers = false;
    // The client ciphers to remove from that message (and later ones until changed).
    std::optional<unsigned> clientCiphers;
    // Switch the replies to Huffman coding and the mask before sending this step's replies.
    bool serverGamePhase = false;
    // Plain messages to send; each is encoded (in the game phase) and sent.
    std::vector<std::vector<uint8_t>> replies;
    // When set, the replies are made from the client message the step took (sent after `replies`).
    std::function<std::vector<std::vector<uint8_t>>(const std::vector<uint8_t>& taken)> repliesFor;
    // Send the step's bytes in pieces of this size (0: all at once).
    size_t splitEvery = 0;
    // Close the client connection after the replies.
    bool closeAfter = false;
};

class FakeShard {
public:
    // Listens on 127.0.0.1 at the port (0: any free port).
    explicit FakeShard(uint16_t port = 0);
    ~FakeShard();
    FakeShard(const FakeShard&) = delete;
    FakeShard& operator=(const FakeShard&) = delete;

    bool IsListening() const { return m_listen != -1; }
    uint16_t Port() const { return m_port; }

    // Accepts one client (dropping any earlier one) and, unless told otherwise, reads its
    // 4-byte seed and keys the ciphers. False on a time-out or a short seed.
    bool AcceptClient(int timeoutMs = 5000, bool expectSeed = true);
    bool HasClient() const { return m_client != -1; }
    // True once the client has closed its side (a read found the end of the stream).
    bool ClientClosed() const { return m_clientClosed; }
    int ClientHandle() const { return m_client; }
    void CloseClient();
    uint32_t Seed() const { return m_seed; }

    // The stream-cipher key form the client uses (its game-server flag); re-keys at once.
    void SetGameServer(bool gameServer);
    void SetClientCiphers(unsigned layers) { m_clientLayers = layers; }
    // In the game phase replies are Huffman-encoded and masked.
    void SetServerGamePhase(bool on) { m_serverGamePhase = on; }
    bool ServerGamePhase() const { return m_serverGamePhase; }

    // The next whole client message with its ciphers removed (length field as on the wire);
    // none on a time-out, a closed client or an invalid id.
    std::optional<std::vector<uint8_t>> ReadMessage(int timeoutMs = 5000);
    // The id of the client's next message with the given ciphers removed, without taking it: tells an
    // account login from a game login before the ciphers are set. None on a time-out or a closed client,
    // and once part of the next message has been read.
    std::optional<uint8_t> PeekId(unsigned layers, int timeoutMs = 5000);
    // Every whole message read from here on is also written to the log (not owned; null: none).
    void SetMessageLog(MessageLog* log) { m_log = log; }
    // Every byte read from the client after the seed, as it arrived; the ciphers keep lengths,
    // so message n's wire bytes lie at the same offsets as its plain bytes.
    const std::vector<uint8_t>& RawReceived() const { return m_rawIn; }

    // The bytes a message takes on the wire: as it is in the login phase, Huffman-encoded and
    // masked in the game phase (the mask position moves on, so encode only what is sent).
    std::vector<uint8_t> Encode(std::span<const uint8_t> message);
    // As Encode in the game phase, with the last `drop` bytes of the codes (the end code among them)
    // left out, one byte at least kept: a compressed message cut short. The mask covers only what is kept, so the next message
    // is masked as the client expects.
    std::vector<uint8_t> EncodeCut(std::span<const uint8_t> message, size_t drop);
    // Sends bytes as they are; false when the client is gone or stalls for timeoutMs.
    bool SendRaw(std::span<const uint8_t> bytes, int timeoutMs = 5000);
    // Encode and send.
    bool SendMessage(std::span<const uint8_t> message);
    // Sends bytes in pieces that end at the given cut positions, one send per piece.
    bool SendSplit(std::span<const uint8_t> bytes, std::span<const size_t> cuts);

    // Plays the steps in order; false with a reason on the first step that fails.
    bool Play(const std::vector<ScriptStep>& script, std::string* error = nullptr, int timeoutMs = 5000);

private:
    bool ReadMore(int timeoutMs);
    // Removes the current client ciphers from the raw bytes up to the given count.
    bool PlainUpTo(size_t count, int timeoutMs);
    void KeyStreamCipher();

    int m_listen = -1;
    int m_client = -1;
    uint16_t m_port = 0;
    uint32_t m_seed = 0;
    bool m_gameServer = false;
    bool m_serverGamePhase = false;
    unsigned m_clientLayers = kClientLogin;
    MessageLog* m_log = nullptr;
    bool m_clientClosed = false;

    CLoginCipher m_login;
    CStreamCipher m_stream;
    CReceiveMask m_mask;

    std::vector<uint8_t> m_rawIn; // as received
    std::vector<uint8_t> m_plainIn; // deciphered prefix of m_rawIn not yet framed
    size_t m_rawDeciphered = 0; // bytes of m_rawIn already moved to m_plainIn
};

// Parses a script: one command per line, '#' starts a comment.
//   expect <id>            wait for a client message with this id (hex)
//   ciphers plain|login|stream|login+stream
//   phase game             replies from here on are Huffman-encoded and masked
//   send <hex bytes>       one reply message (its bytes as they are before encoding)
//   split <n>              send this step's replies in pieces of n bytes
//   close                  close the client after this step
// A step ends at each expect (which begins the next) and at the end of the text.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text, std::string* error = nullptr);

// Waits until the end of the stream a shard's close sent has reached the client's socket (the
// client's own handle of the connection), so that the client's next read finds it. A close
// travels through the kernel's network queues, which a busy machine may run late; the time-out
// only stops a broken test. False when it passed.
bool WaitForEndOfStream(int clientSocket, int timeoutMs = 30000);

} // namespace fakeshard
