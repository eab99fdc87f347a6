#pragma once
// The house designer's component catalogues: the seven text tables (walls.txt, floors.txt,
// doors.txt, stairs.txt, misc.txt, teleprts.txt, roof.txt) read into lists of records, and the
// queries the tool window and the tools ask of them (pages of pieces, counts, which table a piece
// belongs to, fixtures, stair directions).

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Catalogue numbers, in the designer's field order.
enum HouseComponentType : int {
    kHouseWalls = 1,
    kHouseFloors = 2,
    kHouseDoors = 3,
    kHouseStairs = 4,
    kHouseMisc = 5,
    kHouseTeleporters = 6,
    kHouseRoof = 7,
};

// One line of a catalogue. Every field is zero when its column was not read.
class CHouseComponent {
public:
    virtual ~CHouseComponent() = default;
    // Reads one line; true when enough columns were read for the line to count.
    virtual bool Parse(std::string_view line) = 0;

    int32_t style = 0;
    // Item ids in column order (stairs: pieces 1-8 in slots 0-7, the block piece 9 in slot 8).
    std::array<int32_t, 16> pieces {};
    int32_t trailingValue = 0;
    int32_t category = 0;
    int32_t categoryTooltip = 0;
    std::array<int32_t, 6> alternates {};
    std::array<int32_t, 4> stairsMultis {};
};

class CWallComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CFloorComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CDoorComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CStairsComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CMiscComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CTeleporterComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};
class CRoofComponent final : public CHouseComponent {
public:
    bool Parse(std::string_view line) override;
};

// A catalogue: owned records in file order.
class CHouseComponentList {
public:
    void Clear() { m_records.clear(); }
    void Append(std::unique_ptr<CHouseComponent> record) { m_records.push_back(std::move(record)); }
    size_t Size() const { return m_records.size(); }
    const CHouseComponent& At(size_t i) const { return *m_records[i]; }
    const std::vector<std::unique_ptr<CHouseComponent>>& Records() const { return m_records; }

private:
    std::vector<std::unique_ptr<CHouseComponent>> m_records;
};

// Reads a catalogue file through the file manager's search folders: the first two lines are
// headers; every further line that counts becomes a record of the type's class. A missing file
// leaves the list empty. Lines that do not count are dropped, and one line reports how many.
void LoadHouseComponentFile(CHouseComponentList& list, const char* fileName, int type);
// The same over a file's text (tests and the loader).
void LoadHouseComponentText(CHouseComponentList& list, std::string_view text, int type, const char* fileName);

// The seven catalogues in the designer's field order.
struct HouseCatalogues {
    CHouseComponentList walls, floors, doors, misc, stairs, teleporters, roof;
    // The list of a type number, or null.
    CHouseComponentList* ByType(int type);
    const CHouseComponentList* ByType(int type) const;
    // Frees and reads all seven files again.
    void Reload();
    void Clear();
};

// The file name of a type number, or null.
const char* HouseComponentFileName(int type);

// The catalogue queries; `ids` and `tooltips` hold 16 slots.
struct HouseComponentMatch {
    int type = 0;
    int category = 0;
    int style = 0;
    int alternate = 0;
};
bool FindHouseComponentType(const HouseCatalogues& c, int itemId, HouseComponentMatch& out);
bool IsHouseFixture(const HouseCatalogues& c, int itemId);
void GetWallPage(const HouseCatalogues& c, int category, int pageOrStyle, bool alternate, int32_t* ids, int32_t* tooltips);
void GetMiscPage(const HouseCatalogues& c, int category, int pageOrStyle, int32_t* ids, int32_t* tooltips);
void GetRoofPage(const HouseCatalogues& c, int category, int pageOrStyle, int32_t* ids, int32_t* tooltips);
// With category -1 the number of category pages (heads in whole pages of 16), else the number of
// lines of that category.
int CountWallEntries(const HouseCatalogues& c, int category);
int CountMiscEntries(const HouseCatalogues& c, int category);
int CountRoofEntries(const HouseCatalogues& c, int category);
void GetSimplePage(const HouseCatalogues& c, int style, int type, int32_t* ids);
int CountRecords(const HouseCatalogues& c, int type);
void GetStairsPage(const HouseCatalogues& c, int style, int32_t* ids, bool multis);
int GetStairsMultiId(const HouseCatalogues& c, int slot, int style);
int CountStairs(const HouseCatalogues& c);
int GetStairPieceDirection(const HouseCatalogues& c, int itemId);
// True when the id is any of the 16 slots of a stairs line.
bool IsStairsPiece(const HouseCatalogues& c, int itemId);
// Sets the roof piece tooltip numbers of a category and style; other entries stay as they were.
void GetRoofPieceTooltips(int category, int style, int32_t* out);
