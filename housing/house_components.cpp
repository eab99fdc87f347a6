/*
 * Turns seven text tables of building pieces into records and answers page, count and lookup
 * queries over them. Loading goes from file to text to lines, and a record class picked by the
 * table's type number parses one line by column position. The queries then search the records in
 * file order and copy piece ids into 16-slot arrays supplied by the caller, where zero means an
 * empty slot. They read the catalogues without changing them, so Reload has to run before they
 * find anything. A category of -1 asks for the overview of categories instead of the pieces of
 * one.
 */
#include "housing/house_components.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/settings_file.h"

namespace {

// Lines are read with at most this many characters; the rest of a longer line is not seen.
constexpr size_t kMaxLineLength = 254;
// No catalogue line has more columns than roof.txt's twenty.
constexpr int kMaxColumns = 20;

// The leading decimal integers of a line, separated by blanks; reading stops at the first
// column that is not a number (as a scanf of the whole format would).
int ReadColumns(std::string_view line, int32_t* out, int maxColumns)
{
    int got = 0;
    size_t i = 0;
    while (got < maxColumns) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size())
            break;
        const char* begin = line.data() + i;
        const char* end = line.data() + line.size();
        // std::from_chars does not accept a leading plus sign, so it is stepped over here.
        if (*begin == '+')
            ++begin;
        long long value = 0;
        // Parsing into a wider type lets a number outside 32 bits be noticed rather than wrapped.
        // A number must also end at a blank or at the end of the line: "5 7x 9" yields one column,
        // because "7x" ends the reading and the 9 is not reached.
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || value < INT32_MIN || value > INT32_MAX
            || (ptr != end && *ptr != ' ' && *ptr != '\t'))
            break;
        out[got++] = static_cast<int32_t>(value);
        i = static_cast<size_t>(ptr - line.data());
    }
    return got;
}

// The values start at zero, so the Parse methods can index columns that were not read and get
// zero; count tells them whether the line was long enough.
struct Columns {
    std::array<int32_t, kMaxColumns> v {};
    int count = 0;
};

// maxColumns must not exceed kMaxColumns, since ReadColumns writes through a bare pointer and
// knows no other limit.
Columns Read(std::string_view line, int maxColumns)
{
    Columns c;
    c.count = ReadColumns(line, c.v.data(), maxColumns);
    return c;
}

// Needs count of at most 16 and first + count of at most kMaxColumns; neither is checked. Roof
// lines come closest, with columns 3 to 18 of 20.
void CopyPieces(CHouseComponent& r, const Columns& c, int first, int count)
{
    for (int i = 0; i < count; ++i)
        r.pieces[static_cast<size_t>(i)] = c.v[static_cast<size_t>(first + i)];
}

// The class chosen here decides which column layout Parse uses. An unknown type gives null, which
// the loader takes as a reason to stop.
std::unique_ptr<CHouseComponent> MakeRecord(int type)
{
    switch (type) {
    case kHouseWalls:
        return std::make_unique<CWallComponent>();
    case kHouseFloors:
        return std::make_unique<CFloorComponent>();
    case kHouseDoors:
        return std::make_unique<CDoorComponent>();
    case kHouseStairs:
        return std::make_unique<CStairsComponent>();
    case kHouseMisc:
        return std::make_unique<CMiscComponent>();
    case kHouseTeleporters:
        return std::make_unique<CTeleporterComponent>();
    case kHouseRoof:
        return std::make_unique<CRoofComponent>();
    default:
        return nullptr;
    }
}

// The piece slots searched for an id: 8 or 16 as the table has them.
int PieceSlots(int type)
{
    switch (type) {
    case kHouseWalls:
    case kHouseDoors:
    case kHouseMisc:
        return 8;
    default:
        return 16;
    }
}

// Slots without a piece hold zero, so an id of 0 matches a record that has a spare slot among
// those searched.
bool HasPiece(const CHouseComponent& r, int slots, int id)
{
    for (int i = 0; i < slots; ++i)
        if (r.pieces[static_cast<size_t>(i)] == id)
            return true;
    return false;
}

void Zero(int32_t* slots, int count)
{
    if (slots)
        std::fill(slots, slots + count, 0);
}

// The category heads (lines whose category tooltip is non-zero) in file order.
std::vector<const CHouseComponent*> Heads(const CHouseComponentList& list)
{
    // The pointers are borrowed from the list and hold only until it is cleared or reloaded.
    std::vector<const CHouseComponent*> heads;
    for (const auto& r : list.Records())
        if (r->categoryTooltip != 0)
            heads.push_back(r.get());
    return heads;
}

