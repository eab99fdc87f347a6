#pragma once
// Runs the built client as a child process with its own scratch folder: its output goes to files, its
// start-up trace to a file the test can follow, and its markers and stored settings are the test's own.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace client_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A marker namespace no other test process uses.
inline std::string UniqueMarkerNamespace(const char* tag)
{
    static int counter = 0;
    return std::string("test-") + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + "-";
}

class ClientProcess {
public:
    // `scratch` receives the output, the trace and the per-user stores.
    ClientProcess(fs::path client, fs::path scratch, std::string markerNamespace)
        : client_(std::move(client))
        , scratch_(std::move(scratch))
        , namespace_(std::move(markerNamespace))
    {
        fs::create_directories(scratch_);
    }
    ~ClientProcess()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    void SetEnv(const std::string& name, const std::string& value) { extraEnv_.emplace_back(name, value); }

    bool Start(const std::vector<std::string>& arguments)
    {
        const fs::path out = scratch_ / "stdout.txt", err = scratch_ / "stderr.txt";
        pid_ = fork();
        if (pid_ < 0)
            return false;
        if (pid_ == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            if (o < 0 || e < 0 || in < 0)
                _exit(120);
            dup2(in, 0);
            dup2(o, 1);
            dup2(e, 2);
            // The client keeps some player files in its current folder (chardata.mul); they belong to
            // this test, not to the folder the tests run in.
            if (chdir(scratch_.c_str()) != 0)
                _exit(121);
            // Message boxes go to standard error: a box nobody can close would hang the test.
            setenv("CI", "1", 1);
            setenv("VH_TEST_MARKER_NAMESPACE", namespace_.c_str(), 1);
            setenv("VH_STARTUP_TRACE", TracePath().c_str(), 1);
            setenv("VH_REGISTRY_FILE", (scratch_ / "registry.ini").c_str(), 1);
            setenv("VH_PROTECT_KEY_FILE", (scratch_ / "protect.key").c_str(), 1);
            if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY"))
                setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            for (const auto& [name, value] : extraEnv_)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> argv;
            std::string program = client_.string();
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (std::string& a : copies)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        return true;
    }

    // Waits for the process to end; its exit code, or nothing when it did not end in time (or died of a
    // signal, reported as 128 + signal).
    std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exited_) {
            int status = 0;
            rusage usage {};
            const pid_t r = wait4(pid_, &status, WNOHANG, &usage);
            if (r == pid_) {
                exited_ = true;
                maxResidentKb_ = usage.ru_maxrss;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                break;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return code_;
    }

    // Waits until the trace holds a line that starts with `prefix`, or the process ends first.
    bool WaitForTrace(const std::string& prefix, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (TraceHasLine(prefix))
                return true;
            int status = 0;
            if (!exited_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (exited_)
                return TraceHasLine(prefix);
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // An outside request to end: the client closes its window the ordinary way.
    void Terminate() const { kill(pid_, SIGTERM); }

    bool TraceHasLine(const std::string& prefix) const
    {
        for (const std::string& line : TraceLines())
            if (line.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> TraceLines() const
    {
        std::vector<std::string> lines;
        std::string text = ReadText(TracePath()), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    std::string Stderr() const { return ReadText(scratch_ / "stderr.txt"); }
    std::string Stdout() const { return ReadText(scratch_ / "stdout.txt"); }
    fs::path TracePath() const { return scratch_ / "trace.txt"; }
    long MaxResidentKb() const { return maxResidentKb_; }

private:
    fs::path client_;
    fs::path scratch_;
    std::string namespace_;
    std::vector<std::pair<std::string, std::string>> extraEnv_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int code_ = -1;
    long maxResidentKb_ = 0;
};

// The port a test shard (tools/testshard) printed once it listens; 0 when it ended or never said.
inline uint16_t WaitForShardPort(ClientProcess& shard)
{
    const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
    for (int i = 0; i < 4000; ++i) {
        std::smatch match;
        const std::string out = shard.Stdout();
        if (std::regex_search(out, match, listening))
            return static_cast<uint16_t>(std::stoul(match[1]));
        if (shard.Wait(std::chrono::milliseconds(0)))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

} // namespace client_test
