#pragma once
// The .def remap tables: small text files that let an id without data of its own be drawn or played as another.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct DefEntry {
    std::vector<uint16_t> alternatives;
    int32_t value = 0;
};

// Reads one .def line: "id ... { a, b, ... } value" with an optional '#' comment. True with the id (taken
// modulo 65536) and the entry when the line is an entry; false for blank, comment and malformed lines. A line
// without a value after '}' is malformed; braces that hold only blanks give an empty list.
bool ParseDefLine(std::string_view line, uint16_t& id, DefEntry& entry);

// How a table decides what to store and what counts as remapped.
enum class DefTableForm {
    Plain,
    Art, // stores only ids that have no art of their own
    Sound, // stores only ids that have no usable sound data
    Body, // a body drawn through the body conversion table is not remapped
};

// The static tile data flags of tile 0 to 16383, writable; null for a tile that does not exist.
using StaticTileFlagsAccess = std::function<uint32_t*(int tile)>;

class CDefTable {
public:
    static constexpr size_t kMaxLineLength = 254;

    explicit CDefTable(DefTableForm form = DefTableForm::Plain)
        : form_(form)
    {
    }

    // Reads the named file of the install folder; a missing file leaves the table empty. The first line for
    // an id wins.
    void LoadFile(const char* name);
    // The same for text already in memory.
    void LoadText(std::string_view text);
    // LoadFile, then every static tile flagged 0x40000 (partial hue) whose art.def pick (seed 0) lacks the flag
    // loses it too, so the substitute is hued as it is drawn.
    void LoadArtFile(const char* name, const StaticTileFlagsAccess& staticTileFlags);

    bool IsRemapped(int id) const;
    // False for a body below 2048 that the body conversion table draws from an available set; otherwise
    // as IsRemapped.
    bool IsBodyRemapped(int id) const;
    // The form's own test: IsBodyRemapped for the body form, IsRemapped for the others.
    bool Remaps(int id) const;

    // Puts the entry under its id, replacing an existing one.
    void StoreEntry(uint16_t id, DefEntry entry);
    // Stores only when the art id has no art record of its own.
    void StoreArtEntry(uint16_t id, DefEntry entry);
    // Stores only when the sound id's soundidx.mul entry is missing, has no offset, or holds 40 bytes or less.
    void StoreSoundEntry(uint16_t id, DefEntry entry);

    // One of the id's alternatives, chosen by reseeding the shared generator with `seed` and drawing once;
    // the id itself when the table does not remap it or the entry lists no alternative.
    int PickAlternative(int id, uint32_t seed) const;

    const DefEntry* Find(int id) const;
    DefTableForm Form() const { return form_; }
    // Body and corpse tables are loaded as plain tables and switched to the body form afterwards.
    void SetForm(DefTableForm form) { form_ = form; }
    const std::string& FileName() const { return fileName_; }
    int LineCount() const { return lineCount_; }
    size_t EntryCount() const { return entries_.size(); }

private:
    void Store(uint16_t id, DefEntry entry);

    DefTableForm form_;
    std::string fileName_;
    int lineCount_ = 0;
    std::unordered_map<uint16_t, DefEntry> entries_;
};

// The ten tables in their fixed order.
class CDefTableSet {
public:
    enum Position {
        kSound = 0,
        kGump = 1,
        kAnim1 = 2,
        kAnim2 = 3,
        kAnim3 = 4,
        kAnim4 = 5,
        kArt = 6,
        kTextureErrors = 7,
        kBody = 8,
        kCorpse = 9,
        kTableCount = 10,
    };

    // Creates and loads the ten tables from the install folder. Needs the data files mapped (sound.def and
    // art.def consult soundidx.mul and art) and, for art.def, the static tile flags.
    bool Load(const StaticTileFlagsAccess& staticTileFlags);
    // The same with the static tile flags of the loaded tile data.
    bool Load();
    void Clear();
    // The table at a position, or null before Load and for a position out of range.
    CDefTable* Get(int position) const;

private:
    std::array<std::unique_ptr<CDefTable>, kTableCount> tables_;
};

CDefTableSet& GetDefTableSet();