// Page p of the category list: the head line's fifth piece and its tooltip in each slot.
void CategoryPage(const CHouseComponentList& list, int page, int32_t* ids, int32_t* tooltips)
{
    const std::vector<const CHouseComponent*> heads = Heads(list);
    // A page outside the list falls back to the first. With 20 heads, page 1 starts at head 16 and
    // is valid, while page 2 would start at 32 and becomes page 0.
    if (page < 0 || static_cast<size_t>(page) * 16 >= heads.size())
        page = 0;
    for (size_t i = 0; i < 16; ++i) {
        const size_t at = static_cast<size_t>(page) * 16 + i;
        // Slots past the last head are left as the caller had them, so the ids must be zeroed
        // before the call.
        if (at >= heads.size())
            break;
        ids[i] = heads[at]->pieces[4];
        if (tooltips)
            tooltips[i] = heads[at]->categoryTooltip;
    }
}

// When two lines share category and style, the first in the file wins.
const CHouseComponent* FindCategoryStyle(const CHouseComponentList& list, int category, int style)
{
    for (const auto& r : list.Records())
        if (r->category == category && r->style == style)
            return r.get();
    return nullptr;
}

const CHouseComponent* FindStyle(const CHouseComponentList& list, int style)
{
    for (const auto& r : list.Records())
        if (r->style == style)
            return r.get();
    return nullptr;
}

// Both ends are included: slots 0 to 13 from 1070640 put 1070653 in slot 13.
void SetRange(int32_t* out, int firstSlot, int lastSlot, int32_t firstNumber)
{
    for (int s = firstSlot; s <= lastSlot; ++s)
        out[s] = firstNumber + (s - firstSlot);
}

} // namespace

// ---- Line formats ----

bool CWallComponent::Parse(std::string_view line)
{
    const Columns c = Read(line, 18);
    category = c.v[0], style = c.v[1], categoryTooltip = c.v[2];
    CopyPieces(*this, c, 3, 8);
    for (size_t i = 0; i < 6; ++i)
        alternates[i] = c.v[11 + i];
    trailingValue = c.v[17];
    // Columns 0 to 16 are required: three leading numbers, eight pieces and six alternates. The
    // trailing value may be missing and then stays zero.
    return c.count >= 17;
}

bool CFloorComponent::Parse(std::string_view line)
{
    // Floors have no category columns: the style comes first, then sixteen pieces, then the
    // optional trailing value.
    const Columns c = Read(line, 18);
    style = c.v[0];
    CopyPieces(*this, c, 1, 16);
    trailingValue = c.v[17];
    return c.count >= 17;
}

bool CDoorComponent::Parse(std::string_view line)
{
    const Columns c = Read(line, 10);
    style = c.v[0];
    CopyPieces(*this, c, 1, 8);
    trailingValue = c.v[9];
    // Nine columns are the style and the eight pieces; a missing trailing value does not reject
    // the line.
    return c.count >= 9;
}

bool CStairsComponent::Parse(std::string_view line)
{
    // The block piece (piece 9) stands in the second column, before pieces 1 to 8.
    const Columns c = Read(line, 15);
    style = c.v[0];
    pieces[8] = c.v[1];
    for (size_t i = 0; i < 8; ++i)
        pieces[i] = c.v[2 + i];
    for (size_t i = 0; i < 4; ++i)
        stairsMultis[i] = c.v[10 + i];
    trailingValue = c.v[14];
    // Fourteen columns cover the style, the block piece, eight pieces and four multi ids, so again
    // just the trailing value is optional.
    return c.count >= 14;
}

bool CMiscComponent::Parse(std::string_view line)
{
    const Columns c = Read(line, 12);
    category = c.v[0], style = c.v[1], categoryTooltip = c.v[2];
    CopyPieces(*this, c, 3, 8);
    trailingValue = c.v[11];
    // Eleven columns are the three leading numbers and eight pieces, as for walls but without
    // alternates.
    return c.count >= 11;
}

bool CTeleporterComponent::Parse(std::string_view line)
{
    const Columns c = Read(line, 18);
    style = c.v[0];
    CopyPieces(*this, c, 1, 16);
    trailingValue = c.v[17];
    return c.count >= 17;
}

bool CRoofComponent::Parse(std::string_view line)
{
    // A line counts even without its sixteenth piece and trailing value.
    const Columns c = Read(line, 20);
    category = c.v[0], style = c.v[1], categoryTooltip = c.v[2];
    CopyPieces(*this, c, 3, 16);
    trailingValue = c.v[19];
    return c.count >= 18;
}

