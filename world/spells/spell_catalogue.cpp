/*
 * Answers questions about a spell from constant tables, keyed by its id. The texts go through a
 * map that BuildSpellTable fills, so until it has run the count is 0 and the texts read "Bad
 * Spell". Costs, art and cliloc numbers skip that map: the id's range gives the kind, and the kind
 * selects a table or an offset. An id can therefore have a cost and an icon without having a text,
 * as 616 does. The marks and the last spell share one static object with the map but are not
 * touched by a rebuild.
 */
#include "world/spells/spell_catalogue.h"

#include <array>
#include <map>

namespace {

// One row of text. The pointers refer to string literals, so views made from them stay valid for
// the whole run. The table's size is fixed at kSpellCatalogueSize: with a row too few, the last
// row would be filled with id 0 and null pointers, so the constant and the rows must change
// together.
struct SpellText {
    int id;
    const char* name;
    const char* reagents;
    const char* words;
};

// The spells of this world. Kinds 1 and 2 are cast with reagents; the martial kinds (5 and 6) need
// no words either.
constexpr SpellText kSpellTexts[kSpellCatalogueSize] = {
    // Kind 1, circle 1.
    { 1, "Spark", "Emberseed\nPale Dust", "In Fla" },
    { 2, "Mend", "Silverleaf\nAshroot", "Ven Sar" },
    { 3, "Stumble", "Gravemoss\nPale Dust", "Pes Lo" },
    { 4, "Owl Sight", "Moonsalt", "Lux Ora" },
    { 5, "Frost Needle", "Stormglass\nMoonsalt", "Gel Ix" },
    { 6, "Sap Vigor", "Gravemoss\nBloodbark", "Dra Vel" },
    { 7, "Bright Wit", "Silverleaf\nMoonsalt", "Men Ora" },
    { 8, "Hearth Glow", "Emberseed", "Lux Fla" },
    // Circle 2.
    { 9, "Bark Skin", "Bloodbark\nAshroot", "Cor Ter" },
    { 10, "Butterfingers", "Pale Dust\nMoonsalt", "Man Lo" },
    { 11, "Purge", "Silverleaf\nAshroot", "Pur Ven" },
    { 12, "Keen Mind", "Moonsalt\nStormglass", "Men Ix" },
    { 13, "Gale Push", "Stormglass\nPale Dust", "Aer Pel" },
    { 14, "Warden's Knot", "Ashroot\nBloodbark", "Nod Ser" },
    { 15, "Loosen", "Ashroot\nPale Dust", "Nod Sol" },
    { 16, "Bramble Ward", "Bloodbark\nGravemoss", "Spi Cor" },
    // Circle 3.
    { 17, "Ox Strength", "Bloodbark\nSilverleaf", "Vis Ter" },
    { 18, "Ember Dart", "Emberseed\nStormglass", "Fla Sag" },
    { 19, "Drowse", "Gravemoss\nMoonsalt", "Som Lo" },
    { 20, "Viper Spit", "Gravemoss\nBloodbark", "Ven Ix" },
    { 21, "Sealing Sigil", "Ashroot\nMoonsalt", "Sig Ser" },
    { 22, "Long Reach", "Moonsalt\nPale Dust", "Man Lon" },
    { 23, "Hare's Pace", "Silverleaf\nStormglass", "Cel Pes" },
    { 24, "Snare Sense", "Moonsalt\nGravemoss", "Vid Lax" },
    // Circle 4.
    { 25, "Deep Mend", "Silverleaf\nAshroot\nMoonsalt", "Ven Sar Mag" },
    { 26, "Twin Spark", "Emberseed\nStormglass\nPale Dust", "In Fla Dua" },
    { 27, "Ash Curse", "Gravemoss\nPale Dust\nEmberseed", "Cin Mal" },
    { 28, "Cinder Ring", "Emberseed\nAshroot\nBloodbark", "Fla Cir" },
    { 29, "Thirst of Will", "Moonsalt\nGravemoss\nStormglass", "Dra Men" },
    { 30, "Flicker Step", "Stormglass\nMoonsalt\nPale Dust", "Sal Ix" },
    { 31, "Circle Mend", "Silverleaf\nAshroot\nBloodbark", "Ven Cir" },
    { 32, "Iron Veil", "Bloodbark\nAshroot\nMoonsalt", "Fer Vel" },
    // Circle 5.
    { 33, "Frost Lance", "Stormglass\nMoonsalt\nSilverleaf", "Gel Has" },
    { 34, "Dusk Cloak", "Gravemoss\nPale Dust\nMoonsalt", "Umb Vel" },
    { 35, "Mind Jolt", "Stormglass\nMoonsalt\nEmberseed", "Men Fra" },
    { 36, "Unravel", "Ashroot\nSilverleaf\nPale Dust", "Sol Mag" },
    { 37, "Stillness", "Gravemoss\nAshroot\nMoonsalt", "Sta Lo" },
    { 38, "Mire Fog", "Gravemoss\nBloodbark\nPale Dust", "Neb Ven" },
    { 39, "Call the Wolf", "Bloodbark\nAshroot\nSilverleaf", "Voc Lup" },
    { 40, "Hush", "Moonsalt\nPale Dust\nGravemoss", "Tac Lo" },
    // Circle 6.
    { 41, "Break Ward", "Ashroot\nSilverleaf\nStormglass", "Fra Ser" },
    { 42, "Thunderclap", "Stormglass\nEmberseed\nMoonsalt", "Ton Ix" },
    { 43, "Lantern Truth", "Moonsalt\nEmberseed\nSilverleaf", "Lux Ver" },
    { 44, "Wide Frailty", "Gravemoss\nPale Dust\nBloodbark", "Dra Lat" },
    { 45, "Waystone Mark", "Ashroot\nMoonsalt\nStormglass", "Sig Via" },
    { 46, "Bolt of Dawn", "Emberseed\nStormglass\nSilverleaf", "Sag Aur" },
    { 47, "Rampart", "Bloodbark\nAshroot\nPale Dust", "Mur Ter" },
    { 48, "Fade", "Moonsalt\nGravemoss\nPale Dust", "Umb Sol" },
    // Circle 7.
    { 49, "Forked Storm", "Stormglass\nEmberseed\nMoonsalt\nPale Dust", "Ton Dua Ix" },
    { 50, "Static Field", "Stormglass\nAshroot\nMoonsalt\nEmberseed", "Ix Cam" },
    { 51, "Pillar of Flame", "Emberseed\nAshroot\nBloodbark", "Fla Col" },
    { 52, "Open Way", "Moonsalt\nStormglass\nAshroot\nSilverleaf", "Via Ape" },
    { 53, "Soul Siphon", "Gravemoss\nMoonsalt\nStormglass\nBloodbark", "Dra Ani" },
    { 54, "Great Unravel", "Ashroot\nSilverleaf\nPale Dust\nGravemoss", "Sol Mag Lat" },
    { 55, "Falling Stars", "Emberseed\nStormglass\nMoonsalt\nBloodbark", "Ste Cad" },
    { 56, "Shape Shift", "Bloodbark\nMoonsalt\nGravemoss", "For Mut" },
    // Circle 8.
    { 57, "Quake", "Ashroot\nBloodbark\nGravemoss\nPale Dust", "Ter Tre" },
    { 58, "Whirlwind", "Stormglass\nPale Dust\nMoonsalt\nAshroot", "Aer Vor" },
    { 59, "Wandering Shade", "Gravemoss\nMoonsalt\nPale Dust\nSilverleaf", "Umb Err" },
    { 60, "Call of Air", "Stormglass\nMoonsalt\nSilverleaf", "Voc Aer" },
    { 61, "Call of Stone", "Ashroot\nBloodbark\nMoonsalt", "Voc Ter" },
    { 62, "Call of Flame", "Emberseed\nBloodbark\nMoonsalt", "Voc Fla" },
    { 63, "Call of Tide", "Silverleaf\nMoonsalt\nStormglass", "Voc Aqu" },
    { 64, "Heaven's Anvil", "Emberseed\nStormglass\nMoonsalt\nAshroot", "Cae Inc" },
    // Kind 2.
    { 101, "Grave Whisper", "Grave Soil\nRaven Quill", "Mor Sus" },
    { 102, "Bone Chill", "Bone Meal\nNightcap", "Oss Gel" },
    { 103, "Withering", "Nightcap\nGrave Soil", "Mar Cor" },
    { 104, "Wraith's Mark", "Raven Quill", "Sig Umb" },
    { 105, "Rotting Touch", "Grave Soil\nBlack Resin", "Put Tac" },
    { 106, "Ghoul Grasp", "Bone Meal\nBlack Resin", "Man Mor" },
    { 107, "Carrion Swarm", "Raven Quill\nGrave Soil\nNightcap", "Cor Vol" },
    { 108, "Corpse Feast", "Bone Meal\nGrave Soil", "Ede Mor" },
    { 109, "Dread Gaze", "Nightcap\nRaven Quill", "Ocu Tim" },
    { 110, "Gloom Bolt", "Black Resin\nNightcap", "Sag Umb" },
    { 111, "Pale Form", "Bone Meal\nRaven Quill\nBlack Resin", "For Pal" },
    { 112, "Bleak Pact", "Grave Soil\nBlack Resin", "Pac Mor" },
    { 113, "Veil of Dusk", "Nightcap\nBlack Resin\nRaven Quill", "Vel Ves" },
    { 114, "Night Hunger", "Bone Meal\nNightcap\nGrave Soil", "Fam Noc" },
    { 115, "Spectral Lash", "Raven Quill\nBlack Resin", "Fla Spe" },
    { 116, "Shadow Step", "Nightcap\nGrave Soil", "Pes Umb" },
    { 117, "Husk Form", "Bone Meal\nGrave Soil\nBlack Resin\nNightcap", "For Cav" },
    // Kind 3.
    { 201, "Purify", "", "Pura Mente" },
    { 202, "Lay Hands", "", "Manu Sana" },
    { 203, "Hallowed Ground", "", "Terra Sancta" },
    { 204, "Shield of Faith", "", "Fides Scutum" },
    { 205, "Righteous Blow", "", "Ictus Iustus" },
    { 206, "Zeal", "", "Ardor Sacer" },
    { 207, "Dawn Rebuke", "", "Aurora Pelle" },
    { 208, "Vow of Valor", "", "Votum Fortis" },
    { 209, "Blessed Blade", "", "Ensis Beatus" },
    { 210, "Sacred Oath", "", "Iuro Sacrum" },
    // Kind 5.
    { 401, "Iron Stance", "", "" },
    { 402, "Swift Parry", "", "" },
    { 403, "Piercing Cry", "", "" },
    { 404, "Steady Breath", "", "" },
    { 405, "Blade Dance", "", "" },
    { 406, "Mountain Strike", "", "" },
    // Kind 6.
    { 501, "Smoke Step", "", "" },
    { 502, "Quiet Blade", "", "" },
    { 503, "Mirror Self", "", "" },
    { 504, "Silent Throw", "", "" },
    { 505, "Fox Guise", "", "" },
    { 506, "Feather Fall", "", "" },
    { 507, "Hidden Path", "", "" },
    { 508, "Sudden Strike", "", "" },
    // Kind 7.
    { 601, "Thorn Lash", "", "Spina" },
    { 602, "Sap Mend", "", "Sucus Vita" },
    { 603, "Root Hold", "", "Radix Tene" },
    { 604, "Pollen Haze", "", "Pollen Nebula" },
    { 605, "Moss Cloak", "", "Muscus Tege" },
    { 606, "Wild Growth", "", "Cresce" },
    { 607, "Seed of Life", "", "Semen Vitae" },
    { 608, "Bloom Burst", "", "Flos Rumpe" },
    { 609, "Vine Whip", "", "Vitis Verbera" },
    { 610, "Sunlit Grove", "", "Lucus Solis" },
    { 611, "Hollow Oak", "", "Quercus Cava" },
    { 612, "Spore Cloud", "", "Spora Nubes" },
    { 613, "Rain Call", "", "Pluvia Veni" },
    { 614, "Elder Bark", "", "Cortex Senex" },
    { 615, "Wildheart", "", "Cor Ferum" },
};

// The spell-id ranges of the kinds with their costs, in id order within each range.
struct KindRange {
    int kind;
    // Both bounds belong to the range.
    int first;
    int last;
};
// The ranges do not overlap, so at most one matches an id and their order does not affect the
// result. The kind 7 range reaches 616, one past the last id that has a text.
constexpr KindRange kKindRanges[] = {
    { 1, 1, 64 },
    { 2, 101, 117 },
    { 3, 201, 210 },
    { 5, 401, 406 },
    { 6, 501, 508 },
    { 7, 601, 616 },
};

// Indexed by circle minus one; eight consecutive ids make a circle, so ids 25 to 32 cost 11.
constexpr int kKind1ManaByCircle[8] = { 4, 6, 9, 11, 14, 20, 40, 50 };
// Position 0 belongs to id 101. Spell 114 is at position 13 and costs 41 mana; the skill table
// below runs in the same order and gives 80 for it.
constexpr std::array<int, 17> kKind2Mana = { 23, 13, 11, 7, 11, 11, 23, 17, 5, 17, 29, 17, 23, 41, 23, 17, 40 };
constexpr std::array<int, 17> kKind2Skill = { 40, 20, 20, 0, 20, 40, 70, 30, 20, 50, 65, 30, 99, 80, 60, 20, 80 };
constexpr std::array<int, 10> kKind3Mana = { 10, 10, 10, 10, 15, 20, 10, 20, 20, 10 };
constexpr std::array<int, 10> kKind3Skill = { 5, 0, 15, 35, 25, 45, 55, 65, 5, 15 };
constexpr std::array<int, 6> kKind5Mana = { 0, 10, 10, 5, 5, 10 };
constexpr std::array<int, 6> kKind5Skill = { 25, 25, 60, 40, 50, 70 };
constexpr std::array<int, 8> kKind6Mana = { 20, 30, 10, 25, 20, 30, 15, 10 };
constexpr std::array<int, 8> kKind6Skill = { 60, 85, 0, 80, 30, 20, 50, 40 };
// Sixteen values for ids 601 to 616, so the id without a text still gets its 50 mana here and its
// skill of 24 below.
constexpr std::array<int, 16> kKind7Mana = { 24, 24, 32, 24, 32, 24, 10, 10, 34, 50, 40, 40, 32, 50, 70, 50 };
constexpr std::array<int, 16> kKind7Skill = { 0, 0, 10, 0, 10, 0, 38, 38, 24, 66, 52, 52, 24, 80, 38, 24 };

// Per kind: the offsets of the book icon, the dragged-out icon, the name cliloc and the second
// cliloc, the first id and the spells per page group.
struct KindArt {
    int kind;
    // The four offsets are added to the full spell id, not to its position within the kind: spell
    // 1 has icon 2239 + 1 = 2240, and spell 401 has 21103 + 401 = 21504.
    int iconArt;
    int iconGumpArt;
    int nameCliloc;
    int infoCliloc;
    int first;
    // Used as a divisor for the page group, so it must not be 0.
    int perGroup;
};
constexpr KindArt kKindArts[] = {
    { 1, 2239, 2239, 3002010, 1061289, 1, 8 },
    { 2, 20379, 20379, 1060408, 1061289, 101, 8 },
    { 3, 20535, 20535, 1060384, 1061289, 201, 5 },
    { 5, 21103, 21135, 1060194, 1062862, 401, 3 },
    { 6, 20747, 20779, 1060109, 1062778, 501, 4 },
    { 7, 22399, 22399, 1070425, 1071441, 601, 8 },
};
// Equal to the offset of kinds 1 to 3, and used when an id has no row in the table above.
constexpr int kNoKindInfoCliloc = 1061289;

// Null for kinds without a row, which includes kSpellKindNone, so callers must test the result
// before using it.
const KindArt* ArtOfKind(int kind)
{
    for (const KindArt& art : kKindArts)
        if (art.kind == kind)
            return &art;
    return nullptr;
}

struct Catalogue {
    // The map keeps its keys sorted, which is what gives GetSpellIdByIndex its id order.
    std::map<int, const SpellText*> entries;
    // Kept apart from the entries, so ids without a text can carry a mark too.
    std::map<int, uint8_t> marks;
    int lastSpell = -1;
};

// The object is created on first use, so a call made during another file's static initialisation
// still finds it constructed.
Catalogue& TheCatalogue()
{
    static Catalogue catalogue;
    return catalogue;
}

const SpellText* Entry(int spellId)
{
    // Uses find and not the index operator, which would insert a null entry for an unknown id and
    // so raise the spell count.
    const auto& entries = TheCatalogue().entries;
    const auto found = entries.find(spellId);
    return found == entries.end() ? nullptr : found->second;
}

// The value at the id's position in its kind's table, 0 past the table.
template <size_t N> int At(const std::array<int, N>& table, int spellId, int first)
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // one. For spell 406 with first id 401 the index is 5, the last position of a six-value table.
    const int index = spellId - first;
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : 0;
}

} // namespace

