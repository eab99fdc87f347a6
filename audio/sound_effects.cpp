/*
 * Plays sound effects on a fixed pool of voices and crossfades one looping background sound into
 * the next. PlaySound is the common path: it remaps the id, checks it, picks a voice and starts
 * it, while PlaySoundAt first turns a map position into level and pan. All state sits in g_sound,
 * where the two background entries refer to voices by index, so whoever reuses a voice must also
 * clear an entry that names it. InitSound reads the options and empties the state, then
 * CreateSoundDevice makes the device and its voices, and UpdateSound must run regularly because
 * each call moves the fades by one step.
 */
#include "audio/sound_effects.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <string>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "app/shared_random.h"
#include "audio/sound_voice.h"
#include "data/data_files.h"
#include "data/def_table.h"
#include "data/map_view.h"
#include "platform/message_box.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint16_t kNoBackground = 0xFFFF;
// A fade covers -5000 to -2200 in steps of 20, so a full one takes 140 calls of UpdateSound.
constexpr int32_t kBackgroundStart = -5000;
constexpr int32_t kBackgroundTop = -2200;
constexpr int32_t kBackgroundStep = 20;
constexpr int32_t kDropped = -10000;
// Distance attenuation: full level at the player's cell, -2500 from 18 cells on.
constexpr float kOneEighteenth = 0.055555556f;
constexpr float kPositionRange = -2500.0f;

struct SoundState {
    // Declared before the voices, which are built on this device: members are destroyed in reverse
    // order, so the voices go first.
    std::unique_ptr<platform::SoundDevice> device;
    std::array<std::unique_ptr<CSoundVoice>, kSoundVoiceCount> voices;
    bool enabled = true;
    uint8_t volume = 255;
    // The sound that is wanted now and fades in; previous is the one fading out. A voice of -1
    // means the entry has no voice, even when its id is set.
    BackgroundSound current;
    BackgroundSound previous;
    // Ids whose broken record has been reported once already.
    std::bitset<kHighestSoundId + 1> reported;
};

SoundState g_sound;

bool HasPrimary() { return g_sound.device != nullptr; }

float VolumeFactor() { return static_cast<float>(g_sound.volume) / 255.0f; }

// Both 0 and 0xFFFF mean no background, although PlaySound lets 0 through its range check as an
// ordinary sound.
bool IsNone(uint16_t id) { return id == 0 || id == kNoBackground; }

void DropBackground(BackgroundSound& sound)
{
    sound.id = 0;
    sound.voice = -1;
    sound.level = kDropped;
}

// Every voice takes the factor of the present volume, rescaled from the level its sound asked for.
void RescaleVoices()
{
    const float factor = VolumeFactor();
    for (auto& voice : g_sound.voices) {
        if (!voice || !voice->m_buffer)
            continue;
        voice->m_volumeFactor = factor;
        // Starting from the requested level rather than the buffer's present volume keeps repeated
        // volume changes from compounding.
        voice->m_buffer->SetVolume(ComputeVoiceVolume(voice->RequestedLevel(), factor));
    }
}

void StartPrimary()
{
    if (!g_sound.device->PlayPrimary())
        ShowSoundError("Failed to start playing primary buffer");
}

void SetBackgroundVolume(const BackgroundSound& sound)
{
    CSoundVoice* voice = GetSoundVoice(sound.voice);
    if (!voice || !voice->m_buffer)
        return;
    // The faded level is stored as the requested one too, so a later RescaleVoices keeps the fade
    // where it is.
    voice->SetRequestedLevel(sound.level);
    voice->m_buffer->SetVolume(ComputeVoiceVolume(sound.level, voice->m_volumeFactor));
}

// The index entry says there is a sample; false (with one error line per id) when it lies outside
// sound.mul, so a damaged index plays nothing rather than reading past the file.
bool RecordIsPlayable(int id)
{
    const uint8_t* entry = GetDataFileRecord(kFileSoundIdx, id);
    if (!entry)
        return false;
    IdxEntry index {};
    if (!ReadIdxEntry({ entry, static_cast<size_t>(kIdxEntrySize) }, 0, index))
        return false;
    // An entry without a sample is an ordinary gap in the index and fails without an error line.
    if (index.offset == -1 || index.length <= static_cast<int32_t>(kSoundHeaderBytes))
        return false;
    if (LookupIdxRecord(kFileSoundIdx, kFileSound, id, nullptr, nullptr))
        return true;
    // The bit set is indexed by id, which relies on PlaySound having limited it to
    // 0..kHighestSoundId.
    if (!g_sound.reported.test(static_cast<size_t>(id))) {
        g_sound.reported.set(static_cast<size_t>(id));
        ReportError(
            "Sound %d: its record (offset %d, length %d) lies outside sound.mul", id, index.offset, index.length);
    }
    return false;
}

