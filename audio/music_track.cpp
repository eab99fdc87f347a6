#include "audio/music_track.h"

#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/path_resolve.h"

namespace {

// A frame search gives up after this many bytes, or this many candidate frames.
constexpr size_t kFrameSearchBytes = 1 << 20;
constexpr int kFrameSearchTries = 4096;
// Music starts only where this many frames follow one another. Random bytes and the frames of
// formats the decoder does not play (MPEG-2.5) hold plausible-looking headers often enough that
// one or two chained frames prove nothing, and played as audio they are full-scale noise.
constexpr int kConsistentFrames = 4;

uint32_t BigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// A header the decoder can play: sync, MPEG-1 or -2, a layer, a listed bit rate and sampling rate.
bool PlausibleHeader(uint32_t h)
{
    return (h & 0xFFE00000u) == 0xFFE00000u && ((h >> 19) & 3) >= 2 && ((h >> 17) & 3) != 0 && ((h >> 12) & 0xF) != 0
        && ((h >> 12) & 0xF) != 15 && ((h >> 10) & 3) != 3;
}

bool SingleChannel(uint32_t h) { return ((h >> 6) & 3) == 3; }

// Version, layer, sampling rate and the number of channels stay the same from frame to frame.
bool SameStream(uint32_t a, uint32_t b) { return ((a ^ b) & 0x001E0C00u) == 0 && SingleChannel(a) == SingleChannel(b); }

// True when a run of consistent frames starts at `at`: kConsistentFrames of them, each beginning
// where the one before ends, or at least two when the last of them ends exactly at the end of the
// data (one frame that happens to end there is as likely in PCM samples as in a short clip).
bool StartsFrameRun(const uint8_t* data, size_t size, size_t at)
{
    const uint32_t first = BigEndian32(data + at);
    size_t pos = at;
    for (int frame = 0; frame < kConsistentFrames; ++frame) {
        if (pos == size)
            return frame >= 2;
        if (size - pos < 4)
            return false;
        const uint32_t header = BigEndian32(data + pos);
        const int body = CMpegAudioDecoder::HeaderFrameSize(header);
        if (!PlausibleHeader(header) || !SameStream(first, header) || body < 0)
            return false;
        const size_t frameBytes = 4 + static_cast<size_t>(body);
        if (frameBytes > size - pos)
            return false;
        pos += frameBytes;
    }
    return true;
}

// The bytes after any ID3v2 tags (each: "ID3", version, flags, a synch-safe size, and a footer
// when flag 0x10 is set).
size_t SkipId3Tags(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (size - at >= 10 && data[at] == 'I' && data[at + 1] == 'D' && data[at + 2] == '3') {
        const uint8_t* s = data + at + 6;
        if ((s[0] | s[1] | s[2] | s[3]) & 0x80)
            break;
        size_t tag = (static_cast<size_t>(s[0]) << 21) | (static_cast<size_t>(s[1]) << 14)
            | (static_cast<size_t>(s[2]) << 7) | s[3];
        tag += (data[at + 5] & 0x10) ? 20 : 10;
        if (tag > size - at)
            return size;
        at += tag;
    }
    return at;
}

} // namespace

size_t FindFirstMpegFrame(const uint8_t* data, size_t size)
{
    size_t at = SkipId3Tags(data, size);
    const size_t limit = at + std::min(kFrameSearchBytes, size - at);
    int tries = 0;
    for (; at + 4 <= limit && tries < kFrameSearchTries; ++at) {
        if (data[at] != 0xFF || !PlausibleHeader(BigEndian32(data + at)))
            continue;
        ++tries;
        if (StartsFrameRun(data, size, at))
            return at;
    }
    return SIZE_MAX;
}

// ---- CMp3FileSource -----------------------------------------------------------------------------

CMp3FileSource::CMp3FileSource() = default;

CMp3FileSource::~CMp3FileSource() { Close(); }

bool CMp3FileSource::Open(const std::string& path)
{
    Close();
    m_file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_file < 0)
        return false;
    struct stat info { };
    if (fstat(m_file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 1)
        return false;
    m_viewSize = static_cast<size_t>(info.st_size);
    void* view = mmap(nullptr, m_viewSize, PROT_READ, MAP_PRIVATE, m_file, 0);
    if (view == MAP_FAILED)
        return false;
    m_view = view;
    madvise(m_view, m_viewSize, MADV_SEQUENTIAL);
    return OpenMemory(static_cast<const uint8_t*>(m_view), m_viewSize);
}

bool CMp3FileSource::OpenMemory(const uint8_t* data, size_t size)
{
    const size_t offset = FindFirstMpegFrame(data, size);
    if (offset == SIZE_MAX)
        return false;
    m_decoder = std::make_unique<CMpegAudioDecoder>();
    m_inputOffset = offset;
    m_inputSize = size - offset;
    if (m_decoder->OpenMemory(data + offset, m_inputSize) != 0) {
        m_decoder.reset();
        return false;
    }
    m_sampleRate = m_decoder->SamplingRate();
    // The output keeps the first frame's layout, whatever later headers say.
    m_oneChannel = m_decoder->Channels() == 1;
    return true;
}