void BuildSpellTable()
{
    Catalogue& catalogue = TheCatalogue();
    // Starting from an empty map lets the function run again with the same result; the marks and
    // the last spell are kept.
    catalogue.entries.clear();
    // The loop must bind by reference: the map stores the address of each row in the constant
    // table, and the address of a loop copy would dangle.
    for (const SpellText& text : kSpellTexts)
        catalogue.entries[text.id] = &text;
}

// Ids in the gaps, such as 100 between kinds 1 and 2, match no range and give kSpellKindNone.
int GetSpellKind(int spellId)
{
    for (const KindRange& range : kKindRanges)
        if (spellId >= range.first && spellId <= range.last)
            return range.kind;
    return kSpellKindNone;
}

// An unknown graphic gives 0, not kSpellKindNone, so comparing this result with a spell's kind can
// never match by accident when both are unknown.
int GetSpellbookKind(int graphic)
{
    switch (graphic) {
    case 3643:
    case 3834:
        return 1;
    case 8787:
        return 2;
    case 8786:
        return 3;
    case 9100:
        return 5;
    case 9120:
        return 6;
    case 11600:
        return 7;
    default:
        return 0;
    }
}

// Counts the rows that have a text, so 616 is not included.
int GetSpellCount() { return static_cast<int>(TheCatalogue().entries.size()); }