int ChooseVoice()
{
    // This pass does not skip the current background's voice, so a free one can be handed out;
    // PlaySound then clears the entry.
    for (int i = 0; i < kSoundVoiceCount; ++i)
        if (g_sound.voices[i] && g_sound.voices[i]->m_buffer && g_sound.voices[i]->IsFree())
            return i;
    // None free: the quietest, the last of equally quiet ones; the background's own voice is kept.
    int chosen = -1;
    int32_t best = 0;
    for (int i = 0; i < kSoundVoiceCount; ++i) {
        if (i == g_sound.current.voice || !g_sound.voices[i] || !g_sound.voices[i]->m_buffer)
            continue;
        const int32_t volume = g_sound.voices[i]->m_buffer->GetVolume();
        // Levels are attenuations, so lower is quieter. With -300, -900 and -900 the second -900
        // wins, because an equal level replaces the earlier choice.
        if (volume <= best) {
            best = volume;
            chosen = i;
        }
    }
    return chosen;
}

uint32_t PitchFrequency(int pitchPercent)
{
    if (pitchPercent <= 0)
        return 0;
    // The remainder stays below pitchPercent: 10 gives 0 to 9, a shift of at most 9 percent of the
    // voice rate, and the second draw picks up or down.
    const int r = NextSharedRandom() % pitchPercent;
    const int d = static_cast<int>(static_cast<float>(r) * 0.01f * static_cast<float>(kVoiceSampleRate));
    return static_cast<uint32_t>((NextSharedRandom() & 1) ? kVoiceSampleRate + d : kVoiceSampleRate - d);
}

} // namespace

void InitSound()
{
    const ConfigOptions& options = GetOptions();
    g_sound.enabled = options.sound;
    g_sound.volume = static_cast<uint8_t>(std::clamp(options.soundVol, 0, 255));
    // The voices are released before the device they were created from.
    for (auto& voice : g_sound.voices)
        voice.reset();
    g_sound.current = { 0, -1, kDropped };
    g_sound.previous = { 0, -1, kDropped };
    g_sound.device.reset();
    g_sound.reported.reset();
}

void CreateSoundDevice()
{
    g_sound.device = platform::OpenSoundDevice();
    if (!g_sound.device)
        return;
    for (auto& voice : g_sound.voices)
        voice = std::make_unique<CSoundVoice>(*g_sound.device);
    // With sound switched off the voices still exist, so SetSoundEnabled can start the primary
    // buffer later without creating anything.
    if (g_sound.enabled) {
        RescaleVoices();
        StartPrimary();
    }
}

void ShutdownSound()
{
    if (!HasPrimary())
        return;
    for (auto& voice : g_sound.voices)
        voice.reset();
    g_sound.current = { 0, -1, kDropped };
    g_sound.previous = { 0, -1, kDropped };
    g_sound.device.reset();
}

platform::SoundDevice* DirectSoundObject() { return g_sound.device.get(); }

int PlaySound(int id, int pan, int level, int loop, int pitchPercent, int allowDuplicate)
{
    if (IsHookTracing())
        TraceHook("PlaySound " + std::to_string(id) + " " + std::to_string(pan) + " " + std::to_string(level));
    // Remapping comes first so that the replacement id also passes the range check and the
    // duplicate search.
    if (const CDefTable* remap = GetDefTableSet().Get(CDefTableSet::kSound); remap && remap->IsRemapped(id))
        id = remap->PickAlternative(id, 0);
    if (!g_sound.enabled || id < 0 || id > kHighestSoundId || !HasPrimary())
        return -1;
    // A sound already held by a voice is not restarted; the caller gets that voice's index, and
    // the new pan, level and loop are ignored.
    if (!allowDuplicate) {
        for (int i = 0; i < kSoundVoiceCount; ++i)
            if (g_sound.voices[i] && g_sound.voices[i]->m_soundId == static_cast<uint32_t>(id))
                return i;
    }
    const int chosen = ChooseVoice();
    if (chosen < 0 || !RecordIsPlayable(id))
        return -1;
    // Drawn only once a voice and a playable record are certain, so a refused sound makes no pitch
    // draws from the shared random sequence.
    const uint32_t frequency = PitchFrequency(pitchPercent);
    // The voice now belongs to the new sound. If the entry still named it, the fade in UpdateSound
    // would change its level and finally stop it.
    if (chosen == g_sound.previous.voice)
        g_sound.previous.voice = -1;
    if (chosen == g_sound.current.voice)
        g_sound.current.voice = -1;
    g_sound.voices[chosen]->Play(id, pan, level, loop, frequency);
    return chosen;
}

