#pragma once
// The least of the GM chat and messenger link that the login denial uses before that part is
// built. The messenger part replaces this file with the same names.

// Deletes the GM chat and messenger socket, empties the stored messages and addresses, creates a
// new socket and sets the messenger id to -1 (none).
void ResetMessengerLink();

// Queues a line of the given command type on the GM chat and messenger link: 0 (nothing sent),
// since there is no link yet.
int SendGmsCommand(int type, const char16_t* text);
