#include "gump/property_requests_stand_in.h"

#include <string>
#include <utility>

#include "app/hook_trace.h"

namespace {
int g_requestForm = 0;
std::vector<uint32_t> g_pending;
} // namespace

bool IsPropertyListOutdated(uint32_t, uint32_t) { return true; }

void QueuePropertyListRequest(uint32_t serial)
{
    TraceHook("QueuePropertyListRequest");
    g_pending.push_back(serial);
}

void AddPendingPropertyRequest(uint32_t serial)
{
    TraceHook("AddPendingPropertyRequest");
    g_pending.push_back(serial);
}

int& PropertyRequestForm() { return g_requestForm; }

std::vector<uint32_t> TakePendingPropertyRequestsForTest() { return std::exchange(g_pending, {}); }
