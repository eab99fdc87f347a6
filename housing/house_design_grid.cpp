/*
 * Judges whether the pieces of a house design are supported and allowed where they stand. Building
 * a grid reloads the one suppinfo table that all grids share. RebuildFrom then sorts the
 * components into cells by column, row and floor, and works out support and legality one floor at
 * a time from the bottom up, because a floor rests on the legal walls of the floor below.
 * IsComponentLegal, CheckFloor and IsLegal only read the flags left in the cells, so a changed
 * design needs a rebuild before they are asked.
 */
#include "housing/house_design_grid.h"

#include <charconv>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "comms/system_messages.h"
#include "data/tile_data.h"
#include "world/multi_components.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr size_t kMaxLineLength = 254;
constexpr int kLegalityHue = 946;
constexpr int kLegalityFont = 1;
// The stair pieces that fill a cell without rising into the one above.
constexpr int kFirstStairPiece = 6173;
constexpr int kLastStairPiece = 6184;

// The graphics for which MapToCell lowers the floor limits by 6 instead of 3. It only matters for
// pieces that IsRoofPiece also accepts.
bool IsLoweredRoofId(int graphic)
{
    switch (graphic) {
    case 1436:
    case 1454:
    case 1466:
    case 1481:
    case 1527:
    case 9953:
    case 9983:
    case 10425:
    case 10447:
        return true;
    default:
        return false;
    }
}

// Only the low 14 bits pick the tile, so 0x4005 reads the entry of 5. The result can be null,
// which the callers below check.
const StaticTileData* TileOf(int graphic) { return LookupStaticTileData(graphic & 0x3FFF); }

} // namespace

// ---- suppinfo.txt ----

bool CSuppInfoTable::InsertLine(std::string_view line)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return false;
    const size_t nameEnd = line.find_first_of(" \t", i);
    if (nameEnd == std::string_view::npos)
        return false;
    // The name is a word, not a number: a line that starts with a number has a column too few.
    const std::string_view name = line.substr(i, nameEnd - i);
    // Only a name that is a number to its last character is refused: "12" fails, "12a" passes. The
    // end pointer is tested, not the error, so a number too large for 32 bits is refused too.
    int32_t probe = 0;
    if (std::from_chars(name.data(), name.data() + name.size(), probe).ptr == name.data() + name.size())
        return false;
    // Fifteen numbers after the name; whatever follows the fifteenth (more columns, a remark) is
    // not the table's and is left unread. Each number but the last must end at a blank.
    int32_t values[15] {};
    size_t at = nameEnd;
    for (int got = 0; got < 15; ++got) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        // At the end of the line the range is empty and from_chars reports an error, so a line
        // with fewer than fifteen numbers is refused here. A number that overflows fails the same
        // way.
        auto [ptr, ec] = std::from_chars(line.data() + at, line.data() + line.size(), values[got]);
        if (ec != std::errc())
            return false;
        at = static_cast<size_t>(ptr - line.data());
        if (got < 14 && at < line.size() && line[at] != ' ' && line[at] != '\t')
            return false;
    }
    SuppInfoFlags flags;
    // The first number is the id, so flag k comes from number k + 1. Any nonzero value sets the
    // flag.
    for (size_t k = 0; k < 14; ++k)
        flags.f[k] = values[k + 1] != 0;
    // The first line of an id counts.
    m_entries.emplace(values[0], flags);
    // A repeated id also returns true: its flags are ignored, but the line is well formed and is
    // not counted as dropped.
    return true;
}

const SuppInfoFlags* CSuppInfoTable::Find(int id) const
{
    // 0 is how a cell marks an empty slot, so it never matches, even if the table has a line for
    // it.
    if (id == 0)
        return nullptr;
    auto it = m_entries.find(id);
    return it == m_entries.end() ? nullptr : &it->second;
}

bool CSuppInfoTable::Has(int id, int flag) const
{
    const SuppInfoFlags* f = Find(id);
    return f && (*f)[flag];
}

bool CSuppInfoTable::SupportsEast(int id) const { return Has(id, kF10); }
bool CSuppInfoTable::SupportsSouth(int id) const { return Has(id, kF11); }
bool CSuppInfoTable::IsCornerPiece(int id) const { return Has(id, kF12); }

