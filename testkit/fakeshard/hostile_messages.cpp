#include "testkit/fakeshard/hostile_messages.h"

#include <algorithm>

#include "net/message_table.h"
#include "net/packet_manager.h"
#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_world.h"

namespace fakeshard {

namespace {

    constexpr uint32_t kLoopback = 0x7F000001;
    constexpr size_t kLargestMessage = 0xFFFF;

    void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
    {
        if (at + 2 <= out.size()) {
            out[at] = uint8_t(v >> 8);
            out[at + 1] = uint8_t(v);
        }
    }
    void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
    {
        PutU16(out, at, uint16_t(v >> 16));
        PutU16(out, at + 2, uint16_t(v));
    }
    void AddU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
    void AddU16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    void AddU32(std::vector<uint8_t>& out, uint32_t v)
    {
        AddU16(out, uint16_t(v >> 16));
        AddU16(out, uint16_t(v));
    }

    // The serials of the demo world and of a small pool the stream itself creates, so that later messages
    // find objects that exist.
    constexpr uint32_t kKnownSerials[] = { kDemoPlayerSerial, 0x40000100, 0x40000101, 0x40000102, 0x00000200,
        0x00000201, 0x40000201, 0x40000202, 0x40000300 };
    constexpr uint32_t kPoolItems = 0x40001000;
    constexpr uint32_t kPoolMobiles = 0x00001000;
    constexpr uint32_t kPoolSize = 16;

} // namespace

HostileMessageSource::HostileMessageSource(uint32_t seed, uint16_t shardPort)
    : rng_(seed)
    , shardPort_(shardPort)
{
    for (unsigned id = 0; id < 256; ++id)
        if (HasDispatchCase(static_cast<uint8_t>(id)) && IsValidMessageId(static_cast<uint8_t>(id)))
            ids_.push_back(static_cast<uint8_t>(id));
}

uint32_t HostileMessageSource::Serial()
{
    switch (Random(8)) {
    case 0:
    case 1:
        return kKnownSerials[Random(std::size(kKnownSerials))];
    case 2:
        return kDemoPlayerSerial;
    case 3:
        return kPoolItems + Random(kPoolSize);
    case 4:
        return kPoolMobiles + Random(kPoolSize);
    case 5: {
        constexpr uint32_t kBoundaries[] = { 0, 1, 0x3FFFFFFF, 0x40000000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF };
        return kBoundaries[Random(std::size(kBoundaries))];
    }
    default: {
        // A missing object: anything but the sentinel.
        uint32_t serial = rng_();
        return serial == kHostileSentinelSerial ? serial + 1 : serial;
    }
    }
}

// A container: the demo world's bag and backpack, a pool item, the player, or any serial.
uint32_t HostileMessageSource::ContainerSerial()
{
    for (const ShardContainer& container : DemoContainers())
        if (Chance(3))
            return container.serial;
    return Chance(2) ? kPoolItems + Random(kPoolSize) : Serial();
}

// An item record inside a container, as 0x25 and each record of 0x3C carry it.
void HostileMessageSource::ContainerRecord(std::vector<uint8_t>& out)
{
    AddU32(out, Serial());
    AddU16(out, Chance(3) ? BoundaryWord() : uint16_t(Random(0x4000)));
    AddU8(out, BoundaryByte());
    AddU16(out, Chance(2) ? BoundaryWord() : uint16_t(Random(100)));
    AddU16(out, Chance(2) ? BoundaryWord() : uint16_t(Random(200)));
    AddU16(out, Chance(2) ? BoundaryWord() : uint16_t(Random(200)));
    AddU32(out, ContainerSerial());
    AddU16(out, BoundaryWord());
}

uint16_t HostileMessageSource::Coordinate()
{
    if (Chance(3))
        return BoundaryWord();
    return uint16_t((Chance(2) ? datakit::kDemoStartX : datakit::kDemoStartY) + int(Random(21)) - 10);
}

uint8_t HostileMessageSource::BoundaryByte()
{
    constexpr uint8_t kBytes[] = { 0x00, 0x01, 0x02, 0x19, 0x1A, 0x7F, 0x80, 0x81, 0xFE, 0xFF };
    return kBytes[Random(std::size(kBytes))];
}

uint16_t HostileMessageSource::BoundaryWord()
{
    constexpr uint16_t kWords[] = { 0x0000, 0x0001, 0x00FF, 0x0100, 0x3FFF, 0x4000, 0x7FFF, 0x8000, 0xC000, 0xFFFE,
        0xFFFF, 6143, 6144, 4095, 4096, 16383, 16384 };
    return kWords[Random(std::size(kWords))];
}

// The total length of a variable-length message: no payload, one byte, a usual size, the largest.
size_t HostileMessageSource::VariableLength(uint8_t id)
{
    switch (Random(40)) {
    case 0:
        return kLargestMessage;
    case 1:
    case 2:
    case 3:
    case 4:
        return kVariableHeaderSize;
    case 5:
    case 6:
    case 7:
    case 8:
        return kVariableHeaderSize + 1;
    default:
        break;
    }
    (void)id;
    return Chance(8) ? kVariableHeaderSize + Random(4096) : kVariableHeaderSize + 2 + Random(64);
}

// A well-formed message of the id when the source knows its fields, else empty. The caller then breaks it.
std::vector<uint8_t> HostileMessageSource::Template(uint8_t id)
{
    std::vector<uint8_t> m { id };
    const bool variable = IsVariableLengthMessage(id);
    if (variable)
        m.insert(m.end(), { 0, 0 });
    switch (id) {
    case 0x1A: {
        const bool amount = Chance(2);
        AddU32(m, Serial() | (amount ? 0x80000000u : 0));
        AddU16(m, uint16_t(Random(0x4000)));
        if (amount)
            AddU16(m, Chance(2) ? BoundaryWord() : uint16_t(Random(100)));
        AddU16(m, Coordinate());
        AddU16(m, Coordinate());
        AddU8(m, BoundaryByte());
        break;
    }
    case 0x1D:
        AddU32(m, Serial());
        break;
    case 0x20:
        AddU32(m, Chance(2) ? kDemoPlayerSerial : Serial());
        AddU16(m, Chance(2) ? 0x0190 : BoundaryWord());
        AddU8(m, 0);
        AddU16(m, BoundaryWord());
        AddU8(m, BoundaryByte());
        AddU16(m, Coordinate());
        AddU16(m, Coordinate());
        AddU16(m, 0);
        AddU8(m, BoundaryByte());
        AddU8(m, BoundaryByte());
        break;
    case 0x2E:
        AddU32(m, Serial());
        AddU16(m, uint16_t(Random(0x4000)));
        AddU8(m, 0);
        AddU8(m, Chance(2) ? uint8_t(Random(32)) : BoundaryByte());
        AddU32(m, Serial());
        AddU16(m, BoundaryWord());
        break;
    case 0x77:
    case 0x78:
    case 0xD2:
    case 0xD3: {
        AddU32(m, Serial());
        AddU16(m, Chance(2) ? 0x0190 : BoundaryWord());
        AddU16(m, Coordinate());
        AddU16(m, Coordinate());
        AddU8(m, BoundaryByte());
        AddU8(m, BoundaryByte());
        AddU16(m, BoundaryWord());
        AddU8(m, BoundaryByte());
        AddU8(m, uint8_t(Random(8)));
        if (id == 0xD3)
            for (int i = 0; i < 3; ++i)
                AddU16(m, BoundaryWord());
        if (id == 0x78 || id == 0xD3) {
            // Equipment records, sometimes more than any mobile has layers, sometimes without the end.
            const uint32_t records = Chance(4) ? Random(200) : Random(6);
            for (uint32_t i = 0; i < records; ++i) {
                AddU32(m, Serial());
                const bool hue = Chance(2);
                AddU16(m, uint16_t(Random(0x4000) | (hue ? 0x8000 : 0)));
                AddU8(m, Chance(2) ? uint8_t(Random(32)) : BoundaryByte());
                if (hue)
                    AddU16(m, BoundaryWord());
            }
            if (!Chance(5))
                AddU32(m, 0);
        }
        break;
    }
    case 0x89: {
        AddU32(m, Serial());
        const uint32_t records = Chance(4) ? Random(100) : Random(6);
        for (uint32_t i = 0; i < records; ++i) {
            AddU8(m, Chance(2) ? uint8_t(Random(32)) : BoundaryByte());
            AddU32(m, Serial());
        }
        if (!Chance(5))
            AddU8(m, 0);
        break;
    }
    case 0x16:
    case 0x17: {
        AddU32(m, Serial());
        const uint16_t count = Chance(3) ? BoundaryWord() : uint16_t(Random(8));
        AddU16(m, count);
        for (uint32_t i = 0, n = Random(10); i < n; ++i) {
            AddU16(m, BoundaryWord());
            AddU8(m, BoundaryByte());
        }
        break;
    }
    case 0xC4:
        AddU32(m, Serial());
        AddU8(m, BoundaryByte());
        break;
    case 0x24: {
        // Open a container: the demo world's, a known or missing object, none; the window kinds and others.
        AddU32(m, Chance(2) ? ContainerSerial() : Serial());
        constexpr uint16_t kArts[] = { 0x3C, 0x3D, 0x3E, 10, 48, 500, 501, 5010, 5011, 0xFFFF };
        AddU16(m, Chance(4) ? BoundaryWord() : kArts[Random(std::size(kArts))]);
        break;
    }
    case 0x25:
        ContainerRecord(m);
        break;
    case 0x3C: {
        // Contents: a count that matches its records, or one past them, or a boundary.
        const uint32_t records = Chance(4) ? Random(300) : Random(8);
        AddU16(m, Chance(3) ? BoundaryWord() : uint16_t(records + (Chance(3) ? Random(3) : 0)));
        for (uint32_t i = 0; i < records; ++i)
            ContainerRecord(m);
        break;
    }
    case 0x8C:
        // Only ever back to this shard, with the key of its game login.
        AddU32(m, kLoopback);
        AddU16(m, shardPort_);
        AddU32(m, kDemoGameKey);
        return m;
    case 0x33:
        AddU8(m, Chance(2) ? 0 : BoundaryByte());
        return m;
    default:
        return {};
    }
    return m;
}

// Boundary values written over random places of the payload.
void HostileMessageSource::Scatter(std::vector<uint8_t>& message, size_t from)
{
    if (message.size() <= from)
        return;
    const size_t payload = message.size() - from;
    const uint32_t edits = Random(4);
    for (uint32_t i = 0; i < edits; ++i) {
        const size_t at = from + Random(uint32_t(payload));
        switch (Random(4)) {
        case 0:
            message[at] = BoundaryByte();
            break;
        case 1:
            PutU16(message, at, BoundaryWord());
            break;
        case 2:
            PutU32(message, at, Serial());
            break;
        default:
            message[at] = uint8_t(rng_());
            break;
        }
    }
}

// Sets the message to exactly `length` bytes (cut or padded with random bytes) and writes its length word.
void HostileMessageSource::Frame(std::vector<uint8_t>& message, uint8_t id, size_t length)
{
    const size_t had = message.size();
    message.resize(length);
    for (size_t i = had; i < length; ++i)
        message[i] = Chance(3) ? BoundaryByte() : uint8_t(rng_());
    message[0] = id;
    if (IsVariableLengthMessage(id))
        PutU16(message, 1, uint16_t(length));
}

std::vector<uint8_t> HostileMessageSource::Next()
{
    const uint8_t id = ids_[Random(uint32_t(ids_.size()))];
    const bool variable = IsVariableLengthMessage(id);
    const size_t header = variable ? kVariableHeaderSize : 1;
    std::vector<uint8_t> message;
    // Half of them start from a well-formed message, which reaches further into the handler. Where the
    // shard may send the client, and the pause, are always made as the source makes them.
    if (id == 0x8C || id == 0x33 || Chance(2))
        message = Template(id);
    if (message.empty())
        message.assign(header, 0);
    if (id == 0x8C || id == 0x33) {
        Frame(message, id, GetFixedMessageLength(id));
        return message;
    }
    size_t length;
    if (!variable)
        length = GetFixedMessageLength(id);
    else if (message.size() > header && Chance(2))
        length = message.size(); // the template as it is
    else
        length = VariableLength(id);
    Frame(message, id, length);
    Scatter(message, header);
    // A serial first, as most messages have.
    if (Chance(2))
        PutU32(message, header, Serial());
    // Error code 1 without a character list ends the client, as it should; a stream that must reach its
    // end sends another code in its place.
    if (id == 0x53 && message.size() > 1 && message[1] == 1)
        message[1] = 2;
    return message;
}

Framing HostileMessageSource::NextFraming()
{
    if (!Chance(kMisframeEvery))
        return Framing::kWhole;
    constexpr Framing kMisframings[] = { Framing::kLengthLiesShort, Framing::kLengthLiesLong, Framing::kCutCompression };
    return kMisframings[Random(std::size(kMisframings))];
}

void HostileMessageSource::SetLengthWord(std::vector<uint8_t>& message, size_t length)
{
    if (IsVariableLengthMessage(message[0]))
        PutU16(message, 1, uint16_t(std::min(length, kLargestMessage)));
}

void HostileMessageSource::Misframe(std::vector<uint8_t>& message, Framing framing)
{
    if (message.empty())
        return;
    const bool variable = IsVariableLengthMessage(message[0]);
    switch (framing) {
    case Framing::kLengthLiesShort: {
        // A variable-length word below the size (down to 0); a fixed-length message cut short.
        const size_t less = 1 + Random(uint32_t(message.size()));
        if (variable)
            SetLengthWord(message, message.size() - std::min(less, message.size()));
        else if (message.size() > 1)
            message.resize(message.size() - std::min(less, message.size() - 1));
        break;
    }
    case Framing::kLengthLiesLong: {
        const size_t more = 1 + Random(Chance(2) ? 8 : 4096);
        if (variable)
            SetLengthWord(message, message.size() + more);
        else
            message.resize(message.size() + more, BoundaryByte());
        break;
    }
    default:
        break;
    }
}

std::vector<uint8_t> HostileMessageSource::LoginList(uint8_t id)
{
    std::vector<uint8_t> m { id, 0, 0 };
    const uint32_t count = Chance(4) ? BoundaryByte() : Random(7);
    auto text = [&](size_t size) {
        for (size_t i = 0; i < size; ++i)
            m.push_back(Chance(3) ? BoundaryByte() : uint8_t('a' + Random(26)));
    };
    const uint32_t slots = std::max<uint32_t>(count, 5);
    switch (id) {
    case 0xA8:
        AddU8(m, BoundaryByte());
        AddU16(m, Chance(3) ? BoundaryWord() : uint16_t(count));
        for (uint32_t i = 0; i < std::min<uint32_t>(count, 8); ++i) {
            AddU16(m, BoundaryWord());
            text(32);
            AddU8(m, BoundaryByte());
            AddU8(m, BoundaryByte());
            AddU32(m, Chance(2) ? kLoopback : rng_());
        }
        break;
    case 0xA9:
    case 0x86:
        AddU8(m, uint8_t(count));
        for (uint32_t i = 0; i < std::min<uint32_t>(slots, 8); ++i)
            text(60);
        if (id == 0xA9) {
            const uint32_t locations = Random(4);
            AddU8(m, uint8_t(locations));
            for (uint32_t i = 0; i < locations; ++i) {
                AddU8(m, BoundaryByte());
                text(62);
            }
            AddU32(m, Chance(2) ? 0 : rng_());
        }
        break;
    default: // 0x81
        AddU8(m, uint8_t(count));
        AddU8(m, BoundaryByte());
        for (uint32_t i = 0; i < std::min<uint32_t>(slots, 8); ++i)
            text(60);
        AddU8(m, uint8_t(Random(4)));
        for (uint32_t i = 0, n = m.back(); i < n; ++i) {
            AddU8(m, BoundaryByte());
            text(16);
        }
        AddU8(m, 0);
        break;
    }
    SetLengthWord(m, m.size());
    return m;
}

std::vector<std::vector<uint8_t>> HostileMessageSource::LoginPhase()
{
    std::vector<std::vector<uint8_t>> phase;
    if (!Chance(3))
        return phase;
    constexpr uint8_t kListIds[] = { 0xA8, 0xA8, 0xA9, 0x81, 0x86 };
    for (uint32_t i = 0, n = 1 + Random(5); i < n; ++i) {
        std::vector<uint8_t> m;
        switch (Random(6)) {
        case 0:
        case 1:
        case 2: {
            m = LoginList(kListIds[Random(std::size(kListIds))]);
            // The length word lies now and then; a server list whose word covers its key and count
            // alone while its entry follows, most of all.
            if (Chance(3)) {
                if (m[0] == 0xA8 && Chance(2))
                    SetLengthWord(m, 6);
                else
                    Misframe(m, Chance(2) ? Framing::kLengthLiesShort : Framing::kLengthLiesLong);
            }
            break;
        }
        case 3:
            // A redirect to this shard, or to address 0.
            m = { 0x8C };
            AddU32(m, Chance(4) ? 0 : kLoopback);
            AddU16(m, shardPort_);
            AddU32(m, Chance(2) ? kDemoGameKey : rng_());
            break;
        case 4:
            m = { 0x82, BoundaryByte() };
            break;
        default:
            m = Next();
            break;
        }
        phase.push_back(std::move(m));
    }
    return phase;
}

std::vector<std::vector<uint8_t>> HostileMessageSource::Ending()
{
    // The stream may have moved the player anywhere, and an item out of the player's range is not kept: the
    // player is confirmed at the start point again first.
    std::vector<uint8_t> resume { 0x33, 0x00 };
    std::vector<uint8_t> item { 0x1A, 0, 0 };
    AddU32(item, kHostileSentinelSerial);
    AddU16(item, 0x0EED);
    AddU16(item, datakit::kDemoStartX);
    AddU16(item, datakit::kDemoStartY);
    AddU8(item, 0);
    PutU16(item, 1, uint16_t(item.size()));
    return { resume, DemoLoginConfirm(), item };
}

} // namespace fakeshard
