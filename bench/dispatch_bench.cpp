// Messages per second through framing, the several-shards filter and dispatch to empty handlers,
// with the heap allocations made per message dispatched (expected: none).
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/byte_order.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "testkit/fakeshard/huffman_encoder.h"

namespace {

std::atomic<uint64_t> g_allocations { 0 };

} // namespace

// Every allocation of the program is counted, so a benchmark can show what one pass allocates.
// The replacements pair malloc with free; GCC cannot see that and warns at inlined call sites.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t g_handled = 0;
void EmptyHandler(std::span<const uint8_t>) { ++g_handled; }

// Small world traffic: moves, walk acknowledgements, speech, extended messages and the
// keep-alive; on a secondary link speech and moves are filtered.
std::vector<Bytes> MessageMix(size_t count)
{
    std::vector<Bytes> out;
    const uint8_t ids[] = { 0x77, 0x22, 0x1C, 0xBF, 0x73, 0x1B };
    for (size_t i = 0; i < count; ++i) {
        const uint8_t id = ids[i % std::size(ids)];
        const size_t length = IsVariableLengthMessage(id) ? 24 + i % 40 : GetFixedMessageLength(id);
        Bytes m(length, static_cast<uint8_t>(i));
        m[0] = id;
        if (IsVariableLengthMessage(id))
            StoreBigEndian16(m.data() + 1, static_cast<uint16_t>(length));
        out.push_back(std::move(m));
    }
    return out;
}

struct Setup {
    CGameConnection* connection = nullptr;
    int peer = -1;
    Bytes wire;
    size_t messages = 0;
};

// A connection on a link of its own over a socket pair. As a secondary link (the primary
// connection is another one) in the game phase it has its messages filtered.
Setup MakeSetup(bool gamePhase, bool primary)
{
    ResetConnectionRegistryForTests();
    ResetMessageHandlers();
    for (uint8_t id : { 0x77, 0x22, 0x1C, 0xBF, 0x73, 0x1B })
        RegisterMessageHandler(id, EmptyHandler);
    Setup s;
    s.connection = primary ? CreateGameConnection() : new CGameConnection();
    if (!primary)
        CreateGameConnection();
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        std::abort();
    s.connection->AdoptSocket(fds[0]);
    s.peer = fds[1];
    s.connection->SetGamePhase(gamePhase);
    auto link = std::make_unique<CShardLink>();
    link->connection = s.connection;
    AddShardLink(std::move(link));

    const std::vector<Bytes> mix = MessageMix(4096);
    s.messages = mix.size();
    for (const Bytes& m : mix) {
        if (gamePhase)
            fakeshard::HuffmanEncodeMessage(m, s.wire);
        else
            s.wire.insert(s.wire.end(), m.begin(), m.end());
    }
    return s;
}

void RunDispatch(benchmark::State& state, bool gamePhase, bool primary)
{
    Setup s = MakeSetup(gamePhase, primary);
    // One untimed pass lets every buffer reach its working size.
    s.connection->InjectReceivedBytes(s.wire.data(), s.wire.size());
    g_handled = 0;
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        if (!s.connection->InjectReceivedBytes(s.wire.data(), s.wire.size()))
            state.SkipWithError("connection lost");
    }
    const uint64_t allocations = g_allocations.load() - allocationsBefore;
    const uint64_t dispatched = uint64_t(state.iterations()) * s.messages;
    state.SetItemsProcessed(int64_t(dispatched));
    state.SetBytesProcessed(int64_t(uint64_t(state.iterations()) * s.wire.size()));
    state.counters["handled_per_pass"] = double(g_handled) / double(state.iterations());
    state.counters["allocs_per_message"] = dispatched ? double(allocations) / double(dispatched) : 0.0;
    ::close(s.peer);
    ResetConnectionRegistryForTests();
    ResetMessageHandlers();
}

void BM_Dispatch_LoginPhasePrimary(benchmark::State& state) { RunDispatch(state, false, true); }
void BM_Dispatch_GamePhasePrimary(benchmark::State& state) { RunDispatch(state, true, true); }
void BM_Dispatch_GamePhaseSecondaryFiltered(benchmark::State& state) { RunDispatch(state, true, false); }

BENCHMARK(BM_Dispatch_LoginPhasePrimary);
BENCHMARK(BM_Dispatch_GamePhasePrimary);
BENCHMARK(BM_Dispatch_GamePhaseSecondaryFiltered);

} // namespace
