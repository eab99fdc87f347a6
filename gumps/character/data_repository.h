#pragma once
// The buffs the server says are on the player (message 0xDF), kept for the whole run whether or not
// the buff icons bar is open: the repository stores one record per buff type, gives every timed
// buff a countdown timer and keeps the open bar in step; a bar opened later is filled from it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Buff types that have a place in the icon table.
inline constexpr int kFirstBuffType = 1001;
inline constexpr int kLastBuffType = 1048;
// Texts of a buff keep at most this many UTF-16 units.
inline constexpr size_t kBuffTextUnits = 100;

// One entry of a buff update as the 0xDF handler reads it (every field starts empty).
struct BuffUpdateRecord {
    int32_t masterId = 0;
    int32_t buffType = 0;
    int32_t subAbility = 0;
    int32_t component = 0;
    int32_t titleCliloc = -1;
    std::u16string titleText;
    int32_t thirdCliloc = -1;
    std::u16string thirdText;
    int32_t descriptionCliloc = -1;
    // Tab-separated arguments of the description (at most 100 units).
    std::u16string descriptionArguments;
    float value = 0.0f;
    int32_t byteValue = 0;
    std::array<uint8_t, 3> flags {};
    // Seconds; 0 for a buff without a time limit.
    int32_t duration = -1;
};

// One stored buff.
struct BuffRecord {
    int32_t buffType = 0;
    int32_t masterId = 0;
    int32_t titleCliloc = -1;
    int32_t descriptionCliloc = -1;
    std::u16string descriptionArguments;
    int32_t duration = -1;
};

// One icon of the bar. The clilocs are -123 for none.
struct BuffIconRecord {
    static constexpr int32_t kNoCliloc = -123;
    int32_t iconArt = -1;
    int32_t duration = -1;
    int32_t timerId = -1;
    int32_t titleCliloc = kNoCliloc;
    std::u16string titleText;
    int32_t descriptionCliloc = kNoCliloc;
    std::u16string descriptionArguments;
    // The buff type the icon shows: it finds the icon's timer, and the updates and removals of that
    // type find the icon by it.
    int32_t masterId = -1;
};

// Buff type to icon gump art: types 1001 to 1048 have their art (two have none), every other value
// none (-1).
namespace BuffIconTable {
int32_t Lookup(int32_t value);
} // namespace BuffIconTable

class CDataRepository {
public:
    enum Mode { kAddOrUpdate = 0, kRemove = 1 };

    // One entry of a 0xDF message (mode 0), or the removal of its buff type (mode 1, no entries);
    // the count is the message's entry count.
    void UpdateFromServer(BuffUpdateRecord record, int mode, int count);
    // Stores the buff of a type from 1001 to 1048 in place of an earlier one of that type.
    void AddBuff(const BuffUpdateRecord& record);
    // Fills the open bar again from the stored buffs; nothing without a bar.
    void PopulateBuffIconsGump();
    // Back at the login screen: the open bar's icon list and every stored buff go; the timers stay.
    void Clear();
    void MakeIconRecordFromMessage(BuffIconRecord& icon, const BuffUpdateRecord& record) const;
    void MakeIconRecord(BuffIconRecord& icon, const BuffRecord& buff) const;

    const std::vector<BuffRecord>& Buffs() const { return m_buffs; }

private:
    static BuffRecord FillBuffRecord(const BuffUpdateRecord& record);
    // Removes the first stored buff of the type; false when none was stored.
    bool RemoveBuff(int32_t buffType);

    std::vector<BuffRecord> m_buffs;
};

// The one repository, made before its first use and freed at exit.
CDataRepository& GetDataRepository();
