/*
 * Offers the help calls with fixed answers: it tracks one context help window, returns a constant
 * index page, and records requested topics without showing them.
 */
#include "comms/help_stand_in.h"

#include <string>

#include "app/hook_trace.h"

namespace {
CContextHelpGump* g_helpGump = nullptr;
} // namespace

CContextHelpGump::CContextHelpGump() { g_helpGump = this; }

CContextHelpGump::~CContextHelpGump()
{
    // A window made later has taken over the pointer, and destroying the earlier one must not
    // clear it.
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
