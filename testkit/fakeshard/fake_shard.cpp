/*
 * Runs a one-client TCP server on loopback and plays both directions of a scripted exchange with
 * it. Received bytes gather in one raw buffer, are deciphered on demand into a second one and are
 * cut there into whole messages; replies go out plain, or compressed and masked once the game
 * phase is on. The seed read on accepting a client keys the ciphers and the mask, so it must come
 * before any message that uses them. A script, built in code or parsed from text, drives these
 * parts step by step and stops at the first failure.
 */
#include "testkit/fakeshard/fake_shard.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/byte_order.h"
#include "net/login_seed.h"
#include "net/message_table.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace fakeshard {

namespace {

    // Hang-up and error count as ready, so the caller's next recv or send meets the condition
    // itself instead of waiting out the time. A signal restarts the wait with the full time-out.
    bool WaitFor(int fd, short events, int timeoutMs)
    {
        for (;;) {
            pollfd p { fd, events, 0 };
            int n = ::poll(&p, 1, timeoutMs);
            if (n > 0)
                return (p.revents & (events | POLLHUP | POLLERR)) != 0;
            if (n == 0)
                return false;
            if (errno != EINTR)
                return false;
        }
    }

} // namespace

// Any failure leaves m_listen at -1, which IsListening reports; nothing is thrown.
FakeShard::FakeShard(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(kLoopbackAddress);
    socklen_t length = sizeof at;
    // getsockname writes the bound address back into `at`; with port 0 this is how the port the
    // system picked becomes known.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 8) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
        ::close(fd);
        return;
    }
    m_listen = fd;
    m_port = ntohs(at.sin_port);
}

FakeShard::~FakeShard()
{
    CloseClient();
    if (m_listen != -1)
        ::close(m_listen);
}

// Can be called repeatedly. The receive buffers and m_clientClosed stay as they are until the next
// AcceptClient, since that flag tells only of an end the client caused.
void FakeShard::CloseClient()
{
    if (m_client != -1)
        ::close(m_client);
    m_client = -1;
}

// Buffers, phase and cipher layers start afresh for each client, while the game-server flag and
// the log carry over. Without a seed the layers are plain and the ciphers are not keyed again.
bool FakeShard::AcceptClient(int timeoutMs, bool expectSeed)
{
    CloseClient();
    m_rawIn.clear();
    m_plainIn.clear();
    m_rawDeciphered = 0;
    m_clientClosed = false;
    m_serverGamePhase = false;
    m_clientLayers = expectSeed ? kClientLogin : kClientPlain;
    if (m_listen == -1 || !WaitFor(m_listen, POLLIN, timeoutMs))
        return false;
    m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (m_client == -1)
        return false;
    // Without TCP_NODELAY the kernel could hold back small sends and join them, which would undo
    // the pieces SendSplit and splitEvery make.
    int one = 1;
    ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!expectSeed)
        return true;
    // The seed may arrive in several reads, and the time-out applies to each of them. Bytes that
    // come along behind the seed stay in m_rawIn as the start of the first message.
    while (m_rawIn.size() < 4) {
        if (!ReadMore(timeoutMs))
            return false;
    }
    m_seed = LoadBigEndian32(m_rawIn.data());
    m_rawIn.erase(m_rawIn.begin(), m_rawIn.begin() + 4);
    m_login.SetSeed(m_seed);
    KeyStreamCipher();
    return true;
}

// With no client connected only the flag is stored; the key is made from it when AcceptClient
// reads the next seed.
void FakeShard::SetGameServer(bool gameServer)
{
    m_gameServer = gameServer;
    if (m_client != -1)
        KeyStreamCipher();
}

// The reply mask is taken from the keystream of the cipher just keyed, so SetKey has to come first
// and both change together.
void FakeShard::KeyStreamCipher()
{
    m_stream.SetKey(GetStreamCipherKey(m_seed, m_gameServer));
    m_mask.SetFromKeystream(m_stream.GetKeystreamBlock());
}