// The step (dx, dy) leads from a to b. A side has two flags, and one of them must be met by its
// partner on the facing side of b: for a step of (1, 0), kF8 of a with kF4 of b, or kF9 with kF5.
// Swapping the pieces and reversing the step gives the same answer. Diagonal steps and a step of
// (0, 0) never connect.
bool CSuppInfoTable::CanConnect(int a, int b, int dx, int dy) const
{
    const SuppInfoFlags* fa = Find(a);
    const SuppInfoFlags* fb = Find(b);
    if (!fa || !fb)
        return false;
    const SuppInfoFlags& A = *fa;
    const SuppInfoFlags& B = *fb;
    if (dx == -1 && dy == 0)
        return (A[kF4] && B[kF8]) || (A[kF5] && B[kF9]);
    if (dx == 1 && dy == 0)
        return (A[kF8] && B[kF4]) || (A[kF9] && B[kF5]);
    if (dx == 0 && dy == -1)
        return (A[kF2] && B[kF6]) || (A[kF3] && B[kF7]);
    if (dx == 0 && dy == 1)
        return (A[kF6] && B[kF2]) || (A[kF7] && B[kF3]);
    return false;
}

CSuppInfoTable& GetSuppInfoTable()
{
    static CSuppInfoTable table;
    return table;
}

void LoadSuppInfoText(std::string_view text)
{
    CSuppInfoTable& table = GetSuppInfoTable();
    table.Clear();
    const std::vector<std::string> lines = SplitConfigLines(text);
    int dropped = 0;
    // The first two lines are passed over unread and do not count as dropped.
    for (size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = std::string_view(lines[i]).substr(0, kMaxLineLength);
        if (!table.InsertLine(line) && line.find_first_not_of(" \t") != std::string_view::npos)
            ++dropped;
    }
    if (dropped > 0)
        ReportError("suppinfo.txt: %d line%s not of the form name and 15 numbers skipped\n", dropped,
            dropped == 1 ? "" : "s");
}

void LoadSuppInfo()
{
    // Cleared before the file is opened, so a missing file leaves the table empty.
    // PassesBorderRule then refuses every wall graphic, and no wall piece can become legal.
    GetSuppInfoTable().Clear();
    FILE* file = FileManager::Open("suppinfo.txt", "r");
    if (!file)
        return;
    std::string text;
    char buffer[4096];
    constexpr size_t kMaxFileSize = 4u << 20;
    while (text.size() < kMaxFileSize) {
        const size_t n = FileManager::Read(buffer, 1, sizeof(buffer), file);
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    FileManager::Close(file);
    LoadSuppInfoText(text);
}

// ---- Piece kinds ----

bool IsSurfaceLikeItem(int graphic)
{
    const StaticTileData* t = TileOf(graphic);
    // A graphic without tile data counts as height 0 and therefore as surface-like, so
    // AddComponent puts it in the floor slot.
    const int height = t ? t->height : 0;
    const uint32_t flags = t ? t->flags : 0;
    return height < 2 || (flags & kTileFlagSurface);
}

bool IsRaisedSurface(int graphic)
{
    const StaticTileData* t = TileOf(graphic);
    // Every raised surface is also surface-like; this picks out those at least 2 high, which
    // affect the floor above.
    return t && t->height >= 2 && (t->flags & kTileFlagSurface);
}

bool IsRoofPiece(int graphic)
{
    const StaticTileData* t = TileOf(graphic);
    return t && (t->flags & kTileFlagRoof);
}

// ---- CHouseDesignGrid ----

CHouseDesignGrid::CHouseDesignGrid(
    int houseX_, int houseY_, int houseZ_, int minX_, int maxX_, int minY_, int maxY_, int floors_)
    : width(std::abs(maxX_ - minX_) + 1)
    , height(std::abs(maxY_ - minY_) + 1)
    , floors(floors_)
    , houseX(houseX_)
    , houseY(houseY_)
    , houseZ(houseZ_)
    , minX(minX_)
    , maxX(maxX_)
    , minY(minY_)
    , maxY(maxY_)
{
    if (HasValidSize())
        m_cells.fill(HouseDesignCell {});
    LoadSuppInfo();
}

bool CHouseDesignGrid::HasValidSize() const
{
    // These bounds keep cell indexes inside the fixed grid, so the entry points test them before
    // touching cells. For a house that fails, IsComponentLegal answers true and CheckFloor answers
    // false.
    return width >= 1 && width <= kSide && height >= 1 && height <= kSide && floors >= 1 && floors <= kFloors;
}

void CHouseDesignGrid::Clear()
{
    if (!HasValidSize())
        return;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int f = 0; f < floors; ++f) {
                HouseDesignCell& c = Cell(x, y, f);
                // Only what AddComponent writes is emptied here. The support and legality flags
                // are reset by ResetFloorFlags during the rebuild.
                c.floorGraphic = c.wallGraphic = c.roofGraphic = 0;
                c.raisedBelow = c.stairs = 0;
            }
}