// ---- Loading ----

const char* HouseComponentFileName(int type)
{
    // The order must match the numbers of HouseComponentType, because the type minus one is the
    // index.
    static const char* const kNames[] = { "walls.txt", "floors.txt", "doors.txt", "stairs.txt", "misc.txt",
        "teleprts.txt", "roof.txt" };
    return type >= 1 && type <= 7 ? kNames[type - 1] : nullptr;
}

void LoadHouseComponentText(CHouseComponentList& list, std::string_view text, int type, const char* fileName)
{
    const std::vector<std::string> lines = SplitConfigLines(text);
    int dropped = 0;
    for (size_t i = 2; i < lines.size(); ++i) {
        std::unique_ptr<CHouseComponent> record = MakeRecord(type);
        if (!record)
            return;
        const std::string_view line = std::string_view(lines[i]).substr(0, kMaxLineLength);
        // The list takes over a record that counts; a rejected one is freed at the end of the
        // pass. Blank lines are rejected too, but are not counted as dropped.
        if (record->Parse(line))
            list.Append(std::move(record));
        else if (line.find_first_not_of(" \t") != std::string_view::npos)
            ++dropped;
    }
    if (dropped > 0)
        ReportError("%s: %d line%s with too few columns skipped\n", fileName ? fileName : "house catalogue", dropped,
            dropped == 1 ? "" : "s");
}

// Records are appended to whatever the list already holds, so a caller that wants a fresh table
// clears it first, as Reload does.
void LoadHouseComponentFile(CHouseComponentList& list, const char* fileName, int type)
{
    FILE* file = FileManager::Open(fileName, "r");
    if (!file)
        return;
    std::string text;
    char buffer[4096];
    // The tables are small; a runaway file is cut rather than read into memory whole.
    constexpr size_t kMaxFileSize = 4u << 20;
    // The limit is tested before a read, so the text can pass it by less than one buffer.
    while (text.size() < kMaxFileSize) {
        const size_t n = FileManager::Read(buffer, 1, sizeof(buffer), file);
        if (n == 0)
            break;
        text.append(buffer, n);
    }
    FileManager::Close(file);
    LoadHouseComponentText(list, text, type, fileName);
}

// The fields of the struct stand in another order than the type numbers (misc comes before stairs
// there, but is 5 against 4), so the switch is needed and the number cannot serve as a position.
CHouseComponentList* HouseCatalogues::ByType(int type)
{
    switch (type) {
    case kHouseWalls:
        return &walls;
    case kHouseFloors:
        return &floors;
    case kHouseDoors:
        return &doors;
    case kHouseStairs:
        return &stairs;
    case kHouseMisc:
        return &misc;
    case kHouseTeleporters:
        return &teleporters;
    case kHouseRoof:
        return &roof;
    default:
        return nullptr;
    }
}

const CHouseComponentList* HouseCatalogues::ByType(int type) const
{
    // The cast is harmless because the other overload only picks an address and changes nothing.
    return const_cast<HouseCatalogues*>(this)->ByType(type);
}

void HouseCatalogues::Clear()
{
    for (int type = 1; type <= 7; ++type)
        ByType(type)->Clear();
}

// Record pointers obtained earlier are dangling after this call, since the old records are freed.
// ByType is not null for 1 to 7, so its result is used unchecked.
void HouseCatalogues::Reload()
{
    for (int type = 1; type <= 7; ++type) {
        ByType(type)->Clear();
        LoadHouseComponentFile(*ByType(type), HouseComponentFileName(type), type);
    }
}

// ---- Queries ----

bool FindHouseComponentType(const HouseCatalogues& c, int itemId, HouseComponentMatch& out)
{
    // Tables are tried in type order, so an id that stands in several is reported for the lowest
    // type number, and within a table for the earliest line.
    for (int type = 1; type <= 7; ++type) {
        const int slots = PieceSlots(type);
        for (const auto& r : c.ByType(type)->Records()) {
            int alternate = 0;
            bool found = HasPiece(*r, slots, itemId);
            // Wall alternates are tried only when the regular pieces of the same line do not
            // match, so alternate is 1 just for ids found among the alternates alone.
            if (!found && type == kHouseWalls) {
                found = std::find(r->alternates.begin(), r->alternates.end(), itemId) != r->alternates.end();
                alternate = found ? 1 : 0;
            }
            if (!found)
                continue;
            // The result is written on a match only; after a false return it holds what the caller
            // put there.
            out.type = type;
            out.style = r->style;
            const bool categorised = type == kHouseWalls || type == kHouseMisc || type == kHouseRoof;
            out.category = categorised ? r->category : 0;
            out.alternate = alternate;
            return true;
        }
    }
    return false;
}

