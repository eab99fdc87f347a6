#include "net/container_messages.h"

#include <cstdio>
#include <new>

#include "app/report.h"
#include "comms/system_messages.h"
#include "gump/drag_gump.h"
#include "gump/gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/item_queries.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_window_hooks.h"

namespace {

bool g_batch = false;

constexpr uint32_t kNoObject = 0xFFFFFFFF;
constexpr int kSpellbookArt = 0xFFFF;
constexpr int kContentsRecordSize = 19;

CContainerItem* AsContainer(CDynamicItem* object)
{
    return object && object->HasCellShift() ? static_cast<CContainerItem*>(object) : nullptr;
}

bool IsReopening()
{
    const auto& reopening = GetWorldWindowHooks().isReopeningContainers;
    return reopening && reopening();
}

void QueueReopen(uint32_t serial, CGump* container, CGump* spellbook)
{
    if (const auto& queue = GetWorldWindowHooks().queueContainerReopen)
        queue(serial, container, spellbook);
}

CGump* CreateGump(CWorldObject* object, int artId, bool asContainer)
{
    const auto& create = GetWorldWindowHooks().createGumpByArtId;
    return create ? create(object, artId, asContainer) : nullptr;
}

// The fields of one contained object, in the order 0x25 and the 0x3C records share.
ContainerRecord ReadContainerRecord(CMessageReader& reader)
{
    ContainerRecord r;
    r.serial = reader.UInt32();
    r.graphic = reader.UInt16();
    r.graphicOffset = static_cast<int8_t>(reader.Byte());
    r.amount = reader.UInt16();
    r.x = static_cast<int16_t>(reader.UInt16());
    r.y = static_cast<int16_t>(reader.UInt16());
    r.containerSerial = reader.UInt32();
    r.hue = reader.UInt16();
    return r;
}

// The lifted item made again from the drag record, by the class rule of its graphic.
CDynamicItem* RebuildLiftedItem(const DragRecord& drag)
{
    CDynamicItem* item = nullptr;
    if (drag.graphic == kCorpseGraphic)
        item = new (std::nothrow) CCorpseItem(drag.serial, drag.graphic);
    else if (GetStaticTileFlags(drag.graphic) & kTileFlagMap)
        item = new (std::nothrow) CMapItem(drag.serial, drag.graphic, drag.graphicOffset, true);
    else
        item = CreateServerObject(drag.serial, drag.graphic, drag.graphicOffset, true);
    if (!item)
        return nullptr;
    item->m_graphicOffset = drag.graphicOffset;
    item->m_hue = drag.hue;
    item->m_displayHue = drag.displayHue;
    item->m_flags = drag.flags;
    item->m_amount = drag.amount;
    return item;
}

// Puts the rebuilt item back where it was lifted from: worn, in its container, or on the ground.
// A wearer or container that has gone meanwhile has no place for it, so it is dropped.
void ReturnLiftedItem(CDynamicItem* item, const DragRecord& drag)
{
    if (drag.wearerSerial != 0) {
        CDynamicItem* found = FindObjectBySerial(drag.wearerSerial);
        if (found && found->IsMobile()) {
            auto* wearer = static_cast<CMobile*>(found);
            const bool placed = wearer->m_placed != 0;
            if (placed)
                wearer->RemoveFromGrid();
            const bool worn = item->AttachToLayer(wearer, drag.layer);
            if (placed)
                wearer->PlaceInGrid();
            if (worn)
                return;
        }
    } else if (drag.containerSerial != 0) {
        if (CContainerItem* container = AsContainer(FindObjectBySerial(drag.containerSerial))) {
            item->AddToContainer(container, drag.x, drag.y, drag.z);
            return;
        }
    } else {
        item->PlaceAt(drag.x, drag.y, drag.z);
        return;
    }
    ReportError("Lift refused: 0x%08X has no place to return to\n", drag.serial);
    item->Destroy();
}

const char* LiftRejectText(int reason)
{
    switch (reason) {
    case 0:
        return "You can not pick that up.";
    case 1:
        return "That is too far away.";
    case 2:
        return "That is out of sight.";
    case 3:
        return "That item does not belong to you.  You'll have to steal it.";
    case 4:
        return "You are already holding an item.";
    default:
        return nullptr;
    }
}

// The server has answered the lift: nothing is in hand and nothing is left to give back.
void EndLift()
{
    DragRecord& drag = GetDragRecord();
    drag.dragging = false;
    drag.awaitingAnswer = false;
}

} // namespace

bool IsContainerBatchActive() { return g_batch; }

