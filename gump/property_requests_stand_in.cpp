/*
 * Records property-list calls in two vectors that tests take out: list events in g_recorded,
 * queued serials in g_pending. No list is stored and no message is sent.
 */
#include "gump/property_requests_stand_in.h"

#include <string>
#include <utility>

#include "app/hook_trace.h"

namespace {
int g_requestForm = 0;
std::vector<uint32_t> g_pending;
std::vector<RecordedPropertyEntry> g_recorded;
// Only the latest records are kept: in the running client nobody takes them.
constexpr size_t kRecordedLimit = 4096;

void Record(RecordedPropertyEntry entry)
{
    // At 4096 records the oldest 2048 go at once, so the remaining ones are shifted once per 2048
    // additions and not at each one.
    if (g_recorded.size() >= kRecordedLimit)
        g_recorded.erase(g_recorded.begin(), g_recorded.begin() + kRecordedLimit / 2);
    g_recorded.push_back(std::move(entry));
}
} // namespace

void ClearPropertyList(uint32_t serial)
{
    TraceHook("ClearPropertyList");
    Record({ serial, 0, 0xFFFFFFFF, {} });
}

void StorePropertyEntry(uint32_t serial, uint32_t revision, uint32_t cliloc, std::u16string_view arguments)
{
    TraceHook("StorePropertyEntry");
    Record({ serial, revision, cliloc, std::u16string(arguments) });
}

void PropertyListArrived(uint32_t serial)
{
    TraceHook("PropertyListArrived");
    Record({ serial, 0, 0xFFFFFFFE, {} });
}

// The exchange hands over the records and leaves an empty vector, so the next take starts afresh.
std::vector<RecordedPropertyEntry> TakeRecordedPropertyEntriesForTest() { return std::exchange(g_recorded, {}); }

bool IsPropertyListOutdated(uint32_t, uint32_t) { return true; }

void QueuePropertyListRequest(uint32_t serial)
{
    TraceHook("QueuePropertyListRequest");
    // Nothing filters duplicates: a serial queued twice is recorded twice.
    g_pending.push_back(serial);
}

void AddPendingPropertyRequest(uint32_t serial)
{
    TraceHook("AddPendingPropertyRequest");
    g_pending.push_back(serial);
}

int& PropertyRequestForm() { return g_requestForm; }

std::vector<uint32_t> TakePendingPropertyRequestsForTest() { return std::exchange(g_pending, {}); }
