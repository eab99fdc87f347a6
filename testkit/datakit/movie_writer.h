#pragma once
// Writes small synthetic movies for the data kit: frames drawn by code, encoded losslessly (FFV1 in
// an AVI file, or stored uncompressed) so that a test knows every pixel the decoder must give back,
// and optionally a sound track of samples drawn by code.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace datakit {

struct MovieSoundSpec {
    enum class Codec {
        kMp2, // MPEG audio Layer II, as the demo's movie carries
        kPcm, // 16-bit PCM: every sample comes back exact
    };
    Codec codec = Codec::kMp2;
    int sampleRate = 22050;
    int channels = 2;
    // The length in samples per channel (MP2 rounds it up to whole frames of 1152 with silence).
    int64_t samples = 0;
    // Sample `index` of `channel`.
    std::function<int16_t(int64_t index, int channel)> sample;
};

struct MovieSpec {
    int width = 320;
    int height = 160;
    int frames = 8;
    int framesPerSecond = 15;
    // A key frame (one that needs no frame before it) every this many frames; 0 keeps the
    // encoder's own choice.
    int keyFrameInterval = 0;
    // Pictures stored as they are rather than encoded: the encoder sets aside room for its worst
    // case, some gigabytes for a 4096 x 4096 picture, where this writes what the picture takes.
    bool uncompressed = false;
    // The colour of pixel (x, y) in frame n, as 0xRRGGBB. Colours whose channels are multiples of 8
    // survive the trip to 5-5-5 exactly.
    std::function<uint32_t(int frame, int x, int y)> pixel;
    // The sound track, the movie's second stream; none when empty.
    std::optional<MovieSoundSpec> sound;
};

// False with the reason in `error` when the file cannot be written.
bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error = nullptr);

// The demo's introduction: 200 frames at 25 a second of a sunrise over hills, to a swelling chord.
MovieSpec DemoIntroMovie();

} // namespace datakit