bool CHouseDesignGrid::MapToCell(
    int x, int y, int z, int& cellX, int& cellY, int& floor, bool relative, bool roof, bool lowered) const
{
    if (!relative) {
        x -= houseX;
        y -= houseY;
        z -= houseZ;
    }
    // Cells count from the corner at minX, minY. With houseX 100 and minX 95, an offset of -3 is
    // world x 97 and gives cell 2.
    cellX = x + houseX - minX;
    cellY = y + houseY - minY;
    // Floors begin at z 7, 27, 47 and 67 above the house, and roof limits lie 3 or 6 lower. At z
    // 25 a wall is on floor 0, but a roof is on floor 1, whose limit is 24 (21 if lowered). Below
    // the lowest limit the function fails and leaves floor unset.
    const int t = roof ? (lowered ? 6 : 3) : 0;
    if (z >= 67 - t)
        floor = 3;
    else if (z >= 47 - t)
        floor = 2;
    else if (z >= 27 - t)
        floor = 1;
    else if (z >= 7 - t)
        floor = 0;
    else
        return false;
    return Inside(cellX, cellY);
}

void CHouseDesignGrid::AddComponent(const GridComponent& component)
{
    const int graphic = component.graphic;
    const bool roof = IsRoofPiece(graphic);
    int cx = 0, cy = 0, f = 0;
    // Pieces outside the plot or below the lowest floor limit are left out of the grid, so they
    // are never judged.
    if (!MapToCell(component.dx, component.dy, component.dz, cx, cy, f, true, roof, IsLoweredRoofId(graphic)))
        return;
    HouseDesignCell& cell = Cell(cx, cy, f);
    // The surface test comes before the roof test, so a surface-like roof piece lands in the floor
    // slot. A slot holds one graphic, and a later component overwrites an earlier one.
    if (!IsSurfaceLikeItem(graphic)) {
        (roof ? cell.roofGraphic : cell.wallGraphic) = static_cast<uint16_t>(graphic);
        return;
    }
    cell.floorGraphic = static_cast<uint16_t>(graphic);
    if (graphic >= kFirstStairPiece && graphic <= kLastStairPiece) {
        cell.stairs = 1;
    } else if (IsRaisedSurface(graphic)) {
        cell.stairs = 1;
        // The top floor has no cell above to rise into.
        if (f + 1 < kFloors) {
            // The marks on the cell above keep MarkLegalFloors from accepting a floor there and
            // the object passes from accepting a wall.
            HouseDesignCell& above = Cell(cx, cy, f + 1);
            above.stairs = 1;
            above.raisedBelow = 1;
        }
    }
}

void CHouseDesignGrid::RebuildFrom(const GridComponent* components, size_t count)
{
    // A house too large for the cells keeps them as they are; CheckFloor refuses it.
    if (!HasValidSize())
        return;
    Clear();
    for (size_t i = 0; i < count; ++i)
        AddComponent(components[i]);
    // The order is binding. ApplyWallSupport reads the objectLegal of the floor below, which must
    // be final by then. Within a floor, support comes before legality, and floors come before
    // roofs and objects, since both of those read floorLegal.
    for (int f = 0; f < floors; ++f) {
        ResetFloorFlags(f);
        ApplyWallSupport(f);
        PropagateSupport(f);
        MarkLegalFloors(f);
        MarkLegalRoofs(f);
        MarkLegalObjects(f);
        MarkConnectedObjects(f, 2);
    }
}

