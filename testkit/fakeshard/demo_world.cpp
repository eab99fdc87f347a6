#include "testkit/fakeshard/demo_world.h"

#include <string>

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    using Bytes = std::vector<uint8_t>;

    constexpr uint16_t kX = datakit::kDemoStartX;
    constexpr uint16_t kY = datakit::kDemoStartY;

    Bytes Item(uint32_t serial, uint16_t graphic, int dx, int dy, uint16_t hue = 0)
    {
        Wire m(0x1A, true);
        m.U32(serial).U16(graphic).U16(uint16_t(kX + dx)).U16(uint16_t(kY + dy) | (hue ? 0x8000 : 0)).U8(0);
        if (hue)
            m.U16(hue);
        return m.Var();
    }

    Bytes Mobile(uint32_t serial, uint16_t body, int dx, int dy, uint16_t hue, uint8_t notoriety,
        std::vector<std::pair<uint32_t, std::pair<uint16_t, uint8_t>>> equipment)
    {
        Wire m(0x78, true);
        m.U32(serial).U16(body).U16(uint16_t(kX + dx)).U16(uint16_t(kY + dy)).U8(0).U8(4).U16(hue).U8(0).U8(notoriety);
        for (const auto& [itemSerial, item] : equipment)
            m.U32(itemSerial).U16(item.first).U8(item.second);
        return m.U32(0).Var();
    }

} // namespace

std::vector<ScriptStep> DemoLoginScript(uint16_t gamePort)
{
    ScriptStep login;
    login.expectId = 0x80;
    login.clientCiphers = kClientLogin;
    login.replies.push_back(
        Wire(0xA8, true).U8(0).U16(1).U16(0).Text("Caldora", 32).U8(0).U8(0).U32(kLoopbackAddress).Var());
    ScriptStep choice;
    choice.expectId = 0xA0;
    choice.replies.push_back(Wire(0x8C).U32(kLoopbackAddress).U16(gamePort).U32(kDemoGameKey).Fixed());
    return { login, choice };
}

std::vector<std::vector<uint8_t>> DemoWorldMessages()
{
    return {
        Item(0x40000100, 0x0EED, 2, 1),
        Item(0x40000101, 0x0E75, -2, 2, 0x0021),
        Item(0x40000102, 0x1BF2, 1, -2),
        Mobile(0x00000200, 0x0190, 3, 0, 0x83EA, 1, { { 0x40000201, { 0x1517, 5 } }, { 0x40000202, { 0x1539, 4 } } }),
        Mobile(0x00000201, 0x00C9, -3, -1, 0, 3, {}),
        Wire(0x2E).U32(0x40000300).U16(0x0E75).U8(0).U8(0x15).U32(kDemoPlayerSerial).U16(0).Fixed(),
    };
}

WalkPosition DemoStartPosition() { return { kX, kY, datakit::kDemoStartZ, 4 }; }

std::vector<ShardContainer> DemoContainers()
{
    return {
        { 0x40000101, 0x3C, { { 0x40000110, 0x0EED, 120, 40, 60, 0 }, { 0x40000111, 0x0F0E, 1, 70, 80, 0 } } },
        { 0x40000300, 0x3C, { { 0x40000310, 0x0EED, 35, 50, 50, 0 } } },
    };
}

std::vector<ScriptStep> DemoGameScript()
{
    ScriptStep gameLogin;
    gameLogin.expectId = 0x91;
    // Queued before the game phase, sent after it: both client ciphers.
    gameLogin.clientCiphers = kClientLogin | kClientStream;
    gameLogin.serverGamePhase = true;
    Wire list(0xA9, true);
    list.U8(2).Text("Aldric", 30).Text("", 30).Text("Brenna", 30).Text("", 30);
    for (int i = 0; i < 3; ++i)
        list.Text("", 60);
    list.U8(1).U8(0).Text("Caldora", 31).Text("The Fountain", 31).U32(0);
    gameLogin.replies.push_back(list.Var());

    ScriptStep play;
    play.expectId = 0x5D;
    play.clientCiphers = kClientStream;
    play.replies.push_back(Wire(0x1B)
                               .U32(kDemoPlayerSerial)
                               .U32(0)
                               .U16(0x0190)
                               .U16(kX)
                               .U16(kY)
                               .U16(uint16_t(datakit::kDemoStartZ))
                               .U8(4)
                               .U8(0)
                               .U32(0)
                               .U16(0)
                               .U16(0)
                               .U16(6144)
                               .U16(4096)
                               .U32(0)
                               .U16(0)
                               .Fixed());
    play.replies.push_back(Wire(0x55).Fixed());
    for (auto& m : DemoWorldMessages())
        play.replies.push_back(std::move(m));
    return { gameLogin, play };
}

} // namespace fakeshard