// Does a single recv, so a true result promises at least one new byte, not a whole message. A
// result of 0 is the client's orderly end; an error returns false without setting m_clientClosed.
bool FakeShard::ReadMore(int timeoutMs)
{
    if (m_client == -1 || !WaitFor(m_client, POLLIN, timeoutMs))
        return false;
    uint8_t chunk[65536];
    ssize_t n;
    do
        n = ::recv(m_client, chunk, sizeof chunk, 0);
    while (n < 0 && errno == EINTR);
    if (n == 0)
        m_clientClosed = true;
    if (n <= 0)
        return false;
    // Bytes are appended and stay after deciphering, because RawReceived hands out everything
    // since the seed; m_rawDeciphered marks how far the deciphering has come.
    m_rawIn.insert(m_rawIn.end(), chunk, chunk + n);
    return true;
}

bool FakeShard::PlainUpTo(size_t count, int timeoutMs)
{
    while (m_plainIn.size() < count) {
        if (m_rawDeciphered == m_rawIn.size() && !ReadMore(timeoutMs))
            return false;
        // Exactly the bytes needed, so that a change of layers between messages applies to the
        // next message's first byte. The client applied the login cipher first and the stream
        // cipher second; both are XOR streams, so the order of removal does not matter.
        size_t take = std::min(count - m_plainIn.size(), m_rawIn.size() - m_rawDeciphered);
        // With count 3, one plain byte held and ten raw bytes waiting, take is 2 and eight stay
        // enciphered. The bytes are copied first, so m_rawIn keeps them as received.
        std::span<uint8_t> bytes(m_rawIn.data() + m_rawDeciphered, take);
        std::vector<uint8_t> plain(bytes.begin(), bytes.end());
        if (m_clientLayers & kClientStream)
            m_stream.Apply(plain);
        if (m_clientLayers & kClientLogin)
            m_login.Apply(plain);
        m_plainIn.insert(m_plainIn.end(), plain.begin(), plain.end());
        m_rawDeciphered += take;
    }
    return true;
}

// Deciphers in stages: the id, then the header if the length is variable, then the rest. After a
// time-out the bytes already deciphered stay in m_plainIn, so a later call resumes there without
// advancing the keystreams twice. An invalid id is not removed, so the next call fails on it
// again.
std::optional<std::vector<uint8_t>> FakeShard::ReadMessage(int timeoutMs)
{
    if (!PlainUpTo(1, timeoutMs))
        return std::nullopt;
    const uint8_t id = m_plainIn[0];
    if (!IsValidMessageId(id))
        return std::nullopt;
    size_t length = GetFixedMessageLength(id);
    if (IsVariableLengthMessage(id)) {
        if (!PlainUpTo(kVariableHeaderSize, timeoutMs))
            return std::nullopt;
        length = LoadBigEndian16(m_plainIn.data() + 1);
        // The length field counts the header too, so a smaller value cannot frame a message.
        if (length < kVariableHeaderSize)
            return std::nullopt;
    }
    if (!PlainUpTo(length, timeoutMs))
        return std::nullopt;
    std::vector<uint8_t> message(m_plainIn.begin(), m_plainIn.begin() + static_cast<ptrdiff_t>(length));
    m_plainIn.erase(m_plainIn.begin(), m_plainIn.begin() + static_cast<ptrdiff_t>(length));
    if (m_log)
        m_log->Write(message);
    return message;
}

// Uses the layers passed in, not m_clientLayers. A byte read from the socket here stays in m_rawIn
// undeciphered, so ReadMessage still finds it.
std::optional<uint8_t> FakeShard::PeekId(unsigned layers, int timeoutMs)
{
    if (!m_plainIn.empty())
        return std::nullopt;
    while (m_rawDeciphered == m_rawIn.size()) {
        if (!ReadMore(timeoutMs))
            return std::nullopt;
    }
    // Copies of the ciphers, so that the real ones stay where they are.
    std::vector<uint8_t> first { m_rawIn[m_rawDeciphered] };
    if (layers & kClientStream) {
        CStreamCipher stream = m_stream;
        stream.Apply(first);
    }
    if (layers & kClientLogin) {
        CLoginCipher login = m_login;
        login.Apply(first);
    }
    return first[0];
}

