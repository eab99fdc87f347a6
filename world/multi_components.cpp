/*
 * Turns component records, read from the multi data file or from a cached house design, into
 * static objects tied to a dynamic item, and keeps the cached designs in Multicache.dat between
 * runs. LoadMultiComponents and ApplyMultiComponentsFromCache both replace the item's list and
 * pass the records one by one to CreateMultiComponent, which gives the first to the item itself
 * and makes a node with an offset from each visible one after it. PlaceAll later adds the item's
 * position to the offsets. CMultiCache looks a design up by serial and by the position of the
 * object with that serial, so the object must exist before its design can be found, used or
 * changed.
 */
#include "world/multi_components.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "data/data_files.h"
#include "gumps/character/radar_gump.h"
#include "world/object_pools.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr const char* kMultiCacheName = "Multicache.dat";

// Numbers are put together byte by byte, so neither the host's byte order nor the alignment of p
// matters.
uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadLe32(const uint8_t* p)
{
    // Each byte is widened before its shift: 0x80 or more shifted by 24 would not fit an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16)
        | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t ReadBe32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// The larger of the two offsets, so a radius describes a square: (-3, 2) is at distance 3.
int ComponentDistance(int x, int y) { return std::max(std::abs(x), std::abs(y)); }

} // namespace

// ---- Multi file records ----

MultiFileRecord MultiRecords::Get(int index) const
{
    MultiFileRecord r;
    // An index outside the records gives a default record instead of a read past the data.
    if (!data || index < 0 || index >= count)
        return r;
    const uint8_t* p = data + static_cast<size_t>(index) * kMultiFileRecordSize;
    r.graphic = ReadLe16(p);
    // Offsets are signed: the bytes FF FF read as 65535 and become -1.
    r.x = static_cast<int16_t>(ReadLe16(p + 2));
    r.y = static_cast<int16_t>(ReadLe16(p + 4));
    r.z = static_cast<int16_t>(ReadLe16(p + 6));
    r.flags = ReadLe32(p + 8);
    return r;
}

MultiRecords GetMultiRecords(int multiId)
{
    if (multiId < 0)
        return {};
    int32_t length = 0;
    const uint8_t* data = LookupIdxRecord(kFileMultiIdx, kFileMulti, multiId, &length, nullptr);
    // The lookup answers only for a record lying wholly inside the data file, so `length` bytes are there.
    if (!data || length < kMultiFileRecordSize)
        return {};
    // The result points at the looked-up bytes without copying them. The division leaves out a
    // tail shorter than a record.
    return { data, length / kMultiFileRecordSize };
}

// Reads the same twelve-byte field layout as MultiRecords::Get, but with big-endian numbers. Null
// bytes give an empty list.
std::vector<MultiFileRecord> DecodeMultiComponentRecords(const uint8_t* bytes, size_t length)
{
    std::vector<MultiFileRecord> out;
    if (!bytes)
        return out;
    const size_t count = length / kMultiFileRecordSize;
    if (length % kMultiFileRecordSize != 0)
        ReportError("multi data: %zu bytes are not whole records; the last %zu are dropped\n", length,
            length % kMultiFileRecordSize);
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes + i * kMultiFileRecordSize;
        MultiFileRecord r;
        r.graphic = ReadBe16(p);
        r.x = static_cast<int16_t>(ReadBe16(p + 2));
        r.y = static_cast<int16_t>(ReadBe16(p + 4));
        r.z = static_cast<int16_t>(ReadBe16(p + 6));
        r.flags = ReadBe32(p + 8);
        out.push_back(r);
    }
    return out;
}

// ---- CMultiComponentList ----

CMultiComponentList::CMultiComponentList(CDynamicItem* owner, int multiId)
    : m_multiId(multiId)
    , m_owner(owner)
{
}

CMultiComponentList::~CMultiComponentList()
{
    // Frees the nodes along with the objects, unless the list is being discarded; then it returns
    // at once and the loop below has the nodes to free.
    Clear();
    // While discarding the objects belong to the teardown; only the nodes are ours to free.
    while (Node* node = m_first)
        Unlink(node);
}

