// The movie's frame step: CopyMovieFrame as the movie gump calls it, once every 50 ms (the client's
// frame pace, kept in real time so that a movie decoded ahead by a thread gets the time it gets in
// the client; the tick clock advances by the same) into a 640 x 480 screen, from the movie's opening
// to its end. Arguments: picture side, frames a second, frames. Reports the longest step and the
// opening (goal: no step over 100 ms, whatever the file), the processor time of a step on the
// calling thread, the whole process's processor time while the movie plays per step (the decoder's
// own thread included), and the frames shown; a movie the player refuses shows refused = 1.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/movie_player.h"
#include "platform/clock.h"
#include "platform/movie_decoder.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/movie_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ProcessorMs(clockid_t which)
{
    timespec t {};
    clock_gettime(which, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Each movie is written once per process: the large ones take a while to encode.
const std::string& MovieFile(int side, int framesPerSecond, int frames)
{
    static datakit::TempInstallFolder folder;
    static std::map<std::tuple<int, int, int>, std::string> written;
    const auto key = std::make_tuple(side, framesPerSecond, frames);
    auto found = written.find(key);
    if (found != written.end())
        return found->second;
    datakit::MovieSpec spec;
    spec.width = side;
    spec.height = side;
    spec.frames = frames;
    spec.framesPerSecond = framesPerSecond;
    // Bands that move with the frame, so every frame differs from the one before.
    spec.pixel = [](int frame, int x, int y) { return static_cast<uint32_t>(((x + frame) / 16 + y / 16) % 2 ? 0xF8F8F8 : 0x204080); };
    // A movie the player refuses is never decoded: it is stored as it is, which is much quicker to
    // write at that size.
    spec.uncompressed = side > platform::kMaxMovieSide;
    const std::string path = folder.Path() + "/movie-" + std::to_string(side) + "-" + std::to_string(framesPerSecond)
        + "-" + std::to_string(frames) + ".bik";
    std::string error;
    if (!datakit::WriteMovieFile(path, spec, &error))
        return written[key] = std::string();
    return written[key] = path;
}

void BM_MovieFrameStep(benchmark::State& state)
{
    const std::string& path = MovieFile(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
        static_cast<int>(state.range(2)));
    if (path.empty()) {
        state.SkipWithError("the movie could not be written");
        return;
    }
    constexpr uint32_t kStepMs = 50;
    platform::FakeClock ticks(1000);
    platform::ScopedFakeClock useTicks(ticks);
    std::vector<uint16_t> screen(640 * 480);
    double longestStep = 0;
    double longestOpen = 0;
    double steps = 0;
    double stepsMs = 0;
    double threadCpuMs = 0;
    double processCpuMs = 0;
    double framesShown = 0;
    bool refused = false;
    for (auto _ : state) {
        ResetMoviePlayerForTest();
        InitMovieSound();
        const Clock::time_point opening = Clock::now();
        const int opened = OpenMovie(path, 320, 160, true);
        longestOpen = std::max(longestOpen, Milliseconds(Clock::now() - opening));
        refused = opened != 0;
        Clock::time_point next = Clock::now();
        const double process = ProcessorMs(CLOCK_PROCESS_CPUTIME_ID);
        uint32_t lastShown = UINT32_MAX;
        for (int result = opened == 0 ? 1 : 0; result == 1;) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(kStepMs);
            const double thread = ProcessorMs(CLOCK_THREAD_CPUTIME_ID);
            const Clock::time_point start = Clock::now();
            result = CopyMovieFrame(screen.data(), 640 * 2, 480, 0, 54);
            const double took = Milliseconds(Clock::now() - start);
            threadCpuMs += ProcessorMs(CLOCK_THREAD_CPUTIME_ID) - thread;
            longestStep = std::max(longestStep, took);
            stepsMs += took;
            if (GetMovieFrameNumber() != lastShown) {
                lastShown = GetMovieFrameNumber();
                ++framesShown;
            }
            ticks.Advance(kStepMs);
            ++steps;
        }
        processCpuMs += ProcessorMs(CLOCK_PROCESS_CPUTIME_ID) - process;
        CloseMovie();
    }
    ResetMoviePlayerForTest();
    const double perStep = steps > 0 ? 1 / steps : 0;
    state.counters["longest_step_ms"] = longestStep;
    state.counters["mean_step_ms"] = stepsMs * perStep;
    state.counters["step_cpu_ms"] = threadCpuMs * perStep;
    state.counters["process_cpu_per_step_ms"] = processCpuMs * perStep;
    state.counters["open_ms"] = longestOpen;
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kAvgIterations);
    state.counters["frames_shown"] = benchmark::Counter(framesShown, benchmark::Counter::kAvgIterations);
    state.counters["refused"] = refused ? 1 : 0;
}

// The client's own movie (320 x 160 at 25 a second), one just under the size decoded ahead by a
// thread at the highest rate the player keeps, the largest the player takes (4096 x 4096 at that
// rate, shown scaled), and one larger than it takes.
BENCHMARK(BM_MovieFrameStep)
    ->Args({ 320, 25, 50 })
    ->Args({ 1024, 120, 36 })
    ->Args({ 4096, 120, 6 })
    ->Args({ 4097, 120, 1 })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
