#pragma once
// The body conversion table (bodyconv.def) and the equipment conversion table (Equipconv.def).

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

constexpr int kBodyConvBodies = 2048;
constexpr int kBodyConvSets = 4;

// For each body 0 to 2047, the body it is drawn as in each of the animation sets 1 to 4 (the anim2 to anim5
// file pairs); -1 means no conversion in that set.
class BodyConvTable {
public:
    BodyConvTable() { Clear(); }
    void Clear();
    // Reads bodyconv.def text: "body set1 set2 set3 set4" per line, '#' starts a comment; lines that do not
    // give five numbers and bodies outside 0 to 2047 are skipped; a later line for a body replaces an earlier.
    void LoadText(std::string_view text);
    // The body of `set` (1 to 4) for `body`, or -1 (also for a body or set out of range).
    int32_t Get(int body, int set) const;
    // True when some set converts the body and that set's files can be drawn from: set 1 needs anim2.idx and
    // anim2.mul, set 2 needs anim3.idx and anim3.mul, sets 3 and 4 are always drawable.
    bool HasUsableConversion(int body) const;
    // Whether set 1 to 4 can be drawn from: sets 1 and 2 while their own index and data files are
    // installed, sets 3 and 4 always.
    static bool IsSetUsable(int set);

private:
    std::array<std::array<int32_t, kBodyConvSets>, kBodyConvBodies> rows_ {};
};

BodyConvTable& GetBodyConvTable();
// Loads bodyconv.def from the install folder; a missing file leaves every body unconverted.
void LoadBodyConversion();

struct EquipConvEntry {
    int32_t animation = 0; // the converted animation id
    int32_t gump = 0; // -1: converted animation + 50000; above 0: this gump; else the item's own gump
    uint32_t hue = 0; // kept from the file; no lookup answers it
};

// Worn items drawn differently on some bodies: body -> item animation id -> conversion.
class EquipConvTable {
public:
    void Clear() { entries_.clear(); }
    // Reads Equipconv.def text: "body item converted gump hue(hex)" per line; shorter lines are skipped; a later
    // line for the same body and item replaces an earlier one.
    void LoadText(std::string_view text);
    const EquipConvEntry* Find(int body, int itemAnimation) const;
    size_t BodyCount() const { return entries_.size(); }

private:
    std::map<int32_t, std::map<int32_t, EquipConvEntry>> entries_;
};

EquipConvTable& GetEquipConvTable();
// Loads Equipconv.def from the install folder; a missing file leaves the table empty.
void LoadEquipConversion();

// The animation id to draw a worn item with on `body`: the converted id, or the item's own when none.
int GetEquipConvAnim(int body, int itemAnimation);
// The paperdoll gump of a worn item on `body` (see EquipConvEntry::gump).
int GetEquipConvGump(int body, int itemAnimation);
