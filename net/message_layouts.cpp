#include "net/message_layouts.h"

#include "net/message_table.h"

namespace {

// The lists of the login: each is a count and that many records of one size, and the screens
// they open are built from whole records.
constexpr size_t kCharacterSlotSize = 60; // name and password text, 30 bytes each
constexpr size_t kLeastCharacterSlots = 5; // the lists always carry at least five slots
constexpr size_t kGameServerSize = 40; // index, 32-byte name, percent full, time zone, address
constexpr size_t kShardServerSize = 17; // index, 16-byte name
constexpr size_t kStartLocationSize = 63; // index, city and place names of 31 bytes

size_t CharacterSlots(uint8_t count) { return count > kLeastCharacterSlots ? count : kLeastCharacterSlots; }

// Walks the layout field by field: each count is read once the bytes before it are known to be
// there, so nothing past the span is read.
class LayoutWalk {
public:
    explicit LayoutWalk(std::span<const uint8_t> message)
        : message_(message)
    {
    }
    // Adds a field (or records) of the given size.
    void Skip(size_t bytes) { need_ += bytes; }
    // Adds a count field of `bytes` and gives its value, or false when the message ends first.
    bool Count(size_t bytes, uint32_t& value)
    {
        const size_t at = need_;
        need_ += bytes;
        if (need_ > message_.size())
            return false;
        value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = (value << 8) | message_[at + i];
        return true;
    }
    size_t Need() const { return need_; }

private:
    std::span<const uint8_t> message_;
    size_t need_ = kVariableHeaderSize;
};

// 0xA8: next-login key; u16 count, of which the low byte counts, signed; the servers.
size_t GameServerListLength(LayoutWalk walk)
{
    uint32_t count = 0;
    walk.Skip(1);
    if (!walk.Count(2, count))
        return walk.Need();
    const int8_t servers = static_cast<int8_t>(count & 0xFF);
    walk.Skip(servers > 0 ? size_t(servers) * kGameServerSize : 0);
    return walk.Need();
}

// 0xA9: character count; the slots; start-location count; the locations; u32 flags.
size_t CharacterListLength(LayoutWalk walk)
{
    uint32_t count = 0;
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(CharacterSlots(uint8_t(count)) * kCharacterSlotSize);
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(count * kStartLocationSize + 4);
    return walk.Need();
}

// 0x81: character count; next-login key; the slots; server count and servers; start-location
// count and locations. Every record a count announces is read past, whatever its sign.
size_t ShardCharacterListLength(LayoutWalk walk)
{
    uint32_t count = 0;
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(1 + CharacterSlots(uint8_t(count)) * kCharacterSlotSize);
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(count * kShardServerSize);
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(count * kStartLocationSize);
    return walk.Need();
}

// 0x86: character count; the slots.
size_t CharacterListUpdateLength(LayoutWalk walk)
{
    uint32_t count = 0;
    if (!walk.Count(1, count))
        return walk.Need();
    walk.Skip(CharacterSlots(uint8_t(count)) * kCharacterSlotSize);
    return walk.Need();
}

} // namespace

size_t GetRequiredMessageLength(std::span<const uint8_t> message)
{
    if (message.empty())
        return 0;
    const LayoutWalk walk(message);
    switch (message[0]) {
    case 0x81:
        return ShardCharacterListLength(walk);
    case 0x86:
        return CharacterListUpdateLength(walk);
    case 0xA8:
        return GameServerListLength(walk);
    case 0xA9:
        return CharacterListLength(walk);
    default:
        return 0;
    }
}
