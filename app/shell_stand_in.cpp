#include "app/shell_stand_in.h"

#include "app/hook_trace.h"

namespace {
bool g_inGame = false;
bool g_moviePlaying = false;
} // namespace

bool IsInGame() { return g_inGame; }
void SetInGameFlag(bool inGame) { g_inGame = inGame; }
bool IsMoviePlaying() { return g_moviePlaying; }
void SetMoviePlayingForTest(bool playing) { g_moviePlaying = playing; }

namespace CServerConfigSync {
void CheckFiles(bool) { TraceHook("CheckFiles"); }
} // namespace CServerConfigSync
