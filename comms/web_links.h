#pragma once
// Web links: every address the client opens in the player's web browser (the main menu's links,
// links in rich text, the server's web page message) goes through StartWebBrowser, which hands it to
// the platform's browser launcher: http and https only, the address as the opener's one argument,
// started without a shell, not waited for.

#include "platform/browser_launcher.h"

// Starts the browser with the address in the working folder (null or empty: the client's own).
// kRefused (with an error line saying why) for an address the check refuses, kNoBrowser when no
// browser could be started, kBadFolder when the working folder is not a folder.
platform::BrowserLaunch StartWebBrowser(const char* address, const char* workingFolder);
