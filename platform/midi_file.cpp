/*
 * Checks the structure of a MIDI file and works out its playing time without keeping any notes.
 * The header is read first, then the chunks one after another; each track is walked event by event
 * for its length in ticks, and its tempo changes go into one map shared by all tracks. Ticks
 * become microseconds only after the last track is read, because a tempo change in one track
 * applies to the others too. Any failure stops the reading and leaves its reason in the error
 * string.
 */
#include "platform/midi_file.h"

#include <algorithm>
#include <map>

namespace platform {

namespace {

    constexpr uint32_t kDefaultTempo = 500000; // microseconds a quarter note

    // A cursor over a byte span that it does not own. Byte, Be and Skip do not check bounds, so
    // callers must ask Has first; VarLen and Tag check for themselves.
    class Reader {
    public:
        explicit Reader(std::span<const uint8_t> bytes)
            : bytes_(bytes)
        {
        }
        // Subtracting from the size, rather than adding n to the position, cannot overflow for a
        // huge n; it relies on the position never passing the end.
        bool Has(size_t n) const { return bytes_.size() - at_ >= n; }
        size_t Left() const { return bytes_.size() - at_; }
        uint8_t Byte() { return bytes_[at_++]; }
        uint32_t Be(int n)
        {
            uint32_t v = 0;
            for (int i = 0; i < n; ++i)
                v = (v << 8) | bytes_[at_++];
            return v;
        }
        // A variable-length quantity of at most four bytes.
        bool VarLen(uint32_t& value)
        {
            // Each byte adds seven bits, high ones first, and a clear top bit marks the last byte:
            // 0x81 0x48 gives 1 * 128 + 72 = 200. A fourth byte with the top bit still set is a
            // failure.
            value = 0;
            for (int i = 0; i < 4; ++i) {
                if (!Has(1))
                    return false;
                const uint8_t b = Byte();
                value = (value << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return true;
            }
            return false;
        }
        void Skip(size_t n) { at_ += n; }
        bool Tag(const char* tag)
        {
            if (!Has(4))
                return false;
            const bool same = std::equal(tag, tag + 4, bytes_.begin() + static_cast<std::ptrdiff_t>(at_));
            at_ += 4;
            return same;
        }

    private:
        std::span<const uint8_t> bytes_;
        size_t at_ = 0;
    };

    // Data bytes that follow a channel status byte.
    int DataBytes(uint8_t status)
    {
        // The low four bits are the channel and do not affect the length: 0xC5 takes one data
        // byte, 0x95 takes two.
        const uint8_t kind = status & 0xF0;
        return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
    }

