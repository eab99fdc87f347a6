// MPEG audio decoding: a 60-second 128 kbit/s joint-stereo Layer III stream at 44100 Hz (ten copies
// of a 6-second encoded stream; its first frame reaches back into no earlier frame, so the copies
// join like one stream), decoded whole by our decoder and by libmpg123 in the same run. Items are
// PCM samples (per channel); the "realtime" counter is seconds of audio decoded per second.
// The stage benchmarks time the two synthesis filterbanks on one 32-sample time slot.
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/mpeg_audio_decoder.h"
#include "testkit/mpegref/mpg123_reference.h"

namespace {

const std::vector<uint8_t>& BenchStream()
{
    static const std::vector<uint8_t> stream = [] {
        std::ifstream in(std::string(VH_MPEG_FIXTURES) + "/l3_bench_6s_128.mp3", std::ios::binary);
        const std::vector<uint8_t> once((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<uint8_t> all;
        for (int i = 0; i < 10; ++i)
            all.insert(all.end(), once.begin(), once.end());
        return all;
    }();
    return stream;
}

constexpr double kSeconds = 60.0;

void Report(benchmark::State& state, size_t samples)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(samples / 2));
    state.counters["realtime"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MpegLayer3Decode_Ours(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = BenchStream();
    std::vector<uint8_t> pcm(size_t(kSeconds * 44100 * 4) + 65536);
    CMpegAudioDecoder decoder;
    size_t bytes = 0;
    for (auto _ : state) {
        decoder.OpenMemory(stream.data(), stream.size());
        bytes = decoder.Read(pcm.data(), pcm.size());
        benchmark::DoNotOptimize(pcm.data());
    }
    Report(state, bytes / 2);
}
BENCHMARK(BM_MpegLayer3Decode_Ours)->Unit(benchmark::kMillisecond);

// The same stream through the single-precision filterbank that Layers I and II use.
void BM_MpegLayer3Decode_OursFloatSynthesis(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = BenchStream();
    std::vector<uint8_t> pcm(size_t(kSeconds * 44100 * 4) + 65536);
    CMpegAudioDecoder decoder;
    decoder.SetLayer3FloatSynthesisForTest(true);
    size_t bytes = 0;
    for (auto _ : state) {
        decoder.OpenMemory(stream.data(), stream.size());
        bytes = decoder.Read(pcm.data(), pcm.size());
        benchmark::DoNotOptimize(pcm.data());
    }
    Report(state, bytes / 2);
}
BENCHMARK(BM_MpegLayer3Decode_OursFloatSynthesis)->Unit(benchmark::kMillisecond);

void BM_MpegLayer3Decode_Mpg123(benchmark::State& state)
{
    const std::vector<uint8_t>& stream = BenchStream();
    std::vector<int16_t> pcm;
    mpegref::Mpg123Decoder decoder;
    size_t samples = 0;
    for (auto _ : state) {
        samples = decoder.Decode(stream, pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    Report(state, samples);
}
BENCHMARK(BM_MpegLayer3Decode_Mpg123)->Unit(benchmark::kMillisecond);

} // namespace
