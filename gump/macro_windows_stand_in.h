#pragma once
// The least of the windows the macro actions open that other parts build: the messenger's message
// page and the party chat window. Neither exists yet, so opening only records the call and there is
// never one to find. The messenger and the social windows replace this file with the same names.

class CGump;

// Sends the messenger's link command for its messages and opens the message page.
void OpenMessengerMessages();
// Brings the party chat window to the front, or opens it.
void ShowPartyChatGump();
// The open party chat window, or null.
CGump* GetPartyChatGump();
