// Opens bytes as an MP3 file would be (tags skipped, the first frame searched for) and reads the
// stream to its end as stereo, looping once. The bytes are copied into a buffer of their exact size.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/music_track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    CMp3FileSource source;
    if (!source.OpenMemory(bytes.data(), bytes.size()))
        return 0;
    std::vector<uint8_t> pcm(4096);
    const size_t limit = (bytes.size() / 24 + 2) * 4608 * 2;
    for (int pass = 0; pass < 2; ++pass) {
        size_t total = 0;
        for (;;) {
            const int n = source.Read(pcm.data(), static_cast<int>(pcm.size()));
            if (n <= 0)
                break;
            if (n % 4 != 0)
                std::abort();
            total += static_cast<size_t>(n);
            if (total > limit)
                std::abort();
        }
        source.Rewind();
    }
    return 0;
}
