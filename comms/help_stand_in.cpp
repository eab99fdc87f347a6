#include "comms/help_stand_in.h"

#include <string>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>

#include "app/hook_trace.h"

extern char** environ;

namespace {
CContextHelpGump* g_helpGump = nullptr;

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
} // namespace

CContextHelpGump::CContextHelpGump() { g_helpGump = this; }

CContextHelpGump::~CContextHelpGump()
{
    if (g_helpGump == this)
        g_helpGump = nullptr;
}

CContextHelpGump* GetContextHelpGump() { return g_helpGump; }

void BuildCurrentHelpPage(std::u16string& out) { out = u"<html>Index</html>"; }

namespace {
int g_lastTopic = -1;
}

void ShowHelpTopic(int topic, int force)
{
    TraceHook("ShowHelpTopic " + std::to_string(topic) + (force ? " forced" : ""));
    g_lastTopic = topic;
}

int LastShownHelpTopic() { return g_lastTopic; }

void ShowPageQueueMenu(CGump*, int, int) { TraceHook("ShowPageQueueMenu"); }

// No page queue view exists yet, so no page is on display.
uint32_t GetPageCustomerSerial() { return 0; }

void PollTranslationReplies() { TraceHook("PollTranslationReplies"); }

bool LaunchBrowserWithUrl(const char* url)
{
    // Addresses come from server messages; any other scheme could start a local program.
    if (!url || !(StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")))
        return false;
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) < 0x20)
            return false;
    TraceHook(std::string("LaunchBrowserWithUrl ") + url);
    // The address is one argument of the launcher, never read by a shell.
    char program[] = "xdg-open";
    std::string address(url);
    char* argv[] = { program, address.data(), nullptr };
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    // xdg-open hands the address to the browser and returns at once.
    if (waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