    // Walks one track's events; its end tick and its tempo changes by tick.
    bool ReadTrack(Reader track, uint64_t& endTick, std::map<uint64_t, uint32_t>& tempos, std::string& error)
    {
        uint64_t tick = 0;
        uint8_t running = 0;
        while (track.Left() > 0) {
            uint32_t delta = 0;
            if (!track.VarLen(delta)) {
                error = "a track event's time is cut off";
                return false;
            }
            tick += delta;
            if (!track.Has(1)) {
                error = "a track ends inside an event";
                return false;
            }
            uint8_t status = track.Byte();
            if (status == 0xFF) {
                if (!track.Has(1)) {
                    error = "a meta event is cut off";
                    return false;
                }
                const uint8_t type = track.Byte();
                uint32_t length = 0;
                if (!track.VarLen(length) || !track.Has(length)) {
                    error = "a meta event is longer than its track";
                    return false;
                }
                // Either branch consumes exactly the declared length, so the next event starts in
                // the right place. A tempo event of any other length is skipped, and a later tempo
                // at the same tick replaces the earlier one.
                if (type == 0x51 && length == 3)
                    tempos[tick] = track.Be(3);
                else
                    track.Skip(length);
                // End of track: bytes left in the chunk are ignored, and the caller steps over
                // them by the chunk length.
                if (type == 0x2F)
                    break;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) {
                uint32_t length = 0;
                if (!track.VarLen(length) || !track.Has(length)) {
                    error = "a system-exclusive event is longer than its track";
                    return false;
                }
                track.Skip(length);
                continue;
            }
            int data = 0;
            if (status & 0x80) {
                if (status >= 0xF0) {
                    error = "a track holds a system message that files may not";
                    return false;
                }
                // Remembered because following events may leave out a status byte that repeats.
                // After 0x90 0x3C 0x40, the bytes 0x3E 0x40 after the next delta time are another
                // 0x90 event.
                running = status;
                data = DataBytes(status);
            } else {
                if (!running) {
                    error = "a track starts with data and no status";
                    return false;
                }
                data = DataBytes(running) - 1; // the byte read was the first data byte
            }
            if (!track.Has(static_cast<size_t>(data))) {
                error = "a channel event is cut off";
                return false;
            }
            track.Skip(static_cast<size_t>(data));
        }
        endTick = tick;
        return true;
    }

} // namespace

bool ReadMidiFileFacts(std::span<const uint8_t> bytes, MidiFileFacts& facts, std::string& error)
{
    facts = {};
    Reader file(bytes);
    if (!file.Tag("MThd") || !file.Has(4)) {
        error = "not a MIDI file (no MThd header)";
        return false;
    }
    const uint32_t headerLength = file.Be(4);
    if (headerLength < 6 || !file.Has(headerLength)) {
        error = "the MIDI header is too short";
        return false;
    }
    facts.format = static_cast<int>(file.Be(2));
    const int declaredTracks = static_cast<int>(file.Be(2));
    const uint32_t division = file.Be(2);
    // A header longer than six bytes is accepted and its extra bytes are passed over.
    file.Skip(headerLength - 6);
    if (facts.format > 2 || declaredTracks == 0 || division == 0) {
        error = "the MIDI header has a format, track count or time division that cannot play";
        return false;
    }

    std::map<uint64_t, uint32_t> tempos;
    uint64_t endTick = 0;
    // Eight bytes are a chunk's tag and length. The loop ends at the declared track count or when
    // no further chunk header fits, so a file with fewer tracks than declared still passes if it
    // has at least one.
    while (facts.tracks < declaredTracks && file.Has(8)) {
        // Tag moves on four bytes even when it does not match, so the length is read correctly for
        // other chunk kinds, which are then skipped uncounted.
        const bool isTrack = file.Tag("MTrk");
        const uint32_t length = file.Be(4);
        if (!file.Has(length)) {
            error = "a MIDI chunk is longer than the file";
            return false;
        }
        if (isTrack) {
            // The reader below sees only this chunk's bytes.
            std::span<const uint8_t> rest = bytes.subspan(bytes.size() - file.Left(), length);
            uint64_t trackEnd = 0;
            if (!ReadTrack(Reader(rest), trackEnd, tempos, error))
                return false;
            endTick = std::max(endTick, trackEnd);
            ++facts.tracks;
        }
        // ReadTrack worked on its own reader, so this one still stands at the start of the chunk's
        // data.
        file.Skip(length);
    }
    if (facts.tracks == 0) {
        error = "the MIDI file has no track";
        return false;
    }

    // Ticks to time: SMPTE divisions count frames and ticks a frame; the others ticks a quarter
    // note at the tempo in force.
    if (division & 0x8000) {
        // The high byte is the negative frame rate. Division 0xE728 has 0xE7 = -25, so 25 frames a
        // second, and 0x28 = 40 ticks a frame: 1000 ticks a second.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const uint32_t ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0) {
            error = "the MIDI time division cannot play";
            return false;
        }
        facts.durationMicroseconds = endTick * 1000000ull / (static_cast<uint64_t>(framesPerSecond) * ticksPerFrame);
        return true;
    }
    uint64_t micros = 0;
    uint64_t lastTick = 0;
    uint32_t tempo = kDefaultTempo;
    for (const auto& [tick, value] : tempos) {
        // The map runs in tick order, so changes from here on fall at or after the end and cannot
        // affect the time.
        if (tick >= endTick)
            break;
        // Each stretch is timed at the tempo before the change. With division 480, a change to
        // 250000 at tick 960 and the end at 1920, this adds 1000000 and the last stretch 500000,
        // or 1.5 seconds in all.
        micros += (tick - lastTick) * tempo / division;
        lastTick = tick;
        tempo = value;
    }
    micros += (endTick - lastTick) * tempo / division;
    facts.durationMicroseconds = micros;
    return true;
}

} // namespace platform
