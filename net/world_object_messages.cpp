/*
 * Turns server messages about world objects into changes to the client's object store: items and
 * mobiles appear, move, get dressed, get marked or are deleted, and the player is placed. A
 * handler reads its fields in wire order, looks the object up by serial and then edits it directly
 * or passes an update record to UpdateWorldObject. The player takes its own path: the moving and
 * incoming messages change its look but not its coordinates, which PlacePlayer sets. Code that
 * edits a placed mobile's look, position or layers takes it out of the draw grid first and files
 * it again afterwards. The plain and extended forms of a message share one function, told apart by
 * a bool.
 */
#include "net/world_object_messages.h"

#include <array>

#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "data/map_view.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/status_gump.h"
#include "net/connection_registry.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "render/world_object.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/overhead_texts.h"
#include "world/target_lists.h"
#include "world/weather/weather.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

CMobile* AsMobile(CDynamicItem* object)
{
    // The downcast relies on IsMobile(); null and non-mobile objects both give null, so callers
    // can pass a lookup result straight in.
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

// Every top-level status gump of the player, all four parts.
void RedrawPlayerStatusGumps()
{
    const uint32_t serial = GetSession().playerSerial;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (auto* status = dynamic_cast<CStatusGump*>(gump); status && status->ownerSerial == serial)
            status->Redraw(1, 1, 1, 1);
    }
}

// The player's own part of a move or description: the whole look (0x77, 0x78) or the flags only
// (0xD2, 0xD3), taken out of the draw grid and filed again.
void UpdatePlayerLook(CPlayerMobile* player, bool wholeLook, uint16_t body, uint16_t hue, uint8_t flags)
{
    // Only a player that was in the grid goes back into it, so a look update never places one that
    // was not there.
    const bool placed = player->m_placed != 0;
    if (placed)
        player->RemoveFromGrid();
    // Kept so that the status gumps are redrawn only when the flags really change, not on every
    // message.
    const uint8_t oldFlags = player->m_flags;
    player->m_flags = flags;
    if (wholeLook) {
        player->m_graphic = body;
        player->m_graphicOffset = 0;
        player->SetHue(hue); // normalised, with the display hue; the art graphic stays
    }
    if (placed)
        player->PlaceInGrid();
    if (oldFlags != flags)
        RedrawPlayerStatusGumps();
}

// The 16 bytes shared by the moving and incoming messages, in wire order. The coordinates are
// signed: an x of 0xFFFF becomes -1 and a z byte of 0xFB becomes -5.
struct MobileFields {
    uint32_t serial;
    uint16_t body;
    int16_t x;
    int16_t y;
    int8_t z;
    uint8_t direction;
    uint16_t hue;
    uint8_t flags;
    uint8_t notoriety;
};

// The fields both mobile messages start with: serial, body, x, y, z, direction, hue, flags, notoriety.
MobileFields ReadMobileFields(CMessageReader& reader)
{
    // The reads must stay separate statements in this order, as each one advances the reader. A
    // message cut short leaves zeros in the remaining fields.
    MobileFields f {};
    f.serial = reader.UInt32();
    f.body = reader.UInt16();
    f.x = static_cast<int16_t>(reader.UInt16());
    f.y = static_cast<int16_t>(reader.UInt16());
    f.z = static_cast<int8_t>(reader.Byte());
    f.direction = reader.Byte();
    f.hue = reader.UInt16();
    f.flags = reader.Byte();
    f.notoriety = reader.Byte();
    return f;
}

