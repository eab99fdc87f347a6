// Start-up to the splash: the built client started on the demo install, timed from the start of the
// process to the splash being shown, then stopped there. Reports the processor time (user and system,
// all threads) spent up to the splash, which a busy machine inflates less than the elapsed time, and
// the peak resident memory of the run (goal: under 100 ms and under 100 MB).

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testkit/datakit/datakit.h"

namespace {

namespace fs = std::filesystem;

fs::path ClientPath()
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path() / "vhclient";
}

bool TraceHas(const fs::path& trace, const char* text)
{
    std::ifstream in(trace);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

void BM_StartupToSplash(benchmark::State& state)
{
    const fs::path client = ClientPath();
    if (!fs::exists(client)) {
        state.SkipWithError("vhclient is not built beside the benchmark");
        return;
    }
    datakit::TempInstallFolder install;
    datakit::WriteDemoInstall(install);
    datakit::TempInstallFolder scratch;
    const fs::path trace = fs::path(scratch.Path()) / "trace.txt";
    const std::string markers = "bench-" + std::to_string(getpid()) + "-";
    long peakKb = 0;
    double processorMs = 0;

    for (auto _ : state) {
        fs::remove(trace);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            // Player files the client keeps in its current folder stay in the scratch folder.
            if (chdir(scratch.Path().c_str()) != 0)
                _exit(121);
            setenv("CI", "1", 1);
            if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
                setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("VH_TEST_MARKER_NAMESPACE", markers.c_str(), 1);
            setenv("VH_STARTUP_TRACE", trace.c_str(), 1);
            setenv("VH_REGISTRY_FILE", (fs::path(scratch.Path()) / "registry.ini").c_str(), 1);
            setenv("VH_PROTECT_KEY_FILE", (fs::path(scratch.Path()) / "protect.key").c_str(), 1);
            execl(client.c_str(), client.c_str(), "-r", install.Path().c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bool shown = false;
        int status = 0;
        const auto deadline = start + std::chrono::seconds(20);
        while (!(shown = TraceHas(trace, "splash shown")) && std::chrono::steady_clock::now() < deadline
            && waitpid(pid, &status, WNOHANG) == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Held where it stands, so that its processor time is the start-up's alone.
        kill(pid, SIGSTOP);
        kill(pid, SIGKILL);
        rusage usage {};
        wait4(pid, &status, 0, &usage);
        if (!shown) {
            state.SkipWithError("the client did not show its splash");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        peakKb = std::max(peakKb, usage.ru_maxrss);
        processorMs += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
    state.counters["processor_ms"] = benchmark::Counter(processorMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_StartupToSplash)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
