/*
 * Applies messages about mobiles to client state and to the gumps that show it.
 * RegisterMobileAttributeHandlers binds each handler to its message id, and each handler reads its
 * fields in wire order through its own reader. The hits, mana and stamina handlers find the mobile
 * by serial, drop the message when there is none, pass hits on to the target windows, then store
 * each pair in the mobile and in its first top-level status bar, which is redrawn last. The fight,
 * death and group handlers stay off that path and act on a stored serial, on gumps and texts, and
 * on overhead notices.
 */
#include "net/mobile_attribute_messages.h"

#include "app/session.h"
#include "app/session_commands.h"
#include "audio/music_requests.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/reticle_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/object_updates.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The enumerators index kPairPlaces, so their order must match its rows.
enum class Pair { kHits, kMana, kStamina };

CMobile* FindMobile(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    // A serial can also name an object that is not a mobile, so the type is checked before the
    // downcast; both failures come back as null.
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

// The first top-level bar of the mobile, found by serial: a bar whose mobile was deleted still
// holds its address, which the next mobile may have taken.
CStatusGump* FirstStatusGumpOf(const CMobile* mobile)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsStatusGump() && gump->ownerSerial == mobile->GetSerial())
            return static_cast<CStatusGump*>(gump);
    return nullptr;
}

// The hit points go to the target windows of the serial: the target status bar, the reticle and
// every top-level target gump.
void ShowHitsInTargetWindows(uint32_t serial, uint16_t hits, uint16_t maximum)
{
    if (CTargetStatusGump* target = GetTargetStatusGump(); target && IsValidGump(target) && target->serial == serial) {
        target->hits = hits;
        target->hitsMax = maximum;
        target->Redraw();
    }
    ShowHitsOnReticle(serial, hits, maximum);
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsTargetGump() && gump->ownerSerial == serial) {
            auto* target = static_cast<CTargetGump*>(gump);
            target->hits = hits;
            target->hitsMax = maximum;
        }
}

// Where each pair is kept: in the mobile and in a bar's record, current value then maximum.
struct PairPlace {
    uint16_t CMobile::*value;
    uint16_t CMobile::*maximum;
    uint16_t StatusRecord::*shownValue;
    uint16_t StatusRecord::*shownMaximum;
};

// One row for each Pair enumerator, in the same order: Pair::kMana is 1 and picks the second row.
constexpr PairPlace kPairPlaces[] = {
    { &CMobile::m_hits, &CMobile::m_hitsMax, &StatusRecord::hits, &StatusRecord::hitsMax },
    { &CMobile::m_mana, &CMobile::m_manaMax, &StatusRecord::mana, &StatusRecord::manaMax },
    { &CMobile::m_stamina, &CMobile::m_staminaMax, &StatusRecord::stamina, &StatusRecord::staminaMax },
};

// Takes the maximum before the value, as the messages carry them, while ShowHitsInTargetWindows
// takes the value first. Both are uint16_t, so swapped arguments would still compile. A null
// record means no bar is open, and then just the mobile is updated.
void StorePair(CMobile* mobile, StatusRecord* record, Pair pair, uint16_t maximum, uint16_t value)
{
    const PairPlace& place = kPairPlaces[static_cast<int>(pair)];
    mobile->*place.value = value;
    mobile->*place.maximum = maximum;
    if (record) {
        record->*place.shownValue = value;
        record->*place.shownMaximum = maximum;
    }
}

// One pair of 0xA1-0xA3: u32 serial, u16 maximum, u16 value.
void HandlePairUpdate(std::span<const uint8_t> message, Pair pair)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t maximum = reader.UInt16();
    const uint16_t value = reader.UInt16();
    CMobile* mobile = FindMobile(serial);
    if (!mobile)
        return;
    // Of the three pairs, only hits are shown in the target windows; mana and stamina go straight
    // to the store.
    if (pair == Pair::kHits)
        ShowHitsInTargetWindows(serial, value, maximum);
    CStatusGump* bar = FirstStatusGumpOf(mobile);
    StorePair(mobile, bar ? &bar->record : nullptr, pair, maximum, value);
    if (bar)
        bar->Redraw();
}

} // namespace

void HandleMobileAttributesMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    // Declarators are initialised from left to right, so the maximum is read before the value:
    // words 100 then 50 give hitsMax 100 and hits 50.
    const uint16_t hitsMax = reader.UInt16(), hits = reader.UInt16();
    const uint16_t manaMax = reader.UInt16(), mana = reader.UInt16();
    const uint16_t staminaMax = reader.UInt16(), stamina = reader.UInt16();
    CMobile* mobile = FindMobile(serial);
    if (!mobile)
        return;
    ShowHitsInTargetWindows(serial, hits, hitsMax);
    CStatusGump* bar = FirstStatusGumpOf(mobile);
    // The bar is looked up once and its record shared by the three stores, so a single redraw
    // shows all the new pairs together.
    StatusRecord* record = bar ? &bar->record : nullptr;
    StorePair(mobile, record, Pair::kHits, hitsMax, hits);
    StorePair(mobile, record, Pair::kMana, manaMax, mana);
    StorePair(mobile, record, Pair::kStamina, staminaMax, stamina);
    if (bar)
        bar->Redraw();
}

void HandleHitsUpdateMessage(std::span<const uint8_t> message) { HandlePairUpdate(message, Pair::kHits); }
void HandleManaUpdateMessage(std::span<const uint8_t> message) { HandlePairUpdate(message, Pair::kMana); }
void HandleStaminaUpdateMessage(std::span<const uint8_t> message) { HandlePairUpdate(message, Pair::kStamina); }

void HandleFightOccurringMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    // This byte and the serial after it are read just to move the reader on to the defender's
    // serial.
    reader.Byte();
    reader.UInt32(); // the attacker is not used
    LastSwingDefenderSerial() = reader.UInt32();
}

void HandleDeathStatusMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t action = reader.Byte();
    CloseAllClosableGumps();
    // Bound by reference, so the null written below clears the shared pointer itself and no
    // deleted gump stays reachable through it.
    CGump*& modal = ModalGump();
    // Action 1 ends here, after the closable gumps and the modal one are gone. Any other value
    // also drops the dragged gump, starts the fade counter, clears the texts, changes the music
    // and leaves war mode.
    if (action == 1) {
        if (modal && IsValidGump(modal))
            delete modal;
        modal = nullptr;
        return;
    }
    if (CDragGump* drag = GetDragGump(); drag && IsValidGump(drag))
        delete drag;
    if (modal && IsValidGump(modal))
        delete modal;
    modal = nullptr;
    DeathFadeCounter() = 1;
    for (CDynamicItem* object = GetWorldLists().worldHead; object; object = object->m_worldNext)
        DeleteOverheadTexts(object);
    DeleteSystemLineTexts();
    PlayMusic(42, 1, 1);
    // War mode is switched off only when the player exists and is in it, so no needless request is
    // made.
    if (const CPlayerMobile* player = GetPlayer(); player && player->m_warMode)
        SetWarMode(0);
}

void HandleGroupNoticeMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t first = reader.UInt32();
    const uint32_t second = reader.UInt32();
    CPlayerMobile* player = GetPlayer();
    const char* text = nullptr;
    CStaticItem* over = nullptr;
    // With first 0, second is a code: 0 gives "Illegal group." and 1 gives "Removed from group.",
    // both over the player. With first equal to the player's serial, second is instead the serial
    // of the object that gets "Now grouped."
    if (first == 0 && (second == 0 || second == 1)) {
        text = second == 0 ? "Illegal group." : "Removed from group.";
        over = player;
    } else if (player && first == player->GetSerial()) {
        text = "Now grouped.";
        over = FindObjectBySerial(second);
    }
    // Other combinations leave text null, and a missing player or unknown serial leaves over null;
    // either way nothing is shown.
    if (text && over)
        over->AddOverheadText(text, 0, 3, nullptr, 0);
}

// RegisterMessageHandler refuses an id without a dispatch case by returning false, which is not
// looked at here, so an id added to this list also needs its entry in kCaseIds.
void RegisterMobileAttributeHandlers()
{
    RegisterMessageHandler(0x2C, HandleDeathStatusMessage);
    RegisterMessageHandler(0x2D, HandleMobileAttributesMessage);
    RegisterMessageHandler(0x2F, HandleFightOccurringMessage);
    RegisterMessageHandler(0x39, HandleGroupNoticeMessage);
    RegisterMessageHandler(0xA1, HandleHitsUpdateMessage);
    RegisterMessageHandler(0xA2, HandleManaUpdateMessage);
    RegisterMessageHandler(0xA3, HandleStaminaUpdateMessage);
}