std::vector<uint8_t> FakeShard::Encode(std::span<const uint8_t> message)
{
    if (!m_serverGamePhase)
        return std::vector<uint8_t>(message.begin(), message.end());
    std::vector<uint8_t> out = HuffmanEncodeMessage(message);
    m_mask.Apply(out);
    return out;
}

std::vector<uint8_t> FakeShard::EncodeCut(std::span<const uint8_t> message, size_t drop)
{
    // In the login phase the plain bytes are cut, and a drop of the full size or more leaves
    // nothing. In the game phase, ten code bytes with drop 20 lose nine and keep one.
    if (!m_serverGamePhase)
        return std::vector<uint8_t>(message.begin(), message.end() - std::min(drop, message.size()));
    std::vector<uint8_t> out = HuffmanEncodeMessage(message);
    // At least one byte stays, so that something is cut rather than nothing sent.
    out.resize(out.size() - std::min(drop, out.size() > 1 ? out.size() - 1 : 0));
    m_mask.Apply(out);
    return out;
}

// MSG_NOSIGNAL turns a vanished client into an error instead of a signal that would end the
// process, and MSG_DONTWAIT leaves the waiting to poll. The time-out applies to each wait, not to
// the whole send.
bool FakeShard::SendRaw(std::span<const uint8_t> bytes, int timeoutMs)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (m_client == -1)
            return false;
        ssize_t n = ::send(m_client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(m_client, POLLOUT, timeoutMs))
            continue;
        return false;
    }
    return true;
}

bool FakeShard::SendMessage(std::span<const uint8_t> message) { return SendRaw(Encode(message)); }

// Cuts are offsets from the start, in rising order; repeated or backward ones are skipped. Ten
// bytes with cuts 3, 3 and 7 go out as 3, 4 and 3 bytes.
bool FakeShard::SendSplit(std::span<const uint8_t> bytes, std::span<const size_t> cuts)
{
    size_t from = 0;
    for (size_t cut : cuts) {
        cut = std::min(cut, bytes.size());
        if (cut <= from)
            continue;
        if (!SendRaw(bytes.subspan(from, cut - from)))
            return false;
        from = cut;
    }
    return from == bytes.size() || SendRaw(bytes.subspan(from));
}

bool FakeShard::Play(const std::vector<ScriptStep>& script, std::string* error, int timeoutMs)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    for (size_t i = 0; i < script.size(); ++i) {
        const ScriptStep& step = script[i];
        // Set before reading, since the awaited message is the first these layers apply to.
        if (step.clientCiphers)
            m_clientLayers = *step.clientCiphers;
        std::vector<uint8_t> taken;
        if (step.expectId) {
            // An empty orId compares unequal to every id, so it matches nothing.
            const auto expected = [&step](uint8_t id) { return id == *step.expectId || id == step.orId; };
            auto message = ReadMessage(timeoutMs);
            // Each message let pass starts the time-out anew.
            while (message && step.skipOthers && !expected((*message)[0]))
                message = ReadMessage(timeoutMs);
            if (!message)
                return fail("step " + std::to_string(i) + ": no client message");
            if (!expected((*message)[0]))
                return fail("step " + std::to_string(i) + ": expected id " + std::to_string(*step.expectId) + ", got "
                    + std::to_string((*message)[0]));
            taken = std::move(*message);
        }
        if (step.serverGamePhase)
            m_serverGamePhase = true;
        // All replies of the step are joined before splitting, so pieces can straddle messages:
        // replies of 5 and 4 wire bytes with splitEvery 4 go out as 4, 4 and 1.
        std::vector<uint8_t> wire;
        for (const auto& reply : step.replies) {
            std::vector<uint8_t> bytes = Encode(reply);
            wire.insert(wire.end(), bytes.begin(), bytes.end());
        }
        // `taken` is empty when the step awaits no message.
        if (step.repliesFor)
            for (const auto& reply : step.repliesFor(taken)) {
                std::vector<uint8_t> bytes = Encode(reply);
                wire.insert(wire.end(), bytes.begin(), bytes.end());
            }
        if (step.splitEvery > 0) {
            for (size_t at = 0; at < wire.size(); at += step.splitEvery) {
                if (!SendRaw(std::span<const uint8_t>(wire).subspan(at, std::min(step.splitEvery, wire.size() - at))))
                    return fail("step " + std::to_string(i) + ": send failed");
            }
        } else if (!wire.empty() && !SendRaw(wire)) {
            return fail("step " + std::to_string(i) + ": send failed");
        }
        if (step.closeAfter)
            CloseClient();
    }
    return true;
}

