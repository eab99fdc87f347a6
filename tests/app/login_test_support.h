#pragma once
// What the end-to-end login tests share: wire messages written field by field, a fake shard that
// checks every client message byte for byte, and loopback addresses.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/options.h"
#include "testkit/fakeshard/fake_shard.h"

namespace login_test {

using Bytes = std::vector<uint8_t>;
using fakeshard::FakeShard;
using fakeshard::kLoopbackAddress;

// Builds a message as it goes on the wire (big-endian fields, the length word patched by Var).
struct Msg {
    Bytes b;
    explicit Msg(uint8_t id, bool variable = false)
    {
        b.push_back(id);
        if (variable) {
            b.push_back(0);
            b.push_back(0);
        }
    }
    Msg& U8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Msg& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
    Msg& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
    Msg& Text(const std::string& s, size_t field)
    {
        for (size_t i = 0; i < field; ++i)
            b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
        return *this;
    }
    Msg& Raw(const Bytes& bytes)
    {
        b.insert(b.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes Fixed() const { return b; }
    Bytes Var() const
    {
        Bytes out = b;
        out[1] = uint8_t(out.size() >> 8);
        out[2] = uint8_t(out.size());
        return out;
    }
};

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

} // namespace login_test
