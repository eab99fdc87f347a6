/*
 * Each skills window call here only passes its own name to TraceHook; arguments are ignored and no
 * window opens.
 */
#include "gumps/character/skill_window_stand_in.h"

#include "app/hook_trace.h"

void ShowSkillGump() { TraceHook("ShowSkillGump"); }
void CreateOtherSkillGump() { TraceHook("CreateOtherSkillGump"); }
void SetSkillGumpLine(SkillWindowKind, int, const SkillEntry&) { TraceHook("SetSkillGumpLine"); }
void RefreshSkillGump(SkillWindowKind) { TraceHook("RefreshSkillGump"); }
