#pragma once
// The least of the character windows that the login steps and the login confirmation call before
// those windows are built: the item-properties window and the skill window's pending flag. The
// character windows replace this file with the same names.

// Creates an item-properties gump at the default position unless a top-level one exists.
void EnsureItemPropertiesGump();
// While set, the next skill list opens the skill window.
void SetSkillGumpPending(bool pending);
bool IsSkillGumpPending();
