/*
 * Tests sound buffers, MIDI file reading and MIDI output on a device whose time moves only when a
 * test calls Advance or AdvanceFrames, so cursor positions and mixed samples can be worked out
 * beforehand. Tests that read Output or PlayedBy switch capture on first. The MIDI outputs are
 * given the same device, which makes a piece progress and end on that mixing clock. Small helpers
 * write samples through a lock, measure loudness and build MIDI files byte by byte.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/midi_file.h"
#include "platform/midi_output.h"
#include "platform/sound_device.h"
#include "testkit/audiokit/demo_tune.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/music_writer.h"

using namespace platform;

namespace {

// One channel at 22050 Hz, half the output rate. Samples are 16-bit, so a frame is two bytes and
// buffer sizes and offsets count bytes, not samples.
constexpr SoundFormat kMono22 { 1, 22050 };

// Writes `samples` into the buffer at `offset` through Lock and Unlock.
void WriteSamples(SoundBuffer& buffer, uint32_t offset, const std::vector<int16_t>& samples)
{
    LockedSoundRange range;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(buffer.Lock(offset, bytes, range));
    std::memcpy(range.part1, samples.data(), range.bytes1);
    // The second part exists only when the range wraps past the end of the buffer; it continues in
    // the samples where the first part stopped.
    if (range.part2)
        std::memcpy(range.part2, reinterpret_cast<const uint8_t*>(samples.data()) + range.bytes1, range.bytes2);
    buffer.Unlock(range, range.bytes1, range.bytes2);
}

double Rms(const std::vector<int16_t>& stereo, int channel, size_t from)
{
    // The samples are interleaved left and right, and from counts frames: from 1 with channel 1
    // starts at index 3 and steps by two. With no samples in range the result is 0, which avoids a
    // division by zero.
    double sum = 0;
    size_t n = 0;
    for (size_t i = from * 2 + static_cast<size_t>(channel); i < stereo.size(); i += 2, ++n)
        sum += double(stereo[i]) * stereo[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

TEST(SoundDeviceTest, CursorsAdvanceWithTheMixAndTheWriteCursorKeepsAhead)
{
    SilentSoundDevice device;
    auto buffer = device.CreateBuffer(kMono22, 8192);
    ASSERT_TRUE(buffer);
    // play starts at 1 so that the 0 expected below must have been written by the call.
    uint32_t play = 1, write = 0;
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 0u);
    // One period of output reads about 220 source frames ahead; the write cursor keeps clear of it.
    EXPECT_GE(write, 2u * 221);
    EXPECT_EQ(write % 2, 0u);

    device.Advance(100); // a stopped buffer stands still
    buffer->GetCurrentPosition(play, write);
    EXPECT_EQ(play, 0u);
    ASSERT_TRUE(buffer->Play(true));
    device.Advance(100);
    buffer->GetCurrentPosition(play, write);
    // 100 ms is 2205 frames of two bytes, so the cursor stands at byte 4410.
    EXPECT_EQ(play, 2u * 2205); // 100 ms at 22050 Hz
    // Doubling the frequency doubles the speed; a looping buffer wraps.
    ASSERT_TRUE(buffer->SetFrequency(44100));
    device.Advance(100);
    buffer->GetCurrentPosition(play, write);
    // At 44100 Hz another 100 ms adds 8820 bytes: 4410 + 8820 = 13230, which wraps to 5038 in a
    // buffer of 8192.
    EXPECT_EQ(play, (2u * 2205 + 2u * 4410) % 8192);
    EXPECT_FALSE(buffer->SetFrequency(50));
    // Three bytes are not a whole number of two-byte frames.
    EXPECT_FALSE(device.CreateBuffer(kMono22, 3));
}

TEST(SoundDeviceTest, LockWrapsInTwoPartsAndOnlyUnlockedBytesArePlayed)
{
    SilentSoundDevice device;
    device.SetCapture(true);
    auto buffer = device.CreateBuffer(kMono22, 16);
    LockedSoundRange range;
    // Only 4 bytes remain after offset 12 of 16, so the other 4 come from the start of the buffer.
    ASSERT_TRUE(buffer->Lock(12, 8, range));
    EXPECT_EQ(range.bytes1, 4u);
    EXPECT_EQ(range.bytes2, 4u);
    // A range larger than the whole buffer is refused, not wrapped onto itself.
    EXPECT_FALSE(buffer->Lock(0, 18, range));

    WriteSamples(*buffer, 12, { 1, 2, 3, 4 }); // 1, 2 at the end, 3, 4 at the start
    ASSERT_TRUE(buffer->Lock(4, 4, range));
    const int16_t unwritten[2] = { 9, 9 };
    std::memcpy(range.part1, unwritten, 4);
    // Both 9s were copied, but only two bytes are committed. So sample 2 plays as 9 and sample 3
    // stays 0 in the result below.
    buffer->Unlock(range, 2, 0); // only the first sample counts
    buffer->Play(true);
    device.AdvanceFrames(16); // eight source frames, at half the output rate
    EXPECT_EQ(device.PlayedBy(0), (std::vector<int16_t> { 3, 4, 9, 0, 0, 0, 1, 2 }));
}

TEST(SoundDeviceTest, ZeroSoundBufferSilencesWhatWasWrittenOrLeftLocked)
{
    SilentSoundDevice device;
    device.SetCapture(true);
    // A new buffer plays silence without being cleared.
    auto fresh = device.CreateBuffer(kMono22, 8);
    ZeroSoundBuffer(*fresh);
    fresh->Play(true);
    // Written samples are cleared.
    auto written = device.CreateBuffer(kMono22, 8);
    WriteSamples(*written, 0, { 5, 6, 7, 8 });
    ZeroSoundBuffer(*written);
    written->Play(true);
    // Bytes written into a lock but not committed are cleared too: the next lock finds silence.
    auto locked = device.CreateBuffer(kMono22, 8);
    LockedSoundRange range;
    ASSERT_TRUE(locked->Lock(0, 8, range));
    std::memset(range.part1, 0x55, range.bytes1);
    // Committing zero bytes leaves the 0x55 pattern in the locked memory without making it part of
    // the sound.
    locked->Unlock(range, 0, 0);
    ZeroSoundBuffer(*locked);
    ASSERT_TRUE(locked->Lock(0, 8, range));
    EXPECT_TRUE(std::all_of(range.part1, range.part1 + range.bytes1, [](uint8_t b) { return b == 0; }));
    locked->Unlock(range, range.bytes1, 0);
    locked->Play(true);

    // Eight output frames are four source frames, so each 8-byte buffer plays through exactly
    // once.
    device.AdvanceFrames(8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(device.PlayedBy(i), std::vector<int16_t>(4, 0)) << i;
}

TEST(SoundDeviceTest, LevelAndPanAttenuateByTheirDecibels)
{
    SilentSoundDevice device;
    device.SetCapture(true);
    auto buffer = device.CreateBuffer({ 1, 44100 }, 44100 * 2);
    std::vector<int16_t> tone(44100);
    // 441 Hz at 44100 frames a second gives a period of 100 frames. The RMS of a sine is its peak
    // divided by the square root of 2, here about 7071.
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(10000 * std::sin(2 * 3.14159265 * 441 * double(i) / 44100));
    WriteSamples(*buffer, 0, tone);
    buffer->Play(true);
    device.Advance(100);
    const double full = Rms(device.Output(), 0, 0);
    EXPECT_NEAR(full, 10000 / std::sqrt(2.0), 30);

    // Levels are in hundredths of a decibel: -600 is -6 dB, and 10^(-6/20) = 0.501. A positive pan
    // weakens only the left side and a negative one only the right, so -2000 leaves 10^(-20/20) =
    // 0.1 on the right.
    struct Case {
        int32_t volume, pan;
        double left, right; // expected factors
    } cases[] = {
        { -600, 0, 0.501, 0.501 },
        { 0, 600, 0.501, 1.0 },
        { 0, -2000, 1.0, 0.1 },
        { -10000, 0, 0.0, 0.0 },
    };
    for (const Case& c : cases) {
        // Packs both settings into one number for the failure message: volume -600 with pan 0
        // shows as -60000000.
        SCOPED_TRACE(c.volume * 100000 + c.pan);
        ASSERT_TRUE(buffer->SetVolume(c.volume));
        ASSERT_TRUE(buffer->SetPan(c.pan));
        // Without this, the loudness would also cover the output of the earlier cases.
        device.ClearCapture();
        device.Advance(100);
        EXPECT_NEAR(Rms(device.Output(), 0, 0) / full, c.left, 0.01);
        EXPECT_NEAR(Rms(device.Output(), 1, 0) / full, c.right, 0.01);
    }
    // 0 is full level; a buffer can be weakened but not amplified.
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_FALSE(buffer->SetPan(10001));
    EXPECT_EQ(buffer->GetVolume(), -10000); // a refused value changes nothing
}

TEST(SoundDeviceTest, LostBuffersStopUntilRestored)
{
    SilentSoundDevice device;
    auto buffer = device.CreateBuffer(kMono22, 64);
    buffer->Play(true);
    device.LoseAllBuffers();
    EXPECT_TRUE(buffer->IsLost());
    EXPECT_FALSE(buffer->IsPlaying());
    // The loss ends playback, and Play keeps failing until Restore has succeeded.
    EXPECT_FALSE(buffer->Play(true));
    EXPECT_TRUE(buffer->Restore());
    EXPECT_TRUE(buffer->Play(true));
    device.SetRefuseBuffers(true);
    EXPECT_FALSE(device.CreateBuffer(kMono22, 64));
}

// ---- MIDI files -----------------------------------------------------------------------------------

std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

// A header of format 0, one track, 96 ticks a beat, then one track chunk of the given events.
std::vector<uint8_t> OneTrack(std::vector<uint8_t> events)
{
    std::vector<uint8_t> file = Bytes({ 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' });
    const uint32_t n = static_cast<uint32_t>(events.size());
    // MIDI files store lengths with the highest byte first: 300 events bytes would give 0, 0, 1,
    // 44.
    for (int shift : { 24, 16, 8, 0 })
        file.push_back(static_cast<uint8_t>(n >> shift));
    file.insert(file.end(), events.begin(), events.end());
    return file;
}

TEST(MidiFileTest, LengthFollowsTheTempoMapAndBadFilesAreRefused)
{
    // The default tempo is 500000 microseconds a beat, so 192 ticks at 96 a beat last 1000000. In
    // the second case the tempo bytes 0F 42 40 make the first beat 1000000 and 03 D0 90 make the
    // next 250000, together 1250000.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        uint64_t micros;
    } cases[] = {
        // Two beats at the default 120 per minute, with running status.
        { "default tempo", OneTrack(Bytes({ 0, 0x90, 60, 100, 96, 60, 0, 96, 62, 100, 0, 0xFF, 0x2F, 0 })), true,
            1000000 },
        // A beat at 60 per minute, then a tempo change to 240 and another beat.
        { "tempo change",
            OneTrack(Bytes({ 0, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40, 96, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90, 96, 0xC0, 5, 0,
                0xFF, 0x2F, 0 })),
            true, 1250000 },
        { "not a MIDI file", Bytes({ 'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96 }), false, 0 },
        { "chunk past the end", OneTrack(Bytes({ 0, 0x90 })) /* then cut below */, false, 0 },
        { "event cut off", OneTrack(Bytes({ 0, 0x90, 60 })), false, 0 },
        { "data without status", OneTrack(Bytes({ 0, 60, 100 })), false, 0 },
        { "meta longer than the track", OneTrack(Bytes({ 0, 0xFF, 0x01, 0x7F, 'a' })), false, 0 },
        { "time never ends", OneTrack(Bytes({ 0x80, 0x80, 0x80, 0x80, 0x80 })), false, 0 },
        { "empty", {}, false, 0 },
    };
    // Drops the last byte of "chunk past the end", so its track claims two bytes and has one. The
    // index is tied to the order of the table, so a case inserted earlier would shift it.
    cases[3].bytes.resize(cases[3].bytes.size() - 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MidiFileFacts facts;
        std::string error;
        EXPECT_EQ(ReadMidiFileFacts(c.bytes, facts, error), c.ok) << error;
        if (c.ok)
            EXPECT_EQ(facts.durationMicroseconds, c.micros);
        else
            EXPECT_FALSE(error.empty());
    }
}

