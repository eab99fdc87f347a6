/*
 * Keeps one process-wide flag, false at start, behind a setter and getter.
 */
#include "gumps/character/game_area_stand_in.h"

namespace {
bool g_skillGumpPending = false;
} // namespace

void SetSkillGumpPending(bool pending) { g_skillGumpPending = pending; }
bool IsSkillGumpPending() { return g_skillGumpPending; }
