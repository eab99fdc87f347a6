/*
 * Splits the link's send buffer into lines at each zero unit, then has the link object made anew.
 * The ASCII variant goes through the same call, so either function consumes the queue.
 */
#include "testkit/fakeshard/link_queue.h"

#include "comms/gm_link_socket.h"

namespace fakeshard {

std::vector<std::u16string> TakeQueuedGmsLines()
{
    std::vector<std::u16string> lines;
    CGMSSock* link = GetGmLink();
    if (!link)
        return lines;
    const uint8_t* bytes = link->SendBuffer();
    std::u16string line;
    for (int32_t at = 0; at + 1 < link->SendLength(); at += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
        if (unit == 0) {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(unit);
        }
    }
    // Comes after the copying, since bytes points into the old link's buffer; units after the last
    // zero are dropped.
    CreateGmChatLink();
    return lines;
}

std::vector<std::string> TakeQueuedGmsLinesA()
{
    std::vector<std::string> out;
    for (const std::u16string& line : TakeQueuedGmsLines()) {
        std::string text;
        for (char16_t unit : line)
            text.push_back(unit < 128 ? static_cast<char>(unit) : '?');
        out.push_back(text);
    }
    return out;
}

} // namespace fakeshard