CStaticItem* CMultiComponentList::LiveObject(const Node* node)
{
    // A component destroyed behind the list's back (the world's own teardown) is never touched.
    CStaticItem* object = node->object;
    // IsLiveObject must be asked before anything is read through the pointer, which may be stale.
    // IsMultiComponent then leaves out an object that is live at that address but is no component.
    return object && IsLiveObject(object) && object->IsMultiComponent() ? object : nullptr;
}

// Frees the node only; the object stays as it is. A caller that goes on through the list must have
// read node->next beforehand.
void CMultiComponentList::Unlink(Node* node)
{
    (node->previous ? node->previous->next : m_first) = node->next;
    (node->next ? node->next->previous : m_last) = node->previous;
    delete node;
}

// The coordinates are offsets from the owning item, not world cells; Find, RemoveAt and
// RemoveMatching compare against the same offsets.
void CMultiComponentList::Append(CStaticItem* object, int x, int y, int z)
{
    Node* node = new Node;
    node->object = object;
    node->x = static_cast<int16_t>(x);
    node->y = static_cast<int16_t>(y);
    node->z = static_cast<int16_t>(z);
    node->previous = m_last;
    (m_last ? m_last->next : m_first) = node;
    m_last = node;
}

// Counts nodes, including those whose object is gone, so it can exceed what ExportTo delivers. The
// first record of a multi has no node and is not counted.
int CMultiComponentList::Count() const
{
    int n = 0;
    for (const Node* node = m_first; node; node = node->next)
        ++n;
    return n;
}

void CMultiComponentList::PlaceAll(int x, int y, int z)
{
    for (Node* node = m_first; node; node = node->next) {
        CStaticItem* object = LiveObject(node);
        if (!object)
            continue;
        // A component still in the world at its old cell is taken out before it is placed anew.
        if (!object->IsOffWorld())
            object->RemoveFromWorld();
        // With the item at 100, 200, 5, a node of -3, 2, 0 lands at 97, 202, 5.
        object->PlaceAt(x + node->x, y + node->y, z + node->z);
    }
    m_placed = true;
    // The radar shows the world again on its next step.
    MarkRadarForRebuild();
}

// Gives the first match in list order. The graphic is read from the object, so a node whose object
// is gone never matches.
CMultiComponentList::Node* CMultiComponentList::Find(int x, int y, int z, int graphic) const
{
    for (Node* node = m_first; node; node = node->next) {
        const CStaticItem* object = LiveObject(node);
        if (object && node->x == x && node->y == y && node->z == z && object->m_graphic == graphic)
            return node;
    }
    return nullptr;
}

// Clears the whole offset, whatever the graphics, and also drops nodes whose object is gone.
// RemoveMatching, by contrast, takes away a single component.
void CMultiComponentList::RemoveAt(int x, int y, int z)
{
    for (Node* node = m_first; node;) {
        // Read before Unlink frees the node.
        Node* next = node->next;
        if (node->x == x && node->y == y && node->z == z) {
            if (CStaticItem* object = LiveObject(node))
                object->Destroy();
            Unlink(node);
        }
        node = next;
    }
}

bool CMultiComponentList::RemoveMatching(const DesignRecord& record)
{
    for (Node* node = m_first; node; node = node->next) {
        CStaticItem* object = LiveObject(node);
        // The record's hue goes through NormalizeHue because the object got its hue through
        // SetHue, and the raw number need not equal m_hue.
        if (object && node->x == record.x && node->y == record.y && node->z == record.z
            && object->m_graphic == record.graphic && object->m_hue == NormalizeHue(record.hue)) {
            object->Destroy();
            Unlink(node);
            // Returning here also keeps the loop from reading next out of the freed node.
            return true;
        }
    }
    return false;
}

void CMultiComponentList::ExportTo(std::vector<ExportedComponent>& out) const
{
    // Whatever the caller had in the vector is replaced, not added to.
    out.clear();
    for (const Node* node = m_first; node; node = node->next)
        if (const CStaticItem* object = LiveObject(node))
            out.push_back({ node->x, node->y, node->z, object->m_graphic });
}

