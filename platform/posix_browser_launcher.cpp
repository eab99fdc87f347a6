/*
 * Checks a web address and hands it to the desktop's opener as a child process. LaunchBrowser runs
 * CheckWebAddress first, then gives an allowed address to the starter held in Starter() if one is
 * set, or else to StartOpener, which spawns xdg-open. From StartOpener, kStarted means the child
 * was spawned, not that a page opened.
 */
#include <thread>
#include <utility>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "platform/browser_launcher.h"

extern char** environ;

namespace platform {

namespace {

    BrowserStarter& Starter()
    {
        static BrowserStarter starter;
        return starter;
    }

    // Only text is folded to lower case, so prefix must already be lower case.
    bool StartsWithNoCase(std::string_view text, std::string_view prefix)
    {
        if (text.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i])
                return false;
        }
        return true;
    }

    BrowserLaunch StartOpener(const std::string& address, const std::string& workingFolder)
    {
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0)
            return BrowserLaunch::kNoBrowser;
        if (!workingFolder.empty()) {
            struct stat info { };
            // Checked here so that a bad folder gets its own result; a failed change of folder
            // inside the spawn would look like a missing browser.
            if (stat(workingFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
                posix_spawn_file_actions_destroy(&actions);
                return BrowserLaunch::kBadFolder;
            }
            // Applies to the child alone; the caller's current folder stays as it is.
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        }
        char program[] = "xdg-open";
        std::string argument(address);
        char* argv[] = { program, argument.data(), nullptr };
        pid_t child = 0;
        // Searches PATH for the program and returns an error number instead of setting errno. The
        // address travels as one argument with no shell in between.
        const int failed = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0)
            return BrowserLaunch::kNoBrowser;
        // The client goes on at once; the child is reaped aside so that it leaves no zombie.
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
        return BrowserLaunch::kStarted;
    }

} // namespace

WebAddressCheck CheckWebAddress(std::string_view address)
{
    if (address.empty())
        return WebAddressCheck::kEmpty;
    if (address.size() > kMaxWebAddressLength)
        return WebAddressCheck::kTooLong;
    size_t schemeLength = 0;
    if (StartsWithNoCase(address, "http://"))
        schemeLength = 7;
    else if (StartsWithNoCase(address, "https://"))
        schemeLength = 8;
    else
        return WebAddressCheck::kScheme;
    for (char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        // A blank or a quote could end the address early for a program that splits its command
        // line; control characters and other bytes have no place in an address.
        if (byte <= 0x20 || byte >= 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\')
            return WebAddressCheck::kCharacter;
    }
    if (address.size() == schemeLength || address[schemeLength] == '/')
        return WebAddressCheck::kNoHost;
    return WebAddressCheck::kAllowed;
}

const char* DescribeWebAddressCheck(WebAddressCheck check)
{
    switch (check) {
    case WebAddressCheck::kAllowed:
        return "allowed";
    case WebAddressCheck::kEmpty:
        return "empty";
    case WebAddressCheck::kScheme:
        return "not an http or https address";
    case WebAddressCheck::kNoHost:
        return "no host";
    case WebAddressCheck::kCharacter:
        return "a blank, quote or control character";
    case WebAddressCheck::kTooLong:
        return "too long";
    }
    return "refused";
}

BrowserLaunch LaunchBrowser(std::string_view address, const std::string& workingFolder)
{
    if (CheckWebAddress(address) != WebAddressCheck::kAllowed)
        return BrowserLaunch::kRefused;
    const std::string copy(address);
    if (const BrowserStarter& starter = Starter())
        return starter(copy, workingFolder);
    return StartOpener(copy, workingFolder);
}

// Returns the previous starter so a caller can put it back; an empty one brings back StartOpener.
BrowserStarter SetBrowserStarter(BrowserStarter starter) { return std::exchange(Starter(), std::move(starter)); }

} // namespace platform
