#pragma once
// Deterministic music-like test signals for the audio decoder's tests and benchmarks, and a WAV writer
// so the Debian encoders can turn them into MPEG audio streams.

#include <cstdint>
#include <string>
#include <vector>

namespace audiokit {

// Interleaved 16-bit samples: notes with harmonics over a bass line, noise hits with sharp attacks
// (they make encoders switch to short blocks), a rising sweep up to near the upper band edge, a
// quiet passage, and channels that differ (stereo) but share most material (joint stereo).
std::vector<int16_t> MakeTestSignal(int rate, int channels, double seconds, uint32_t seed = 1);

std::vector<uint8_t> BuildWav(const std::vector<int16_t>& samples, int rate, int channels);
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate, int channels);

} // namespace audiokit
