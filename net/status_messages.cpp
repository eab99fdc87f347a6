/*
 * Reads one status message into the shared status record and passes the result on to whatever
 * shows that mobile. The version byte decides how many fields follow the hits; fields a layout
 * lacks get fixed or computed values, so nothing from the previous message's mobile is left in
 * them. The record has to be complete before the later steps, as the party list, target gumps,
 * status bars and shop gumps are filled from it. A serial that is not in the world still updates
 * the record and the bars.
 */
#include "net/status_messages.h"

#include <cstdio>
#include <cstring>

#include "app/options.h"
#include "app/session.h"
#include "comms/system_messages.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/reticle_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "gumps/character/status_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The player's stat against the value the player object holds: a change shows its notice (unless
// the old value is not known yet), then the new value is kept.
void NoteStatChange(int32_t& stored, uint16_t value, const char* stat, bool notices)
{
    // A stored -1 means no value has arrived yet, so the first status message gives no notice.
    // Going from 50 to 47 reports a change of -3 and a new value of 47.
    if (notices && stored != -1 && stored != value) {
        char line[128];
        std::snprintf(line, sizeof line, "Your %s has changed by %d.  It is now %d.", stat,
            static_cast<int>(value) - stored, static_cast<int>(value));
        ShowSystemMessage(368, 3, line);
    }
    // Stored even when notices are off, so that switching them on later does not report changes
    // that came before.
    stored = value;
}

} // namespace

void HandleMobileStatusMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    // This is a reference to the shared record, so each assignment below changes it at once,
    // whichever mobile the message is about.
    StatusRecord& r = GetStatusRecord();
    const uint32_t serial = reader.UInt32();
    const std::span<const uint8_t> name = reader.ReadBytes(sizeof r.name);
    // Clearing the whole field first removes the rest of a longer earlier name and leaves the NUL
    // that ends the new one.
    std::memset(r.name, 0, sizeof r.name);
    // At most 29 characters, ended at the first NUL.
    for (size_t i = 0; i < name.size() && i + 1 < sizeof r.name && name[i] != 0; ++i)
        r.name[i] = static_cast<char>(name[i]);
    r.hits = reader.UInt16();
    r.hitsMax = reader.UInt16();
    const uint8_t renamable = reader.Byte();
    // Each higher version adds fields, but not always at the end, so the reads below must stay in
    // their order.
    const uint8_t version = reader.Byte();

    // The gump must still be valid and show this same mobile; otherwise another mobile's name and
    // hits would be overwritten.
    if (CTargetStatusGump* target = GetTargetStatusGump(); target && IsValidGump(target) && target->serial == serial) {
        std::memcpy(target->name, r.name, sizeof target->name);
        target->hits = r.hits;
        target->hitsMax = r.hitsMax;
        target->Redraw();
    }
    ShowHitsOnReticle(serial, r.hits, r.hitsMax);

    CDynamicItem* object = FindObjectBySerial(serial);
    // Null when the serial is unknown or belongs to something that is not a mobile. Each later use
    // tests it.
    CMobile* mobile = object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
    CPlayerMobile* player = GetPlayer();
    // True only with a player object present, which is why the isPlayer branches use player
    // without another test.
    const bool isPlayer = player && serial == player->GetSerial();

    if (version == 0) {
        // Everything after the hits is unknown for this layout.
        const StatusRecord kept = r;
        r = StatusRecord {};
        r.dragMobile = kept.dragMobile;
        r.dragBar = kept.dragBar;
        std::memcpy(r.name, kept.name, sizeof r.name);
        r.hits = kept.hits;
        r.hitsMax = kept.hitsMax;
        r.followersMax = 5;
    } else {
        r.female = reader.Byte();
        r.strength = reader.UInt16();
        r.dexterity = reader.UInt16();
        r.intelligence = reader.UInt16();
        // Must come after the three reads, and compares with the values kept in the player object
        // because the shared record may have held another mobile's.
        if (isPlayer) {
            const bool notices = GetOptions().statReport;
            NoteStatChange(player->m_lastStrength, r.strength, "strength", notices);
            NoteStatChange(player->m_lastDexterity, r.dexterity, "dexterity", notices);
            NoteStatChange(player->m_lastIntelligence, r.intelligence, "intelligence", notices);
        }
        r.stamina = reader.UInt16();
        r.staminaMax = reader.UInt16();
        r.mana = reader.UInt16();
        r.manaMax = reader.UInt16();
        r.gold = reader.UInt32();
        r.armour = reader.UInt16();
        r.weight = reader.UInt16();
        // Layouts before 5 carry no race: 0, the plain human figure.
        uint8_t race = 0;
        // The version 5 fields stand in the middle of the layout, before the stat cap of version
        // 2. Moving this block down would shift every later read.
        if (version >= 5) {
            r.weightMax = reader.UInt16();
            race = reader.Byte();
        } else {
            // Integer arithmetic: a strength of 25 gives 175 / 2 = 87, plus 40 makes 127.
            r.weightMax = static_cast<uint16_t>(r.strength * 7 / 2 + 40);
        }
        if (mobile)
            mobile->m_race = race;
        r.statCap = version >= 2 ? reader.UInt16() : 225;
        if (version >= 3) {
            r.followers = reader.Byte();
            r.followersMax = reader.Byte();
        } else {
            r.followers = 0;
            r.followersMax = 5;
        }
        if (version >= 4) {
            // The cast makes these values signed, so they can be negative: 0xFFF6 becomes -10.
            r.fire = static_cast<int16_t>(reader.UInt16());
            r.cold = static_cast<int16_t>(reader.UInt16());
            r.poison = static_cast<int16_t>(reader.UInt16());
            r.energy = static_cast<int16_t>(reader.UInt16());
            r.luck = static_cast<int16_t>(reader.UInt16());
            r.damageMin = reader.UInt16();
            r.damageMax = reader.UInt16();
            r.tithing = reader.UInt32();
            if (isPlayer) {
                // Stored before the redraw, so that the spellbook gumps find the new value.
                player->m_tithingPoints = static_cast<int32_t>(r.tithing);
                RedrawSpellbookGumpsOfKind(3);
            }
        } else {
            // Zeroed because the shared record may still hold these values from a mobile sent with
            // a longer layout.
            r.fire = r.cold = r.poison = r.energy = r.luck = 0;
            r.damageMin = r.damageMax = 0;
            r.tithing = 0;
        }
        if (mobile) {
            mobile->m_hits = r.hits;
            mobile->m_hitsMax = r.hitsMax;
            mobile->m_stamina = r.stamina;
            mobile->m_staminaMax = r.staminaMax;
            mobile->m_mana = r.mana;
            mobile->m_manaMax = r.manaMax;
        }
    }

    // Serial 0 names no mobile, so it must not match a member entry whose serial is 0.
    if (serial != 0)
        for (CPartyMembers::Member& member : GetPartyMembers().members)
            if (member.serial == serial) {
                // snprintf cuts the name to the member's array and always ends it with a NUL.
                std::snprintf(member.name.data(), member.name.size(), "%s", r.name);
                break;
            }

    // Target gumps of a mobile that is gone close; the walk survives the deletions.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (!gump->IsTargetGump() || gump->ownerSerial != serial)
            return;
        // The gump is gone after the delete, so the callback has to return without touching it
        // again.
        if (!mobile) {
            delete gump;
            return;
        }
        auto* target = static_cast<CTargetGump*>(gump);
        target->hits = r.hits;
        target->hitsMax = r.hitsMax;
    });

    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (!gump->IsStatusGump() || gump->ownerSerial != serial)
            return;
        auto* bar = static_cast<CStatusGump*>(gump);
        // The bar takes the whole record, so this walk has to come after all the version branches.
        bar->record = r;
        bar->renamable = renamable != 0;
        if (bar->renamable)
            bar->StartRename();
        bar->Redraw();
    });
    if (isPlayer)
        ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
            if (gump->IsShopGump())
                static_cast<CShopGump*>(gump)->SetPlayerGold(r.gold);
        });
}

void RegisterStatusHandlers() { RegisterMessageHandler(0x11, HandleMobileStatusMessage); }
