// The client started as a program: the splash, the settings saved at the close, the teardowns, the
// single-instance guards, the colour check, a missing data file and the libraries it starts with.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "client_process.h"
#include "platform/named_marker.h"
#include "platform/window.h"
#include "testkit/datakit/datakit.h"

namespace {

using client_test::ClientProcess;
using client_test::ReadText;
using client_test::UniqueMarkerNamespace;
namespace fs = std::filesystem;

// The path is built from the VH_BINARY_DIR macro, so the build has to define it as a string. The
// tests run this binary as a separate process and never call its start-up code directly.
const fs::path kClient = fs::path(VH_BINARY_DIR) / "vhclient";

// Each test gets a fresh fixture, and with it its own install and scratch folders. A client is
// given the install with -r, a folder under the scratch path and a marker namespace, and is then
// judged by its exit code, stderr and trace. The folders are members, so they outlive the
// ClientProcess locals in the test bodies.
class StartupTest : public ::testing::Test {
protected:
    // Only joins the path. Two clients in one test need different names here, as "a" and "b"
    // below.
    fs::path Scratch(const std::string& name) const { return fs::path(scratch_.Path()) / name; }

    // Skips the test when the child could not open a window (no video here).
    bool NoVideo(const ClientProcess& client) const
    {
        // This matches the client's own wording: if that message changes, a machine without video
        // fails these tests instead of skipping them.
        return client.Stderr().find("Could not create the main window") != std::string::npos;
    }

