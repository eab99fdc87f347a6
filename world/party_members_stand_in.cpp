/*
 * Keeps the member slots as static class data, so callers need no object, and answers membership
 * through the same search that finds a slot.
 */
#include "world/party_members_stand_in.h"

CPartyMember CPartyMembers::members[CPartyMembers::kSlots];

CPartyMember* CPartyMembers::Find(uint32_t serial)
{
    // Empty slots hold serial 0, so without this test the search would return the first empty slot
    // as a member.
    if (serial == 0)
        return nullptr;
    for (CPartyMember& member : members)
        if (member.serial == serial)
            return &member;
    return nullptr;
}

bool CPartyMembers::Contains(uint32_t serial) { return Find(serial) != nullptr; }

void CPartyMembers::Clear()
{
    for (CPartyMember& member : members)
        member = CPartyMember {};
}
