#pragma once
// "demo gump": a window of the demo shard's own design, sent compressed (0xDD). Page 0 holds the
// frame, the title and the OK button (reply button 1); page 1 a text entry (id 7), a check box
// (switch 11) and the button to page 2; page 2 three radios (switches 21 to 23, 21 chosen) and an
// HTML text whose link jumps to its end. The client's answer (0xB1) is decoded into a note and told
// back to the player on the system line.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoGump : public DemoFeature {
public:
    static constexpr uint32_t kTypeId = 0x0DE90001;
    static constexpr uint32_t kOkButton = 1;
    static constexpr uint32_t kEntryId = 7;
    static constexpr uint32_t kCheckBoxId = 11;
    static constexpr uint32_t kFirstRadioId = 21;

    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

    // The layout and lines the window is made of.
    static std::string Layout();
    static std::vector<std::u16string> Lines();

private:
    uint32_t nextSerial_ = 0x00DE0001;
    std::vector<uint32_t> open_;
};

// The fields of a generic gump answer (0xB1), as the shard reads them.
struct GumpReply {
    uint32_t serial = 0;
    uint32_t typeId = 0;
    uint32_t button = 0;
    std::vector<uint32_t> switches;
    std::vector<std::pair<uint16_t, std::u16string>> entries;
};
// The answer in a message as the shard reads it (big-endian length word); none when it is not a
// whole 0xB1 answer.
std::optional<GumpReply> ReadGumpReply(const std::vector<uint8_t>& message);

} // namespace fakeshard
