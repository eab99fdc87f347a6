/*
 * Queues buff updates in arrival order until a caller takes the whole batch, which leaves the
 * queue empty.
 */
#include "gumps/character/buff_icons_stand_in.h"

#include <utility>

namespace {
std::vector<BuffIconRecord> g_records;
} // namespace

void CDataRepository::UpdateFromServer(const BuffIconRecord& record) { g_records.push_back(record); }

void CDataRepository::Clear() { g_records.clear(); }

std::vector<BuffIconRecord> TakeBuffIconRecords() { return std::exchange(g_records, {}); }
