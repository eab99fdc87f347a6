// Opens bytes as a movie file, pictures and sound track each with their own reader, and reads both
// to their end: every frame decoded and copied doubled into a screen-sized buffer, the sound read
// as stereo at 44100 samples a second (as far as a minute of it).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/movie_decoder.h"
#include "platform/movie_sound.h"

namespace {

// The bytes as a file of their own, without touching the disk.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size)
    {
        fd_ = memfd_create("movie", MFD_CLOEXEC);
        if (fd_ < 0)
            return;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
        ok_ = true;
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Ok() const { return ok_; }
    std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
    bool ok_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const MemoryFile file(data, size);
    if (!file.Ok())
        return 0;

    std::string error;
    if (auto movie = platform::OpenMovieFile(file.Path(), nullptr, error)) {
        std::vector<uint16_t> screen(640 * 480);
        uint32_t now = 0;
        // One millisecond a call: sooner than any frame is due, so each call decodes one frame.
        while (movie->DecodeFrame(now)) {
            movie->CopyFrame(
                screen.data(), 640 * 2, 480, 0, 54, platform::kMovieCopyDoubled | platform::kMovieFormat565);
            if (movie->CurrentFrame() + 1 > movie->FrameCount())
                std::abort();
            ++now;
        }
    }

    std::string problem;
    if (auto sound = platform::OpenMovieSoundTrack(file.Path(), 44100, problem)) {
        std::vector<int16_t> pcm(4096 * 2);
        int64_t total = 0;
        for (;;) {
            const int n = sound->Read(pcm.data(), 4096);
            if (n < 0 || n > 4096)
                std::abort();
            total += n;
            if (n < 4096 || total > 44100 * 60)
                break;
        }
    }
    return 0;
}