int CMp3FileSource::Read(uint8_t* buffer, int bytes)
{
    if (!m_decoder || bytes <= 0)
        return m_decoder ? 0 : -1;
    if (m_decoder->BitPosition() > static_cast<uint64_t>(m_inputSize) * 8)
        return 0;
    bytes &= ~3;
    if (!m_oneChannel)
        return static_cast<int>(m_decoder->Read(buffer, static_cast<size_t>(bytes)));
    // One channel: each sample goes to both sides.
    m_mono.resize(static_cast<size_t>(bytes) / 2);
    const size_t got = m_decoder->Read(m_mono.data(), m_mono.size()) & ~static_cast<size_t>(1);
    const uint8_t* mono = m_mono.data();
    for (size_t i = 0; i < got / 2; ++i) {
        uint16_t sample;
        std::memcpy(&sample, mono + i * 2, 2);
        const uint32_t both = sample | static_cast<uint32_t>(sample) << 16;
        std::memcpy(buffer + i * 4, &both, 4);
    }
    return static_cast<int>(got * 2);
}

void CMp3FileSource::Rewind()
{
    if (m_decoder)
        m_decoder->Rewind();
}

void CMp3FileSource::Close()
{
    if (m_decoder) {
        m_decoder->Close();
        m_decoder.reset();
    }
    if (m_view) {
        munmap(m_view, m_viewSize);
        m_view = nullptr;
    }
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
}

void CMp3FileSource::SetLoop(int setting, bool value)
{
    if (setting == 0)
        m_loop = value;
}

// ---- CMusicTrack --------------------------------------------------------------------------------

CMusicTrack::CMusicTrack(platform::SoundDevice& device)
{
    m_buffer = device.CreateBuffer({ 2, kTrackSampleRate }, kTrackBufferBytes);
    if (!m_buffer)
        return;
    platform::ZeroSoundBuffer(*m_buffer);
    m_buffer->Play(true);
}

CMusicTrack::~CMusicTrack()
{
    if (m_buffer)
        m_buffer->Stop();
}

bool CMusicTrack::Open(const std::string& folder, std::string_view entry, std::string& error)
{
    const size_t comma = entry.find(',');
    std::string name(entry.substr(0, comma));
    const std::string_view option = comma == std::string_view::npos ? std::string_view() : entry.substr(comma + 1);
    if (name.size() < 4 || name.find('.', name.size() - 4) == std::string::npos)
        name += ".mp3";
    const size_t dot = name.rfind('.');
    if (!platform::EqualsNoCase(std::string_view(name).substr(dot + 1), "mp3")) {
        error = name + " is not an MP3 file";
        return false;
    }
    // Names come from a settings file: they stay inside the music folder.
    const auto path = platform::ResolveInstallPath(folder, name);
    if (!path) {
        error = name + " names a place outside the music folder";
        return false;
    }
    auto source = std::make_unique<CMp3FileSource>();
    if (!source->Open(path->string())) {
        error = path->string() + " is missing or holds no MPEG audio";
        return false;
    }
    if (option == "loop" || option == "lop")
        source->SetLoop(0, true);
    SetSource(std::move(source));
    return true;
}

void CMusicTrack::SetSource(std::unique_ptr<CAudioSource> source)
{
    m_buffer->SetFrequency(static_cast<uint32_t>(std::max(source->m_sampleRate, 0)));
    m_buffer->SetVolume(m_state == kFadingIn ? platform::kSoundLevelSilent : m_volume);
    m_source = std::move(source);
}

void CMusicTrack::FadeOut(uint32_t now)
{
    m_state = kFadingOut;
    m_stateTime = now;
}

bool CMusicTrack::FillPart(uint8_t* part, uint32_t bytes, uint32_t& filled)
{
    filled = 0;
    bool rewound = false;
    while (filled < bytes) {
        if (m_ended) {
            std::memset(part + filled, 0, bytes - filled);
            m_silenceWritten += bytes - filled;
            filled = bytes;
            break;
        }
        const int n = m_source->Read(part + filled, static_cast<int>(bytes - filled));
        if (n > 0) {
            filled += std::min(static_cast<uint32_t>(n), bytes - filled);
            rewound = false;
        } else if (n == 0 && m_source->m_loop && !rewound) {
            m_source->Rewind();
            rewound = true;
        } else {
            m_ended = true;
        }
    }
    return !m_ended;
}

bool CMusicTrack::Update(uint32_t now)
{
    if (!m_source || !m_buffer)
        return false;
    uint32_t play = 0, write = 0;
    m_buffer->GetCurrentPosition(play, write);
    if (m_writePosition < 0)
        m_writePosition = write;
    const uint32_t from = static_cast<uint32_t>(m_writePosition);
    const uint32_t bytes = play >= from ? play - from : play + kTrackBufferBytes - from;
    if (bytes == 0)
        return false;
    platform::LockedSoundRange range;
    if (m_buffer->Lock(from, bytes, range)) {
        uint32_t filled1 = 0, filled2 = 0;
        FillPart(range.part1, range.bytes1, filled1);
        if (range.part2)
            FillPart(range.part2, range.bytes2, filled2);
        m_buffer->Unlock(range, filled1, filled2);
        m_writePosition = (from + filled1 + filled2) % kTrackBufferBytes;
    }
    // A source that ended is heard to its last sample: the track goes once silence fills the buffer.
    if (m_ended && m_silenceWritten >= kTrackBufferBytes)
        return true;

    int32_t level = m_volume;
    if (m_state != kSteady) {
        if (m_stateTime < 0)
            m_stateTime = now;
        const uint32_t h = (now - static_cast<uint32_t>(m_stateTime)) / 2;
        if (m_state == kFadingIn) {
            if (h > 1000)
                m_state = kSteady;
            else
                level = m_volume + static_cast<int32_t>(h) - 1000;
        } else {
            if (h > 1000)
                return true;
            level = m_volume - 10 * static_cast<int32_t>(h);
        }
    }
    m_buffer->SetVolume(std::max(level, platform::kSoundLevelSilent));
    return false;
}