// Shared by 0x77 and 0xD2. For the player only the look or flags are used; the position and
// direction in the message are ignored. The extended form differs only for the player, whose body
// and hue it leaves alone.
void HandleMobileMoving(std::span<const uint8_t> message, bool extended)
{
    CMessageReader reader(message);
    const MobileFields f = ReadMobileFields(reader);

    CDynamicItem* object = FindObjectBySerial(f.serial);
    if (!object)
        return; // these messages never create a mobile
    if (CMobile* mobile = AsMobile(object))
        mobile->SetNotoriety(f.notoriety);
    if (object != GetPlayer()) {
        // A mobile that is worn (a mount) or held in a container stays with its parent: filing it
        // in the grid as well would put it in two places.
        if (!object->m_parent) {
            object->m_offWorld = 0;
            object->PlaceInGrid();
        }
        // Positional initialisation: the order must match UpdateRecord. The two zeros fill the
        // graphic offset and the amount, which these messages do not carry.
        UpdateWorldObject({ f.serial, f.body, 0, 0, f.x, f.y, f.z, f.direction, f.hue, f.flags });
        return;
    }
    UpdatePlayerLook(GetPlayer(), !extended, f.body, f.hue, f.flags);
}

// Why an object cannot be worn on that layer, or null when it can. Checked before the object is
// taken out of the world, so that a refused record leaves it where it was.
const char* WornItemRefusal(const CMobile* wearer, uint32_t serial, uint8_t layer)
{
    const CPlayerMobile* player = GetPlayer();
    // The player is refused whoever the wearer is, so a bad record can never hang the player's own
    // object on another mobile.
    if (serial == wearer->GetSerial() || (player && serial == player->GetSerial()))
        return "a mobile of the message cannot be worn";
    // The layer comes straight from the message and later selects a slot on the wearer, so it must
    // be below kLayerCount.
    if (layer >= kLayerCount)
        return "its layer is past the layer table";
    const CDynamicItem* existing = FindObjectBySerial(serial);
    // Attaching an object to something inside it would close the parent chain into a loop. An
    // unknown serial cannot hold anything, so it passes.
    if (existing && (existing == wearer || IsContainedIn(wearer, existing)))
        return "it holds its own wearer";
    return nullptr;
}

// A worn item of a record: the known object reused (leaving the world, its graphic kept) or a new
// one of the graphic's class. Null when it could not be made.
CDynamicItem* TakeWornItem(uint32_t serial, uint16_t graphic, int graphicOffset)
{
    if (CDynamicItem* existing = FindObjectBySerial(serial)) {
        // The object must leave its present place before the caller attaches it to a layer, or it
        // would be in two places at once.
        existing->RemoveFromWorld();
        return existing;
    }
    return CreateServerObject(serial, graphic, graphicOffset, true);
}

