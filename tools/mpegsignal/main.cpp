// Writes a test signal as a WAV file, for the build to encode into the decoder's test streams:
//   mpegsignal <out.wav> <rate> <channels> <seconds>
#include <cstdio>
#include <cstdlib>

#include "testkit/audiokit/test_signal.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: mpegsignal <out.wav> <rate> <channels> <seconds>\n");
        return 2;
    }
    const int rate = std::atoi(argv[2]);
    const int channels = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    if (rate < 8000 || rate > 48000 || channels < 1 || channels > 2 || seconds <= 0 || seconds > 600) {
        std::fprintf(stderr, "mpegsignal: bad arguments\n");
        return 2;
    }
    if (!audiokit::WriteWav(argv[1], audiokit::MakeTestSignal(rate, channels, seconds), rate, channels)) {
        std::fprintf(stderr, "mpegsignal: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
