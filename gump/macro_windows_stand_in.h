#pragma once
// The least of the windows the macro actions open that other parts build: the messenger's message
// page. It does not exist yet, so opening only records the call. The messenger replaces this file
// with the same name.

// Sends the messenger's link command for its messages and opens the message page.
void OpenMessengerMessages();
