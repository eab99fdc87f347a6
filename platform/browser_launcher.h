#pragma once
// The desktop's web browser, started for an address: only http and https addresses are opened, the
// address goes to the desktop's opener (xdg-open) as its one argument, no shell ever reads it, and
// the client does not wait for the browser. Tests install a recorder in place of the real start.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Why an address is refused, or kAllowed.
enum class WebAddressCheck {
    kAllowed,
    kEmpty,
    kScheme, // not http:// or https://
    kNoHost, // nothing after the scheme
    kCharacter, // a blank, a quote, a control character or a byte outside printable ASCII
    kTooLong,
};
// The longest address the launcher opens, in bytes.
inline constexpr size_t kMaxWebAddressLength = 2048;
WebAddressCheck CheckWebAddress(std::string_view address);
const char* DescribeWebAddressCheck(WebAddressCheck check);

enum class BrowserLaunch {
    kStarted,
    kRefused, // the address failed the check
    kNoBrowser, // the opener could not be started
    kBadFolder, // the working folder is not a folder
};

// Checks the address and starts the opener with it, in `workingFolder` (empty: the client's own).
BrowserLaunch LaunchBrowser(std::string_view address, const std::string& workingFolder);

// What LaunchBrowser runs once the address passed its check: (address, working folder).
using BrowserStarter = std::function<BrowserLaunch(const std::string& address, const std::string& workingFolder)>;
// Replaces the starter; an empty function restores the desktop's. Returns the previous one.
BrowserStarter SetBrowserStarter(BrowserStarter starter);

} // namespace platform
