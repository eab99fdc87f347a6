#pragma once
// The least of the character windows that the login steps and the login confirmation call before
// those windows are built: the skill window's pending flag. The character windows replace this file
// with the same names.

// While set, the next skill list opens the skill window.
void SetSkillGumpPending(bool pending);
bool IsSkillGumpPending();
