#pragma once
// "demo chat": the chat system as the demo shard runs it. The word opens the conversation window
// (chat command 1005) with two conferences, "General" and "Guild Hall" (whose join asks for a
// password), and puts the player into "General" with Sigrun, a second user who answers every line
// the player writes there, in German (so the test translation server has something to translate),
// and every private message. The client's typed lines (0xB3) are read by their command letter:
// "a" a conference line, "b" join, "c" a new conference, "e" a private message, "u" who is here,
// "v" leave the conference. The open chat request (0xB5) opens the window again, under the chat name
// it carries; before any chat name is known (the menu bar's chat button before "demo chat") the
// shard asks the player for one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testkit/fakeshard/demo_words.h"

namespace fakeshard {

class DemoChat : public DemoFeature {
public:
    static constexpr const char16_t* kChatName = u"Aldric";
    static constexpr const char16_t* kOtherUser = u"Sigrun";

    std::vector<Message> Start() override;
    std::vector<Message> OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes) override;

    // A chat command message (0xB2) as the shard sends it.
    static Message Command(uint16_t command, const std::u16string& first, const std::u16string& second = u"",
        const char* language = "ENU");
    // The client's typed line (0xB3) as the shard reads it; none for other messages.
    static std::optional<std::u16string> ClientLine(const std::vector<uint8_t>& message);

private:
    std::vector<Message> Open();
    std::vector<Message> Join(const std::u16string& conference);
    std::u16string chatName_;
    std::u16string conference_;
    std::vector<std::u16string> conferences_ { u"General", u"Guild Hall" };
    size_t nextAnswer_ = 0;
    bool open_ = false;
    // Windows the shard closed itself, whose leaving line ("X") is still to come.
    int closesSent_ = 0;
};

} // namespace fakeshard