int PlaySoundAt(int id, const SoundPosition& position, float scale, int loop, int pitchPercent, int allowDuplicate)
{
    if (IsHookTracing())
        TraceHook(
            "PlaySoundAt " + std::to_string(id) + " " + std::to_string(position.x) + "," + std::to_string(position.y));
    int level = 0;
    int pan = 0;
    // Before the world is entered there is no listener; the sound plays unplaced.
    if (const CPlayerMobile* player = GetPlayer()) {
        const int distance = GetWrappedTileDistance({ position.x, position.y }, { player->m_x, player->m_y });
        const float near = std::min(1.0f, static_cast<float>(distance) * kOneEighteenth);
        // At 9 cells and scale 1, near is 0.5 and the level -1250; from 18 cells on, it stays at
        // -2500 times scale.
        level = static_cast<int>(near * scale * kPositionRange);
        const int dx = position.x - player->m_x;
        const int dy = position.y - player->m_y;
        // Moving along +x goes right on the screen and along +y goes left, so dx - dy gives the
        // side. With dx 9 and dy -9 side is 0.5 and pan 1250.
        const float side = std::clamp(static_cast<float>(dx - dy) * 0.5f * kOneEighteenth, -1.0f, 1.0f);
        pan = static_cast<int>(side * 2500.0f);
        if (GetOptions().reverseSpeakers.value)
            pan = -pan;
    }
    return PlaySound(id, pan, level, loop, pitchPercent, allowDuplicate);
}

void PlaySoundIfEnabled(int id, int pan, int level)
{
    if (g_sound.enabled)
        PlaySound(id, pan, level, 0, 0, 0);
}

void SetBackgroundSound(uint16_t id)
{
    BackgroundSound& current = g_sound.current;
    BackgroundSound& previous = g_sound.previous;
    if (id == current.id)
        return;
    if (id == previous.id && !IsNone(id) && previous.voice >= 0) {
        // Going back to the sound still fading out only exchanges the roles: both keep their
        // voices and levels, so neither restarts and the fades turn round from where they are.
        std::swap(current, previous);
        return;
    }
    previous = current;
    current = { id, -1, kBackgroundStart };
    if (IsNone(id))
        return;
    current.voice = PlaySound(id, 0, kBackgroundStart, 1, 0, 0);
    // With duplicates refused, an id remapped to the sample already playing gets the old
    // background's voice back. Dropping the old entry keeps its fade-out from silencing the new
    // one.
    if (current.voice >= 0 && current.voice == previous.voice)
        DropBackground(previous);
}

void UpdateSound()
{
    TraceHook("UpdateSound");
    if (!g_sound.enabled || !HasPrimary())
        return;
    for (auto& voice : g_sound.voices)
        if (voice)
            voice->Update();

    BackgroundSound& previous = g_sound.previous;
    // While sound is off the early return above freezes both fades.
    if (previous.voice >= 0) {
        previous.level -= kBackgroundStep;
        if (previous.level <= kBackgroundStart) {
            if (CSoundVoice* voice = GetSoundVoice(previous.voice); voice && voice->m_buffer)
                voice->m_buffer->Stop();
            // Clearing the id as well means a later request for this sound starts it afresh
            // instead of swapping back to a stopped voice.
            DropBackground(previous);
        } else {
            SetBackgroundVolume(previous);
        }
    }
    BackgroundSound& current = g_sound.current;
    if (current.voice >= 0) {
        current.level = std::min(current.level + kBackgroundStep, kBackgroundTop);
        SetBackgroundVolume(current);
    }
}

void SetSoundVolume(int volume)
{
    // Clamped before the cast, which would otherwise wrap: 300 becomes 255, not 44.
    g_sound.volume = static_cast<uint8_t>(std::clamp(volume, 0, 255));
    if (HasPrimary())
        RescaleVoices();
}

void SetSoundEnabled(bool on)
{
    GetOptions().sound = on;
    // Set before the background is started below, since PlaySound returns -1 while this is false.
    g_sound.enabled = on;
    if (on) {
        if (HasPrimary()) {
            RescaleVoices();
            StartPrimary();
        }
        BackgroundSound& current = g_sound.current;
        // A background chosen while sound was off has an id but no voice, because PlaySound
        // refused it then; it is started here.
        if (!IsNone(current.id) && current.voice < 0)
            current.voice = PlaySound(current.id, 0, current.level, 1, 0, 0);
        return;
    }
    BackgroundSound& previous = g_sound.previous;
    if (HasPrimary())
        if (CSoundVoice* voice = GetSoundVoice(previous.voice); voice && voice->m_buffer)
            voice->m_buffer->Stop();
    DropBackground(previous);
    // The id is kept, and the level goes back to the bottom so that the background fades in again
    // once sound is on.
    g_sound.current.level = kBackgroundStart;
    if (!HasPrimary())
        return;
    for (auto& voice : g_sound.voices)
        if (voice && voice->m_buffer)
            voice->m_buffer->Stop();
    if (!g_sound.device->StopPrimary())
        ShowSoundError("Failed to stop playing primary buffer");
}

BackgroundSoundPair GetBackgroundSounds() { return { g_sound.current, g_sound.previous }; }

CSoundVoice* GetSoundVoice(int index)
{
    // Background entries without a voice pass -1 here and rely on getting null.
    if (index < 0 || index >= kSoundVoiceCount)
        return nullptr;
    return g_sound.voices[static_cast<size_t>(index)].get();
}

bool IsSoundEnabled() { return g_sound.enabled; }
int GetSoundVolume() { return g_sound.volume; }
