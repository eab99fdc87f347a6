#pragma once
// The least of the gump framework's property-list requests that the revision notices call before
// the property cache and its request pacing are built: no list is cached, so every revision is
// outdated, and a queued serial is only recorded. The framework replaces this file with the same
// names.

#include <cstdint>
#include <vector>

// True when the cache has no list for the serial or an older revision of it.
bool IsPropertyListOutdated(uint32_t serial, uint32_t revision);
// Both put the serial into the pending requests; the first serves the single-click item-property
// mode.
void QueuePropertyListRequest(uint32_t serial);
void AddPendingPropertyRequest(uint32_t serial);
// How the pacing sends its requests: 0 as the extended message's property request, 1 as 0xD6.
int& PropertyRequestForm();
// The serials queued since the last take, oldest first (tests).
std::vector<uint32_t> TakePendingPropertyRequestsForTest();