void CMultiComponentList::Clear()
{
    if (m_discarding)
        return;
    while (Node* node = m_first) {
        if (CStaticItem* object = LiveObject(node))
            object->Destroy();
        Unlink(node);
    }
    m_placed = false;
    // No real multi has the id -1, so the next PlaceMulti with a valid id drops this emptied list
    // and builds a new one.
    m_multiId = -1;
}

// ---- Building and placing ----

namespace {

// The pointer is reset so that the item never holds a deleted list; an item without one is fine,
// as deleting null does nothing.
void FreeComponentList(CDynamicItem* item)
{
    delete item->m_componentList;
    item->m_componentList = nullptr;
}

} // namespace

void CreateMultiComponent(
    CDynamicItem* item, int x, int y, int z, int graphic, int* radius, bool first, bool visible, uint16_t hue)
{
    if (!item || !item->m_componentList)
        return;
    // The first record describes the item itself. It gets no node and does not count toward the
    // radius, and its offset and visible flag are ignored.
    if (first) {
        item->SetGraphic(graphic);
        item->SetHue(hue);
        item->m_componentList->m_owner = item;
        return;
    }
    // An invisible record leaves no trace: no object, no node and no effect on the radius.
    if (!visible)
        return;
    CStaticItem* object = AllocStaticItem(graphic);
    if (!object) {
        ReportError("multi component %d: no storage for another static\n", graphic);
        return;
    }
    // A component shows the graphic it was given; the map statics' season remap is not for it.
    object->SetGraphic(graphic);
    // LiveObject goes by this mark. Without it the node would count as dead and Clear would never
    // destroy the object.
    object->MarkMultiComponent();
    object->JoinMultiComponents();
    object->SetHue(hue);
    // From here on the list answers for the object and destroys it in Clear.
    item->m_componentList->Append(object, x, y, z);
    // Offsets (-3, 2) and then (1, 6) raise a radius of 0 to 3 and then to 6.
    if (radius)
        *radius = std::max(*radius, ComponentDistance(x, y));
}

bool LoadMultiComponents(int multiId, CDynamicItem* item)
{
    const MultiRecords records = GetMultiRecords(multiId);
    // Checked before the old list is freed, so a multi without records leaves the item as it was.
    if (!item || records.count <= 0)
        return false;
    FreeComponentList(item);
    auto* list = new CMultiComponentList(item, multiId);
    item->m_componentList = list;
    list->m_placed = true;
    int radius = 0;
    for (int i = 0; i < records.count; ++i) {
        const MultiFileRecord r = records.Get(i);
        // The file records carry no hue, so 0 is passed for each of them.
        CreateMultiComponent(item, r.x, r.y, r.z, r.graphic, &radius, i == 0, r.flags == kMultiRecordVisible, 0);
    }
    list->m_radius = radius;
    // Left false so that the next PlaceMulti goes through to PlaceAll instead of returning early.
    list->m_placed = false;
    return true;
}

void ApplyMultiComponentsFromCache(CDynamicItem* item, int count, std::span<const DesignRecord> records)
{
    if (!item)
        return;
    // The id lives in the old list and has to be read before that list is freed.
    const int multiId = item->m_componentList ? item->m_componentList->m_multiId : -1;
    FreeComponentList(item);
    auto* list = new CMultiComponentList(item, multiId);
    item->m_componentList = list;
    list->m_placed = true;
    // The count is held between 0 and the number of records: 10 announced with 7 present builds 7.
    // The size is capped before the cast so that it fits an int.
    const int n = std::clamp(count, 0, static_cast<int>(std::min<size_t>(records.size(), 0x7FFFFFFF)));
    int radius = 0;
    for (int i = 0; i < n; ++i) {
        const DesignRecord& r = records[static_cast<size_t>(i)];
        // Cached records have no visible flag, so each one after the first becomes a component.
        CreateMultiComponent(item, r.x, r.y, r.z, r.graphic, &radius, i == 0, true, r.hue);
    }
    list->m_radius = radius;
    list->m_placed = false;
    // Unlike LoadMultiComponents this places the result at once, at the item's present position:
    // first the item, then its components.
    item->MoveTo(item->m_x, item->m_y, item->m_z);
    item->PlaceMultiComponents(item->m_x, item->m_y, item->m_z);
}

