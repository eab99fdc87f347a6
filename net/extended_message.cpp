/*
 * Applies the payload of each 0xBF message to the player, the session, the map patches or the open
 * windows. One reader is passed by reference from the dispatcher to a helper, which finds it just
 * after the sub-command and has to take its fields in wire order. Walk keys and facets depend on
 * the connection that delivered the message: one from a secondary shard link must not overwrite
 * the player's keys or the session's facet. Patch counts are stored first and loaded afterwards in
 * one go.
 */
#include "net/extended_message.h"

#include "app/session.h"
#include "app/utilities.h"
#include "comms/gm_link_protocol.h"
#include "comms/help_index.h"
#include "data/map.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/login/race_change_gump.h"
#include "gumps/social/damage_numbers.h"
#include "net/connection_registry.h"
#include "housing/house_designer.h"
#include "gumps/character/status_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/party_messages.h"
#include "net/small_messages.h"
#include "world/spells/spell_casting.h"
#include "world/spells/weapon_abilities.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The number of keys in a 0x01 payload and of entries written to a link's walkKeys, so that array
// must be at least this long.
constexpr int kWalkKeySlots = 5;
constexpr int kFacetCount = 5;

// The link whose connection delivered the message; primary when it is the game connection (or when
// there are no links at all).
CShardLink* SecondaryLink()
{
    CShardLink* link = GetCurrentShardLink();
    return link && link->connection != CurrentGameConnection() ? link : nullptr;
}

void SetWalkKeys(CMessageReader& reader)
{
    // All keys are read before their destination is chosen, so the reader ends at the same place
    // whichever side takes them.
    uint32_t keys[kWalkKeySlots];
    for (uint32_t& key : keys)
        key = reader.UInt32();
    if (CShardLink* link = SecondaryLink()) {
        for (int i = 0; i < kWalkKeySlots; ++i)
            link->walkKeys[i] = keys[i];
        return;
    }
    if (CPlayerMobile* player = GetPlayer())
        for (int i = 0; i < kWalkKeySlots; ++i)
            player->SetWalkKey(keys[i], i);
}

// A single new key goes to the player if there is one. Before that it waits in the link's first
// zero slot, zero meaning free: with slots 7, 9, 0, 0, 0 it lands at index 2. When no slot is zero
// the key is dropped.
void AddWalkKey(CMessageReader& reader)
{
    const uint32_t key = reader.UInt32();
    // A key from a secondary link must not enter the player's keys, so it is read and ignored.
    if (SecondaryLink())
        return;
    if (CPlayerMobile* player = GetPlayer()) {
        player->PushWalkKey(key);
        return;
    }
    if (CShardLink* link = GetCurrentShardLink()) {
        for (uint32_t& slot : link->walkKeys) {
            if (slot == 0) {
                slot = key;
                return;
            }
        }
    }
}

// The facet is recorded for the side that sent it, but the current facet is set from the session
// in both cases. A message on a secondary link therefore leaves the shown facet at the session's
// value.
void ChangeFacet(CMessageReader& reader)
{
    const uint8_t facet = reader.Byte();
    if (CShardLink* link = SecondaryLink())
        link->facet = facet;
    else
        GetSession().facet = facet;
    SetCurrentFacet(GetSession().facet);
}

void SetTwoFacetPatchCounts(CMessageReader& reader)
{
    // On the wire the counts are grouped by kind, both statics counts and then both map counts,
    // while SetDifPatchCounts wants them grouped by facet.
    const uint32_t statics0 = reader.UInt32();
    const uint32_t statics1 = reader.UInt32();
    const uint32_t map0 = reader.UInt32();
    const uint32_t map1 = reader.UInt32();
    SetDifPatchCounts(0, statics0, map0);
    SetDifPatchCounts(1, statics1, map1);
    // Loading takes no counts of its own, so it has to come after both facets have theirs.
    LoadDifPatches();
}

void SetPerFacetPatchCounts(CMessageReader& reader)
{
    const uint32_t count = reader.UInt32();
    // Pairs past the fifth facet are read and dropped; a count past the message's end stops at it.
    for (uint32_t i = 0; i < count && !reader.HasOverrun(); ++i) {
        const uint32_t statics = reader.UInt32();
        const uint32_t map = reader.UInt32();
        // With a count of 7, pairs 0 to 4 are stored and the last two are only read. A pair cut by
        // the end of the message is not stored, so that facet keeps the counts it had.
        if (i < kFacetCount && !reader.HasOverrun())
            SetDifPatchCounts(static_cast<int>(i), statics, map);
    }
    LoadDifPatches();
}

// Maps the window kind on the wire, 1 to 12, to the gump's own type test. Another number matches
// nothing, so such a message closes no window.
bool IsWindowOfKind(const CGump* gump, uint32_t kind)
{
    switch (kind) {
    case 1:
        return gump->IsPaperdollGump();
    case 2:
        return gump->IsStatusGump();
    case 3:
        return gump->IsJournalGump();
    case 4:
        return gump->IsSkillGump();
    case 5:
        return gump->IsSpellbookGump();
    case 6:
        return gump->IsOptionsGump();
    case 7:
        return gump->IsRadarGump();
    case 8:
        return gump->IsProfileGump();
    case 9:
        return gump->IsPartyGump();
    case 10:
        return gump->IsChatConversationGump();
    case 11:
        return gump->IsShopGump();
    case 12:
        return gump->IsContainerGump();
    default:
        return false;
    }
}