// Shared by 0x78 and 0xD3. The mobile is created or updated first, then dressed while out of the
// grid, then filed again; last come the mount state and the requests to the server. Unlike the
// moving messages, this one can introduce a mobile that was unknown.
void HandleMobileIncoming(std::span<const uint8_t> message, bool extended)
{
    CMessageReader reader(message);
    const MobileFields f = ReadMobileFields(reader);
    if (extended) {
        // The extended form has three more 16-bit values here. They are not used, but must be read
        // or the equipment records would start 6 bytes too early.
        reader.UInt16();
        reader.UInt16();
        reader.UInt16();
    }

    // Must be asked before the update below, which can create the object; the name request at the
    // end depends on it.
    const bool wasKnown = FindObjectBySerial(f.serial) != nullptr;
    CPlayerMobile* player = GetPlayer();
    if (player && f.serial == player->GetSerial())
        UpdatePlayerLook(player, !extended, f.body, f.hue, f.flags);
    else
        UpdateWorldObject({ f.serial, f.body, 0, 0, f.x, f.y, f.z, f.direction, f.hue, f.flags });

    // Looked up again because the update may just have made the object. It is null when the serial
    // belongs to something that is not a mobile; the records are then read without effect.
    CMobile* mobile = AsMobile(FindObjectBySerial(f.serial));
    if (mobile) {
        mobile->StopAnimationNow();
        mobile->RemoveFromGrid();
        mobile->SetNotoriety(f.notoriety);
    }

    // Equipment records until a serial of 0 (or the end of the message). Records that cannot be worn are
    // dropped, and the message reports them in one line however many there are.
    int dropped = 0;
    uint32_t firstDropped = 0;
    const char* firstReason = nullptr;
    for (;;) {
        const uint32_t serial = reader.UInt32();
        if (serial == 0)
            break;
        uint16_t graphic = reader.UInt16();
        const uint8_t layer = reader.Byte();
        uint16_t hue = 0;
        // The top bit says that a hue follows. A graphic of 0x9F40 means graphic 0x1F40 plus a
        // 16-bit hue; 0x1F40 alone has no hue field and the item gets hue 0.
        if (graphic & 0x8000) {
            graphic &= 0x7FFF;
            hue = reader.UInt16();
        }
        if (!mobile)
            continue; // read and dropped
        const char* refusal = WornItemRefusal(mobile, serial, layer);
        // TakeWornItem runs only when nothing was refused, because it already removes a known
        // object from the world.
        CDynamicItem* item = refusal ? nullptr : TakeWornItem(serial, graphic, 0);
        if (!item) {
            // Only the first failure keeps its serial and reason; later ones just raise the count.
            // Three bad records give one line with the number 3.
            if (dropped++ == 0) {
                firstDropped = serial;
                firstReason = refusal ? refusal : "it could not be made";
            }
            continue;
        }
        item->SetHue(hue);
        item->AttachToLayer(mobile, layer);
    }
    // The count can rise only after the null check in the loop, so mobile is set whenever this is
    // true.
    if (dropped > 0)
        ReportError("Mobile 0x%08X: %d equipment records dropped, the first (0x%08X) as %s", mobile->GetSerial(),
            dropped, firstDropped, firstReason);

    if (mobile) {
        mobile->m_offWorld = 0;
        mobile->PlaceInGrid();
        // A mobile that was worn as a mount and wears no mount itself is freed.
        if (mobile->m_parent && !mobile->GetLayer(kMountLayer)) {
            // The rider is reached through m_parent, so its flag is cleared before the mobile is
            // taken away from it.
            if (CMobile* rider = AsMobile(mobile->m_parent))
                rider->m_mounted = 0;
            mobile->RemoveFromWorld();
            // The mobile goes back into the world at its own stored coordinates.
            mobile->PlaceAt(mobile->m_x, mobile->m_y, mobile->m_z);
        }
        // With a status gump open for this mobile, its values are requested again, since the
        // description just received does not carry them.
        if (CGump* gump = FindGumpForObject(mobile); gump && gump->IsStatusGump()) {
            std::array<uint8_t, 16> buffer {};
            if (BuildStatusRequestMessage(buffer, 4, gump->ownerSerial))
                SendGameMessage(buffer);
        }
    }
    // Checked whichever mobile the message was about: the one just freed above may have been the
    // player's own mount.
    if (player && !player->GetLayer(kMountLayer))
        player->m_mounted = 0;

    // Asks for the name only when the mobile has just become known, so repeated descriptions of
    // the same one send no further requests.
    if (GetOptions().showIncomingNames && !wasKnown && mobile && !(f.flags & 0x80) && f.body != 0 && mobile != player) {
        std::array<uint8_t, 8> buffer {};
        if (BuildLookAtObjectMessage(buffer, f.serial))
            SendGameMessage(buffer);
    }
}

