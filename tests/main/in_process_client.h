#pragma once
// The client started as vhclient starts it, inside the test process: headless, on an install the test
// has written, with its player files in a scratch folder that becomes the current folder and its stores
// and markers the test's own. A fatal report or guard inside the start-up ends the start-up, not the
// test program.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/startup.h"
#include "platform/exit_handlers.h"
#include "platform/message_queue.h"
#include "platform/named_marker.h"
#include "testkit/datakit/datakit.h"

namespace client_test {

class InProcessClient {
public:
    // `markerTag` names this test's markers; the process id keeps them apart from other runs.
    void Start(const std::filesystem::path& install, const std::filesystem::path& scratch, const std::string& markerTag)
    {
        oldDir_ = std::filesystem::current_path();
        std::filesystem::current_path(scratch);
        const std::string markers = markerTag + "-" + std::to_string(getpid()) + "-";
        setenv("VH_TEST_MARKER_NAMESPACE", markers.c_str(), 1);
        platform::SetMarkerNamespace(markers);
        setenv("VH_REGISTRY_FILE", (scratch / "registry.ini").c_str(), 1);
        setenv("VH_PROTECT_KEY_FILE", (scratch / "protect.key").c_str(), 1);
        setenv("CI", "1", 1);
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::SetProcessExitHook(CatchProcessEnd);
        try {
            started_ = StartClient({ "vhclient", "-r", install.string() });
        } catch (const platform::ProcessExitRequested& end) {
            error_ = "the start-up ended the process with code " + std::to_string(end.code);
        }
    }

    // The ordinary end: the quit message ends the loop, the release runs, then the teardowns.
    void Stop()
    {
        if (started_) {
            platform::MainMessageQueue().PostQuit(0);
            RunClient();
            started_ = false;
        }
        platform::RunExitHandlers();
        platform::SetProcessExitHook(nullptr);
        if (!oldDir_.empty())
            std::filesystem::current_path(oldDir_);
    }

    bool Started() const { return started_; }
    const std::string& Error() const { return error_; }

private:
    static void CatchProcessEnd(int) { }

    std::filesystem::path oldDir_;
    bool started_ = false;
    std::string error_ = "the start-up did not finish";
};

// A suite whose tests share one client started on the demo install. `Suite` names the markers
// (`Suite::kMarkerTag`) and may add files to the install before the start (`Suite::PrepareInstall`).
template <typename Suite> class InProcessClientSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        install_ = new datakit::TempInstallFolder;
        scratch_ = new datakit::TempInstallFolder;
        datakit::WriteDemoInstall(*install_);
        Suite::PrepareInstall(*install_);
        client_.Start(install_->Path(), scratch_->Path(), Suite::kMarkerTag);
    }

    static void TearDownTestSuite()
    {
        client_.Stop();
        delete scratch_;
        delete install_;
    }

    void SetUp() override { ASSERT_TRUE(client_.Started()) << client_.Error(); }

    static void PrepareInstall(datakit::TempInstallFolder&) { }

    static inline datakit::TempInstallFolder* install_ = nullptr;
    static inline datakit::TempInstallFolder* scratch_ = nullptr;
    static inline InProcessClient client_;
};

} // namespace client_test
