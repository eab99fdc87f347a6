#pragma once
// The legality grid of a house being designed: the house's cells on four floors, filled from its
// components and worked through pass by pass to find which floors, walls and roof pieces are
// carried. What may join what comes from suppinfo.txt (CSuppInfoTable).

#include <array>
#include <cstdint>
#include <map>
#include <string_view>

// The 14 flags of one suppinfo.txt line (column 2 is F0, ...; see the loader for the order).
struct SuppInfoFlags {
    std::array<bool, 14> f {};
    bool operator[](int i) const { return i >= 0 && i < 14 && f[static_cast<size_t>(i)]; }
};

class CSuppInfoTable {
public:
    void Clear() { m_entries.clear(); }
    // One line: a name and 15 integers (id, then 14 flags); false when it is not such a line.
    bool InsertLine(std::string_view line);
    // The flags of an id, or null for 0 or an id the table lacks.
    const SuppInfoFlags* Find(int id) const;
    bool SupportsEast(int id) const;
    bool SupportsSouth(int id) const;
    bool IsCornerPiece(int id) const;
    bool Has(int id, int flag) const;
    bool CanConnect(int a, int b, int dx, int dy) const;
    size_t Size() const { return m_entries.size(); }

private:
    std::map<int32_t, SuppInfoFlags> m_entries;
};

// Flag positions in SuppInfoFlags, by the name the rules use.
enum SuppInfoFlag : int {
    kF0 = 0, kF1 = 1, kF2 = 2, kF3 = 3, kF8 = 4, kF9 = 5, kF6 = 6, kF7 = 7, kF4 = 8, kF5 = 9,
    kF13 = 10, kF10 = 11, kF11 = 12, kF12 = 13,
};

CSuppInfoTable& GetSuppInfoTable();
// Empties the table and reads suppinfo.txt through the file manager; a missing file leaves it empty.
void LoadSuppInfo();
// The same from a file's text.
void LoadSuppInfoText(std::string_view text);

// A piece is surface-like when its tile height is below 2 or it has the surface flag (0x200).
bool IsSurfaceLikeItem(int graphic);
// A surface that rises: height 2 or more with the surface flag.
bool IsRaisedSurface(int graphic);
bool IsRoofPiece(int graphic);

struct HouseDesignCell {
    uint8_t visited = 0;
    uint8_t wallBelow = 0;
    uint8_t floorCarried = 0;
    uint8_t roofCarried = 0;
    uint8_t floorLegal = 0;
    uint8_t roofLegal = 0;
    // 0 no, 1 directly, 2 through a joined neighbour.
    uint8_t objectLegal = 0;
    uint8_t unused = 0;
    uint16_t floorGraphic = 0;
    uint16_t wallGraphic = 0;
    uint16_t roofGraphic = 0;
    uint8_t raisedBelow = 0;
    uint8_t stairs = 0;
};
static_assert(sizeof(HouseDesignCell) == 16);

// A component as the grid takes it: offsets from the house and the graphic.
struct GridComponent {
    int dx = 0, dy = 0, dz = 0;
    int graphic = 0;
};

class CHouseDesignGrid {
public:
    static constexpr int kSide = 32;
    static constexpr int kFloors = 4;
    // The most steps support walks along a run of floor tiles to find the next carried cell.
    static constexpr int kMaxSupportRun = 18;

    CHouseDesignGrid(int houseX, int houseY, int houseZ, int minX, int maxX, int minY, int maxY, int floors);

    // True when the size fits the cells (width and height 1..32, floors 1..4).
    bool HasValidSize() const;
    void Clear();
    // False when the position lies outside the grid.
    bool MapToCell(int x, int y, int z, int& cellX, int& cellY, int& floor, bool relative, bool roof, bool lowered) const;
    void AddComponent(const GridComponent& component);
    // Empties the grid, enters every component and runs the passes of every floor.
    void RebuildFrom(const GridComponent* components, size_t count);
    // Finds the house by serial and rebuilds from its component list.
    void Rebuild(uint32_t serial);
    bool IsComponentLegal(int graphic, int worldX, int worldY, int worldZ) const;
    bool CheckFloor(int f) const;
    bool IsLegal() const;

    // The passes of one floor, in the order Rebuild runs them.
    void ResetFloorFlags(int f);
    void ApplyWallSupport(int f);
    void PropagateSupport(int f);
    void MarkLegalFloors(int f);
    void MarkLegalRoofs(int f);
    void MarkLegalObjects(int f);
    void MarkConnectedObjects(int f, int value);

    HouseDesignCell& Cell(int x, int y, int f) { return m_cells[static_cast<size_t>(x * 128 + y * 4 + f)]; }
    const HouseDesignCell& Cell(int x, int y, int f) const { return m_cells[static_cast<size_t>(x * 128 + y * 4 + f)]; }
    static bool Inside(int x, int y) { return x >= 0 && x < kSide && y >= 0 && y < kSide; }

    int width = 0;
    int height = 0;
    int floors = 0;
    int houseX = 0, houseY = 0, houseZ = 0;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

private:
    void MarkSupportFromBelow(int x, int y, int f, int wall);
    bool ExtendSupport(int x, int y, int f, int dx, int dy, bool roof);
    bool PassesBorderRule(int x, int y, int wall) const;
    bool HasLegalNeighbour(int x, int y, int f, int wall) const;

    std::array<HouseDesignCell, kSide * kSide * kFloors> m_cells {};
};
