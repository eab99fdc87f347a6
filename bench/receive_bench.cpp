// The receive path: framing and delivery of a large burst, set beside decoding the same bytes
// alone, and login-phase framing over growing bursts to show it stays linear.
#include <memory>
#include <random>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "net/byte_order.h"
#include "net/huffman.h"
#include "net/message_table.h"
#include "net/stream_connection.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

class CountingConnection : public CStreamConnection {
public:
    void HandlePacket(std::span<uint8_t> message) override { bytes += message.size(); }
    size_t bytes = 0;
};

// A mix of small world messages: object updates, mobile moves, speech and short extended ones.
std::vector<Bytes> MessageMix(size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<Bytes> out;
    const uint8_t fixedIds[] = { 0x20, 0x77, 0x1D, 0x2E, 0x22 };
    for (size_t i = 0; i < count; ++i) {
        Bytes m;
        if (i % 3 == 0) {
            m.assign(GetFixedMessageLength(fixedIds[i % 5]), 0);
            m[0] = fixedIds[i % 5];
        } else {
            const uint8_t id = (i % 3 == 1) ? 0x1A : 0xBF;
            size_t length = 42 + rng() % 60;
            m.assign(length, 0);
            m[0] = id;
            StoreBigEndian16(m.data() + 1, static_cast<uint16_t>(length));
        }
        for (size_t k = (IsVariableLengthMessage(m[0]) ? 3 : 1); k < m.size(); ++k)
            m[k] = (rng() % 3 != 0) ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(rng() % 4);
        out.push_back(std::move(m));
    }
    return out;
}

Bytes Encode(const std::vector<Bytes>& messages)
{
    Bytes wire;
    for (const Bytes& m : messages)
        fakeshard::HuffmanEncodeMessage(m, wire);
    return wire;
}

std::unique_ptr<CountingConnection> MakeConnection(bool gamePhase)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return nullptr;
    ::close(fds[1]);
    auto c = std::make_unique<CountingConnection>();
    c->AdoptSocket(fds[0]);
    c->SetGamePhase(gamePhase);
    return c;
}

// One receive of about 256 KB holding 5,000 compressed messages, framed and delivered.
void BM_ReceiveDeliver_Game(benchmark::State& state)
{
    const Bytes wire = Encode(MessageMix(5000, 1));
    auto c = MakeConnection(true);
    for (auto _ : state) {
        c->bytes = 0;
        c->InjectReceivedBytes(wire.data(), wire.size());
        benchmark::DoNotOptimize(c->bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
    state.counters["wire_bytes"] = static_cast<double>(wire.size());
}
BENCHMARK(BM_ReceiveDeliver_Game);

// The same bytes through the Huffman decoder alone: the floor for the delivery above.
void BM_HuffmanDecodeOnly_SameBytes(benchmark::State& state)
{
    const Bytes wire = Encode(MessageMix(5000, 1));
    std::vector<uint8_t> out(kDecodedBufferSize);
    for (auto _ : state) {
        size_t bits = 0;
        size_t produced = 0;
        for (;;) {
            size_t length = 0;
            HuffmanStatus s = DecodeHuffmanMessage(wire, bits, out, length);
            produced += length;
            if (s != HuffmanStatus::MessageEnd)
                break;
        }
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 5000));
}
BENCHMARK(BM_HuffmanDecodeOnly_SameBytes);

// Login-phase framing of a burst of small plain messages; time per byte stays flat as the
// burst grows to the full 512 KB buffer.
void BM_FrameBurst_Login(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    Bytes wire;
    while (wire.size() + 7 <= size) {
        wire.push_back(0x02); // 7-byte fixed message
        wire.insert(wire.end(), 6, 0x01);
    }
    auto c = MakeConnection(false);
    for (auto _ : state) {
        c->bytes = 0;
        c->InjectReceivedBytes(wire.data(), wire.size());
        benchmark::DoNotOptimize(c->bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (wire.size() / 7)));
}
BENCHMARK(BM_FrameBurst_Login)->RangeMultiplier(2)->Range(64 << 10, 512 << 10);

} // namespace
