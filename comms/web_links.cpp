#include "comms/web_links.h"

#include <string>

#include "app/hook_trace.h"
#include "app/report.h"

platform::BrowserLaunch StartWebBrowser(const char* address, const char* workingFolder)
{
    const std::string_view text = address ? address : "";
    const platform::WebAddressCheck check = platform::CheckWebAddress(text);
    if (check != platform::WebAddressCheck::kAllowed) {
        // The address may come from a server: it is not echoed whole, only its length and the reason.
        ReportError("StartWebBrowser - address of %zu bytes refused: %s\n", text.size(),
            platform::DescribeWebAddressCheck(check));
        return platform::BrowserLaunch::kRefused;
    }
    if (IsHookTracing())
        TraceHook("StartWebBrowser " + std::string(text));
    return platform::LaunchBrowser(text, workingFolder ? workingFolder : "");
}