void CHouseDesignGrid::Rebuild(uint32_t serial)
{
    CDynamicItem* house = FindObjectBySerial(serial);
    // An unknown serial or a house without a component list leaves the cells and their verdicts
    // from the last rebuild as they are.
    if (!house || !house->m_componentList)
        return;
    std::vector<ExportedComponent> exported;
    house->m_componentList->ExportTo(exported);
    std::vector<GridComponent> components;
    components.reserve(exported.size());
    for (const ExportedComponent& e : exported)
        components.push_back({ e.x, e.y, e.z, e.graphic });
    RebuildFrom(components.data(), components.size());
}

void CHouseDesignGrid::ResetFloorFlags(int f)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            HouseDesignCell& c = Cell(x, y, f);
            c.visited = c.wallBelow = c.floorCarried = c.roofCarried = 0;
            c.floorLegal = c.roofLegal = c.objectLegal = 0;
            // The ground carries everything, so floor 0 starts out supported in every cell.
            if (f == 0)
                c.wallBelow = c.floorCarried = c.roofCarried = 1;
        }
}

// Called for a wall on floor f - 1 that can bear weight. It supports the cell straight above and
// spreads some of that support to its neighbours. Neighbours are flagged even when empty, which
// does no harm because the legality passes also ask for a graphic.
void CHouseDesignGrid::MarkSupportFromBelow(int x, int y, int f, int wall)
{
    const CSuppInfoTable& table = GetSuppInfoTable();
    HouseDesignCell& cell = Cell(x, y, f);
    cell.wallBelow = 1;
    auto carry = [this, f](int cx, int cy, bool floor, bool roof) {
        if (!Inside(cx, cy))
            return;
        HouseDesignCell& c = Cell(cx, cy, f);
        if (floor)
            c.floorCarried = 1;
        if (roof)
            c.roofCarried = 1;
    };
    // A wall carries at most one neighbour by its direction: one with both flags carries east
    // only.
    if (table.SupportsEast(wall))
        carry(x + 1, y, true, true);
    else if (table.SupportsSouth(wall))
        carry(x, y + 1, true, true);
    // A floor tile resting on the wall carries the four cells beside it, for floors only. A roof
    // piece below carries all eight around it, for roofs only.
    if (cell.floorGraphic) {
        carry(x - 1, y, true, false);
        carry(x + 1, y, true, false);
        carry(x, y - 1, true, false);
        carry(x, y + 1, true, false);
    }
    if (cell.roofGraphic)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy)
                    carry(x + dx, y + dy, false, true);
}

void CHouseDesignGrid::ApplyWallSupport(int f)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            if (f == 0) {
                HouseDesignCell& c = Cell(x, y, f);
                c.visited = c.wallBelow = c.floorCarried = c.roofCarried = 1;
                continue;
            }
            const HouseDesignCell& below = Cell(x, y, f - 1);
            // An illegal wall bears nothing, so a fault on one floor also takes away the support
            // of what stands on it. A wall made legal by connection (value 2) does count.
            if (below.wallGraphic && below.objectLegal && GetSuppInfoTable().Has(below.wallGraphic, kF13))
                MarkSupportFromBelow(x, y, f, below.wallGraphic);
        }
}

// Looks from a supported start along one direction for a second supported tile and, if the row
// between them has no gap, marks the tiles in between as carried. With the start at x 2, tiles at
// 3 and 4 and a carried tile at 5, step 3 succeeds and 3 to 5 are marked.
bool CHouseDesignGrid::ExtendSupport(int x, int y, int f, int dx, int dy, bool roof)
{
    // The carrying cell must be reached within kMaxSupportRun steps, itself counted: at most
    // kMaxSupportRun - 1 unsupported tiles lie between it and the start.
    for (int step = 1; step <= kMaxSupportRun; ++step) {
        const int cx = x + dx * step, cy = y + dy * step;
        if (!Inside(cx, cy))
            return false;
        const HouseDesignCell& c = Cell(cx, cy, f);
        if (!(roof ? c.roofGraphic : c.floorGraphic))
            return false;
        // A wall below counts as support for a floor run; a roof run looks at roofCarried alone.
        const bool carried = roof ? c.roofCarried : (c.wallBelow || c.floorCarried);
        if (!carried)
            continue;
        bool extended = false;
        for (int k = 1; k <= step; ++k) {
            uint8_t& flag = roof ? Cell(x + dx * k, y + dy * k, f).roofCarried : Cell(x + dx * k, y + dy * k, f).floorCarried;
            extended |= flag == 0;
            flag = 1;
        }
        // True only if a flag really changed. PropagateSupport loops on this answer and would not
        // end if a run already marked kept reporting true.
        return extended;
    }
    return false;
}