int GetSpellIdByIndex(int index)
{
    const auto& entries = TheCatalogue().entries;
    // Guards the walk below, which must not step past the end or read from an empty map. The 0
    // returned is not the id of a catalogue entry.
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return 0;
    auto it = entries.begin();
    // Map iterators move one step at a time, so the cost grows with the index. Index 63 is spell
    // 64, and index 64 jumps the gap to spell 101.
    std::advance(it, index);
    return it->first;
}

std::string_view GetSpellName(int spellId)
{
    // A missing entry gives the fallback text, not an empty view, so an empty result from the
    // reagents or words lookups means that the spell needs none.
    const SpellText* entry = Entry(spellId);
    return entry ? std::string_view(entry->name) : kBadSpellName;
}

std::string_view GetSpellReagents(int spellId)
{
    const SpellText* entry = Entry(spellId);
    return entry ? std::string_view(entry->reagents) : kBadSpellName;
}

std::string_view GetSpellWords(int spellId)
{
    const SpellText* entry = Entry(spellId);
    return entry ? std::string_view(entry->words) : kBadSpellName;
}

bool IsSpellInCatalogue(int spellId) { return Entry(spellId) != nullptr; }

int GetSpellMana(int spellId)
{
    switch (GetSpellKind(spellId)) {
    case 1:
        // The kind guarantees an id from 1 to 64, so the quotient stays within 0 to 7 and needs no
        // bounds test. Spell 25 gives 24 / 8 = 3, which is 11 mana.
        return kKind1ManaByCircle[(spellId - 1) / 8];
    case 2:
        // The id passed last must equal the start of the kind's range; a different value would
        // shift each cost to a neighbouring spell.
        return At(kKind2Mana, spellId, 101);
    case 3:
        return At(kKind3Mana, spellId, 201);
    case 5:
        return At(kKind5Mana, spellId, 401);
    case 6:
        return At(kKind6Mana, spellId, 501);
    case 7:
        return At(kKind7Mana, spellId, 601);
    default:
        return 0;
    }
}