void PlaceMulti(CDynamicItem* item, int x, int y, int z, int multiId)
{
    if (!item)
        return;
    // A list built for another multi is dropped here, so that EnsureMultiComponents does not meet
    // components of the wrong one.
    if (item->m_componentList && item->m_componentList->m_multiId != multiId)
        FreeComponentList(item);
    // Without components the item itself is still moved to its place.
    if (!item->EnsureMultiComponents(multiId)) {
        item->MoveTo(x, y, z);
        return;
    }
    CMultiComponentList* list = item->m_componentList;
    // When item and components already stand there, returning early saves taking every component
    // out and putting it back, and a rebuild of the radar.
    if (list->m_placed && item->m_placed && !item->IsOffWorld() && item->m_x == x && item->m_y == y && item->m_z == z)
        return;
    item->MoveTo(x, y, z);
    list->PlaceAll(x, y, z);
}

// ---- CMultiCache ----

CMultiCache& GetMultiCache()
{
    static CMultiCache cache;
    return cache;
}

// Never below 1, so a setting of 0 or less still keeps one house. It is read afresh on each call,
// and a lowered setting takes effect at the next Trim.
int CMultiCache::Capacity() { return std::max(1, GetOptions().houseCacheSize); }

// A hit has side effects: it raises the use count up to the cap and moves the entry to the front.
// AddComponent and RemoveComponent come through here too, so editing a design counts as using it.
CMultiCacheEntry* CMultiCache::Find(uint32_t serial)
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return nullptr;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // The position is part of the key: once the object stands elsewhere, the entry stored for
        // its old place no longer answers.
        if (it->serial == serial && it->x == object->m_x && it->y == object->m_y && it->z == object->m_z) {
            it->useCount = std::min(it->useCount + 1, kMultiCacheMaxUseCount);
            // Splicing relinks the list node without copying the entry, so pointers to entries
            // stay valid until the entry is erased.
            m_entries.splice(m_entries.begin(), m_entries, it);
            return &m_entries.front();
        }
    }
    return nullptr;
}

// No search is made for an entry with the same serial and position; if there are two, Find answers
// with the one nearer the front.
void CMultiCache::Insert(CMultiCacheEntry entry, bool atFront)
{
    if (atFront)
        m_entries.push_front(std::move(entry));
    else
        m_entries.push_back(std::move(entry));
    // An entry pushed to the back of a full cache can itself be the one evicted here, if no other
    // evictable entry has a lower use count.
    Trim();
}

void CMultiCache::EvictOne()
{
    if (m_entries.empty())
        return;
    // The front tenth of the capacity, at least one entry, is spared as recently used: with a
    // capacity of 50 the first five stay.
    const size_t k = static_cast<size_t>(std::max(1, static_cast<int>(Capacity() * 0.1)));
    if (m_entries.size() <= k) {
        m_entries.pop_back();
        return;
    }
    auto it = std::next(m_entries.begin(), static_cast<std::ptrdiff_t>(k));
    auto victim = it;
    // The <= lets later entries win ties, so of the least used the one farthest back goes. With k
    // = 1 and use counts 9, 3, 2, 5, 2 the fifth is erased.
    for (; it != m_entries.end(); ++it)
        if (it->useCount <= victim->useCount)
            victim = it;
    m_entries.erase(victim);
}

void CMultiCache::Remove(uint32_t serial)
{
    // This value is no serial but a request to drop whichever entry the eviction rule picks.
    if (serial == kEvictOne) {
        EvictOne();
        return;
    }
    const CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // The same key as in Find, but without raising the use count or moving the entry.
        if (it->serial == serial && it->x == object->m_x && it->y == object->m_y && it->z == object->m_z) {
            m_entries.erase(it);
            return;
        }
    }
}

