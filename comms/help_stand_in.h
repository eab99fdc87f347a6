#pragma once
// The least of translation and the browser that the main loop calls before the chat part is built:
// the translation link's reply poll and the browser launch. The chat part replaces this file with
// the same names.

// Receives at most one reply from the translation link.
void PollTranslationReplies();
// Starts the desktop's browser with the address as one argument; only http and https addresses
// are opened. False when the address is refused or no browser could be started.
bool LaunchBrowserWithUrl(const char* url);