// 0x24: u32 serial (0xFFFFFFFF: no object); u16 gump art id (0xFFFF: spellbook).
void HandleOpenContainerMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const int artId = reader.UInt16();
    if (serial == kNoObject) {
        CGump* gump = CreateGump(nullptr, artId, false);
        if (gump && IsReopening())
            QueueReopen(serial, gump, nullptr);
        return;
    }
    CDynamicItem* object = FindObjectBySerial(serial);
    if (artId == kSpellbookArt) {
        if (!object)
            return;
        const auto& open = GetWorldWindowHooks().openSpellbookGump;
        CGump* gump = open ? open(object) : nullptr;
        if (gump && IsReopening())
            QueueReopen(serial, nullptr, gump);
        return;
    }
    CGump* result = nullptr;
    if (artId == 10 || artId == 48)
        result = CreateGump(object, artId, false);
    if (artId == 5010 || artId == 5011) {
        if (serial == 1) {
            CreateGump(object, artId, false);
        } else if (serial == 0) {
            if (const auto& remove = GetWorldWindowHooks().deleteRadarGump)
                remove();
        }
    }
    if (artId == 500 || artId == 501)
        result = CreateGump(object, artId, false);
    else if (AsContainer(object))
        result = CreateGump(object, artId, true);
    // The radar keeps no saved position.
    if (result && artId != 5010 && artId != 5011 && IsReopening())
        QueueReopen(serial, result, nullptr);
}

// 0x25: u32 item serial; u16 graphic; byte graphic offset; u16 amount; u16 x; u16 y; u32 container
// serial; u16 hue.
void HandleContainerItemMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    g_batch = false;
    const ContainerRecord record = ReadContainerRecord(reader);
    if (const char* refusal = AddObjectToContainer(record))
        ReportError("Container item (0x25): 0x%08X refused for container 0x%08X, as %s\n", record.serial,
            record.containerSerial, refusal);
}

// 0x3C (var): u16 count; count records laid out as the fields of 0x25. What is wrong with the message goes in
// one line at the end, however many records it concerns.
void HandleContainerContentsMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const int announced = reader.UInt16();
    const int whole = static_cast<int>(reader.GetRemaining() / kContentsRecordSize);
    const int count = announced > whole ? whole : announced;
    int refused = 0;
    ContainerRecord first;
    const char* reason = nullptr;
    uint32_t lastContainer = 0;
    g_batch = count > 0;
    for (int i = 0; i < count; ++i) {
        const ContainerRecord record = ReadContainerRecord(reader);
        if (i == 0) {
            // The new contents replace the old: the first record's container is emptied first.
            if (CContainerItem* container = AsContainer(FindObjectBySerial(record.containerSerial))) {
                if (container->m_parent && container->m_parent->IsMobile()) {
                    if (const auto& deleteShop = GetWorldWindowHooks().deleteShopGumpOf)
                        deleteShop(static_cast<CMobile*>(container->m_parent));
                }
                DeleteAllContents(container);
            }
        }
        if (const char* refusal = AddObjectToContainer(record); refusal && refused++ == 0) {
            first = record;
            reason = refusal;
        }
        lastContainer = record.containerSerial;
    }
    g_batch = false;

    if (announced > whole || refused > 0) {
        char refusals[160] = "";
        if (refused > 0)
            std::snprintf(refusals, sizeof refusals,
                "%d records refused, the first (0x%08X for container 0x%08X) as %s", refused, first.serial,
                first.containerSerial, reason);
        if (announced > whole)
            ReportError("Container contents (0x3C): %d records announced, %d in the message%s%s\n", announced, whole,
                refused > 0 ? "; " : "", refusals);
        else
            ReportError("Container contents (0x3C): %s\n", refusals);
    }
    if (count == 0)
        return;
    CContainerItem* last = AsContainer(FindObjectBySerial(lastContainer));
    if (last && last->m_openGump) {
        if (const auto& redraw = GetWorldWindowHooks().redrawContainerWindow)
            redraw(last);
    }
}

// 0x27: byte reason.
void HandleLiftRejectMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const int reason = reader.Byte();
    DragRecord& drag = GetDragRecord();
    // Only a lift the server has not answered yet has an item to give back, whether the picture is
    // still in hand or was dropped meanwhile; a refusal without one makes nothing up.
    if (reason != 5 && drag.awaitingAnswer) {
        if (CDynamicItem* item = RebuildLiftedItem(drag))
            ReturnLiftedItem(item, drag);
        else
            ReportError("Lift refused: 0x%08X could not be made again\n", drag.serial);
    }
    delete GetDragGump();
    drag.gump = nullptr;
    EndLift();
    if (const char* text = LiftRejectText(reason))
        ShowSystemMessage(0, 3, text);
}

// 0x28: two u16 values, not used.
void HandleDragCancelMessage(std::span<const uint8_t> /*message*/) { EndLift(); }

// 0x29: the id alone.
void HandleDropAcceptedMessage(std::span<const uint8_t> /*message*/) { EndLift(); }

void RegisterContainerHandlers()
{
    RegisterMessageHandler(0x24, HandleOpenContainerMessage);
    RegisterMessageHandler(0x25, HandleContainerItemMessage);
    RegisterMessageHandler(0x3C, HandleContainerContentsMessage);
    RegisterMessageHandler(0x27, HandleLiftRejectMessage);
    RegisterMessageHandler(0x28, HandleDragCancelMessage);
    RegisterMessageHandler(0x29, HandleDropAcceptedMessage);
}
