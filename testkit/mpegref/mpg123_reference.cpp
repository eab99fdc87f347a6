/*
 * Feeds an MPEG stream held in memory to libmpg123 through its own read and seek callbacks and
 * collects 16-bit samples. NewHandle fixes the options once; each Decode then opens the handle on
 * the given stream, reads until the library stops, and closes it for the next use.
 */
#include "testkit/mpegref/mpg123_reference.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <mpg123.h>
#include <sys/types.h>

namespace mpegref {

namespace {

    struct MemoryStream {
        const uint8_t* data;
        size_t size;
        size_t pos;
    };

    mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes)
    {
        auto* s = static_cast<MemoryStream*>(handle);
        // `pos` never exceeds `size`, which SeekMemory keeps true, so the subtraction cannot wrap;
        // a result of 0 bytes tells the library that the data has ended.
        const size_t n = std::min(bytes, s->size - s->pos);
        std::memcpy(buffer, s->data + s->pos, n);
        s->pos += n;
        return mpg123_ssize_t(n);
    }

    off_t SeekMemory(void* handle, off_t offset, int whence)
    {
        auto* s = static_cast<MemoryStream*>(handle);
        off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(s->pos) : off_t(s->size);
        const off_t target = base + offset;
        if (target < 0 || target > off_t(s->size))
            return -1;
        s->pos = size_t(target);
        return target;
    }

    mpg123_handle* NewHandle()
    {
#if MPG123_API_VERSION < 46
        mpg123_init();
#endif
        int err = 0;
        mpg123_handle* h = mpg123_new(nullptr, &err);
        if (!h)
            return nullptr;
        mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
        mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_IGNORE_INFOFRAME, 0);
        // Only signed 16-bit output is let in, since Decode reads into int16_t and counts two
        // bytes a sample.
        mpg123_format_none(h);
        for (long rate : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
            mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_replace_reader_handle(h, ReadMemory, SeekMemory, nullptr);
        return h;
    }

} // namespace

Mpg123Decoder::Mpg123Decoder()
    : m_handle(NewHandle())
{
}

Mpg123Decoder::~Mpg123Decoder()
{
    if (m_handle)
        mpg123_delete(static_cast<mpg123_handle*>(m_handle));
}

size_t Mpg123Decoder::Decode(const std::vector<uint8_t>& stream, std::vector<int16_t>& out, int* rate, int* channels)
{
    auto* h = static_cast<mpg123_handle*>(m_handle);
    if (!h)
        return 0;
    // The library keeps a pointer to this local, so the handle must be closed before returning.
    MemoryStream s { stream.data(), stream.size(), 0 };
    if (mpg123_open_handle(h, &s) != MPG123_OK)
        return 0;
    size_t count = 0;
    for (;;) {
        if (out.size() < count + 8192)
            out.resize(count + 65536);
        size_t done = 0;
        const int r
            = mpg123_read(h, reinterpret_cast<unsigned char*>(out.data() + count), (out.size() - count) * 2, &done);
        // Counted before `r` is looked at, so samples delivered together with an end code are not
        // lost.
        count += done / 2;
        if (r == MPG123_NEW_FORMAT) {
            long fr = 0;
            int ch = 0, enc = 0;
            mpg123_getformat(h, &fr, &ch, &enc);
            if (rate)
                *rate = int(fr);
            if (channels)
                *channels = ch;
            continue;
        }
        if (r != MPG123_OK)
            break;
    }
    mpg123_close(h);
    return count;
}

ReferencePcm DecodeWithMpg123(const std::vector<uint8_t>& stream)
{
    ReferencePcm pcm;
    Mpg123Decoder decoder;
    const size_t n = decoder.Decode(stream, pcm.samples, &pcm.rate, &pcm.channels);
    // Decode leaves spare room at the end of the buffer, which is cut off here.
    pcm.samples.resize(n);
    // True once a format was reported, even if decoding stopped early.
    pcm.ok = pcm.rate > 0;
    return pcm;
}

} // namespace mpegref
