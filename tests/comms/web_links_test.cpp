// Web links: the address check as a table, and the desktop's opener (a recording fake on PATH)
// started with the address as its one argument, never through a shell.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/hook_trace.h"
#include "app/main_window.h"
#include "app/report.h"
#include "comms/web_links.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"

namespace {

namespace fs = std::filesystem;
using platform::BrowserLaunch;
using platform::WebAddressCheck;

// The verdicts have an order. An address that opens with a space is refused for its scheme,
// although a space further in gives kCharacter.
TEST(WebAddressCheck, OnlyPlainHttpAndHttpsAddressesPass)
{
    struct Case {
        std::string address;
        WebAddressCheck expected;
    };
    const Case cases[] = {
        { "http://example.com", WebAddressCheck::kAllowed },
        { "HTTPS://example.com/a?b=c&d=%20e#f", WebAddressCheck::kAllowed },
        { "https://example.com/it's", WebAddressCheck::kCharacter },
        { "", WebAddressCheck::kEmpty },
        { "file:///etc/passwd", WebAddressCheck::kScheme },
        { "javascript:alert(1)", WebAddressCheck::kScheme },
        { "ftp://example.com", WebAddressCheck::kScheme },
        { "--help", WebAddressCheck::kScheme },
        { " http://example.com", WebAddressCheck::kScheme },
        { "http://", WebAddressCheck::kNoHost },
        { "https:///etc/passwd", WebAddressCheck::kNoHost },
        { "http://a b/", WebAddressCheck::kCharacter },
        { "http://a/\"; touch /tmp/x; \"", WebAddressCheck::kCharacter },
        { "http://a/\nrm", WebAddressCheck::kCharacter },
        { "http://a/`id`", WebAddressCheck::kCharacter },
        { "http://a/\xC3\xA9", WebAddressCheck::kCharacter },
        { "http://a/" + std::string(platform::kMaxWebAddressLength - 9, 'x'), WebAddressCheck::kAllowed },
        { "http://a/" + std::string(platform::kMaxWebAddressLength - 8, 'x'), WebAddressCheck::kTooLong },
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::CheckWebAddress(c.address), c.expected) << c.address.substr(0, 40);
}

class WebLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = fs::temp_directory_path() / ("vh-web-" + std::to_string(getpid()));
        fs::create_directories(folder_);
        record_ = folder_ / "argv.txt";
        // The desktop opener as the test sees it: it writes its argument count and arguments.
        const fs::path opener = folder_ / "xdg-open";
        // For one argument u the script records "1", then "[u]". It writes a .tmp file and renames
        // it, so a reader that sees argv.txt sees it complete. The unnamed stream closes at the
        // end of this statement, before the script can be run.
        std::ofstream(opener) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"[$a]\"; done; } > \""
                              << record_.string() << ".tmp\"\nmv \"" << record_.string() << ".tmp\" \""
                              << record_.string() << "\"\n";
        // The script needs its execute bit to be started as a program.
        fs::permissions(opener, fs::perms::owner_all);
        // The value is copied because the pointer from getenv may not outlive the setenv below.
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The folder goes first so that this xdg-open is found before an installed one. The old
        // path stays behind it because the script itself needs mv.
        setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
        SetReportEcho(false);
    }
    void TearDown() override
    {
        setenv("PATH", savedPath_.c_str(), 1);
        GetMainWindowState().suppressBrowserErrors = false;
        fs::remove_all(folder_);
    }
    // What the opener recorded, once it has.
    std::string Recorded()
    {
        // The opener is a separate process, so its record may come late. The wait ends after about
        // two seconds (200 x 10 ms), and a record that never came reads as an empty string.
        for (int i = 0; i < 200 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record_);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path folder_, record_;
    std::string savedPath_;
};

TEST_F(WebLinksTest, TheAddressIsTheOpenersOneArgument)
{
    // A shell would split this address at & ; and | and run $(h). A count of 1 with the text
    // unchanged shows that none of that happened.
    EXPECT_TRUE(OpenUrlInBrowser("https://example.com/a?b=c&d=e;f|g$(h)"));
    EXPECT_EQ(Recorded(), "1\n[https://example.com/a?b=c&d=e;f|g$(h)]\n");
}

TEST_F(WebLinksTest, RefusedAddressesAndMissingBrowsersSaySoAndStartNothing)
{
    int errors = 0;
    // The observer holds a reference to the local counter, so it has to be removed before this
    // test returns.
    SetReportLineObserver([&](const char* caption, const char*) { errors += std::string(caption) == "error: "; });
    SetHookTracing(true);
    TakeHookTrace();
    EXPECT_FALSE(OpenUrlInBrowser("http://a b/\"; touch x; \""));
    EXPECT_FALSE(OpenUrlInBrowser("file:///etc/passwd"));
    EXPECT_EQ(errors, 2);
    // There is no StartWebBrowser entry here: a refused address never gets as far as the launch.
    EXPECT_EQ(TakeHookTrace(),
        (std::vector<std::string> {
            "ShowMessageBox Web browser not found!", "ShowMessageBox Web browser not found!" }));
    // A working folder that is no folder is not a missing browser.
    EXPECT_EQ(StartWebBrowser("http://example.com", (folder_ / "none").c_str()), BrowserLaunch::kBadFolder);
    TakeHookTrace();
    // Without an opener on the path.
    setenv("PATH", "/nonexistent", 1);
    // This address passes the check, so the trace shows the launch attempt first and the message
    // box after it.
    EXPECT_FALSE(OpenUrlInBrowser("http://example.com"));
    EXPECT_EQ(TakeHookTrace(),
        (std::vector<std::string> { "StartWebBrowser http://example.com", "ShowMessageBox Web browser not found!" }));
    SetHookTracing(false);
    SetReportLineObserver(nullptr);
    EXPECT_FALSE(fs::exists(record_));
    CloseAllGumpsExceptView();
    (void)TakeShownMessageBoxes();
}

} // namespace
