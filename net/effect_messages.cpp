#include "net/effect_messages.h"

#include "app/report.h"
#include "app/session.h"
#include "gump/gump.h"
#include "net/message_reader.h"
#include "net/packet_manager.h"
#include "world/effects/effect_sequence.h"
#include "world/effects/missile_gump.h"
#include "world/party.h"
#include "world/target_lists.h"
#include "world/weather/weather.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The drag picture flies at this speed, one unrotated picture, without an explosion.
constexpr uint8_t kDragSpeed = 5;
// The target-list classes a death takes the dead out of, in this order.
constexpr int kDeathTargetClasses[] = { 0, 1, 2, 4 };

// The mobile a serial names; an item, a serial of 0 or one that names nothing count as none.
CMobile* MobileBySerial(uint32_t serial)
{
    if (serial == 0)
        return nullptr;
    CDynamicItem* object = FindObjectBySerial(serial);
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

EffectLocation ReadLocation(CMessageReader& reader)
{
    EffectLocation at;
    at.x = reader.UInt16();
    at.y = reader.UInt16();
    at.z = static_cast<int8_t>(reader.Byte());
    return at;
}

// The 28 bytes every effect message starts with.
struct EffectFields {
    uint8_t type = 0;
    CMobile* source = nullptr;
    CMobile* target = nullptr;
    uint16_t graphic = 0;
    EffectLocation from;
    EffectLocation to;
    uint8_t speed = 0, duration = 0, reverse = 0, pingPong = 0, fixedDirection = 0, explode = 0;
};

// byte type; u32 source; u32 target; u16 graphic; u16 x, u16 y, s8 z of the source and of the
// target; bytes speed, duration, reverse, ping-pong, fixed direction, explode.
EffectFields ReadEffectFields(CMessageReader& reader)
{
    EffectFields f;
    f.type = reader.Byte();
    f.source = MobileBySerial(reader.UInt32());
    f.target = MobileBySerial(reader.UInt32());
    f.graphic = reader.UInt16();
    f.from = ReadLocation(reader);
    f.to = ReadLocation(reader);
    f.speed = reader.Byte();
    f.duration = reader.Byte();
    f.reverse = reader.Byte();
    f.pingPong = reader.Byte();
    f.fixedDirection = reader.Byte();
    f.explode = reader.Byte();
    return f;
}

// 0xC0 and 0xC7 alike, after the common fields: u32 hue; u32 render mode. 0xC7's last 13 bytes
// are not used.
void HandleHued(std::span<const uint8_t> message, const char* what, bool skipPlaceholders)
{
    if (!HasWholeFixedLength(message, what))
        return;
    CMessageReader reader(message);
    const EffectFields f = ReadEffectFields(reader);
    const uint32_t hue = reader.UInt32();
    const uint32_t renderMode = reader.UInt32();
    if (skipPlaceholders && f.graphic <= 1)
        return;
    CreateHuedEffect(f.type, f.source, f.target, f.graphic, f.from, f.to, f.speed, f.duration, f.reverse, f.pingPong,
        f.fixedDirection, f.explode, hue, renderMode);
}

} // namespace

void HandleGraphicEffectMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Graphic effect"))
        return;
    CMessageReader reader(message);
    const EffectFields f = ReadEffectFields(reader);
    CreateEffect(f.type, f.source, f.target, f.graphic, f.from, f.to, f.speed, f.duration, f.reverse, f.pingPong,
        f.fixedDirection, f.explode);
}

void HandleHuedEffectMessage(std::span<const uint8_t> message) { HandleHued(message, "Hued effect", false); }

// Graphics 0 and 1 are the particle system's own pictures, which are not drawn here.
void HandleParticleEffectMessage(std::span<const uint8_t> message) { HandleHued(message, "Particle effect", true); }