// Kind 1 has no case here, so its spells report a minimum skill of 0, the same as an id of no
// kind.
int GetSpellMinSkill(int spellId)
{
    switch (GetSpellKind(spellId)) {
    case 2:
        return At(kKind2Skill, spellId, 101);
    case 3:
        return At(kKind3Skill, spellId, 201);
    case 5:
        return At(kKind5Skill, spellId, 401);
    case 6:
        return At(kKind6Skill, spellId, 501);
    case 7:
        return At(kKind7Skill, spellId, 601);
    default:
        return 0;
    }
}

int GetSpellTithing(int spellId)
{
    // Tests the id range directly, without going through the kind; both ends are included.
    if (spellId < 201 || spellId > 210)
        return 0;
    if (spellId == 208)
        return 30;
    // Spell 210 costs 15 and the rest of the range, apart from 208 handled above, costs 10.
    return spellId == 210 ? 15 : 10;
}

int GetSpellIconArt(int spellId)
{
    const KindArt* art = ArtOfKind(GetSpellKind(spellId));
    return art ? spellId + art->iconArt : 0;
}

// Differs from the page icon for kinds 5 and 6: spell 401 gives 21135 + 401 = 21536 here against
// 21504 in the book.
int GetSpellIconGumpArt(int spellId)
{
    const KindArt* art = ArtOfKind(GetSpellKind(spellId));
    return art ? spellId + art->iconGumpArt : 0;
}

