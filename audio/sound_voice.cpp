/*
 * Streams a mapped sound record into a ring buffer that goes on playing even when silent. Play
 * binds a record and fills the free space; after that Update has to be called regularly, since
 * each Stream call refills only what the play cursor has passed. m_writeCursor marks where the
 * next refill starts, m_readPosition how far the sample has been read. Play and Update hold the
 * sound lock around their buffer work.
 */
#include "audio/sound_voice.h"

#include <algorithm>
#include <cstring>

#include "app/report.h"
#include "audio/sound_lock.h"
#include "data/data_files.h"
#include "platform/message_box.h"

void ShowSoundError(const char* text) { platform::ShowPlainMessageBox(std::string(text) + " ", "DirectSound Error"); }

int32_t ComputeVoiceVolume(int32_t level, float factor)
{
    // Level -2500 at factor 0.5 gives 1 - 0.5 x 0.5 = 0.75, so about -3750; level 0 at factor 1
    // gives 0.
    return static_cast<int32_t>((1.0f - (1.0f + 0.0002f * static_cast<float>(level)) * factor) * -5000.0f);
}

CSoundVoice::CSoundVoice(platform::SoundDevice& device)
{
    m_buffer = device.CreateBuffer({ 1, kVoiceSampleRate }, kVoiceBufferBytes);
    // m_soundId is still 0 here, not kFreeVoice, so a voice without a buffer never reports itself
    // free; one with a buffer is freed by its first Update, which finds no sample.
    if (!m_buffer) {
        ShowSoundError("Failed to create sound buffer");
        return;
    }
    platform::ZeroSoundBuffer(*m_buffer);
    m_buffer->Play(true);
}

CSoundVoice::~CSoundVoice() = default;

bool CSoundVoice::RefreshSampleData()
{
    if (m_soundId == kFreeVoice || !m_sampleData)
        return false;
    int32_t length = 0;
    const uint8_t* record = LookupIdxRecord(kFileSoundIdx, kFileSound, static_cast<int>(m_soundId), &length, nullptr);
    if (!record || length <= static_cast<int32_t>(kSoundHeaderBytes)) {
        m_sampleData = nullptr;
        m_length = 0;
        return false;
    }
    m_sampleData = record + kSoundHeaderBytes;
    m_length = static_cast<uint32_t>(length) - kSoundHeaderBytes;
    // The record found now may be shorter. Clamping puts the position at its end, where a looping
    // sound rewinds and any other turns to silence.
    m_readPosition = std::min(m_readPosition, m_length);
    return true;
}

void CSoundVoice::Play(int id, int pan, int level, int loop, uint32_t frequency)
{
    if (id < 0 || static_cast<uint32_t>(id) == kFreeVoice || !m_buffer)
        return;
    int32_t length = 0;
    const uint8_t* record = LookupIdxRecord(kFileSoundIdx, kFileSound, id, &length, nullptr);
    if (!record || length <= static_cast<int32_t>(kSoundHeaderBytes))
        return;
    m_soundId = static_cast<uint32_t>(id);
    m_sampleData = record + kSoundHeaderBytes;
    m_length = static_cast<uint32_t>(length) - kSoundHeaderBytes;
    m_readPosition = 0;
    m_silenceWritten = 0;
    m_requestedLevel = level;

    LockSound();
    if (m_buffer->IsLost())
        m_buffer->Restore();
    m_loop = static_cast<uint32_t>(loop);
    const char* failure = nullptr;
    if (!m_buffer->SetPan(pan))
        failure = "DirectSound SetPan failed.";
    else if (!m_buffer->SetVolume(ComputeVoiceVolume(level, m_volumeFactor)))
        failure = "DirectSound SetVolume failed.";
    else if (!m_buffer->SetFrequency(frequency))
        failure = "DirectSound SetFrequency failed.";
    if (failure) {
        // Unlocks before the box is shown, so the timer step is not shut out while it is open.
        UnlockSound();
        ShowSoundError(failure);
        return;
    }
    uint32_t play = 0;
    // Starts the refill at the device's write cursor, so the sample lands just ahead of what is
    // playing now; Stream fills from there round to the play cursor.
    m_buffer->GetCurrentPosition(play, m_writeCursor);
    Stream();
    if (!m_buffer->IsPlaying())
        m_buffer->Play(true);
    UnlockSound();
}

void CSoundVoice::Stream()
{
    if (!m_buffer)
        return;
    uint32_t play = 0, write = 0;
    m_buffer->GetCurrentPosition(play, write);
    // The distance round the ring: with play at 1000 and the write cursor at 65000 it is 1000 +
    // 65536 - 65000 = 1536 bytes. Equal cursors mean nothing to fill.
    uint32_t bytes = play >= m_writeCursor ? play - m_writeCursor : play + kVoiceBufferBytes - m_writeCursor;
    if (bytes == 0)
        return;
    platform::LockedSoundRange range;
    if (!m_buffer->Lock(m_writeCursor, bytes, range))
        return;
    RefreshSampleData();
    FillBuffer(range.part1, range.bytes1);
    // A range that crosses the end of the buffer comes back in two parts, the second at the
    // buffer's start.
    if (range.part2)
        FillBuffer(range.part2, range.bytes2);
    m_writeCursor = play;
    m_buffer->Unlock(range, range.bytes1, range.bytes2);
}

void CSoundVoice::FillBuffer(uint8_t* destination, uint32_t bytes)
{
    if (!m_sampleData || m_length == 0 || bytes == 0)
        return;
    // A request may run past the sample's end: with 100 bytes left and 250 wanted, a looping voice
    // copies 100, rewinds and copies on, while any other adds 150 bytes of silence and counts
    // them.
    while (bytes > 0) {
        if (m_readPosition >= m_length) {
            if (m_loop) {
                m_readPosition = 0;
                continue;
            }
            std::memset(destination, 0, bytes);
            m_silenceWritten += bytes;
            return;
        }
        const uint32_t n = std::min(m_length - m_readPosition, bytes);
        std::memcpy(destination, m_sampleData + m_readPosition, n);
        m_readPosition += n;
        destination += n;
        bytes -= n;
    }
}

void CSoundVoice::Free()
{
    m_soundId = kFreeVoice;
    m_sampleData = nullptr;
    m_length = 0;
    m_readPosition = 0;
    m_silenceWritten = 0;
    m_loop = 0;
}

void CSoundVoice::Update()
{
    if (m_soundId == kFreeVoice || !m_buffer)
        return;
    LockSound();
    if (m_buffer->IsLost()) {
        m_buffer->Restore();
        // A lost buffer does not get its contents back, so the sound is given up, not resumed.
        Free();
        platform::ZeroSoundBuffer(*m_buffer);
        m_buffer->Play(true);
    } else if (!m_buffer->IsPlaying()) {
        m_buffer->Play(true);
    }
    Stream();
    // The silence has to reach a full buffer first; before that the ring may still hold sample
    // bytes that have not been heard.
    if (m_silenceWritten >= kVoiceBufferBytes || !m_sampleData || m_length == 0 || m_soundId == kFreeVoice) {
        // A sample that played out has left silence behind it; one that vanished has not.
        if (m_silenceWritten < kVoiceBufferBytes)
            platform::ZeroSoundBuffer(*m_buffer);
        // Clears m_silenceWritten, so it must follow the test above.
        Free();
        m_buffer->SetFrequency(0);
    }
    UnlockSound();
}
