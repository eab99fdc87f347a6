#pragma once
// The hostile shard's messages: well framed (a fixed-length id at its table length, a variable-length
// id with its length word set), with contents a careless or malicious shard could send: random bytes,
// boundary values (0, 1, 0x7F, 0x80, 0xFF ...), the player's serial and serials of objects that exist or
// never did, counts past their tables, and variable lengths of 0 and 1 payload bytes, a usual length and
// the largest a length word can give (65535 bytes). The same seed gives the same messages.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace fakeshard {

// A serial the hostile messages never use: the shard ends its stream with an item of this serial, so that
// the client's side can tell when every message before it has been handled.
constexpr uint32_t kHostileSentinelSerial = 0x4FFFFFF0;
// The value of the ping (0x73) the client's side sends once it has the sentinel item: only then has the
// stream reached its end. A stream whose session ended before that ends again in the next game session.
constexpr uint8_t kHostileEndSeen = 0x5E;

// How a message of the game stream goes on the wire: whole, or mis-framed so that the client's framer
// must refuse it and drop the connection: a length word (or, for a fixed-length id, a size) that says
// less or more than the message holds, or a compressed message cut before its end code, the next
// message's codes following it.
enum class Framing { kWhole, kLengthLiesShort, kLengthLiesLong, kCutCompression };

class HostileMessageSource {
public:
    // `shardPort`: a redirect (0x8C) always names this shard at 127.0.0.1, because a client sent to a
    // random address would wait out its connect time-out there.
    HostileMessageSource(uint32_t seed, uint16_t shardPort);

    // Every id the client's dispatcher has a case for, in order; each message takes one at random.
    const std::vector<uint8_t>& Ids() const { return ids_; }
    std::vector<uint8_t> Next();

    // The last messages of a stream: the end of any pause, the player at the start point, the sentinel item.
    static std::vector<std::vector<uint8_t>> Ending();

    // How the next message goes out: whole, and one in kMisframeEvery mis-framed.
    static constexpr uint32_t kMisframeEvery = 400;
    Framing NextFraming();
    // Makes the message's length word (its size, for a fixed-length id) lie as the framing says; a cut
    // compression leaves the message as it is (the shard cuts its codes).
    void Misframe(std::vector<uint8_t>& message, Framing framing);

    // The login phase of a session, sent in place of the login server's part: empty for an ordinary
    // login (two in three); otherwise what a hostile login server sends before it ends the connection:
    // server and character lists whose counts and names are random and whose length words lie now and
    // then (a server list whose word says 6 while a whole entry follows), redirects to this shard or to
    // address 0, denials, and any message of the stream.
    std::vector<std::vector<uint8_t>> LoginPhase();

private:
    uint32_t Random(uint32_t below) { return below ? static_cast<uint32_t>(rng_() % below) : 0; }
    bool Chance(uint32_t inEvery) { return Random(inEvery) == 0; }
    uint32_t Serial();
    uint32_t ContainerSerial();
    void ContainerRecord(std::vector<uint8_t>& out);
    uint16_t Coordinate();
    uint8_t BoundaryByte();
    uint16_t BoundaryWord();
    size_t VariableLength(uint8_t id);
    std::vector<uint8_t> Template(uint8_t id);
    // One list of the login with a count and its records, as LoginPhase sends them.
    std::vector<uint8_t> LoginList(uint8_t id);
    void SetLengthWord(std::vector<uint8_t>& message, size_t length);
    void Scatter(std::vector<uint8_t>& message, size_t from);
    void Frame(std::vector<uint8_t>& message, uint8_t id, size_t length);

    std::mt19937 rng_;
    uint16_t shardPort_;
    std::vector<uint8_t> ids_;
};

} // namespace fakeshard
