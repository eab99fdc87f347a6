/*
 * Reads .def text files that map an id to a list of alternative ids plus a value, and picks an
 * alternative for an id on request. LoadText parses each line and lets Store keep or drop the
 * entry according to the table's form; PickAlternative later draws from the kept list through the
 * shared random generator. Art and sound tables ask the mapped data files what is installed, so
 * CDefTableSet has to load after MapDataFiles, and after the static tile data whose flags the art
 * table changes.
 */
#include "data/def_table.h"

#include <optional>

#include "app/shared_random.h"
#include "data/data_files.h"
#include "data/body_conversion.h"
#include "data/install_dir.h"
#include "data/tile_data.h"
#include "data/text_lines.h"

namespace {

constexpr uint32_t kPartialHueFlag = 0x40000;
constexpr int kStaticTileCount = 0x4000;
constexpr int kStaticArtBase = 0x4000;
// A sound record holds a 40-byte header before its samples; one no longer than that has no sound.
constexpr int32_t kSoundHeaderLength = 40;

// Decimal digits read as a 16-bit id: a larger number is taken modulo 65536.
bool ReadId(std::string_view& s, uint16_t& out)
{
    if (s.empty() || !data::IsDigit(s.front()))
        return false;
    uint32_t value = 0;
    while (!s.empty() && data::IsDigit(s.front())) {
        // Masking at each step gives the same result as reducing the whole number, without
        // overflow: 65537 ends as 65530 + 7, masked to 1.
        value = (value * 10 + static_cast<uint32_t>(s.front() - '0')) & 0xFFFF;
        s.remove_prefix(1);
    }
    out = static_cast<uint16_t>(value);
    return true;
}

// The ids between the braces, separated by commas. A '-' before an id is not a sign and is passed over.
bool ReadIdList(std::string_view list, std::vector<uint16_t>& out)
{
    while (true) {
        data::SkipBlanks(list);
        if (list.empty())
            return true;
        // Empty items are allowed, so "{1,,2}" gives 1 and 2, while "{1 2}" fails on the missing
        // comma.
        if (list.front() == ',') {
            list.remove_prefix(1);
            continue;
        }
        if (list.front() == '-')
            list.remove_prefix(1);
        uint16_t id = 0;
        if (!ReadId(list, id))
            return false;
        out.push_back(id);
        data::SkipBlanks(list);
        if (!list.empty() && list.front() != ',')
            return false;
    }
}

} // namespace

// A line such as "12 {34, 56} 7 # note" gives id 12, alternatives 34 and 56 and value 7. The value
// is required, and only a comment may follow it. Both outputs are written at the very end, so a
// refused line leaves them unchanged.
bool ParseDefLine(std::string_view line, uint16_t& id, DefEntry& entry)
{
    std::string_view s = line;
    data::SkipBlanks(s);
    if (s.empty() || s.front() == '#')
        return false;
    uint16_t parsedId = 0;
    if (!ReadId(s, parsedId))
        return false;
    size_t open = s.find('{');
    if (open == std::string_view::npos)
        return false;
    size_t close = s.find('}', open + 1);
    if (close == std::string_view::npos)
        return false;
    DefEntry parsed;
    if (!ReadIdList(s.substr(open + 1, close - open - 1), parsed.alternatives))
        return false;
    std::string_view rest = s.substr(close + 1);
    if (!data::ScanDecimal(rest, parsed.value))
        return false;
    data::SkipBlanks(rest);
    if (!rest.empty() && rest.front() != '#')
        return false;
    id = parsedId;
    entry = std::move(parsed);
    return true;
}

// Earlier entries are not cleared; only the line count starts again. A file that cannot be mapped
// adds nothing.
void CDefTable::LoadFile(const char* name)
{
    fileName_ = name ? name : "";
    lineCount_ = 0;
    if (!name)
        return;
    if (const FileManager::FileView file = data::MapInstallFile(name))
        LoadText(std::string_view(reinterpret_cast<const char*>(file.Bytes().data()), file.Bytes().size()));
}

void CDefTable::LoadText(std::string_view text)
{
    data::ForEachTextLine(text, kMaxLineLength, [this](std::string_view line) {
        ++lineCount_;
        uint16_t id = 0;
        DefEntry entry;
        if (!ParseDefLine(line, id, entry) || Remaps(id))
            return;
        Store(id, std::move(entry));
    });
}

void CDefTable::LoadArtFile(const char* name, const StaticTileFlagsAccess& staticTileFlags)
{
    LoadFile(name);
    if (!staticTileFlags)
        return;
    // Clears the partial hue flag of a tile whose replacement lacks it. Flags change in place and
    // in rising order, so a pick with a lower number is seen with its flag already updated.
    for (int tile = 0; tile < kStaticTileCount; ++tile) {
        uint32_t* flags = staticTileFlags(tile);
        if (!flags || !(*flags & kPartialHueFlag))
            continue;
        // Static tile 0x10 is art id 0x4010, and an alternative of 0x4020 becomes tile 0x20. A
        // tile without an entry picks itself and stays unchanged. An alternative below 0x4000
        // turns negative and is skipped.
        int pick = PickAlternative(tile + kStaticArtBase, 0) - kStaticArtBase;
        if (pick < 0 || pick >= kStaticTileCount)
            continue;
        const uint32_t* pickFlags = staticTileFlags(pick);
        if (pickFlags && !(*pickFlags & kPartialHueFlag))
            *flags &= ~kPartialHueFlag;
    }
}

