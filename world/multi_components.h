#pragma once
// Multi components (the static pieces of a house, boat or other multi) and the per-character
// cache of custom house designs kept in Multicache.dat.

#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CStaticItem;
class CDynamicItem;

// One 12-byte record of multi.mul (little-endian) or of the server's multi data (network order).
struct MultiFileRecord {
    uint16_t graphic = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint32_t flags = 0;
};
constexpr int kMultiFileRecordSize = 12;
// Flags of a record shown as a component; any other value is not shown.
constexpr uint32_t kMultiRecordVisible = 1;

// One component of a design (server designs and the cache).
struct DesignRecord {
    uint16_t graphic = 0;
    uint16_t hue = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    bool operator==(const DesignRecord&) const = default;
};
constexpr int kDesignRecordSize = 10;

// What the house designer reads back from a live multi.
struct ExportedComponent {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
    bool operator==(const ExportedComponent&) const = default;
};

// The records of a multi-file entry: `count` whole 12-byte records at `data`.
struct MultiRecords {
    const uint8_t* data = nullptr;
    int count = 0;
    MultiFileRecord Get(int index) const;
};

// The records of a multi, or a count of 0 when the multi files hold no data for it (an entry
// shorter than one record holds none).
MultiRecords GetMultiRecords(int multiId);

// Converts the server's list of 12-byte records from network byte order. Only whole records are
// taken; a trailing partial record is reported and dropped.
std::vector<MultiFileRecord> DecodeMultiComponentRecords(const uint8_t* bytes, size_t length);

// The components of one multi, owned by its item.
class CMultiComponentList {
public:
    struct Node {
        CStaticItem* object = nullptr;
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;
        Node* previous = nullptr;
        Node* next = nullptr;
    };

    explicit CMultiComponentList(CDynamicItem* owner, int multiId);
    ~CMultiComponentList();
    CMultiComponentList(const CMultiComponentList&) = delete;
    CMultiComponentList& operator=(const CMultiComponentList&) = delete;

    // Takes every component out of the world and stands it at the position plus its offset.
    void PlaceAll(int x, int y, int z);
    // The first node at the offsets whose object has the graphic, or null.
    Node* Find(int x, int y, int z, int graphic) const;
    // Destroys every component at the offsets.
    void RemoveAt(int x, int y, int z);
    // Destroys the first component at the record's offsets with its graphic and hue.
    bool RemoveMatching(const DesignRecord& record);
    void ExportTo(std::vector<ExportedComponent>& out) const;
    // Destroys every component (nothing while discarding) and forgets the multi id.
    void Clear();
    void SetDiscarding(bool discarding) { m_discarding = discarding; }
    bool AllowsDiscard() const { return false; }

    // Appends a node for a component object.
    void Append(CStaticItem* object, int x, int y, int z);
    int Count() const;

    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int m_multiId = -1;
    bool m_discarding = false;
    int m_radius = 0;
    bool m_placed = false;
    CDynamicItem* m_owner = nullptr;

private:
    // The node's object when it is still a live multi component, else null.
    static CStaticItem* LiveObject(const Node* node);
    void Unlink(Node* node);
};

// Builds the item's list from the multi files; false when the multi has no data.
bool LoadMultiComponents(int multiId, CDynamicItem* item);
// Builds the item's list from a design (record 0 gives the item's graphic and hue) and places it.
// At most the records given are read, whatever the count says.
void ApplyMultiComponentsFromCache(CDynamicItem* item, int count, std::span<const DesignRecord> records);
// One record into the item's list. The first record gives the item its graphic and hue instead
// of a component; a record that is not visible is skipped. The radius grows to the component's
// distance.
void CreateMultiComponent(
    CDynamicItem* item, int x, int y, int z, int graphic, int* radius, bool first, bool visible, uint16_t hue);
// The multi's object update: loads the components when needed and stands the item and every
// component at the position.
void PlaceMulti(CDynamicItem* item, int x, int y, int z, int multiId);

// One cached design.
struct CMultiCacheEntry {
    int32_t useCount = 1;
    uint32_t serial = 0;
    int32_t revision = 0;
    int32_t count = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    std::vector<DesignRecord> records;
};

constexpr int kMultiCacheMaxUseCount = 50;
constexpr int kMultiCacheVersion = 5;
// Lines of Multicache.dat are at most this long; a longer one is corrupt.
constexpr size_t kMultiCacheMaxLine = 254;
// A bigger Multicache.dat is not read (a design list this size is far past any house).
constexpr size_t kMultiCacheMaxFileSize = 64u << 20;
// Remove(kEvictOne) evicts one entry by use count.
constexpr uint32_t kEvictOne = 0xFFFFFFFFu;

// The designs, most recently used first.
class CMultiCache {
public:
    // The entry of the serial at its object's current position (use count + 1, moved to the
    // front), or null without the object or such an entry.
    CMultiCacheEntry* Find(uint32_t serial);
    void Insert(CMultiCacheEntry entry, bool atFront);
    // Removes the serial's entry at its object's position, or (kEvictOne) evicts one entry.
    void Remove(uint32_t serial);
    // Evicts until the list fits the cache size.
    void Trim();
    void ApplyToObject(uint32_t serial);
    void AddComponent(uint32_t serial, const DesignRecord& record);
    void RemoveComponent(uint32_t serial, const DesignRecord& record);
    // Reads Multicache.dat (the character's, else the current folder's).
    void Load();
    // Ages every entry by one use and writes Multicache.dat.
    void Save();

    // The file's text and its reader (used by Load and Save).
    void LoadFromText(std::string_view text);
    std::string SaveToText();

    // The HouseCacheSize option, never below 1.
    static int Capacity();
    void Clear() { m_entries.clear(); }
    const std::list<CMultiCacheEntry>& Entries() const { return m_entries; }

private:
    void EvictOne();
    std::list<CMultiCacheEntry> m_entries;
};

CMultiCache& GetMultiCache();
// The character's Multicache.dat, or "" when there is no character folder.
std::string GetMultiCacheCharacterPath();
// Multicache.dat in the current folder.
std::string GetMultiCacheFallbackPath();
