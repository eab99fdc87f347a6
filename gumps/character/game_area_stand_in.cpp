#include "gumps/character/game_area_stand_in.h"

#include "app/hook_trace.h"

namespace {
bool g_skillGumpPending = false;
} // namespace

void EnsureItemPropertiesGump() { TraceHook("EnsureItemPropertiesGump"); }
void SetSkillGumpPending(bool pending) { g_skillGumpPending = pending; }
bool IsSkillGumpPending() { return g_skillGumpPending; }
