#pragma once
// The least of the character windows' buff icons: the store the server's buff updates go to.
// Until the icons are built the records are kept as they came, so that what the client was told
// can be read back. The character windows replace this file with the same names.

#include <cstdint>
#include <string>
#include <vector>

// One buff update: an addition with the entry's values, or a removal of the buff type (the other
// fields empty).
struct BuffIconRecord {
    uint16_t buffType = 0;
    uint16_t value1 = 0; // the sub-ability
    uint16_t value2 = 0; // the component
    uint16_t value3 = 0;
    double timeLeft = 0.0; // seconds
    uint8_t byte1 = 0;
    bool flag2 = false;
    bool flag3 = false;
    bool flag4 = false;
    uint16_t value4 = 0;
    uint32_t numbers[3] = {};
    std::u16string text; // at most 100 characters
    int entryCount = 0;
    bool add = false;
};

namespace CDataRepository {
// Adds, updates or removes the buff icon and its timer.
void UpdateFromServer(const BuffIconRecord& record);
// Forgets every buff (back to the login screen).
void Clear();
} // namespace CDataRepository

// The records handed over since the last take, oldest first.
std::vector<BuffIconRecord> TakeBuffIconRecords();
