#include "testkit/fakeshard/demo_effects.h"

#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_figures.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    using namespace datakit::effects;

    constexpr uint16_t kX = datakit::kDemoStartX;
    constexpr uint16_t kY = datakit::kDemoStartY;
    constexpr uint16_t kChimeSound = 3;
    // The render mode that adds the picture to the scene: sparkles glow.
    constexpr uint32_t kAddMode = 2;

    struct Place {
        int dx;
        int dy;
        int z;
    };

    // The 28 bytes every effect message starts with.
    Wire Effect(uint8_t id, uint8_t type, uint32_t source, uint32_t target, uint16_t graphic, Place from, Place to,
        uint8_t speed, uint8_t duration, uint8_t fixedDirection, uint8_t explode)
    {
        Wire m(id);
        m.U8(type).U32(source).U32(target).U16(graphic);
        m.U16(uint16_t(kX + from.dx)).U16(uint16_t(kY + from.dy)).U8(uint8_t(from.z));
        m.U16(uint16_t(kX + to.dx)).U16(uint16_t(kY + to.dy)).U8(uint8_t(to.z));
        return m.U8(speed).U8(duration).U8(0).U8(0).U8(fixedDirection).U8(explode);
    }

    Message Hued(Wire effect, uint32_t hue, uint32_t mode) { return effect.U32(hue).U32(mode).Fixed(); }

    constexpr Place kWolfPlace { kDemoWolfDx, kDemoWolfDy, 0 };

    Message Wolf()
    {
        Wire m(0x78, true);
        m.U32(kDemoWolfSerial)
            .U16(datakit::demo::kWolfBody)
            .U16(uint16_t(kX + kDemoWolfDx))
            .U16(uint16_t(kY + kDemoWolfDy))
            .U8(0)
            .U8(6)
            .U16(0)
            .U8(0)
            .U8(3);
        return m.U32(0).Var();
    }

} // namespace

std::vector<Message> DemoEffectsMessages()
{
    std::vector<Message> out;
    // A slow fireball from the open field south of the player, flying to the wolf and exploding there.
    out.push_back(Hued(Effect(0xC0, 0, 0, kDemoWolfSerial, kFireball, { 3, 5, 0 }, kWolfPlace, 0, 0, 0, 1), 0, 0));
    // A column of fire beside the player, burning for about two seconds.
    out.push_back(Effect(0x70, 2, 0, 0, kFireColumn, { 2, 3, 0 }, { 2, 3, 0 }, 8, 60, 0, 0).Fixed());
    // Sparkles on the wanderer, glowing over him.
    out.push_back(
        Hued(Effect(0xC0, 3, kDemoWandererSerial, 0, kSparkles, { 3, 0, 0 }, { 3, 0, 0 }, 9, 60, 0, 0), 0, kAddMode));
    // Lightning on the wolf.
    out.push_back(Effect(0x70, 1, kDemoWolfSerial, 0, 0, kWolfPlace, kWolfPlace, 0, 0, 0, 0).Fixed());
    // A recorded sequence, played twice: sparkles on the player, a chime, the wanderer's gesture,
    // then a fireball from him to the player.
    out.push_back(Wire(0x7B).U8(0).Fixed());
    out.push_back(Hued(
        Effect(0xC0, 3, kDemoPlayerSerial, 0, kSparkles, { 0, 0, 0 }, { 0, 0, 0 }, 9, 30, 0, 0), 0x0480, kAddMode));
    out.push_back(Wire(0x54).U8(1).U16(kChimeSound).U16(0).U16(kX).U16(kY).U16(0).Fixed());
    out.push_back(Wire(0x6E).U32(kDemoWandererSerial).U16(7).U16(5).U16(1).U8(0).U8(0).U8(2).Fixed());
    out.push_back(
        Effect(0x70, 0, kDemoWandererSerial, kDemoPlayerSerial, kFireball, { 3, 0, 0 }, { 0, 0, 0 }, 1, 0, 0, 1)
            .Fixed());
    out.push_back(Wire(0x7B).U8(2).Fixed());
    return out;
}

std::vector<Message> DemoWeatherMessages(const std::string& kind)
{
    uint8_t type = 0;
    uint8_t count = 70;
    if (kind == "rain")
        type = 0;
    else if (kind == "snow")
        type = 2;
    else if (kind == "storm")
        type = 1;
    else if (kind == "none")
        type = 255, count = 0;
    else
        return {};
    return { Wire(0x65).U8(type).U8(count).U8(0).Fixed() };
}

std::vector<Message> DemoDamageMessages()
{
    return {
        Wire(0x0B).U32(kDemoWolfSerial).U16(17).Fixed(),
        Wire(0xBF, true).U16(0x22).U8(1).U32(kDemoPlayerSerial).U8(5).Var(),
    };
}

std::vector<Message> DemoDeathMessages()
{
    // The previous corpse goes, the wolf stands again, then dies: the death, then the corpse
    // (amount: the body it shows), which is drawn once the death has played.
    Wire corpse(0x1A, true);
    corpse.U32(kDemoCorpseSerial | 0x80000000u)
        .U16(0x2006)
        .U16(datakit::demo::kWolfBody)
        .U16(uint16_t(kX + kDemoWolfDx))
        .U16(uint16_t(kY + kDemoWolfDy))
        .U8(0);
    return {
        Wire(0x1D).U32(kDemoCorpseSerial).Fixed(),
        Wolf(),
        Wire(0xAF).U32(kDemoWolfSerial).U32(kDemoCorpseSerial).U32(0).Fixed(),
        corpse.Var(),
    };
}

namespace {

    class MessagesFeature final : public DemoFeature {
    public:
        explicit MessagesFeature(std::function<std::vector<Message>()> messages)
            : messages_(std::move(messages))
        {
        }
        std::vector<Message> Start() override { return messages_(); }

    private:
        std::function<std::vector<Message>()> messages_;
    };

} // namespace

std::unique_ptr<DemoFeature> DemoMessagesFeature(std::function<std::vector<Message>()> messages)
{
    return std::make_unique<MessagesFeature>(std::move(messages));
}

} // namespace fakeshard
