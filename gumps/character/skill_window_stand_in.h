#pragma once
// The least of the skills window that the skill list message calls before that window is built.
// The window replaces this file with the same names.

#include "net/skill_messages.h"

// The player's own skills window, or the separate one that shows another's skills.
enum class SkillWindowKind { kOwn, kOther };

// Shows the open skills window (restored when minimised, kept on screen) or creates it at (100, 100).
void ShowSkillGump();
// Creates the separate window of another's skills at (100, 100), with its 55 lines cleared.
void CreateOtherSkillGump();
// Sets line 0-54 of the window when it is open.
void SetSkillGumpLine(SkillWindowKind kind, int line, const SkillEntry& entry);
// Redraws the window when it is open.
void RefreshSkillGump(SkillWindowKind kind);
