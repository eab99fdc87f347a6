/*
 * Linear scans and resets over one process-wide party table, which is created on the first
 * GetPartyMembers call.
 */
#include "world/party.h"

bool CPartyMembers::Contains(uint32_t serial) const
{
    for (const Member& m : members)
        if (m.serial == serial)
            return true;
    return false;
}

void CPartyMembers::Clear() { members = {}; }

CPartyMembers& GetPartyMembers()
{
    static CPartyMembers party;
    return party;
}