    void WriteFile(const datakit::InstallFolder& folder, const char* name, const std::string& text) const
    {
        folder.Write(name, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }

    datakit::TempInstallFolder install_;
    datakit::TempInstallFolder scratch_;
};

TEST_F(StartupTest, FirstRunShowsTheSplashThenSavesTheSettingsAndTearsDownAtTheClose)
{
    datakit::WriteDemoInstall(install_);
    // Without "yes" at the start, finding "no" after the close would not show that the run changed
    // it.
    ASSERT_NE(ReadText(install_.PathOf("vh.cfg")).find("ClientFirstLaunch=yes"), std::string::npos);

    const std::string markers = UniqueMarkerNamespace("first");
    ClientProcess client(kClient, Scratch("first"), markers);
    client.SetEnv("VH_TEST_SPLASH_MS", "0");
    ASSERT_TRUE(client.Start({ "-r", install_.Path() }));
    const bool finished = client.WaitForTrace("splash finished");
    // Stderr is consulted only once the wait has failed; a failure for another reason falls
    // through to the assertion, which prints it.
    if (!finished && NoVideo(client))
        GTEST_SKIP() << "no window can be opened here";
    ASSERT_TRUE(finished) << client.Stderr();
    EXPECT_TRUE(client.TraceHasLine("splash shown 277"));
    // The window is open: it holds its marker.
    const std::string ownMarkers = platform::GetMarkerNamespace();
    // The namespace is a setting of the test process, so it is switched to the client's just for
    // this lookup. The check between is an EXPECT, so the old namespace comes back even when it
    // fails.
    platform::SetMarkerNamespace(markers);
    EXPECT_TRUE(platform::NamedMarker::Exists(platform::kMainWindowMarker));
    platform::SetMarkerNamespace(ownMarkers);

    client.Terminate();
    // The settings are written during the close, so the file must not be read before the client
    // has ended.
    auto code = client.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << client.Stderr();

    const std::string settings = ReadText(install_.PathOf("vh.cfg"));
    EXPECT_NE(settings.find("ClientFirstLaunch=no"), std::string::npos) << settings;
    // Together with the check above, this shows the value was replaced: a "no" line added beside
    // the old "yes" would pass the first check and fail here.
    EXPECT_EQ(settings.find("ClientFirstLaunch=yes"), std::string::npos) << settings;
    // The typed options were written by the close, below their separator line.
    EXPECT_NE(settings.find(";------------------------------"), std::string::npos);

    const auto trace = client.TraceLines();
    ASSERT_FALSE(trace.empty());
    EXPECT_TRUE(client.TraceHasLine("main loop ended 0"));
    EXPECT_TRUE(client.TraceHasLine("teardown SetExitingFlag"));
    EXPECT_TRUE(client.TraceHasLine("teardown FreeAsciiFonts"));
    EXPECT_TRUE(client.TraceHasLine("teardown UnloadUnicodeFonts"));
    EXPECT_EQ(trace.back(), "teardown ReportShutdown");
}

// Both clients share a marker namespace, which is how the second can notice the first.
TEST_F(StartupTest, SecondStartIsRefusedWhileTheFirstCopyHasItsWindow)
{
    datakit::WriteRequiredFiles(install_);
    const std::string markers = UniqueMarkerNamespace("second");

    ClientProcess first(kClient, Scratch("a"), markers);
    ASSERT_TRUE(first.Start({ "-r", install_.Path() }));
    // The second client may start only after the first has shown its splash; otherwise either
    // could be the one refused.
    const bool shown = first.WaitForTrace("splash shown");
    if (!shown && NoVideo(first))
        GTEST_SKIP() << "no window can be opened here";
    ASSERT_TRUE(shown) << first.Stderr();

    ClientProcess second(kClient, Scratch("b"), markers);
    ASSERT_TRUE(second.Start({ "-r", install_.Path() }));
    auto code = second.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_NE(second.Stderr().find("Another copy of VH is already running!"), std::string::npos) << second.Stderr();
    // The trailing space keeps "step 4 " from matching a later step such as "step 40 ".
    EXPECT_FALSE(second.TraceHasLine("step 4 "));

    first.Terminate();
    code = first.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << first.Stderr();
}

// The movie decoder's and the synthesiser's libraries, with the dozens they bring, are loaded when
// the first movie or MIDI piece opens: the program does not start with them.
TEST_F(StartupTest, TheProgramStartsWithoutTheMovieAndMidiLibraries)
{
    // ldd also lists the libraries that other libraries bring in, so an indirect dependency is
    // caught too. Its error output joins the listing and shows up in a failure message.
    FILE* pipe = popen(("ldd '" + kClient.string() + "' 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listed;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        listed.append(buffer, n);
    // A failed ldd would list none of the unwanted libraries and let the loop below pass for
    // nothing. The libSDL2 check guards against an empty or foreign listing in the same way.
    ASSERT_EQ(pclose(pipe), 0) << listed;
    ASSERT_NE(listed.find("libSDL2"), std::string::npos) << listed;
    for (const char* library : { "libavformat", "libavcodec", "libavutil", "libswscale", "libswresample", "libfluidsynth" })
        EXPECT_EQ(listed.find(library), std::string::npos) << library << " in\n" << listed;
}

// The name serves as both test name suffix and scratch folder, so it must be unique and valid in a
// GoogleTest name.
struct RefusedStart {
    const char* name;
    const char* heldMarker; // held by the test while the client starts, or null
    const char* displayBits; // VH_TEST_DISPLAY_BITS, or null
    const char* message;
};

class RefusedStartTest : public StartupTest, public ::testing::WithParamInterface<RefusedStart> { };

TEST_P(RefusedStartTest, ShowsItsMessageAndEndsWithCodeOneBeforeAnyWindow)
{
    const RefusedStart& c = GetParam();
    datakit::WriteRequiredFiles(install_);
    const std::string markers = UniqueMarkerNamespace("refused");

    const std::string ownMarkers = platform::GetMarkerNamespace();
    platform::SetMarkerNamespace(markers);
    // Declared outside the branch so that a created marker stays held until the test body ends,
    // past the client's whole run.
    platform::NamedMarker held;
    if (c.heldMarker) {
        ASSERT_EQ(held.Create(c.heldMarker), platform::MarkerResult::Created);
    }
    platform::SetMarkerNamespace(ownMarkers);

    ClientProcess client(kClient, Scratch(c.name), markers);
    if (c.displayBits)
        client.SetEnv("VH_TEST_DISPLAY_BITS", c.displayBits);
    ASSERT_TRUE(client.Start({ "-r", install_.Path() }));
    auto code = client.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1) << client.Stderr();
    EXPECT_NE(client.Stderr().find(c.message), std::string::npos) << client.Stderr();
    // The two step checks bracket the refusal: start-up got as far as step 33 but never reached
    // step 40.
    EXPECT_TRUE(client.TraceHasLine("step 33 "));
    EXPECT_FALSE(client.TraceHasLine("step 40 "));
    EXPECT_EQ(client.TraceLines().back(), "teardown ReportShutdown");
}

INSTANTIATE_TEST_SUITE_P(Guards, RefusedStartTest,
    ::testing::Values(RefusedStart { "client", "VhClientApp", nullptr, "Another instance of VH is already running." },
        RefusedStart { "patch", "VhPatchApp", nullptr, "An instance of VH Patch is already running." },
        RefusedStart { "colour", nullptr, "8",
            "ERROR: Varnhold Online requires that Windows be in 16-bit color mode in order to run.\n\nPlease go to "
            "the Windows Display Settings in the Control Panel and change the color setting before attempting to "
            "run VH." }),
    [](const ::testing::TestParamInfo<RefusedStart>& info) { return std::string(info.param.name); });

// The pair holds the file to remove and the message expected for it. The rest of the required
// files stay in place, so the failure can be tied to that one.
class MissingFileTest : public StartupTest,
                        public ::testing::WithParamInterface<std::pair<std::string, std::string>> { };

TEST_P(MissingFileTest, EndsWithAFatalReportNamingIt)
{
    const auto& [name, message] = GetParam();
    datakit::WriteRequiredFiles(install_);
    install_.Remove(name);

    ClientProcess client(kClient, Scratch("missing"), UniqueMarkerNamespace("missing"));
    ASSERT_TRUE(client.Start({ "-r", install_.Path() }));
    auto code = client.Wait();
    ASSERT_TRUE(code.has_value());
    EXPECT_NE(*code, 0);
    EXPECT_NE(client.Stderr().find(message), std::string::npos) << client.Stderr();
    EXPECT_FALSE(client.TraceHasLine("step 18 "));
    EXPECT_EQ(client.TraceLines().back(), "teardown ReportShutdown");
}

// Names come from the position because a dot, as in "art.mul", is not allowed in a test name.
// Index 0 gives "art" and any other gives "fonts", so a third pair needs a new naming rule or its
// name would be a duplicate.
INSTANTIATE_TEST_SUITE_P(RequiredFiles, MissingFileTest,
    ::testing::Values(std::pair<std::string, std::string> { "art.mul", "fatal: Failed to open 'art.mul'" },
        std::pair<std::string, std::string> { "fonts.mul", "fatal: Cannot open 'fonts.mul'." }),
    [](const auto& info) { return std::string(info.index == 0 ? "art" : "fonts"); });

} // namespace
