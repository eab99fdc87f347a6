#include "net/small_messages.h"

#include <array>

#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "audio/music_requests.h"
#include "audio/sound_effects.h"
#include "comms/system_messages.h"
#include "data/def_table.h"
#include "gump/pointer_gump.h"
#include "gump/property_cache.h"
#include "gumps/character/course_gump.h"
#include "gumps/character/radar_gump.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "render/dirty_rects.h"
#include "render/lighting.h"
#include "world/effects/effect_sequence.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The light level the server may set: 0 (bright) to 30.
constexpr int kHighestServerLightLevel = 30;
// Course map windows show the multi map from this gump art on.
constexpr int kFirstCourseMapArt = 5021;
// The single-click item-property mode asks for lists one by one.
constexpr int kSingleClickPropsMode = 3;

CMapItem* FindMapItem(uint32_t serial)
{
    CDynamicItem* object = FindObjectBySerial(serial);
    return object && object->IsMapItem() ? static_cast<CMapItem*>(object) : nullptr;
}

} // namespace

// 0x4E: u32 serial; byte level.
void HandlePersonalLightMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Personal light"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint8_t level = reader.Byte();
    CDynamicItem* object = FindObjectBySerial(serial);
    if (object && object->IsPlayer())
        static_cast<CPlayerMobile*>(object)->SetPersonalLight(level);
}

// 0x4F: byte level.
void HandleGlobalLightMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Global light"))
        return;
    CMessageReader reader(message);
    const int level = reader.Byte();
    if (level > kHighestServerLightLevel || level == GlobalLightLevel)
        return;
    GlobalLightLevel = level;
    RebuildRadarImage();
    RequestFullRedraw();
}

// 0x5B: byte hour; byte minute; byte second. The clock's own stepping keeps every value in its
// range from the next step on, whatever the server sent.
void HandleGameTimeMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Game time"))
        return;
    CMessageReader reader(message);
    SessionState& session = GetSession();
    session.gameHour = reader.Byte();
    session.gameMinute = reader.Byte();
    session.gameSecondStep = reader.Byte();
}

// 0x54: byte mode; u16 sound id; u16 (not used); u16 x; u16 y; u16 z.
void HandlePlaySoundMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Play sound"))
        return;
    CMessageReader reader(message);
    const uint8_t mode = reader.Byte();
    int id = reader.UInt16();
    reader.UInt16();
    const uint16_t x = reader.UInt16();
    const uint16_t y = reader.UInt16();
    const uint16_t z = reader.UInt16();
    if (mode == 0) {
        SetBackgroundSound(static_cast<uint16_t>(id));
        return;
    }
    if (const CDefTable* remap = GetDefTableSet().Get(CDefTableSet::kSound); remap && remap->IsRemapped(id))
        id = remap->PickAlternative(id, 0);
    if (id < 0 || id > kHighestServerSoundId)
        return;
    if (CEffectSequence* sequence = GetRecordingSequence()) {
        EffectStep step;
        step.type = kStepSound;
        step.sound = static_cast<uint16_t>(id);
        step.source = { x, y, z };
        sequence->AddStep(step);
        return;
    }
    PlaySoundAt(id, { x, y, z }, 1.0f, 0, 0, 0);
}

// 0x6D: u16 value: the track in the low 12 bits (all ones: stop), the request kind in the top 4.
void HandlePlayMusicMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Play music"))
        return;
    CMessageReader reader(message);
    const uint16_t value = reader.UInt16();
    const int low = value & 0x0FFF;
    PushMusicRequest(low == 0x0FFF ? -1 : low, value >> 12);
}

// 0x72: byte war flag; three fighting-style bytes, sent back with every later war-mode request.
void HandleWarModeMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "War mode"))
        return;
    CMessageReader reader(message);
    const uint8_t flag = reader.Byte();
    // The fighting style window shows the three bytes when it is next made.
    for (uint8_t& style : GetSession().warModeBytes)
        style = reader.Byte();
    ApplyWarMode(flag);
}

// 0x90: u32 map serial; u16 gump art; u16 left x, top y, right x, bottom y, width, height.
void HandleCourseMapDisplayMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Course map"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const int art = reader.UInt16();
    std::array<int, 6> area {};
    for (int& value : area)
        value = reader.UInt16();
    CMapItem* map = FindMapItem(serial);
    if (!map || art < kFirstCourseMapArt)
        return;
    OpenCourseGump(map, art, area);
}

// 0x56: u32 map serial; byte action; byte value; u16 x; u16 y.
void HandleCourseMapPlotMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Course map plot"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const int action = reader.Byte();
    const int value = reader.Byte();
    const int x = reader.UInt16() + kCoursePinOffsetX;
    const int y = reader.UInt16() + kCoursePinOffsetY;
    CMapItem* map = FindMapItem(serial);
    if (!map || !map->m_courseGump)
        return;
    if (action >= 1 && action <= 5) {
        map->EditPin(action, value, x, y);
        RenderCourseGump(map->m_courseGump);
    } else if (action == 7) {
        SetCourseGumpEditMode(map->m_courseGump, value == 1);
    } else if (action == 8) {
        ShowSystemMessage(0, 3, "Request to edit denied.");
    }
}

// 0xBA: byte show; u16 x; u16 y.
void HandleQuestArrowMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Quest arrow"))
        return;
    CMessageReader reader(message);
    const uint8_t show = reader.Byte();
    const int x = reader.UInt16();
    const int y = reader.UInt16();
    ShowPointerGump(x, y, show != 0);
}

// 0xBB: two u32, read and not used.
void HandleReservedBBMessage(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.UInt32();
    reader.UInt32();
}

// 0xC9 and 0xCA: a byte and a u32, read and not used.
void HandleReservedC9Message(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    reader.Byte();
    reader.UInt32();
}

void RequestOutdatedPropertyList(uint32_t serial, uint32_t revision, int requestForm)
{
    PropertyRequestForm() = requestForm;
    if (!IsPropertyListOutdated(serial, revision))
        return;
    if (GetOptions().itemPropsModeIndex == kSingleClickPropsMode)
        QueuePropertyListRequest(serial);
    else
        AddPendingPropertyRequest(serial);
}

// 0xDC: u32 serial; u32 revision.
void HandlePropertyListRevisionMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Property list revision"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t revision = reader.UInt32();
    RequestOutdatedPropertyList(serial, revision, 1);
}

void RegisterSmallMessageHandlers()
{
    RegisterMessageHandler(0x4E, HandlePersonalLightMessage);
    RegisterMessageHandler(0x4F, HandleGlobalLightMessage);
    RegisterMessageHandler(0x53, HandleErrorCodeMessage);
    RegisterMessageHandler(0x54, HandlePlaySoundMessage);
    RegisterMessageHandler(CourseMapPlotMessage::kId, HandleCourseMapPlotMessage);
    RegisterMessageHandler(0x5B, HandleGameTimeMessage);
    RegisterMessageHandler(0x6D, HandlePlayMusicMessage);
    RegisterMessageHandler(0x72, HandleWarModeMessage);
    RegisterMessageHandler(0x90, HandleCourseMapDisplayMessage);
    RegisterMessageHandler(0xBA, HandleQuestArrowMessage);
    RegisterMessageHandler(0xBB, HandleReservedBBMessage);
    RegisterMessageHandler(0xC9, HandleReservedC9Message);
    RegisterMessageHandler(0xCA, HandleReservedC9Message);
    RegisterMessageHandler(0xDB, HandleCharacterTransferLogMessage);
    RegisterMessageHandler(0xDC, HandlePropertyListRevisionMessage);
}
