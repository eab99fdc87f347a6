#pragma once
// The demo world's spellbook and weapon abilities: the player carries a spellbook with a few
// spells in his backpack. Using it (or saying "demo spellbook") sends its contents and opens it;
// a cast is answered with an effect and a sound, and arming an ability with a system line.

#include <cstdint>
#include <vector>

#include "testkit/fakeshard/container_keeper.h"

namespace fakeshard {

constexpr uint32_t kDemoSpellbookSerial = 0x40000320;
// The spells the demo book holds, all of the first kind.
std::vector<int> DemoSpellbookSpells();

// The book as an item of the player's backpack.
ShardContainer::Item DemoSpellbookItem();
// The book put into the backpack (the client may not have its contents yet), its contents (0xBF
// 0x1B) and its window (0x24 with the spellbook art).
std::vector<Message> DemoSpellbookMessages();
// The combat ability book (0x24 without an object, art 11010).
std::vector<Message> DemoAbilityBookMessages();
// Replies to what the client sends: using the book or asking to open the kind-1 book opens it; a
// cast gets its effect, a sound and a line; arming or disarming an ability gets a line.
std::vector<Message> DemoSpellbookReplies(const std::vector<uint8_t>& message);

} // namespace fakeshard
