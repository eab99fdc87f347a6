#pragma once
// The least of the social windows' party window and party chat window that the party messages tell
// about changes. Neither window exists yet, so there is never one open to refresh or to take a
// line; the calls are only recorded. The social windows replace this file with the same names.

#include <string_view>

// Refreshes the open party window in its leader form (the player leads) or its member form.
void RefreshPartyGump(bool leaderForm);
// Appends a party line to the open party chat window.
void AppendPartyChatLine(std::u16string_view line);