// Shared by 0x16, which replaces the whole flag list, and 0x17, which changes only the types it
// names. A value of 0 removes its type, so the map holds nonzero values only.
void HandleMobileFlags(std::span<const uint8_t> message, bool replaceAll)
{
    CMessageReader reader(message);
    CDynamicItem* object = FindObjectBySerial(reader.UInt32());
    if (!object)
        return;
    if (replaceAll) {
        // Walks a copy, so a refresh that touched m_statusFlags could not invalidate the
        // iteration.
        for (const auto& [type, value] : std::map<uint16_t, uint8_t>(object->m_statusFlags))
            object->RefreshStatusGumps(type);
        object->m_statusFlags.clear();
    }
    const uint16_t count = reader.UInt16();
    // Each entry takes 3 bytes. The check on the remaining bytes stops a count larger than the
    // message from producing entries made of zeros, which would erase type 0.
    for (uint16_t i = 0; i < count && reader.GetRemaining() >= 3; ++i) {
        const uint16_t type = reader.UInt16();
        const uint8_t value = reader.Byte();
        if (value != 0)
            object->m_statusFlags[type] = value;
        else
            object->m_statusFlags.erase(type);
        object->RefreshStatusGumps(type);
    }
}

} // namespace

// Optional fields are announced by the high bits of the serial, graphic, x and y. Each bit must be
// tested before it is masked off, and the fields read in exactly this order, or every later field
// shifts.
void HandleWorldItemMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    UpdateRecord record;
    uint32_t serial = reader.UInt32();
    // A serial of 0xC0001234 means that an amount follows for object 0x40001234. Without the bit
    // the amount is 1.
    const bool hasAmount = (serial & 0x80000000u) != 0;
    serial &= 0x7FFFFFFFu;
    uint16_t graphic = reader.UInt16();
    if (graphic & 0x8000) {
        graphic &= 0x7FFF;
        record.graphicOffset = static_cast<int8_t>(reader.Byte());
    }
    record.amount = hasAmount ? reader.UInt16() : 1;
    uint16_t x = reader.UInt16();
    uint16_t y = reader.UInt16();
    // An x of 0x85DC gives 1500 with a direction byte to follow. A y of 0xC3E8 gives 1000 with
    // both a hue and a flags byte; y therefore keeps only 14 bits, x 15.
    const bool hasDirection = (x & 0x8000) != 0;
    const bool hasHue = (y & 0x8000) != 0;
    const bool hasFlags = (y & 0x4000) != 0;
    x &= 0x7FFF;
    y &= 0x3FFF;
    if (hasDirection)
        record.direction = reader.Byte();
    record.z = static_cast<int8_t>(reader.Byte());
    if (hasHue)
        record.hue = reader.UInt16();
    if (hasFlags)
        record.flags = reader.Byte();
    // The player is not updated as a world item, so this message can neither move it nor change
    // its look.
    if (GetPlayer() && GetPlayer()->GetSerial() == serial)
        return;
    record.serial = serial;
    record.graphic = graphic;
    record.x = static_cast<int16_t>(x);
    record.y = static_cast<int16_t>(y);
    UpdateWorldObject(record);
}

// Everything that refers to the object, such as the drag record, target gumps, target lists and
// overhead texts, is dealt with while it still exists; Destroy comes last.
void HandleDeleteObjectMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    CDynamicItem* object = FindObjectBySerial(serial);
    CPlayerMobile* player = GetPlayer();
    // The player's own object is never deleted by this message.
    if (!object || object == player)
        return;
    if (object->IsMobile() && IsInDeathLinks(0, serial))
        return; // it plays its death under its dying serial
    // The object in the player's layer 0 is the one being dragged, so the drag ends with it, along
    // with the wait for an answer.
    if (player && player->GetLayer(0) == object) {
        GetDragRecord().dragging = false;
        GetDragRecord().awaitingAnswer = false;
    }
    if (serial == GetRememberedTargetSerial()) {
        for (int kind = 1; kind <= 3; ++kind)
            CloseTargetGumpOfKind(kind);
    }
    // A negative class means the object is no target candidate, so the selection and the lists
    // need no change.
    if (ClassifyTargetCandidate(object) >= 0) {
        if (GetSelectedTargetSerial() == serial)
            ClearSelectedTarget();
        RemoveObjectFromTargetLists(object);
    }
    SaveOverheadTexts(object);
    object->Destroy();
}

