#include "net/movement_messages.h"

#include <vector>

#include "app/report.h"
#include "app/session_commands.h"
#include "gumps/character/status_gump.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/packet_manager.h"
#include "render/world_object.h"
#include "world/movement/path_search.h"
#include "world/movement/walk_queue.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"
#include "world/world_window_hooks.h"

namespace {

uint32_t g_attackOkSerial = 0;

// A count of records as the message states it, cut to the records it holds whole; a longer count
// is reported and the missing records are not made up.
int CountWholeRecords(const CMessageReader& reader, int count, int recordSize, const char* what)
{
    const int whole = static_cast<int>(reader.GetRemaining() / static_cast<size_t>(recordSize));
    if (count <= whole)
        return count;
    ReportError("%s: %d records announced, %d in the message\n", what, count, whole);
    return whole;
}

void ReadSerialList(std::span<const uint8_t> message, int recordSize, std::vector<uint32_t>& list, const char* what)
{
    CMessageReader reader(message);
    reader.UInt32(); // a serial the client does not use
    const int count = CountWholeRecords(reader, reader.Byte(), recordSize, what);
    list.clear();
    for (int i = 0; i < count; ++i) {
        list.push_back(reader.UInt32());
        if (recordSize > 4)
            reader.ReadBytes(static_cast<size_t>(recordSize - 4));
    }
}

// 0x6C, 0x99 and 0xB4 put the cursor into target mode for the server's request.
void EnterServerTargetMode(uint32_t cursorId, uint8_t type)
{
    TargetModeState& target = GetTargetModeState();
    EnterTargetMode();
    TargetCallback() = AnswerServerTarget;
    target.cursorId = cursorId;
    target.type = type;
}

} // namespace

// 0x15: u32 follower serial; u32 followed serial.
void HandleFollowMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t follower = reader.UInt32();
    const uint32_t followed = reader.UInt32();
    if (follower == 0 || followed == 0) {
        if (CPlayerMobile* player = GetPlayer())
            player->AddOverheadText("No longer following.", 0, 3, nullptr, 0);
        GetWalkState().confirmedOnly = false;
    }
    if (CDynamicItem* object = FindObjectBySerial(followed)) {
        object->AddOverheadText("Now following.", 0, 3, nullptr, 0);
        GetWalkState().confirmedOnly = true;
    }
}

// 0x21: byte sequence; u16 x; u16 y; byte direction; signed byte z.
void HandleWalkRejectMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const int sequence = reader.Byte();
    const int x = reader.UInt16();
    const int y = reader.UInt16();
    const int direction = reader.Byte();
    const int z = static_cast<int8_t>(reader.Byte());
    RejectWalk(sequence, x, y, z);
    if (CPlayerMobile* player = GetPlayer())
        player->m_direction = static_cast<uint8_t>(direction & 7);
}

// 0x22: byte sequence; signed byte notoriety of the player.
void HandleWalkAckMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const int sequence = reader.Byte();
    const int notoriety = static_cast<int8_t>(reader.Byte());
    if (CPlayerMobile* player = GetPlayer())
        player->SetNotoriety(notoriety);
    AcknowledgeWalkStep(sequence);
    // The player moved, so every mobile is filed into the on-screen lists again.
    for (CMobile* mobile = GetWorldLists().mobileHead; mobile; mobile = mobile->m_mobileNext)
        AddToTargetLists(mobile);
}

// 0x30: u32 serial of the combat target (0 for none).
void HandleAttackTargetMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    if (CPlayerMobile* player = GetPlayer())
        player->m_combatTarget = FindObjectBySerial(serial);
}

// 0x31 (var): u32 serial (not used); byte count; count x {u32 serial, byte (not used)}.
void HandleTargetListWithFlagsMessage(std::span<const uint8_t> message)
{
    ReadSerialList(message, 5, FollowerSerialList(), "Follower list (0x31)");
    SyncFollowerList();
}

// 0xDE (var): u32 serial (not used); byte count; count x u32 serial.
void HandleTargetListMessage(std::span<const uint8_t> message)
{
    ReadSerialList(message, 4, HostileSerialList(), "Hostile list (0xDE)");
    SyncHostileList();
}

// 0x38: u16 x; u16 y; u16 z.
void HandlePathfindMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const int x = reader.UInt16();
    const int y = reader.UInt16();
    const int z = static_cast<int16_t>(reader.UInt16());
    PathfindToPoint(x, y, z);
}