// Doors and teleporters are the two tables that count as fixtures.
bool IsHouseFixture(const HouseCatalogues& c, int itemId)
{
    for (const auto& r : c.doors.Records())
        if (HasPiece(*r, 8, itemId))
            return true;
    for (const auto& r : c.teleporters.Records())
        if (HasPiece(*r, 16, itemId))
            return true;
    return false;
}

void GetWallPage(const HouseCatalogues& c, int category, int pageOrStyle, bool alternate, int32_t* ids, int32_t* tooltips)
{
    Zero(ids, 16);
    // pageOrStyle has two meanings: a page of category heads when category is -1, otherwise the
    // style within that category.
    if (category == -1) {
        CategoryPage(c.walls, pageOrStyle, ids, tooltips);
        return;
    }
    const CHouseComponent* r = FindCategoryStyle(c.walls, category, pageOrStyle);
    if (!r)
        return;
    for (size_t i = 0; i < 8; ++i)
        ids[i] = r->pieces[i];
    if (!alternate)
        return;
    const auto& a = r->alternates;
    auto put = [ids](int slot, int32_t value) {
        // A zero alternate leaves the regular piece in its slot.
        if (value != 0)
            ids[slot] = value;
    };
    // The alternates are not in slot order. With {10, 11, 12, 13, 0, 15}, slots 0, 1, 4, 5 and 6
    // become 10, 11, 12, 13 and 15, slot 2 keeps its regular piece because its alternate is zero,
    // and slots 3 and 7 are never replaced.
    if (a[0] != 0) {
        put(0, a[0]), put(1, a[1]), put(2, a[4]), put(4, a[2]), put(5, a[3]), put(6, a[5]);
    } else {
        // Without a first alternate the layout is shorter: the third value goes to slot 5 here,
        // not to slot 4 as above.
        put(1, a[1]), put(5, a[2]);
    }
}

void GetMiscPage(const HouseCatalogues& c, int category, int pageOrStyle, int32_t* ids, int32_t* tooltips)
{
    Zero(ids, 16);
    if (category == -1) {
        CategoryPage(c.misc, pageOrStyle, ids, tooltips);
        return;
    }
    if (const CHouseComponent* r = FindCategoryStyle(c.misc, category, pageOrStyle))
        for (size_t i = 0; i < 8; ++i)
            ids[i] = r->pieces[i];
}

void GetRoofPage(const HouseCatalogues& c, int category, int pageOrStyle, int32_t* ids, int32_t* tooltips)
{
    Zero(ids, 16);
    if (category == -1) {
        CategoryPage(c.roof, pageOrStyle, ids, tooltips);
        return;
    }
    const CHouseComponent* r = FindCategoryStyle(c.roof, category, pageOrStyle);
    if (!r)
        return;
    for (size_t i = 0; i < 16; ++i)
        ids[i] = r->pieces[i];
    // Reached only when the line exists, so an unknown style leaves the tooltips alone.
    if (tooltips)
        GetRoofPieceTooltips(category, pageOrStyle, tooltips);
}

namespace {

int CountCategoryEntries(const CHouseComponentList& list, int category)
{
    // Rounds up to whole pages: 17 heads give 2, 16 give 1 and none give 0.
    if (category == -1)
        return static_cast<int>((Heads(list).size() + 15) / 16);
    return static_cast<int>(
        std::count_if(list.Records().begin(), list.Records().end(), [category](const auto& r) { return r->category == category; }));
}

} // namespace

int CountWallEntries(const HouseCatalogues& c, int category)
{
    return CountCategoryEntries(c.walls, category);
}

int CountMiscEntries(const HouseCatalogues& c, int category)
{
    return CountCategoryEntries(c.misc, category);
}

int CountRoofEntries(const HouseCatalogues& c, int category)
{
    return CountCategoryEntries(c.roof, category);
}

// The style is matched against the style column, not the position in the file. The categorised
// tables (walls, misc, roof) return with all ids zero.
void GetSimplePage(const HouseCatalogues& c, int style, int type, int32_t* ids)
{
    Zero(ids, 16);
    int count = 0;
    switch (type) {
    case kHouseFloors:
    case kHouseStairs:
    case kHouseTeleporters:
        count = 16;
        break;
    case kHouseDoors:
        count = 8;
        break;
    default:
        return;
    }
    if (const CHouseComponent* r = FindStyle(*c.ByType(type), style))
        for (int i = 0; i < count; ++i)
            ids[i] = r->pieces[static_cast<size_t>(i)];
}

