#pragma once
// What the client queued on its GM chat and messenger link object without a service on the other
// end: tests create the link object (CreateGmChatLink), act, and read the lines its send buffer
// holds.

#include <string>
#include <vector>

namespace fakeshard {

// The queued lines, each without its terminator, oldest first; the queue is emptied (the link
// object is made anew). Empty without a link object.
std::vector<std::u16string> TakeQueuedGmsLines();
// The same as UTF-8-free ASCII text (every unit above 127 as '?'), for readable expectations.
std::vector<std::string> TakeQueuedGmsLinesA();

} // namespace fakeshard
