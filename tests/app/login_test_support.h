#pragma once
// What the end-to-end login tests share: wire messages written field by field, a fake shard that
// checks every client message byte for byte, and loopback addresses.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "comms/system_messages.h"
#include "gumps/login/login_flow.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "net/login_seed.h"
#include "net/packet_manager.h"
#include "net/server_list_messages.h"
#include "net/stream_connection.h"
#include "platform/clock.h"
#include "testkit/fakeshard/fake_shard.h"
#include "testkit/fakeshard/wire.h"

namespace login_test {

using Bytes = std::vector<uint8_t>;
using fakeshard::FakeShard;
using fakeshard::kLoopbackAddress;

// A message as it goes on the wire (big-endian fields, the length word patched by Var).
using Msg = fakeshard::Wire;

inline std::string Hex(const Bytes& bytes)
{
    std::string out;
    char part[4];
    for (uint8_t v : bytes) {
        std::snprintf(part, sizeof part, "%02X ", v);
        out += part;
    }
    return out;
}

// The shard side of one connection: every expected message must arrive exactly as given.
struct Peer {
    FakeShard shard;
    std::string error;

    bool Expect(const Bytes& expected)
    {
        if (!error.empty())
            return false;
        auto got = shard.ReadMessage();
        if (!got) {
            error = "no message where " + Hex(expected) + "was expected";
            return false;
        }
        if (*got != expected) {
            error = "got " + Hex(*got) + "\nwanted " + Hex(expected);
            return false;
        }
        return true;
    }
    void Send(const Bytes& message)
    {
        if (error.empty() && !shard.SendMessage(message))
            error = "send failed";
    }
};

// A port on which nothing listens.
inline uint16_t ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(kLoopbackAddress);
    ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof at;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    ::close(fd);
    return ntohs(at.sin_port);
}

inline ServerAddress Loopback(uint16_t port)
{
    ServerAddress a;
    a.address = kLoopbackAddress;
    a.port = port;
    return a;
}

// The login 0x1B confirmation of a player placed at (x, y, z) facing the direction.
inline Bytes LoginConfirm(uint32_t serial, uint16_t x, uint16_t y, uint16_t z, uint8_t direction)
{
    Msg m(0x1B);
    m.U32(serial).U32(0).U16(0x0190).U16(x).U16(y).U16(z).U8(direction).U8(0).U32(0);
    return m.U16(0).U16(0).U16(6144).U16(4096).U32(0).U16(0).Fixed();
}

// The network and login state of a fresh start (links, connections, handlers, login steps and
// windows, server tables, session and options) with quiet reports, the given clock and the login
// seed; system lines are recorded as "text (hue,font)".
inline void ResetLoginStateForTest(platform::ClockSource* clock, uint32_t seed, std::vector<std::string>& lines)
{
    SetReportEcho(false);
    platform::SetClockSource(clock);
    ResetConnectionRegistryForTests();
    ResetMessageHandlers();
    ResetLoginStepsForTest();
    ResetLoginFlowForTest();
    ResetServerListTablesForTest();
    SetInWorldFlag(false);
    SetQuittingFlag(false);
    ResetSessionForTest();
    InitOptionsAtStartup();
    SetConnectionSeed(seed);
    SetSystemMessageSink([&lines](int hue, int font, const std::string& text) {
        lines.push_back(text + " (" + std::to_string(hue) + "," + std::to_string(font) + ")");
    });
}

// Undoes what a test of the login state left: links, connections, handlers, services, login
// steps and windows, the line recorder, the seed and the clock.
inline void ClearLoginStateAfterTest()
{
    ResetConnectionRegistryForTests();
    ResetMessageHandlers();
    ResetLoginStepsForTest();
    ResetLoginFlowForTest();
    SetNetworkServices({});
    SetSystemMessageSink(nullptr);
    SetConnectionSeed(0);
    platform::SetClockSource(nullptr);
}

// Pumps until the condition holds; the bound only stops a broken test (each pass waits on the
// sockets, never on time).
inline bool PumpUntil(const std::function<bool()>& done, int passes = 20000)
{
    for (int i = 0; i < passes; ++i) {
        if (done())
            return true;
        PumpNetwork();
    }
    return done();
}

} // namespace login_test
