#pragma once
// The readers of the extended message's sub-commands whose owners are not built yet: each takes
// the reader positioned after the sub-command and reads nothing. The owners replace these with the
// same names.

#include <cstdint>

class CMessageReader;

// 0x03: the help mail through the messenger link.
void SendHelpMail(CMessageReader& reader);
// 0x17: the help window.
void HandleHelpCommand(CMessageReader& reader);