void CHouseDesignGrid::PropagateSupport(int f)
{
    static constexpr int kDirections[4][2] = { { 0, 1 }, { 1, 0 }, { -1, 0 }, { 0, -1 } };
    if (f == 0) {
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                HouseDesignCell& c = Cell(x, y, f);
                c.visited = c.wallBelow = c.floorCarried = c.roofCarried = 1;
            }
        return;
    }
    bool extended = true;
    // A tile marked late in one pass can be the start of another run, so passes repeat until one
    // marks nothing new. Flags only go from 0 to 1, so this ends.
    while (extended) {
        extended = false;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) {
                HouseDesignCell& c = Cell(x, y, f);
                if (c.visited)
                    continue;
                if (c.floorGraphic && (c.wallBelow || c.floorCarried)) {
                    for (const auto& d : kDirections)
                        extended |= ExtendSupport(x, y, f, d[0], d[1], false);
                    // A roof run may start here on the strength of the supported floor, even if
                    // roofCarried is 0.
                    if (c.roofGraphic)
                        for (const auto& d : kDirections)
                            extended |= ExtendSupport(x, y, f, d[0], d[1], true);
                    c.visited = 1;
                } else if (c.roofCarried && c.roofGraphic) {
                    for (const auto& d : kDirections)
                        extended |= ExtendSupport(x, y, f, d[0], d[1], true);
                    c.visited = 1;
                }
            }
    }
}

void CHouseDesignGrid::MarkLegalFloors(int f)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            HouseDesignCell& c = Cell(x, y, f);
            c.floorLegal = 0;
            // Column 0 and row 0 never hold a legal floor, and neither does a cell with a raised
            // surface below it.
            if (!c.floorGraphic || c.raisedBelow || x < 1 || y < 1)
                continue;
            // A raised surface needs a floor above it: in a house of three floors it is refused on
            // f 2.
            if (f == floors - 1 && IsRaisedSurface(c.floorGraphic))
                continue;
            if (f == 0 || c.wallBelow || c.floorCarried)
                c.floorLegal = 1;
        }
}

void CHouseDesignGrid::MarkLegalRoofs(int f)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            HouseDesignCell& c = Cell(x, y, f);
            c.roofLegal = 0;
            // One reason is enough. A legal floor in the same cell also holds the roof, and unlike
            // floors, roofs may stand in column 0 and row 0.
            if (c.roofGraphic && (f == 0 || c.wallBelow || c.roofCarried || c.floorLegal))
                c.roofLegal = 1;
        }
}

bool CHouseDesignGrid::PassesBorderRule(int x, int y, int wall) const
{
    const CSuppInfoTable& table = GetSuppInfoTable();
    if (!table.Find(wall))
        return false;
    // Column 0 asks for kF10 and row 0 for kF11; the corner cell (0, 0) needs both and kF12 as
    // well. Elsewhere it is enough that the wall is in the table.
    if (x == 0 && (!table.Has(wall, kF10) || (y == 0 && !table.Has(wall, kF12))))
        return false;
    if (y == 0 && !table.Has(wall, kF11))
        return false;
    return true;
}

