/*
 * Fills an install folder with synthetic music and sounds. MidiFileOf turns a tune into events at
 * absolute ticks, sorts them, and writes them as one track with delta times; WriteMidiSlots does
 * this for each named music slot. The remaining functions store a digital music config, locate an
 * optional demo track and write a small sound archive.
 */
#include "testkit/datakit/music_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/music_requests.h"

namespace datakit {

namespace {

    constexpr int kTicksPerBeat = 480;

    // A MIDI message held at its absolute tick until all are sorted, since the file stores only
    // the gaps between them.
    struct Event {
        uint32_t tick;
        int order; // at one tick: programs, then note-offs, then note-ons
        std::vector<uint8_t> bytes;
    };

    // Writes MIDI's variable-length number: seven bits a byte, highest group first, with the top
    // bit set on all but the last. 480 splits into 0x60 and 3 and goes out as 83 60. Zero still
    // yields one byte, and five groups are enough for 32 bits.
    void VarLen(ByteWriter& out, uint32_t value)
    {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = static_cast<uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value);
        while (n-- > 0)
            out.U8(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
    }

    // Part 3 goes to channel index 9, General MIDI's percussion channel, and so gets no program
    // change below.
    uint8_t ChannelOf(int part) { return part == 3 ? 9 : static_cast<uint8_t>(part); }

    Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

} // namespace

Bytes MidiFileOf(const audiokit::Tune& tune, int repeats)
{
    std::vector<Event> events;
    const uint8_t volumes[4] = { 110, 96, 70, 90 };
    for (int part = 0; part < 4; ++part) {
        const uint8_t channel = ChannelOf(part);
        if (part < 3)
            events.push_back(
                { 0, 0, { static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(tune.programs[part]) } });
        events.push_back({ 0, 0, { static_cast<uint8_t>(0xB0 | channel), 7, volumes[part] } });
        events.push_back({ 0, 0, { static_cast<uint8_t>(0xB0 | channel), 91, 48 } }); // reverb
    }
    // Rounds up to whole bars of four beats so that a repeat starts on a bar line: 13 beats become
    // 16.
    const double length = std::ceil(tune.LengthInBeats() / 4.0) * 4.0;
    for (int r = 0; r < repeats; ++r) {
        for (const audiokit::TuneNote& note : tune.notes) {
            const uint32_t on = static_cast<uint32_t>((note.start + r * length) * kTicksPerBeat);
            // Ending one tick early separates repeated notes: a one-beat note at tick 0 stops at
            // 479, before the same key sounds again at 480.
            const uint32_t off = on + static_cast<uint32_t>(note.length * kTicksPerBeat) - 1;
            const uint8_t channel = ChannelOf(note.part);
            const uint8_t key = static_cast<uint8_t>(std::clamp(note.key, 0, 127));
            events.push_back(
                { on, 2, { static_cast<uint8_t>(0x90 | channel), key, static_cast<uint8_t>(note.velocity) } });
            events.push_back({ off, 1, { static_cast<uint8_t>(0x80 | channel), key, 0 } });
        }
    }
    // Deltas are unsigned, so ticks must never go backwards. At equal ticks a note-off comes
    // before a note-on, or it would cut the new note.
    std::stable_sort(events.begin(), events.end(),
        [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });

    ByteWriter track;
    // MIDI tempo is microseconds per beat in three bytes: 120 beats a minute gives 500000, or 07
    // A1 20.
    const uint32_t tempo = static_cast<uint32_t>(60000000.0 / tune.beatsPerMinute);
    VarLen(track, 0);
    track.U8(0xFF)
        .U8(0x51)
        .U8(3)
        .U8(static_cast<uint8_t>(tempo >> 16))
        .U8(static_cast<uint8_t>(tempo >> 8))
        .U8(static_cast<uint8_t>(tempo));
    uint32_t tick = 0;
    for (const Event& e : events) {
        VarLen(track, e.tick - tick);
        tick = e.tick;
        track.Raw(e.bytes);
    }
    // Let the last notes ring for a bar before the end.
    VarLen(track, 4 * kTicksPerBeat);
    track.U8(0xFF).U8(0x2F).U8(0);
    // The track is finished first because its chunk header must state its length.
    const Bytes body = track.Take();

    ByteWriter file;
    // The header's 6 bytes say format 0, one track and 480 ticks a beat.
    file.Raw(Text("MThd")).U32Be(6).U16Be(0).U16Be(1).U16Be(kTicksPerBeat);
    file.Raw(Text("MTrk")).U32Be(static_cast<uint32_t>(body.size())).Raw(body);
    return file.Take();
}

void WriteMidiSlots(const InstallFolder& folder)
{
    std::filesystem::create_directories(folder.PathOf("music"));
    for (int slot = 0; slot < kMusicTrackCount; ++slot) {
        const std::string name = GetMidiFileName(slot);
        // Slots without a file name are skipped.
        if (name.empty())
            continue;
        audiokit::TuneStyle style = audiokit::TuneStyle::Peace;
        if (name.starts_with("combat"))
            style = audiokit::TuneStyle::Combat;
        else if (name.starts_with("death"))
            style = audiokit::TuneStyle::Lament;
        // The slot number is passed to the composer along with the style, and the tune is played
        // twice.
        folder.Write("music/" + name, MidiFileOf(audiokit::ComposeTune(style, slot), 2));
    }
}

void WriteDigitalMusic(const InstallFolder& folder, std::string_view config)
{
    std::filesystem::create_directories(folder.PathOf("MUSIC/DIGITAL"));
    folder.Write("MUSIC/DIGITAL/CONFIG.TXT", Text(config));
}

// Returns an empty string when no track was configured at build time or the file is absent.
std::string DemoMusicTrackPath()
{
#ifdef VH_DEMO_MUSIC_TRACK
    if (std::filesystem::exists(VH_DEMO_MUSIC_TRACK))
        return VH_DEMO_MUSIC_TRACK;
#endif
    return {};
}

void WriteDemoSounds(const InstallFolder& folder)
{
    constexpr int kRate = 22048;
    IdxMulPair sounds;
    char name[40];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(name, sizeof name, "chime%02d.wav", i);
        sounds.Set(i, SoundRecord(name, audiokit::MakeChime(i, kRate)));
    }
    for (int id = 297; id <= 300; ++id) {
        std::snprintf(name, sizeof name, "step%d.wav", id);
        sounds.Set(id, SoundRecord(name, audiokit::MakeFootstep(id, kRate)));
    }
    // A book's pages turning: a short soft rustle.
    sounds.Set(85, SoundRecord("pageturn.wav", audiokit::MakeFootstep(85, kRate)));
    // The two runs start at different cries: sound 331 uses MakeCry(3), while sound 340 uses
    // MakeCry(0).
    for (int base : { 331, 340 })
        for (int i = 0; i < 5; ++i) {
            std::snprintf(name, sizeof name, "cry%d.wav", base + i);
            sounds.Set(base + i, SoundRecord(name, audiokit::MakeCry(i + (base == 331 ? 3 : 0), kRate)));
        }
    folder.WritePair("soundidx.mul", "sound.mul", sounds);
}

} // namespace datakit