// 0x6C: byte target type; u32 cursor id; byte cursor flags (3 cancels); 12 bytes not read.
void HandleTargetMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    const uint32_t cursorId = reader.UInt32();
    const uint8_t flags = reader.Byte();
    TargetModeState& target = GetTargetModeState();
    if (flags == 3) {
        // The cancel answers the cursor in force before this message, and clears its flags.
        SendTargetCancel(static_cast<CTargetRequest&>(target));
        LeaveTargetMode();
        if (const auto& forget = GetWorldWindowHooks().forgetNameWaitControl)
            forget();
        return;
    }
    EnterServerTargetMode(cursorId, type);
    target.flags = flags;
    // A party member's spell button waits for this cursor.
    AnswerPendingPartyCast();
}

// 0x97: byte direction (the low three bits are the world direction).
void HandleMovePlayerMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    QueueForcedStep(reader.Byte() & 7);
}

// 0x99: byte target type; u32 cursor id; u32 and 4 x u16 not used; u16 multi id; u16 x offset;
// u16 y offset; u16 z offset.
void HandleMultiPlacementMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    const uint32_t cursorId = reader.UInt32();
    reader.ReadBytes(12);
    const int multiId = reader.UInt16();
    const int dx = static_cast<int16_t>(reader.UInt16());
    const int dy = static_cast<int16_t>(reader.UInt16());
    const int dz = static_cast<int16_t>(reader.UInt16());
    EnterServerTargetMode(cursorId, type);
    if (const auto& load = GetWorldWindowHooks().loadPreviewFromMultiFile)
        load(multiId, dx, dy, dz);
}

// 0xB4 (var): byte target type; u32 cursor id; u16 x offset; u16 y offset; u16 z offset; u16 count;
// count x {u16 graphic, u16 hue, u16 x, u16 y, u16 z}.
void HandleMultiPlacementListMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    const uint32_t cursorId = reader.UInt32();
    const int dx = static_cast<int16_t>(reader.UInt16());
    const int dy = static_cast<int16_t>(reader.UInt16());
    const int dz = static_cast<int16_t>(reader.UInt16());
    const int count = CountWholeRecords(reader, reader.UInt16(), 10, "Multi placement list (0xB4)");
    EnterServerTargetMode(cursorId, type);
    std::vector<int16_t> values;
    values.reserve(static_cast<size_t>(count) * 5);
    for (int i = 0; i < count * 5; ++i)
        values.push_back(static_cast<int16_t>(reader.UInt16()));
    if (const auto& load = GetWorldWindowHooks().loadPreviewFromObjectList)
        load(values, dx, dy, dz);
}

// 0xAA: u32 serial of the mobile the server confirms as attacked (0 for none).
void HandleAttackOkMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    if (g_attackOkSerial != 0)
        InvalidateWorldObject(FindObjectBySerial(g_attackOkSerial));
    g_attackOkSerial = serial;
    if (serial == 0)
        return;
    if (CDynamicItem* object = FindObjectBySerial(serial)) {
        InvalidateWorldObject(object);
        if (const auto& show = GetWorldWindowHooks().showLastAttackerGump)
            show(object);
    }
}

// 0xC8: byte update range.
void HandleUpdateRangeMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    ApplyUpdateRange(reader.Byte(), 1);
}

bool BuildUpdateRangeMessage(std::span<uint8_t> buffer, uint8_t range)
{
    if (!BeginMessage(buffer, 0xC8))
        return false;
    return AppendByte(buffer, range);
}

uint32_t GetAttackOkSerial() { return g_attackOkSerial; }

void RegisterMovementHandlers()
{
    RegisterMessageHandler(0x15, HandleFollowMessage);
    RegisterMessageHandler(0x21, HandleWalkRejectMessage);
    RegisterMessageHandler(0x22, HandleWalkAckMessage);
    RegisterMessageHandler(0x30, HandleAttackTargetMessage);
    RegisterMessageHandler(0x31, HandleTargetListWithFlagsMessage);
    RegisterMessageHandler(0x38, HandlePathfindMessage);
    RegisterMessageHandler(0x6C, HandleTargetMessage);
    RegisterMessageHandler(0x97, HandleMovePlayerMessage);
    RegisterMessageHandler(0x99, HandleMultiPlacementMessage);
    RegisterMessageHandler(0xAA, HandleAttackOkMessage);
    RegisterMessageHandler(0xB4, HandleMultiPlacementListMessage);
    RegisterMessageHandler(0xC8, HandleUpdateRangeMessage);
    RegisterMessageHandler(0xDE, HandleTargetListMessage);
}

void ResetMovementMessagesForTest() { g_attackOkSerial = 0; }
