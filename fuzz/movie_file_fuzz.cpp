// Opens bytes as a movie file, as the client does: the pictures for the client's movie area, then
// the sound track with its own reader from what the pictures' reader learnt of the file. Reads both
// to their end: frames decoded and copied doubled into a screen-sized buffer (now and then late, so
// that frames are passed over as well), the sound read as stereo at 44100 samples a second.
//
// Each input's work is kept small: pictures are held to 512 pixels a side and the sound to its first
// five seconds. Larger pictures and longer sounds take the same paths at many times the work (save
// the reading thread of the largest pictures, which the tests drive: its timing would make runs
// differ), and a few such inputs in the corpus took most of a run.
//
// What does not depend on the input is made once per process: the in-memory file the bytes are
// written into (only its contents change), the screen and the sound buffer (what an input drew in
// them is never read back, so nothing is cleared), and the decoder's libraries, which stay loaded.
//
// A small file for which the library's AVI reader builds a very large index opens in some 40 ms in the
// client's own build, but in seconds here (every growth of that index is a fresh mapping under
// AddressSanitizer): the fuzzer weighs inputs by their run time, or a campaign that
// finds such a file early spends it on little else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/weigh_by_run_time.h"
#include "platform/movie_decoder.h"
#include "platform/movie_sound.h"

namespace {

// The bytes as a file of their own, without touching the disk: one file for the process, its
// contents replaced for each input.
class MemoryFile {
public:
    MemoryFile()
        : fd_(memfd_create("movie", MFD_CLOEXEC))
        , path_("/proc/self/fd/" + std::to_string(fd_))
    {
    }
    bool Replace(const uint8_t* data, size_t size)
    {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0)
            return false;
        size_t done = 0;
        while (done < size) {
            const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    const std::string& Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

struct Shared {
    MemoryFile file;
    std::vector<uint16_t> screen = std::vector<uint16_t>(640 * 480);
    std::vector<int16_t> pcm = std::vector<int16_t>(4096 * 2);
};

constexpr int kMaxSide = 512;
constexpr int64_t kMaxSoundFrames = 44100 * 5;

Shared& Once()
{
    static Shared shared;
    return shared;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return WeighInputsByRunTime(argc, argv); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Shared& shared = Once();
    if (!shared.file.Replace(data, size))
        return 0;
    const std::string& path = shared.file.Path();

    std::string error;
    auto movie = platform::OpenMovieFile(path, 320, 160, nullptr, error, kMaxSide);
    if (!movie)
        return 0;
    uint32_t now = 0;
    // One millisecond a call, sooner than any frame is due, shows the next frame; every fourth call
    // comes a second late, as after a client held up, and the frames due meanwhile are passed over.
    for (uint32_t call = 1; movie->DecodeFrame(now); ++call) {
        movie->CopyFrame(shared.screen.data(), 640 * 2, 480, 0, 54, platform::kMovieCopyDoubled | platform::kMovieFormat565);
        if (movie->CurrentFrame() + 1 > movie->FrameCount())
            std::abort();
        now += call % 4 == 0 ? 1000 : 1;
    }

    std::string problem;
    if (auto sound = movie->OpenSoundTrack(44100, problem)) {
        int64_t total = 0;
        for (;;) {
            const int n = sound->Read(shared.pcm.data(), 4096);
            if (n < 0 || n > 4096)
                std::abort();
            total += n;
            if (n < 4096 || total >= kMaxSoundFrames)
                break;
        }
    }
    return 0;
}
