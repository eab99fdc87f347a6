// The game-stream cipher beside nettle's Twofish alone over the same bytes (the cipher's limit),
// and the login cipher, which runs byte by byte.
#include <vector>

#include <benchmark/benchmark.h>
#include <nettle/twofish.h>

#include "net/login_cipher.h"
#include "net/stream_cipher.h"

namespace {

// Times three ciphers, each over its own 64 KB buffer that starts with the same contents and is
// processed in place. Keys and seeds are set once before the loop, so key setup is not part of the
// measured time. Each pass works on the output of the pass before it.
constexpr size_t kBytes = 64 * 1024;

void BM_StreamCipherApply(benchmark::State& state)
{
    std::vector<uint8_t> data(kBytes, 0x5A);
    CStreamCipher cipher;
    cipher.SetKey(0x7F000001);
    for (auto _ : state) {
        cipher.Apply(data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_NettleTwofish(benchmark::State& state)
{
    std::vector<uint8_t> data(kBytes, 0x5A);
    // The four bytes of 0x7F000001, repeated four times to fill a 16-byte key.
    const uint8_t key[16] = { 0x7F, 0, 0, 1, 0x7F, 0, 0, 1, 0x7F, 0, 0, 1, 0x7F, 0, 0, 1 };
    twofish_ctx ctx;
    twofish_set_key(&ctx, sizeof key, key);
    for (auto _ : state) {
        // Nettle takes whole 16-byte blocks only, and 65536 bytes make 4096 of them.
        twofish_encrypt(&ctx, data.size(), data.data(), data.data());
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_LoginCipherApply(benchmark::State& state)
{
    std::vector<uint8_t> data(kBytes, 0x5A);
    CLoginCipher cipher;
    cipher.SetSeed(0x7F000001);
    for (auto _ : state) {
        cipher.Apply(data);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

} // namespace

BENCHMARK(BM_StreamCipherApply);
BENCHMARK(BM_NettleTwofish);
BENCHMARK(BM_LoginCipherApply);