TEST(MidiFileTest, TheSilentOutputEndsAPieceAfterItsLengthOnTheMixingClock)
{
    SilentSoundDevice device;
    // Declared after the device it points to, so it is destroyed first.
    SilentMidiOutput midi(&device);
    const datakit::TempInstallFolder folder;
    const std::string path = folder.Path() + "/two_beats.mid";
    const std::vector<uint8_t> piece = OneTrack(Bytes({ 0, 0x90, 60, 100, 96, 60, 0, 96, 62, 100, 0, 0xFF, 0x2F, 0 }));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(piece.data(), 1, piece.size(), f);
    // Closing flushes the bytes to disk before Open reads the file.
    std::fclose(f);

    std::string error;
    const uint32_t id = midi.Open(path, error);
    ASSERT_NE(id, 0u) << error;
    std::vector<uint32_t> ended;
    // Inside the callback, device is the id that Open returned and hides the sound device of the
    // same name.
    ASSERT_TRUE(midi.Play(id, [&](uint32_t device) { ended.push_back(device); }));
    device.Advance(990);
    EXPECT_TRUE(midi.IsPlaying(id));
    EXPECT_TRUE(ended.empty());
    // The piece lasts 1000 ms: at 990 it still plays, and at 1010 it has ended and reported once.
    device.Advance(20);
    EXPECT_FALSE(midi.IsPlaying(id));
    EXPECT_EQ(ended, std::vector<uint32_t> { id });

    // A piece closed before its end says nothing.
    const uint32_t second = midi.Open(path, error);
    midi.Play(second, [&](uint32_t device) { ended.push_back(device); });
    midi.Close(second);
    device.Advance(2000);
    EXPECT_EQ(ended.size(), 1u);
    // 0 is the id of a failed Open, so no real piece may have it.
    EXPECT_EQ(midi.Open(folder.Path() + "/missing.mid", error), 0u);
    EXPECT_EQ(midi.TakeRequests().front(), "open " + path);
}

