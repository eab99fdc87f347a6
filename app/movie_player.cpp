#include "app/movie_player.h"

#include <exception>
#include <memory>

#include "app/report.h"
#include "audio/sound_effects.h"
#include "platform/clock.h"
#include "platform/movie_decoder.h"
#include "platform/path_resolve.h"
#include "render/pixel_format.h"

namespace {

struct MoviePlayerState {
    bool soundReady = false;
    // The sound device movies play through; null when the client has none.
    platform::SoundDevice* soundDevice = nullptr;
    bool open = false;
    bool ended = false;
    bool framePending = false;
    std::unique_ptr<platform::MovieDecoder> movie;
    uint32_t copyFlags = 0;
};

MoviePlayerState g_player;

// The attached device, while it is still the client's: one closed since is never touched.
platform::SoundDevice* MovieSoundDevice()
{
    return g_player.soundDevice && g_player.soundDevice == DirectSoundObject() ? g_player.soundDevice : nullptr;
}

} // namespace

void InitMovieSound()
{
    g_player.soundDevice = DirectSoundObject();
    g_player.soundReady = true;
}

int OpenMovie(const std::string& path, int width, int height, bool doubled)
{
    if (!g_player.soundReady || g_player.open)
        return -1;
    try {
        std::string error;
        std::unique_ptr<platform::MovieDecoder> movie = platform::OpenMovieFile(
            platform::ResolvePathNoCase(platform::ToForwardSlashes(path)), width, height, MovieSoundDevice(), error);
        if (!movie) {
            ReportError("OpenMovie - %s %s\n", path.c_str(), error.c_str());
            return -2;
        }
        if (!movie->SoundProblem().empty())
            ReportError("OpenMovie - %s plays without sound: %s\n", path.c_str(), movie->SoundProblem().c_str());
        g_player.movie = std::move(movie);
    } catch (const std::exception& e) {
        ReportError("OpenMovie - %s failed: %s\n", path.c_str(), e.what());
        g_player.ended = true;
        g_player.open = false;
        return -4;
    }
    g_player.open = true;
    g_player.ended = false;
    g_player.framePending = true;
    // The frame goes into the back buffer in the buffer's own pixel layout.
    g_player.copyFlags = (doubled ? platform::kMovieCopyDoubled : platform::kMovieCopyOwnSize)
        | (IsBackBuffer565() ? platform::kMovieFormat565 : platform::kMovieFormat555);
    return 0;
}

int CopyMovieFrame(uint16_t* destination, size_t pitchBytes, int height, int x, int y)
{
    if (!g_player.open)
        return 0;
    if (g_player.ended)
        return 3;
    platform::MovieDecoder& movie = *g_player.movie;
    const uint32_t now = platform::GetTickCount32();
    if (!g_player.framePending)
        g_player.framePending = movie.FrameDue(now);
    if (g_player.framePending && !movie.DecodeFrame(now)) {
        // The last frame stays on the screen for this draw.
        movie.CopyFrame(destination, pitchBytes, height, x, y, g_player.copyFlags);
        g_player.ended = true;
        return 3;
    }
    // Every call copies, so a redraw between frames shows the same frame again.
    movie.CopyFrame(destination, pitchBytes, height, x, y, g_player.copyFlags);
    g_player.framePending = false;
    // A large picture's first frame may still be on its way.
    if (movie.HasFrame() && movie.FrameCount() == movie.CurrentFrame() + 1) {
        g_player.ended = true;
        return 3;
    }
    return 1;
}

uint32_t GetMovieFrameNumber() { return g_player.open ? g_player.movie->CurrentFrame() : 0; }

void CloseMovie()
{
    if (!g_player.open)
        return;
    g_player.movie.reset();
    g_player.open = false;
}

bool IsMoviePlaying() { return g_player.open; }

platform::MovieSound* GetMovieSound() { return g_player.open ? g_player.movie->Sound() : nullptr; }

void ResetMoviePlayerForTest()
{
    CloseMovie();
    g_player = MoviePlayerState {};
}