void CMultiCache::Trim()
{
    const size_t capacity = static_cast<size_t>(Capacity());
    // Ends because EvictOne takes exactly one entry from a list that is not empty.
    while (m_entries.size() > capacity)
        EvictOne();
}

void CMultiCache::ApplyToObject(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return;
    // Without a matching entry the object keeps the components it has. The records are passed as a
    // view into the entry, so the entry must stay in the cache while they are applied.
    if (CMultiCacheEntry* entry = Find(serial))
        ApplyMultiComponentsFromCache(object, entry->count, entry->records);
}

void CMultiCache::AddComponent(uint32_t serial, const DesignRecord& record)
{
    CMultiCacheEntry* entry = Find(serial);
    if (!entry)
        return;
    entry->records.push_back(record);
    // The count follows the number of records on each edit, because ApplyToObject passes it on as
    // the number of components to build.
    entry->count = static_cast<int32_t>(entry->records.size());
    ++entry->revision;
}

void CMultiCache::RemoveComponent(uint32_t serial, const DesignRecord& record)
{
    CMultiCacheEntry* entry = Find(serial);
    if (!entry)
        return;
    // A record the design does not hold leaves it as it is: no other record may be lost.
    auto it = std::find(entry->records.begin(), entry->records.end(), record);
    if (it == entry->records.end())
        return;
    // Of several equal records only the first goes.
    entry->records.erase(it);
    entry->count = static_cast<int32_t>(entry->records.size());
    ++entry->revision;
}

// ---- Multicache.dat ----

namespace {

// Whitespace-separated decimal fields; false unless the line holds exactly `n` of them.
bool ParseFields(std::string_view line, long long* out, int n)
{
    int got = 0;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == '\t' || line[i] == ' '))
            ++i;
        if (i == line.size())
            break;
        // One field too many makes the line invalid, and stopping here also keeps writes inside
        // out, which has room for n values.
        if (got == n)
            return false;
        const char* begin = line.data() + i;
        const char* end = line.data() + line.size();
        // std::from_chars accepts a minus sign but no plus, so a plus is stepped over first.
        if (*begin == '+')
            ++begin;
        long long value = 0;
        auto [ptr, ec] = std::from_chars(begin, end, value);
        // The number must end at a blank or at the end of the line: 12x is refused, and so is a
        // value too big for long long.
        if (ec != std::errc() || (ptr != end && *ptr != '\t' && *ptr != ' '))
            return false;
        out[got++] = value;
        i = static_cast<size_t>(ptr - line.data());
    }
    // Too few fields fail as well. Values read up to then are already in out, so a caller must not
    // use them after false.
    return got == n;
}

bool InRange(long long v, long long lo, long long hi) { return v >= lo && v <= hi; }

// " ver N" with any blanks before and between.
bool ParseVersionLine(std::string_view line, long long* version)
{
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line.substr(i, 3) != "ver")
        return false;
    // Exactly one number has to follow: a line with ver alone is no version line and is judged as
    // a house or component line instead.
    return ParseFields(line.substr(i + 3), version, 1);
}

bool ParseEntryLine(std::string_view line, CMultiCacheEntry& entry)
{
    // In file order: serial, revision, component count, x, y, z, use count. The entry is written
    // only after all seven have passed their range checks.
    long long f[7];
    if (!ParseFields(line, f, 7))
        return false;
    // The serial is written signed; either form of a 32-bit value reads back as the same serial.
    if (!InRange(f[0], INT32_MIN, UINT32_MAX) || !InRange(f[1], INT32_MIN, INT32_MAX)
        || !InRange(f[2], INT32_MIN, INT32_MAX) || !InRange(f[3], INT16_MIN, INT16_MAX)
        || !InRange(f[4], INT16_MIN, INT16_MAX) || !InRange(f[5], INT16_MIN, INT16_MAX)
        || !InRange(f[6], INT32_MIN, INT32_MAX))
        return false;
    // Both -1 and 4294967295 become 0xFFFFFFFF here.
    entry.serial = static_cast<uint32_t>(f[0]);
    entry.revision = static_cast<int32_t>(f[1]);
    entry.count = static_cast<int32_t>(f[2]);
    entry.x = static_cast<int16_t>(f[3]);
    entry.y = static_cast<int16_t>(f[4]);
    entry.z = static_cast<int16_t>(f[5]);
    // A file that claims more uses than the cap counts as used to the cap.
    entry.useCount = static_cast<int32_t>(std::min<long long>(f[6], kMultiCacheMaxUseCount));
    return true;
}

