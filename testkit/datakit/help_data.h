#pragma once
// The help system's synthetic data: the topic list "helpindx.dat" with its titles, keywords and
// bodies in the string table, the help window's texts, and the art the escalation window uses (its
// picture 2516, the separator's end 94, the grip's hover 2095); the help window's search field draws
// on the panel frame's bottom piece 3507, which the control art has. Topic numbers and texts are fixed, so tests can
// rely on them.

#include <vector>

#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/datakit.h"

namespace datakit {

// Topics: 1 "Getting Started" (related 2, 3, 5), 2 "Walking" (related 1), 3 "Speaking", 4 "Game
// Masters" (hidden, related 3), 5 "Asking for Help" (related 4). Their clilocs are 1079100 + 10 x n +
// {0 title, 1 keywords, 2 body}.
inline constexpr int kHelpTopicCount = 5;
inline constexpr uint32_t kHelpFirstCliloc = 1079100;
// The text of the topic list.
std::string HelpIndexText();
void WriteHelpIndex(const InstallFolder& folder);
// The topics' texts and the help window's own (3010000 to 3010011).
std::vector<ClilocEntry> HelpClilocs();
void AddHelpArt(IdxMulPair& gumps);

} // namespace datakit
