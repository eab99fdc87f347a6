#pragma once
// Spell kinds and spellbooks.

// The spellbook kind of an item graphic (1, 2, 3, 5, 6 or 7), 0 for a graphic that is no spellbook.
int GetSpellbookKind(int graphic);
