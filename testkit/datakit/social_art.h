#pragma once
// The chat and party windows' gump art for the data kit, and the "chat" string table of the demo
// install (its texts are the demo's own words: the client fixes only the entry numbers).

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kChatIconWidth = 60;
inline constexpr int kChatIconHeight = 40;
inline constexpr int kChatButtonSize = 16;
inline constexpr int kChatOkWidth = 40;
inline constexpr int kChatOkHeight = 20;
inline constexpr int kPartyButtonSize = 20;

// The conversation window's icon and activity mark (2642, 2643), the resize grip (2703), close,
// minimise and OK buttons (2708 to 2711, 2714, 2715).
void AddChatArt(IdxMulPair& gumps);
// The party manifest's buttons: tell (4029 to 4031), kick (4017 to 4019), leave (4014 to 4016),
// invite (4008 to 4010), the loot check box (4002 off, 4009 on) and close (247 to 249).
void AddPartyArt(IdxMulPair& gumps);
// The "chat" string table, texts numbered as the chat expects them.
std::vector<std::u16string> DemoChatStrings();
// language/chat.enu with them.
void WriteChatStringTable(const InstallFolder& folder);

} // namespace datakit