// The serial a window belongs to: the serial it keeps (its owner object's, or the mobile a profile
// or a status bar follows), else its live owner object's. The address an owner left behind may
// hold another object by now, so it never decides.
uint32_t WindowSerial(const CGump* gump)
{
    if (gump->ownerSerial != 0)
        return gump->ownerSerial;
    // The cast gives null for a missing owner as well as for one that is no item, and the
    // resulting 0 never equals the nonzero serial the caller compares with.
    const auto* item = dynamic_cast<const CDynamicItem*>(gump->LiveOwner());
    return item ? item->GetSerial() : 0;
}

// A serial of 0 closes every window of the kind; another serial closes just the windows that
// belong to it. The outer loop ends after a full pass that deletes nothing.
void CloseWindowsOfKind(CMessageReader& reader)
{
    const uint32_t kind = reader.UInt32();
    const uint32_t serial = reader.UInt32();
    // Closing may close others: the scan starts again at the head after each.
    for (bool closed = true; closed;) {
        closed = false;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
            if (IsWindowOfKind(gump, kind) && (serial == 0 || WindowSerial(gump) == serial)) {
                delete gump;
                closed = true;
                // The deleted gump's next pointer may not be read any more, so the inner loop has
                // to stop here.
                break;
            }
        }
    }
}

// The type byte decides how much follows. Types 0 and 1 end after the dead flag, and higher types
// add the stat locks. The fields are read even when the mobile is unknown, but then nothing is
// applied.
void ReadExtendedStats(CMessageReader& reader)
{
    const uint8_t type = reader.Byte();
    const uint32_t serial = reader.UInt32();
    const bool dead = reader.Byte() != 0;
    auto* mobile = dynamic_cast<CMobile*>(FindObjectBySerial(serial));
    if (mobile)
        mobile->SetDeadFlag(dead);
    if (type < 2)
        return;
    const uint8_t locks = reader.Byte();
    // Two bits per stat: 0x24 gives strength 2, dexterity 1 and intelligence 0.
    const int strength = (locks >> 4) & 3, dexterity = (locks >> 2) & 3, intelligence = locks & 3;
    if (type >= 3)
        reader.Byte();
    if (type >= 4)
        reader.Byte();
    // A value of 3 in one field is no usable lock, and it makes the whole set be skipped.
    if (mobile && strength != 3 && dexterity != 3 && intelligence != 3)
        SetStatusGumpLocks(serial, strength, dexterity, intelligence);
}

void SetMovementMode(CMessageReader& reader)
{
    const uint8_t mode = reader.Byte();
    if (CPlayerMobile* player = GetPlayer())
        player->m_movementMode = mode;
}

} // namespace

void HandleExtendedMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    switch (reader.UInt16()) {
    case 0x01:
        SetWalkKeys(reader);
        break;
    case 0x02:
        AddWalkKey(reader);
        break;
    case 0x03:
        SendHelpMail(reader);
        break;
    case 0x04: {
        const uint32_t type = reader.UInt32();
        reader.UInt32();
        CloseGenericGumpsByType(type, 0);
        break;
    }
    case 0x06:
        HandlePartyCommand(reader);
        break;
    case 0x08:
        ChangeFacet(reader);
        break;
    case 0x10: {
        const uint32_t serial = reader.UInt32();
        const uint32_t revision = reader.UInt32();
        // A cut message would yield an incomplete serial or revision, so no request is made from
        // it.
        if (!reader.HasOverrun())
            RequestOutdatedPropertyList(serial, revision, 0);
        break;
    }
    case 0x11:
        SetTwoFacetPatchCounts(reader);
        break;
    case 0x14:
        DecodePopupMenuMessage(reader);
        break;
    case 0x16:
        CloseWindowsOfKind(reader);
        break;
    case 0x17:
        HandleHelpCommand(reader);
        break;
    case 0x18:
        SetPerFacetPatchCounts(reader);
        break;
    case 0x19:
        ReadExtendedStats(reader);
        break;
    case 0x1B:
        HandleSpellbookContentMessage(reader);
        break;
    case 0x1D:
        HandleHouseDesignRevision(reader);
        break;
    case 0x20:
        HandleHouseCustomisation(reader);
        break;
    case 0x21:
        ClearActiveAbility();
        break;
    case 0x22:
        ShowDamageNumberFromInfo(reader);
        break;
    case 0x25:
        HandleSpellMarkMessage(reader);
        break;
    case 0x26:
        SetMovementMode(reader);
        break;
    case 0x2A: {
        // Read into a local first because C++ does not fix the order in which arguments are
        // evaluated; two reads inside the call could swap the bytes.
        const uint8_t gender = reader.Byte();
        OpenRaceChangeRequest(gender, reader.Byte());
        break;
    }
    // 0x27 and 0x29 (the character report) change nothing; other sub-commands are ignored.
    default:
        break;
    }
}

void RegisterExtendedMessageHandler() { RegisterMessageHandler(0xBF, HandleExtendedMessage); }
