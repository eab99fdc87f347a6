#pragma once
// Writes small synthetic movies for the data kit: frames drawn by code, encoded losslessly (FFV1 in
// an AVI file) so that a test knows every pixel the decoder must give back.

#include <cstdint>
#include <functional>
#include <string>

namespace datakit {

struct MovieSpec {
    int width = 320;
    int height = 160;
    int frames = 8;
    int framesPerSecond = 15;
    // The colour of pixel (x, y) in frame n, as 0xRRGGBB. Colours whose channels are multiples of 8
    // survive the trip to 5-5-5 exactly.
    std::function<uint32_t(int frame, int x, int y)> pixel;
};

// False with the reason in `error` when the file cannot be written.
bool WriteMovieFile(const std::string& path, const MovieSpec& spec, std::string* error = nullptr);

// The demo's introduction: 200 frames at 25 a second of a sunrise over hills.
MovieSpec DemoIntroMovie();

} // namespace datakit