// The build's synthesiser, through the mixer: it is made when the first piece opens, at the volume
// set before then, and plays at the volume set afterwards.
TEST(BuildMidiOutputTest, PlaysAtTheVolumeSetBeforeAndAfterThePieceOpened)
{
    bool font = std::getenv("VH_SOUNDFONT") != nullptr;
    for (const char* path : { "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
             "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3" })
        font = font || std::filesystem::exists(path);
    // Without a sound font the synthesiser has nothing to play, so the test is skipped instead of
    // failing on such machines.
    if (!font)
        GTEST_SKIP() << "no General MIDI sound font is installed";
    SilentSoundDevice device;
    device.SetCapture(true);
    std::unique_ptr<MidiOutput> midi = CreateBuildMidiOutput(&device);
    uint32_t word = 0;
    ASSERT_TRUE(midi->GetVolume(word));
    EXPECT_EQ(word, 0xFFFFFFFFu);
    ASSERT_TRUE(midi->SetVolume(0));

    const datakit::TempInstallFolder folder;
    const std::string path = folder.Path() + "/peace.mid";
    const datakit::Bytes piece = datakit::MidiFileOf(audiokit::ComposeTune(audiokit::TuneStyle::Peace, 0), 1);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(piece.data(), 1, piece.size(), f);
    std::fclose(f);
    std::string error;
    const uint32_t id = midi->Open(path, error);
    ASSERT_NE(id, 0u) << error;
    // The callback may be null when nobody needs to know about the end.
    ASSERT_TRUE(midi->Play(id, nullptr));
    device.Advance(200);
    // Output holds two samples a frame, while Rms starts from a frame number, hence the half. The
    // capture is not cleared, so the second measurement has to begin after the quiet part.
    const size_t quietEnd = device.Output().size() / 2;
    EXPECT_EQ(Rms(device.Output(), 0, 0), 0.0);

    ASSERT_TRUE(midi->SetVolume(0xFFFFFFFF));
    device.Advance(200);
    // How loud the tune gets depends on the installed font, so the bound only tells sound from
    // silence.
    EXPECT_GT(Rms(device.Output(), 0, quietEnd), 10.0);
    midi->Close(id);
}

} // namespace