bool CDefTable::IsRemapped(int id) const { return Find(id) != nullptr; }

bool CDefTable::IsBodyRemapped(int id) const
{
    if (id >= 0 && id < kBodyConvBodies && GetBodyConvTable().HasUsableConversion(id))
        return false;
    return IsRemapped(id);
}

bool CDefTable::Remaps(int id) const { return form_ == DefTableForm::Body ? IsBodyRemapped(id) : IsRemapped(id); }

void CDefTable::StoreEntry(uint16_t id, DefEntry entry) { entries_[id] = std::move(entry); }

// A record found in the installed art files wins and the entry is dropped.
void CDefTable::StoreArtEntry(uint16_t id, DefEntry entry)
{
    int32_t length = 0;
    if (LookupIdxRecord(kFileArtIdx, kFileArt, id, &length, nullptr))
        return;
    StoreEntry(id, std::move(entry));
}

// Judges by the index entry alone: a length of 41 with a non-negative offset keeps the installed
// sound, a length of 40 lets the entry in.
void CDefTable::StoreSoundEntry(uint16_t id, DefEntry entry)
{
    if (const uint8_t* record = GetDataFileRecord(kFileSoundIdx, id)) {
        IdxEntry index {};
        if (ReadIdxEntry({ record, static_cast<size_t>(kIdxEntrySize) }, 0, index) && index.offset >= 0
            && index.length > kSoundHeaderLength)
            return;
    }
    StoreEntry(id, std::move(entry));
}

void CDefTable::Store(uint16_t id, DefEntry entry)
{
    switch (form_) {
    case DefTableForm::Art:
        StoreArtEntry(id, std::move(entry));
        break;
    case DefTableForm::Sound:
        StoreSoundEntry(id, std::move(entry));
        break;
    default:
        StoreEntry(id, std::move(entry));
        break;
    }
}

int CDefTable::PickAlternative(int id, uint32_t seed) const
{
    if (!Remaps(id))
        return id;
    const DefEntry* entry = Find(id);
    if (!entry)
        return id;
    // Reseeding ties the pick to the given seed, but it also restarts the sequence for every other
    // user of the shared generator.
    SeedSharedRandom(seed);
    int value = NextSharedRandom();
    // An entry written as "{}" has nothing to pick from.
    if (entry->alternatives.empty())
        return id;
    return entry->alternatives[static_cast<size_t>(value) % entry->alternatives.size()];
}

const DefEntry* CDefTable::Find(int id) const
{
    // Without this test the cast would wrap, and 65537 would find the entry of id 1.
    if (id < 0 || id > 0xFFFF)
        return nullptr;
    auto it = entries_.find(static_cast<uint16_t>(id));
    return it == entries_.end() ? nullptr : &it->second;
}

// The row order in kFiles is the position that Get takes, from 0 for sound.def to 9 for
// corpse.def. Loading again replaces the tables, which ends pointers got from Get earlier.
bool CDefTableSet::Load(const StaticTileFlagsAccess& staticTileFlags)
{
    struct TableFile {
        const char* name;
        DefTableForm form;
    };
    static constexpr TableFile kFiles[kTableCount] = {
        { "sound.def", DefTableForm::Sound },
        { "gump.def", DefTableForm::Plain },
        { "anim1.def", DefTableForm::Plain },
        { "anim2.def", DefTableForm::Plain },
        { "anim3.def", DefTableForm::Plain },
        { "anim4.def", DefTableForm::Plain },
        { "art.def", DefTableForm::Art },
        { "texterr.def", DefTableForm::Plain },
        { "body.def", DefTableForm::Body },
        { "corpse.def", DefTableForm::Body },
    };
    for (int i = 0; i < kTableCount; ++i) {
        const TableFile& file = kFiles[i];
        // The body form's test would consult the conversion table while loading; the file's own first line
        // for a body must win regardless, so body tables load plain and switch afterwards.
        auto table = std::make_unique<CDefTable>(file.form == DefTableForm::Body ? DefTableForm::Plain : file.form);
        if (file.form == DefTableForm::Art)
            table->LoadArtFile(file.name, staticTileFlags);
        else
            table->LoadFile(file.name);
        table->SetForm(file.form);
        tables_[static_cast<size_t>(i)] = std::move(table);
    }
    return true;
}

bool CDefTableSet::Load()
{
    return Load([](int tile) -> uint32_t* {
        StaticTileData* data = GetStaticTileData(tile);
        return data ? &data->flags : nullptr;
    });
}

void CDefTableSet::Clear()
{
    for (auto& table : tables_)
        table.reset();
}

// Gives null outside the range, before Load and after Clear; the set keeps ownership.
CDefTable* CDefTableSet::Get(int position) const
{
    if (position < 0 || position >= kTableCount)
        return nullptr;
    return tables_[static_cast<size_t>(position)].get();
}

CDefTableSet& GetDefTableSet()
{
    static CDefTableSet set;
    return set;
}
