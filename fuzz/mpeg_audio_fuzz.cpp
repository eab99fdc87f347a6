// Feeds whole streams to the MPEG audio decoder: open, read to the end in pieces of a chosen size,
// rewind and read again, through either Layer III filterbank path. The stream is copied into a
// buffer of its exact size, so a read past its end is caught by the sanitizer.
//
// Input: byte 0 chooses the piece size (bits 1..7) and the Layer III float path (bit 0); the rest
// is the stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/mpeg_audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t piece = 1 + size_t(data[0] >> 1) * 97;
    const std::vector<uint8_t> stream(data + 1, data + size);
    CMpegAudioDecoder decoder;
    decoder.SetLayer3FloatSynthesisForTest(data[0] & 1);
    if (decoder.OpenMemory(stream.data(), stream.size()) != 0)
        return 0;
    std::vector<uint8_t> pcm(piece);
    for (int pass = 0; pass < 2; ++pass) {
        // A frame holds at most 4608 bytes of PCM, and a frame takes at least 24 bytes of input
        // (the smallest frame): more output than that means the walk has gone wrong.
        const size_t limit = (stream.size() / 24 + 2) * 4608;
        size_t total = 0;
        for (;;) {
            const size_t n = decoder.Read(pcm.data(), pcm.size());
            if (n > pcm.size())
                std::abort();
            total += n;
            if (total > limit)
                std::abort();
            if (n < pcm.size())
                break;
        }
        decoder.Rewind();
    }
    return 0;
}
