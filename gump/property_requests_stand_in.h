#pragma once
// The least of the gump framework's property-list requests that the revision notices call before
// the property cache and its request pacing are built: no list is cached, so every revision is
// outdated, and a queued serial is only recorded. The framework replaces this file with the same
// names.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// True when the cache has no list for the serial or an older revision of it.
bool IsPropertyListOutdated(uint32_t serial, uint32_t revision);
// Both put the serial into the pending requests; the first serves the single-click item-property
// mode.
void QueuePropertyListRequest(uint32_t serial);
void AddPendingPropertyRequest(uint32_t serial);
// How the pacing sends its requests: 0 as the extended message's property request, 1 as 0xD6.
int& PropertyRequestForm();
// The property-list message's share of the cache: a fresh list for the serial, one entry per
// property, then the list is complete. Nothing is cached yet; the entries are only recorded.
void ClearPropertyList(uint32_t serial);
void StorePropertyEntry(uint32_t serial, uint32_t revision, uint32_t cliloc, std::u16string_view arguments);
void PropertyListArrived(uint32_t serial);
struct RecordedPropertyEntry {
    uint32_t serial = 0;
    uint32_t revision = 0;
    uint32_t cliloc = 0;
    std::u16string arguments;
};
// What the calls above recorded since the last take, in order; a cleared list and an arrived one
// show as entries with cliloc 0xFFFFFFFF and 0xFFFFFFFE (tests).
std::vector<RecordedPropertyEntry> TakeRecordedPropertyEntriesForTest();
// The serials queued since the last take, oldest first (tests).
std::vector<uint32_t> TakePendingPropertyRequestsForTest();