bool ParseComponentLine(std::string_view line, DesignRecord& record)
{
    // In file order: graphic, hue, x, y, z. Five fields against the seven of a house line are what
    // lets LoadFromText tell the two apart.
    long long f[5];
    if (!ParseFields(line, f, 5) || !InRange(f[0], 0, UINT16_MAX) || !InRange(f[1], 0, UINT16_MAX)
        || !InRange(f[2], INT16_MIN, INT16_MAX) || !InRange(f[3], INT16_MIN, INT16_MAX)
        || !InRange(f[4], INT16_MIN, INT16_MAX))
        return false;
    record = { static_cast<uint16_t>(f[0]), static_cast<uint16_t>(f[1]), static_cast<int16_t>(f[2]),
        static_cast<int16_t>(f[3]), static_cast<int16_t>(f[4]) };
    return true;
}

bool IsDirectoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    // A path without a slash names a file in the working directory, which needs no check.
    if (slash == std::string::npos)
        return true;
    struct stat st;
    return ::stat(path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The whole file, or false when it cannot be opened or read (too large counts as unreadable).
bool ReadFileText(const std::string& path, std::string& out)
{
    FILE* handle = FileManager::OpenPath(path.c_str(), "rb");
    if (!handle)
        return false;
    // Load passes the same string for its second path, so what a failed first read left behind is
    // dropped here.
    out.clear();
    char buffer[8192];
    bool ok = true;
    while (true) {
        const size_t n = FileManager::Read(buffer, 1, sizeof(buffer), handle);
        if (n == 0)
            break;
        // Tested before appending, so the text never grows past the limit. After a refusal out
        // still holds the part read so far, and only the result tells.
        if (out.size() + n > kMultiCacheMaxFileSize) {
            ReportError(
                "%s: larger than %zu bytes; the house cache is not read\n", path.c_str(), kMultiCacheMaxFileSize);
            ok = false;
            break;
        }
        out.append(buffer, n);
    }
    FileManager::Close(handle);
    return ok;
}

} // namespace

void CMultiCache::LoadFromText(std::string_view text)
{
    // The text replaces the cache rather than adding to it.
    while (!m_entries.empty())
        EvictOne();
    const std::vector<std::string> lines = SplitConfigLines(text);
    // The reader has two states: outside a house it expects a house line, and inside one it
    // collects component lines until the announced count is reached. Only then does the house
    // enter the cache.
    bool inEntry = false;
    CMultiCacheEntry entry;
    size_t lineNumber = 0;
    for (const std::string& line : lines) {
        ++lineNumber;
        if (line.empty())
            continue;
        if (line.size() > kMultiCacheMaxLine) {
            ReportError("Multicache.dat line %zu: longer than %zu characters; %s\n", lineNumber, kMultiCacheMaxLine,
                inEntry ? "its house is dropped" : "skipped");
            inEntry = false;
            continue;
        }
        long long version = 0;
        if (ParseVersionLine(line, &version)) {
            // An older version ends the reading, but houses completed before that line stay. A
            // current or newer version line is passed over, even in the middle of a house.
            if (version < kMultiCacheVersion)
                break;
            continue;
        }
        if (inEntry) {
            DesignRecord record;
            if (ParseComponentLine(line, record)) {
                entry.records.push_back(record);
                if (static_cast<int32_t>(entry.records.size()) == entry.count) {
                    // Appended at the back because SaveToText writes from the front: the order of
                    // recent use survives a save and a load.
                    Insert(std::move(entry), false);
                    entry = CMultiCacheEntry {};
                    inEntry = false;
                }
                continue;
            }
            // The house is cut short; the line may start the next one, so it is read again as such.
            ReportError("Multicache.dat line %zu: not a component; the house before it is dropped\n", lineNumber);
            // Goes on to the house test below with the same line, so one damaged house does not
            // cost the next one its first line.
            inEntry = false;
        }
        CMultiCacheEntry parsed;
        if (!ParseEntryLine(line, parsed)) {
            ReportError("Multicache.dat line %zu: not a house entry; skipped\n", lineNumber);
            continue;
        }
        // A house without components is passed over without a message; SaveToText writes such a
        // line for a design with no records left.
        if (parsed.count <= 0)
            continue;
        // Every component takes a line, so a count past the lines left is a truncated entry; it is
        // never allocated for.
        if (static_cast<size_t>(parsed.count) > lines.size() - lineNumber) {
            ReportError("Multicache.dat line %zu: %d components but the file ends first; the house is dropped\n",
                lineNumber, parsed.count);
            break;
        }
        entry = std::move(parsed);
        entry.records.reserve(static_cast<size_t>(entry.count));
        inEntry = true;
    }
    // Also reached when an older version line ends the loop in the middle of a house.
    if (inEntry)
        ReportError("Multicache.dat: the last house is cut short; it is dropped\n");
}