// u16 graphic; byte graphic offset; u16, u16 (not used); u32 source; u16 x, u16 y, s8 z; u32 target;
// u16 x, u16 y, s8 z.
void HandleDragEffectMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Drag effect"))
        return;
    CMessageReader reader(message);
    uint16_t graphic = reader.UInt16();
    graphic = static_cast<uint16_t>(graphic + reader.Byte());
    reader.UInt16();
    reader.UInt16();
    CMobile* source = MobileBySerial(reader.UInt32());
    const EffectLocation from = ReadLocation(reader);
    CMobile* target = MobileBySerial(reader.UInt32());
    const EffectLocation to = ReadLocation(reader);
    if (source && target)
        CreateMovingEffectObjToObj(graphic, source, target, kDragSpeed, 1, 0);
    else if (source)
        CreateMovingEffectObjToLoc(graphic, source, to, kDragSpeed, 1, 0);
    else if (target)
        CreateMovingEffectLocToObj(graphic, from, target, kDragSpeed, 1, 0);
    else
        CreateMovingEffectLocToLoc(graphic, from, to, kDragSpeed, 1, 0);
}

// byte value: 0 starts recording; 1 to 255 end it and play the sequence that many times.
void HandleSequenceMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Sequence"))
        return;
    CMessageReader reader(message);
    ApplySequenceMessage(reader.Byte());
}

// byte type; byte particle count; s8 value.
void HandleWeatherMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Weather"))
        return;
    CMessageReader reader(message);
    const uint8_t type = reader.Byte();
    const uint8_t count = reader.Byte();
    const int8_t value = static_cast<int8_t>(reader.Byte());
    StartWeather(type, count, value);
}

// u32 serial; u16 action; u16 frame count; u16 repeat count; byte reverse; byte bounce; byte delay.
void HandleAnimationMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Animation"))
        return;
    CMessageReader reader(message);
    CMobile* mobile = MobileBySerial(reader.UInt32());
    const uint16_t action = reader.UInt16();
    const uint16_t frameCount = reader.UInt16();
    const uint16_t repeatCount = reader.UInt16();
    const uint8_t reverse = reader.Byte();
    const uint8_t bounce = reader.Byte();
    const uint8_t delay = reader.Byte();
    if (mobile)
        mobile->PlayAnimation(action, frameCount, delay, repeatCount, reverse != 0, bounce != 0);
}

// u32 serial of the dying mobile; u32 corpse serial; u32 death flag.
void HandleDeathAnimationMessage(std::span<const uint8_t> message)
{
    if (!HasWholeFixedLength(message, "Death animation"))
        return;
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint32_t corpse = reader.UInt32();
    const uint32_t flag = reader.UInt32();
    CDynamicItem* object = serial != 0 ? FindObjectBySerial(serial) : nullptr;
    // The player's own death comes with the death screen; marking his serial dying here would
    // leave him unknown by his own serial for the rest of the session.
    if (object && object->IsPlayer()) {
        ReportError("HandleDeathAnimationMessage - a death for the player 0x%08X; dropped\n", serial);
        return;
    }
    // The object is kept from here on: its serial changes as it starts dying.
    if (object && object->IsMobile())
        static_cast<CMobile*>(object)->StartDeath(corpse, flag == 0 ? 1 : 0);
    if (object && !GetPartyMembers().Contains(serial)) {
        if (CGump* status = object->m_attachedGumps[0]; status && IsValidGump(status) && status->IsStatusGump()) {
            delete status;
            object->m_attachedGumps[0] = nullptr;
        }
    }
    if (serial == GetSelectedTargetSerial())
        ClearSelectedTarget();
    for (int targetClass : kDeathTargetClasses)
        RemoveFromTargetList(serial, targetClass);
}

void RegisterEffectMessageHandlers()
{
    RegisterMessageHandler(0x23, HandleDragEffectMessage);
    RegisterMessageHandler(0x65, HandleWeatherMessage);
    RegisterMessageHandler(0x6E, HandleAnimationMessage);
    RegisterMessageHandler(0x70, HandleGraphicEffectMessage);
    RegisterMessageHandler(0x7B, HandleSequenceMessage);
    RegisterMessageHandler(0xAF, HandleDeathAnimationMessage);
    RegisterMessageHandler(0xC0, HandleHuedEffectMessage);
    RegisterMessageHandler(0xC7, HandleParticleEffectMessage);
}
