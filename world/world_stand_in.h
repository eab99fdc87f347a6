#pragma once
// The least of the world model's placement preview and spells that
// the session calls before those are built: each function below keeps its owner's name and
// signature and only what the session needs of it, so the owner replaces it without callers
// changing.

#include <cstdint>

// The multi placement preview: only whether a set exists and is active.
namespace CMultiTargetPreview {
// Drops an active set (false); true when a set exists that is not active (nothing is dropped).
bool Clear();
// True while a preview set exists (the frame removes its items after the world pass).
bool Exists();
// Test support: a set exists, active or not.
void SetForTest(bool exists, bool active);
} // namespace CMultiTargetPreview
// Deletes every preview item of the world model's preview list.
void RemoveMultiPreviewItems();

// Casts a spell by its number; nothing is cast yet.
void CastSpell(int spell);