// Begins with one step, so commands before the first expect act at once, and an empty text gives a
// single step that does nothing.
std::optional<std::vector<ScriptStep>> ParseScript(const std::string& text, std::string* error)
{
    std::vector<ScriptStep> steps(1);
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) -> std::optional<std::vector<ScriptStep>> {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        return std::nullopt;
    };
    // Two characters at most keep the value within a byte: "F" gives 15, while "5g" fails because
    // parsing stops at the g.
    auto parseHexByte = [](const std::string& word, uint8_t& value) {
        if (word.empty() || word.size() > 2)
            return false;
        char* end = nullptr;
        unsigned long v = std::strtoul(word.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        value = static_cast<uint8_t>(v);
        return true;
    };
    while (std::getline(lines, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command))
            continue;
        // Adding a step may move the vector's storage and leave this pointer dangling, so the
        // branches that add one go on through steps.back().
        ScriptStep* step = &steps.back();
        if (command == "expect") {
            std::string word;
            uint8_t id = 0;
            if (!(words >> word) || !parseHexByte(word, id))
                return fail("expect needs a hex id");
            // A cipher change just before an expect belongs to the step that waits.
            if (step->expectId || !step->replies.empty() || step->closeAfter || step->serverGamePhase
                || step->splitEvery)
                steps.emplace_back();
            steps.back().expectId = id;
        } else if (command == "ciphers") {
            std::string word;
            words >> word;
            unsigned layers;
            if (word == "plain")
                layers = kClientPlain;
            else if (word == "login")
                layers = kClientLogin;
            else if (word == "stream")
                layers = kClientStream;
            else if (word == "login+stream")
                layers = kClientLogin | kClientStream;
            else
                return fail("unknown cipher set '" + word + "'");
            // After an expect or a send the change opens a new step, which a following expect
            // joins: "expect 80", "ciphers stream", "expect 91" makes two steps, and the second
            // reads its message with the stream cipher.
            if (step->expectId || !step->replies.empty())
                steps.emplace_back();
            steps.back().clientCiphers = layers;
        } else if (command == "phase") {
            std::string word;
            if (!(words >> word) || word != "game")
                return fail("only 'phase game' is known");
            // Play switches the phase before a step's replies, so this also covers send lines
            // standing above it in the same step.
            step->serverGamePhase = true;
        } else if (command == "send") {
            std::vector<uint8_t> bytes;
            std::string word;
            while (words >> word) {
                uint8_t value = 0;
                if (!parseHexByte(word, value))
                    return fail("bad hex byte '" + word + "'");
                bytes.push_back(value);
            }
            if (bytes.empty())
                return fail("send needs bytes");
            step->replies.push_back(std::move(bytes));
        } else if (command == "split") {
            long n = 0;
            if (!(words >> n) || n <= 0)
                return fail("split needs a positive size");
            // Applies to the whole step wherever the line stands in it; a later split in the same
            // step replaces it.
            step->splitEvery = static_cast<size_t>(n);
        } else if (command == "close") {
            step->closeAfter = true;
        } else {
            return fail("unknown command '" + command + "'");
        }
    }
    return steps;
}

bool WaitForEndOfStream(int clientSocket, int timeoutMs)
{
    // POLLRDHUP: the peer has shut down its sending side; it is reported whether or not data is
    // still waiting to be read before the end.
    for (;;) {
        pollfd p { clientSocket, POLLRDHUP, 0 };
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0)
            return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

} // namespace fakeshard