// Not a mere read: each call lowers every use count by one, so houses that are not looked up sink
// from save to save and become the first to be evicted.
std::string CMultiCache::SaveToText()
{
    std::string text = " ver " + std::to_string(kMultiCacheVersion) + "\n";
    char line[160];
    for (CMultiCacheEntry& e : m_entries) {
        // Stops at the smallest value, since going below it would overflow.
        if (e.useCount > INT32_MIN)
            --e.useCount;
        // The number of records is written rather than count, so it always agrees with the
        // component lines that follow. The serial goes out signed: 0x80000001 becomes -2147483647,
        // which ParseEntryLine turns back.
        std::snprintf(line, sizeof(line), "%ld\t%ld\t%ld\t%ld\t%ld\t%ld\t%ld\n",
            static_cast<long>(static_cast<int32_t>(e.serial)), static_cast<long>(e.revision),
            static_cast<long>(e.records.size()), static_cast<long>(e.x), static_cast<long>(e.y), static_cast<long>(e.z),
            static_cast<long>(e.useCount));
        text += line;
        for (const DesignRecord& r : e.records) {
            std::snprintf(line, sizeof(line), "%ld\t%ld\t%ld\t%ld\t%ld\n", static_cast<long>(r.graphic),
                static_cast<long>(r.hue), static_cast<long>(r.x), static_cast<long>(r.y), static_cast<long>(r.z));
            text += line;
        }
    }
    return text;
}

std::string GetMultiCacheCharacterPath() { return GetCharacterFilePath(kMultiCacheName); }

std::string GetMultiCacheFallbackPath()
{
    const std::string& dir = GetSession().currentDir;
    // The name is appended without a separator, so currentDir has to end in a slash.
    return (dir.empty() ? std::string("./") : dir) + kMultiCacheName;
}

void CMultiCache::Load()
{
    std::string text;
    const std::string path = GetMultiCacheCharacterPath();
    // The character's own file comes first and the fallback is read only when that path is empty
    // or unreadable. If neither can be read the cache is emptied, so no houses from before the
    // call remain.
    if ((path.empty() || !ReadFileText(path, text)) && !ReadFileText(GetMultiCacheFallbackPath(), text)) {
        while (!m_entries.empty())
            EvictOne();
        return;
    }
    LoadFromText(text);
}

void CMultiCache::Save()
{
    // Built once for both paths: a second SaveToText for the fallback would lower the use counts
    // twice in one save.
    const std::string text = SaveToText();
    const std::string path = GetMultiCacheCharacterPath();
    // The fallback is used when there is no character path, when its directory does not exist or
    // when replacing the file fails.
    if (!path.empty() && IsDirectoryOf(path) && FileManager::ReplacePathContent(path, text))
        return;
    const std::string fallback = GetMultiCacheFallbackPath();
    if (IsDirectoryOf(fallback))
        FileManager::ReplacePathContent(fallback, text);
}