int CountRecords(const HouseCatalogues& c, int type)
{
    const CHouseComponentList* list = c.ByType(type);
    return list ? static_cast<int>(list->Size()) : 0;
}

int CountStairs(const HouseCatalogues& c)
{
    return CountRecords(c, kHouseStairs);
}

// The window shows these slots as two rows of eight. Both forms fill slots 4 to 7, so a click on
// one of those pictures can be looked up as a multi id under the same slot number. The piece form
// also puts pieces 5 to 8 in slots 10 to 13, the block in 14 and the first piece again in 15.
void GetStairsPage(const HouseCatalogues& c, int style, int32_t* ids, bool multis)
{
    Zero(ids, 16);
    const CHouseComponent* r = FindStyle(c.stairs, style);
    if (!r)
        return;
    if (multis) {
        for (size_t i = 0; i < 4; ++i)
            ids[4 + i] = r->stairsMultis[i];
        return;
    }
    for (size_t i = 0; i < 4; ++i)
        ids[4 + i] = r->pieces[i];
    for (size_t i = 0; i < 4; ++i)
        ids[10 + i] = r->pieces[4 + i];
    ids[14] = r->pieces[8];
    ids[15] = r->pieces[0];
}

// Slots other than 4 to 7 give 0, as does an unknown style, because GetStairsPage zeroes the array
// before it looks for the line.
int GetStairsMultiId(const HouseCatalogues& c, int slot, int style)
{
    if (slot < 0 || slot > 15)
        return 0;
    int32_t ids[16];
    GetStairsPage(c, style, ids, true);
    return ids[slot];
}

// Gives 0 for the block piece, 1 to 4 for the first four pieces and -1 for everything else,
// including pieces 5 to 8 of a line.
int GetStairPieceDirection(const HouseCatalogues& c, int itemId)
{
    for (const auto& r : c.stairs.Records()) {
        if (r->pieces[8] == itemId)
            return 0;
        for (size_t i = 0; i < 4; ++i)
            if (r->pieces[i] == itemId)
                return static_cast<int>(i) + 1;
    }
    return -1;
}

bool IsStairsPiece(const HouseCatalogues& c, int itemId)
{
    // Stairs lines fill only slots 0 to 8, so without this test an id of 0 would match the empty
    // ones.
    if (itemId == 0)
        return false;
    for (const auto& r : c.stairs.Records())
        if (HasPiece(*r, 16, itemId))
            return true;
    return false;
}

void GetRoofPieceTooltips(int category, int style, int32_t* out)
{
    if (!out || category < 0 || category > 17 || (style != 0 && style != 1))
        return;
    const bool s0 = style == 0;
    // The numbers run on without a gap, 1070640 to 1070654 in slots 0 to 14; slot 15 is not set.
    auto standard = [out] {
        SetRange(out, 0, 13, 1070640);
        out[14] = 1070654;
    };
    if (category == 6 || category == 7) {
        if (s0) {
            SetRange(out, 0, 10, 1070640);
            // One number is passed over here: slot 10 has 1070650 and slot 11 has 1070652.
            SetRange(out, 11, 15, 1070652);
        } else {
            SetRange(out, 0, 2, 1070657);
        }
    } else if (category >= 8 && category <= 13) {
        if (s0) {
            // Slots 6 and 7 take numbers from elsewhere, and the run resumes at slot 8 with
            // 1070666, following the 1070665 of slot 5.
            SetRange(out, 0, 5, 1070660);
            out[6] = 1070680;
            out[7] = 1070681;
            SetRange(out, 8, 15, 1070666);
        } else {
            SetRange(out, 2, 4, 1070674);
            SetRange(out, 10, 12, 1070677);
        }
    } else if (category == 16 || category == 17) {
        if (s0) {
            standard();
        } else {
            SetRange(out, 1, 4, 1070656);
            SetRange(out, 9, 12, 1070684);
            out[15] = 1070654;
        }
    } else if (category == 14 || category == 15) {
        if (s0) {
            standard();
        } else {
            SetRange(out, 1, 4, 1070656);
            out[5] = 1070682;
            out[6] = 1070683;
            SetRange(out, 9, 12, 1070684);
            out[13] = 1070688;
            if (category == 15)
                out[14] = 1070689;
        }
    } else if (s0) {
        // Categories 0 to 5 have tooltips for style 0 only; their style 1 leaves the array
        // untouched.
        standard();
    }
}
