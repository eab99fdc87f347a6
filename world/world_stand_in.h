#pragma once
// The least of the world model's spells that the session calls before they are built: each
// function below keeps its owner's name and signature and only what the session needs of it, so
// the owner replaces it without callers changing.

// Casts a spell by its number; nothing is cast yet.
void CastSpell(int spell);