// Puts the player at a given position with a given look, and resets what depended on the old
// place: the view centre, target lists, pending walk and weather. Does nothing while there is no
// player.
void PlacePlayer(const PlayerPlacement& p)
{
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    if (CDynamicItem* pack = player->GetLayer(29)) {
        if (CGump* gump = FindGumpForObject(pack))
            delete gump;
    }
    GetWalkState().blocked = false;

    // The coordinates change only while the player is out of the grid, and the draw height is
    // computed from them before it is filed again.
    player->RemoveFromGrid();
    player->m_x = p.x;
    player->m_y = p.y;
    player->m_z = p.z;
    // Keeps the low 14 bits: a body of 0x4190 is stored as 0x0190.
    player->m_graphic = p.body & 0x3FFF;
    player->m_direction = p.direction;
    player->ComputeStepDrawZ();
    player->PlaceInGrid();
    SetViewCenter(p.x, p.y, p.z, p.region);

    const uint8_t oldFlags = player->m_flags;
    player->m_flags = p.flags;
    player->SetHue(p.hue);
    // Comes after the body has changed. UpdatePlayerLook, by contrast, leaves the art graphic as
    // it is.
    player->RecomputeArtGraphic();

    RebuildTargetLists();
    RejectWalk(-1, -1, -1, -1);
    StopWeather();
    if (oldFlags != p.flags)
        RedrawPlayerStatusGumps();
    // Cleared last, after RejectWalk, so the flag ends false whatever the calls above did to the
    // walk state.
    GetWalkState().resyncSent = false;
}

// A message for any other serial is dropped before it has an effect, including the closing of the
// bank box window.
void HandlePlayerUpdateMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    if (!GetPlayer() || serial != GetPlayer()->GetSerial())
        return;
    CloseBankBoxWindow();
    PlayerPlacement p;
    p.body = reader.UInt16();
    // Not used, but it sits between body and hue and must be consumed.
    reader.Byte();
    p.hue = reader.UInt16();
    p.flags = reader.Byte();
    p.x = static_cast<int16_t>(reader.UInt16());
    p.y = static_cast<int16_t>(reader.UInt16());
    p.region = reader.UInt16();
    p.direction = reader.Byte();
    p.z = static_cast<int8_t>(reader.Byte());
    PlacePlayer(p);
}

// Handlers are registered with the message as their only argument, so these thin functions supply
// the bool that tells the two forms apart.
void HandleMobileMovingMessage(std::span<const uint8_t> message) { HandleMobileMoving(message, false); }
void HandleMobileMovingExtendedMessage(std::span<const uint8_t> message) { HandleMobileMoving(message, true); }
void HandleMobileIncomingMessage(std::span<const uint8_t> message) { HandleMobileIncoming(message, false); }
void HandleMobileIncomingExtendedMessage(std::span<const uint8_t> message) { HandleMobileIncoming(message, true); }

// Puts one item on one wearer, known or new. The message's graphic and offset are applied to a
// known item only on the player; on other mobiles it keeps the graphic it had.
void HandleWornItemMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t graphic = reader.UInt16();
    const int8_t graphicOffset = static_cast<int8_t>(reader.Byte());
    const uint8_t layer = reader.Byte();
    const uint32_t wearerSerial = reader.UInt32();
    const uint16_t hue = reader.UInt16();

    CPlayerMobile* player = GetPlayer();
    const bool onPlayer = player && wearerSerial == player->GetSerial();
    CMobile* wearer = onPlayer ? player : AsMobile(FindObjectBySerial(wearerSerial));
    if (!wearer)
        return;
    // Must precede the removal below, so that a refused item stays where it was.
    if (const char* refusal = WornItemRefusal(wearer, serial, layer)) {
        ReportError("Worn item 0x%08X on 0x%08X dropped: %s", serial, wearerSerial, refusal);
        return;
    }
    CDynamicItem* item = nullptr;
    if (CDynamicItem* existing = FindObjectBySerial(serial)) {
        existing->RemoveFromWorld();
        if (onPlayer) {
            existing->m_graphic = graphic & 0x3FFF;
            existing->m_graphicOffset = graphicOffset;
            existing->RecomputeArtGraphic();
        }
        item = existing;
    } else {
        // A new item always takes the message's graphic, but its offset counts only on the player;
        // on others it is made with 0.
        item = CreateServerObject(serial, graphic, onPlayer ? graphicOffset : 0, true);
        if (!item) {
            ReportError("Worn item 0x%08X could not be made", serial);
            return;
        }
    }
    item->SetHue(hue);
    // The layer changes while the wearer is out of the grid. A wearer that was not placed stays
    // that way.
    const bool placed = wearer->m_placed != 0;
    if (placed)
        wearer->RemoveFromGrid();
    item->AttachToLayer(wearer, layer);
    if (placed)
        wearer->PlaceInGrid();
    AddToTargetLists(item);
}

