#include "audio/audio_stand_in.h"

#include <string>

#include "app/hook_trace.h"
#include "app/options.h"

void UpdateSound() { TraceHook("UpdateSound"); }
void UpdateMusicFade() { TraceHook("UpdateMusicFade"); }
void OnMusicFinished() { TraceHook("OnMusicFinished"); }
void SetMusicEnabled(bool on) { GetOptions().music = on; }
void SetSoundEnabled(bool on) { GetOptions().sound = on; }
void ApplySoundVolume(int volume) { TraceHook("ApplySoundVolume " + std::to_string(volume)); }