// Spell 1 gives 3002010 + 1 = 3002011; an id of no kind gives 0.
int GetSpellNameCliloc(int spellId)
{
    const KindArt* art = ArtOfKind(GetSpellKind(spellId));
    return art ? spellId + art->nameCliloc : 0;
}

int GetSpellInfoCliloc(int spellId)
{
    const KindArt* art = ArtOfKind(GetSpellKind(spellId));
    // Unlike the lookups above, this one never falls back to 0: id 700 has no kind and gives
    // 1061289 + 700 = 1061989.
    return spellId + (art ? art->infoCliloc : kNoKindInfoCliloc);
}

int GetSpellIndexInBook(int spellId)
{
    const KindArt* art = ArtOfKind(GetSpellKind(spellId));
    // Integer division groups the ids and the added 1 makes the groups start at one. Spell 25
    // gives 24 / 8 + 1 = 4, and spell 206 gives 5 / 5 + 1 = 2.
    return art ? (spellId - art->first) / art->perGroup + 1 : 1;
}

// The kind is not validated, so an unknown one also gets 2.
int GetSpellbookPageCount(int kind)
{
    if (kind == 1)
        return 8;
    return kind == 2 ? 4 : 2;
}

// The index operator inserts a 0 for an id not yet in the map, so even this read can change the
// shared state.
uint8_t LookupSpellFlag(int spellId) { return TheCatalogue().marks[spellId]; }

// Clearing a mark stores 0 and keeps the id in the map; ClearSpellFlags is what removes ids.
void SetSpellFlag(int spellId, bool marked) { TheCatalogue().marks[spellId] = marked ? 1 : 0; }

void ClearSpellFlags() { TheCatalogue().marks.clear(); }

// Returns a reference, so callers set the last spell by assigning to the result, as CastSpell
// does.
int& LastSpell() { return TheCatalogue().lastSpell; }
