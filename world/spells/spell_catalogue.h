#pragma once
// The spell catalogue: the 120 spells the server accepts, in six spellbook kinds, with their texts,
// costs, art and cliloc numbers; the per-spell marks the server sets; the last spell cast.

#include <cstdint>
#include <string_view>

// Spell ids fall in six ranges, one per spellbook kind (there is no kind 4).
inline constexpr int kSpellKindNone = 255;
inline constexpr int kSpellCatalogueSize = 120;
// The text of every id the catalogue does not hold.
inline constexpr std::string_view kBadSpellName = "Bad Spell";

// Start-up: fills the catalogue (ids 1-64, 101-117, 201-210, 401-406, 501-508, 601-615).
void BuildSpellTable();

// The kind of a spell id: 1 (1-64), 2 (101-117), 3 (201-210), 5 (401-406), 6 (501-508), 7 (601-616),
// kSpellKindNone for any other id.
int GetSpellKind(int spellId);
// The spellbook kind of an item graphic (1, 2, 3, 5, 6 or 7), 0 for a graphic that is no spellbook.
int GetSpellbookKind(int graphic);

int GetSpellCount();
// The id of the n-th catalogue entry in id order; 0 for an n outside 0..GetSpellCount()-1.
int GetSpellIdByIndex(int index);
// The entry's texts; "Bad Spell" for an id the catalogue does not hold. The reagents are one text
// with a newline between two reagents; reagents and words may be empty.
std::string_view GetSpellName(int spellId);
std::string_view GetSpellReagents(int spellId);
std::string_view GetSpellWords(int spellId);
bool IsSpellInCatalogue(int spellId);

// Costs; 0 for an id of no kind (and the tithing points of every id but 201-210).
int GetSpellMana(int spellId);
int GetSpellMinSkill(int spellId);
int GetSpellTithing(int spellId);

// Art and text ids; 0 for an id of no kind, except the second cliloc (id + 1061289) and the page
// group (1).
// The large icon a spellbook page shows.
int GetSpellIconArt(int spellId);
// The icon of a spell dragged out of a book (kinds 5 and 6: 32 above the book's icon).
int GetSpellIconGumpArt(int spellId);
// The spell's name as a cliloc (the spell icon's tooltip).
int GetSpellNameCliloc(int spellId);
// The spell's description cliloc (the spellbook page's tooltip).
int GetSpellInfoCliloc(int spellId);
// The 1-based page group of a spell in its book (the circle for kind 1).
int GetSpellIndexInBook(int spellId);
// The index pages a spellbook of the kind begins with: 8 for kind 1, 4 for kind 2, 2 for the others.
int GetSpellbookPageCount(int kind);

// The mark the server set on a spell (0 or 1); an id not seen yet reads 0 (and is remembered as 0).
uint8_t LookupSpellFlag(int spellId);
void SetSpellFlag(int spellId, bool marked);
// Forgets every mark (tests).
void ClearSpellFlags();

// The last spell cast with remember set; -1 before any.
int& LastSpell();
