// Writes the demo's digital music track as a WAV file, for the build to encode as MP3:
//   demotune <out.wav>
#include <cstdio>

#include "testkit/audiokit/demo_tune.h"
#include "testkit/audiokit/test_signal.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: demotune <out.wav>\n");
        return 2;
    }
    constexpr int kRate = 44100;
    const audiokit::Tune tune = audiokit::ComposeTune(audiokit::TuneStyle::Peace, 1);
    if (!audiokit::WriteWav(argv[1], audiokit::RenderTune(tune, kRate), kRate, 2)) {
        std::fprintf(stderr, "demotune: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