// Reads layer and serial pairs until layer 0, which is also what a read past the end gives, or
// until the record limit. When the serial is not a known corpse the pairs are read without effect.
void HandleCorpseEquipmentMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    CDynamicItem* object = FindObjectBySerial(reader.UInt32());
    auto* corpse = object && object->IsCorpse() ? static_cast<CCorpseItem*>(object) : nullptr;
    for (int i = 0; i < kCorpseEquipmentRecordLimit; ++i) {
        const uint8_t layer = reader.Byte();
        if (layer == 0)
            break;
        const uint32_t serial = reader.UInt32();
        // The table holds layers 1 to 26; a record for another layer is dropped.
        if (corpse)
            corpse->SetEquipment(layer, serial);
    }
}

// Marks are kept as serials on the current shard link, not on the objects, and an object is
// invalidated when its mark changes so that it is drawn anew. Without a link nothing happens.
void HandleObjectMarkMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const bool on = reader.Byte() != 0;
    CShardLink* link = GetCurrentShardLink();
    if (!link)
        return;
    // This serial names no object: it removes all marks at once, whatever the on byte says. The
    // objects are invalidated before the set is cleared, because the set is the only list of them;
    // serials no longer known are skipped.
    if (serial == 0xFFFFFFFFu) {
        for (uint32_t marked : link->markedSerials) {
            if (CDynamicItem* object = FindObjectBySerial(marked))
                InvalidateWorldObject(object);
        }
        link->markedSerials.clear();
        return;
    }
    CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return;
    if (on)
        link->markedSerials.insert(serial);
    else
        link->markedSerials.erase(serial);
    InvalidateWorldObject(object);
}

void HandleMobileFlagListMessage(std::span<const uint8_t> message) { HandleMobileFlags(message, true); }
void HandleMobileFlagUpdateMessage(std::span<const uint8_t> message) { HandleMobileFlags(message, false); }

// Connects each message id to its handler; until this has run, none of these handlers is
// registered by this code.
void RegisterWorldObjectHandlers()
{
    RegisterMessageHandler(0x1A, HandleWorldItemMessage);
    RegisterMessageHandler(0x1D, HandleDeleteObjectMessage);
    RegisterMessageHandler(0x20, HandlePlayerUpdateMessage);
    RegisterMessageHandler(0x77, HandleMobileMovingMessage);
    RegisterMessageHandler(0xD2, HandleMobileMovingExtendedMessage);
    RegisterMessageHandler(0x78, HandleMobileIncomingMessage);
    RegisterMessageHandler(0xD3, HandleMobileIncomingExtendedMessage);
    RegisterMessageHandler(0x2E, HandleWornItemMessage);
    RegisterMessageHandler(0x89, HandleCorpseEquipmentMessage);
    RegisterMessageHandler(0xC4, HandleObjectMarkMessage);
    RegisterMessageHandler(0x16, HandleMobileFlagListMessage);
    RegisterMessageHandler(0x17, HandleMobileFlagUpdateMessage);
}