void CHouseDesignGrid::MarkLegalObjects(int f)
{
    const CSuppInfoTable& table = GetSuppInfoTable();
    auto floorLegalAt = [this, f](int x, int y) { return Inside(x, y) && Cell(x, y, f).floorLegal != 0; };
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            HouseDesignCell& c = Cell(x, y, f);
            c.objectLegal = 0;
            const int w = c.wallGraphic;
            if (!w || !PassesBorderRule(x, y, w) || !table.Has(w, kF1) || c.stairs)
                continue;
            // A wall may also lean on a legal floor tile beside it. On f 1, a wall with kF10 at
            // (0, 5) is legal if the floor at (1, 5) is, which matters because column 0 has no
            // legal floors. On floor 0 wallBelow is set everywhere, so this test passes at once.
            if (c.wallBelow || c.floorLegal || (table.Has(w, kF11) && floorLegalAt(x, y + 1))
                || (table.Has(w, kF10) && floorLegalAt(x + 1, y)) || (table.Has(w, kF12) && floorLegalAt(x + 1, y + 1)))
                c.objectLegal = 1;
        }
}

bool CHouseDesignGrid::HasLegalNeighbour(int x, int y, int f, int wall) const
{
    static constexpr int kNeighbours[4][2] = { { -1, 0 }, { 0, -1 }, { 0, 1 }, { 1, 0 } };
    for (const auto& d : kNeighbours) {
        const int nx = x + d[0], ny = y + d[1];
        if (!Inside(nx, ny))
            continue;
        const HouseDesignCell& n = Cell(nx, ny, f);
        // Only the value 1 counts, so a piece that is itself legal by connection (2) cannot pass
        // legality on. This also makes the result independent of the scan order.
        if (n.objectLegal == 1 && GetSuppInfoTable().CanConnect(wall, n.wallGraphic, d[0], d[1]))
            return true;
    }
    return false;
}

void CHouseDesignGrid::MarkConnectedObjects(int f, int value)
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            HouseDesignCell& c = Cell(x, y, f);
            // Gives a second chance to walls that MarkLegalObjects refused, for lack of kF1 or of
            // support. Stair cells and the border rule still exclude them.
            if (!c.wallGraphic || c.objectLegal || c.stairs || !PassesBorderRule(x, y, c.wallGraphic))
                continue;
            if (HasLegalNeighbour(x, y, f, c.wallGraphic))
                c.objectLegal = static_cast<uint8_t>(value);
        }
}

bool CHouseDesignGrid::IsComponentLegal(int graphic, int worldX, int worldY, int worldZ) const
{
    if (!HasValidSize())
        return true;
    int cx = 0, cy = 0, f = 0;
    // The world position must go through the same roof and lowered tests as in AddComponent, or
    // the piece would be looked up on another floor. Pieces outside the grid count as legal.
    if (!MapToCell(worldX, worldY, worldZ, cx, cy, f, false, IsRoofPiece(graphic), IsLoweredRoofId(graphic)))
        return true;
    const HouseDesignCell& c = Cell(cx, cy, f);
    if (IsSurfaceLikeItem(graphic) && c.floorGraphic == graphic)
        return c.floorLegal != 0;
    // (A roof tile's answer is not written anywhere: this runs for every piece drawn.)
    if (c.roofGraphic == graphic)
        return c.roofLegal != 0;
    if (c.wallGraphic == graphic)
        return c.objectLegal != 0;
    // The graphic is not in its cell, for instance because a later piece took the slot, so there
    // is no verdict and it passes.
    return true;
}

bool CHouseDesignGrid::CheckFloor(int f) const
{
    if (!HasValidSize())
        return false;
    // A floor the house does not have contains nothing to refuse.
    if (f >= floors)
        return true;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            const HouseDesignCell& c = Cell(x, y, f);
            const char* problem = nullptr;
            if (c.wallGraphic && !c.objectLegal)
                problem = "Illegal Object!";
            else if (c.floorGraphic && !c.floorLegal)
                problem = "Illegal Floor!";
            else if (c.roofGraphic && !c.roofLegal)
                problem = "Illegal Roof!";
            if (problem) {
                // Stops at the first bad cell, so a check shows at most one message. Within a cell
                // the wall is reported before the floor, and the floor before the roof.
                ShowSystemMessage(kLegalityHue, kLegalityFont, problem);
                return false;
            }
        }
    return true;
}

bool CHouseDesignGrid::IsLegal() const
{
    // A house of unusable size is refused without a message, since no cell was judged.
    if (!HasValidSize())
        return false;
    for (int f = 0; f < floors; ++f)
        if (!CheckFloor(f))
            return false;
    return true;
}
