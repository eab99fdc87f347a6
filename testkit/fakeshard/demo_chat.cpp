/*
 * Acts as the server side of a chat: it decodes the client's lines, switches on their first letter
 * and answers with command messages. Opening the window, by the demo word or by the client's
 * request, always leads through Join into "General". The state that lasts between messages is the
 * chat name, the current conference (empty for none), the conference list, and the pair open_ and
 * closesSent_, which tells a window the shard closed from one the player left.
 */
#include "testkit/fakeshard/demo_chat.h"

#include <algorithm>

#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    // The chat commands the demo sends.
    constexpr uint16_t kUserMessage = 37;
    constexpr uint16_t kPrivateMessage = 39;
    constexpr uint16_t kNotice = 40;
    constexpr uint16_t kAskChatName = 1003;
    constexpr uint16_t kAddConference = 1000;
    constexpr uint16_t kCloseWindow = 1004;
    constexpr uint16_t kOpenWindow = 1005;
    constexpr uint16_t kUpdateUser = 1006;
    constexpr uint16_t kLeftConference = 1008;
    constexpr uint16_t kEnteredConference = 1009;

    const char16_t* const kAnswers[] = {
        u"Das klingt gut!",
        u"Ich war heute am Brunnen.",
        u"Hast du den Wanderer gesehen?",
        u"Bis spaeter, ich muss los.",
    };

    // Copies char by char, which is right for plain ASCII such as Narrow returns.
    std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // Keeps the notes printable: each unit outside 0x20 to 0x7E becomes one question mark.
    std::string Narrow(const std::u16string& text)
    {
        std::string out;
        for (char16_t c : text)
            out.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
        return out;
    }

    // A conference name, in double quotes or up to the first blank.
    std::u16string ConferenceName(const std::u16string& argument)
    {
        if (!argument.empty() && argument[0] == u'"') {
            const size_t end = argument.find(u'"', 1);
            // The name starts at index 1, so its length is end - 1: for "Guild Hall" in quotes the
            // closing quote is at 11 and the length 10. With no closing quote the rest of the text
            // is the name.
            return argument.substr(1, end == std::u16string::npos ? std::u16string::npos : end - 1);
        }
        return argument.substr(0, argument.find(u' '));
    }

} // namespace

Message DemoChat::Command(
    uint16_t command, const std::u16string& first, const std::u16string& second, const char* language)
{
    Wire w(0xB2, true);
    w.U16(command).Text(language, 4);
    // Both texts are always written, each with its closing zero, so an empty second one still
    // takes two bytes.
    for (const std::u16string* text : { &first, &second }) {
        for (char16_t c : *text)
            w.U16(c);
        w.U16(0);
    }
    return w.Var();
}

std::optional<std::u16string> DemoChat::ClientLine(const std::vector<uint8_t>& m)
{
    if (m.size() < 7 || m[0] != 0xB3)
        return std::nullopt;
    std::u16string line;
    // The text follows the id, two length bytes and four language bytes. It ends at a zero unit or
    // at the last whole pair, and a message of exactly 7 bytes gives an empty line rather than
    // none.
    for (size_t at = 7; at + 1 < m.size(); at += 2) {
        const char16_t c = char16_t((m[at] << 8) | m[at + 1]);
        if (c == 0)
            break;
        line.push_back(c);
    }
    return line;
}

std::vector<Message> DemoChat::Join(const std::u16string& conference)
{
    // Set first, since the later commands "a", "u" and "v" work on this name. The leaving command
    // is sent even when the player was in no conference.
    conference_ = conference;
    // User names carry a leading digit: "0" for the player and "1" for the other user.
    std::vector<Message> out { Command(kLeftConference, u""), Command(kEnteredConference, conference),
        Command(kUpdateUser, u"0" + chatName_) };
    if (conference == u"General") {
        out.push_back(Command(kUpdateUser, u"1" + std::u16string(kOtherUser)));
        out.push_back(Command(kUserMessage, u"1" + std::u16string(kOtherUser),
            u"Hallo " + chatName_ + u", schoen dich zu sehen!", "DEU"));
    }
    return out;
}

std::vector<Message> DemoChat::Open()
{
    std::vector<Message> out;
    if (open_) {
        // The client says it leaves ("X") as the old window closes; that is not the new one leaving.
        out.push_back(Command(kCloseWindow, u""));
        // Counts the "X" lines still to be ignored, one for each close sent.
        ++closesSent_;
    }
    open_ = true;
    out.push_back(Command(kOpenWindow, chatName_));
    // The second text "1" marks a conference that needs a password.
    for (const std::u16string& name : conferences_)
        out.push_back(Command(kAddConference, name, name == u"Guild Hall" ? u"1" : u""));
    for (Message& m : Join(u"General"))
        out.push_back(std::move(m));
    return out;
}

std::vector<Message> DemoChat::Start()
{
    // A name learned from an earlier open chat request is kept; the default only fills the gap.
    if (chatName_.empty())
        chatName_ = kChatName;
    return Open();
}

std::vector<Message> DemoChat::OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes)
{
    // The open chat request: the window opens (again) under the name it gives, else under the name
    // the chat already knows; without either the shard asks for one.
    if (message.size() >= 2 && message[0] == 0xB5) {
        std::u16string name;
        // The name starts at byte 2 as big-endian units and ends at a zero, at 30 units or at the
        // end of the message.
        for (size_t at = 2; at + 1 < message.size() && name.size() < 30; at += 2) {
            const char16_t c = char16_t((message[at] << 8) | message[at + 1]);
            if (c == 0)
                break;
            name.push_back(c);
        }
        notes.push_back("chat: open chat request \"" + Narrow(name) + "\"");
        if (!name.empty())
            chatName_ = name;
        if (chatName_.empty())
            return { Command(kAskChatName, u"") };
        // With the flag cleared, Open sends no close command and expects no extra "X" for this
        // request.
        open_ = false;
        return Open();
    }
    const std::optional<std::u16string> line = ClientLine(message);
    // The empty check must come before the first letter is read below.
    if (!line || line->empty())
        return {};
    const char16_t letter = (*line)[0];
    const std::u16string argument = line->substr(1);
    notes.push_back("chat: \"" + Narrow(*line) + "\"");
    const std::u16string self = u"0" + chatName_;
    const std::u16string other = u"1" + std::u16string(kOtherUser);
    switch (letter) {
    case u'a': {
        if (conference_.empty())
            return { Command(kNotice, u"Join a conference first: choose one from the menu at the top left.") };
        std::vector<Message> out { Command(kUserMessage, self, argument) };
        if (conference_ == u"General") {
            // The remainder walks through the four answers in turn, so the fifth line gets the
            // first answer again.
            out.push_back(Command(kUserMessage, other, kAnswers[nextAnswer_ % std::size(kAnswers)], "DEU"));
            ++nextAnswer_;
        }
        return out;
    }
    case u'b': {
        const std::u16string name = ConferenceName(argument);
        if (std::find(conferences_.begin(), conferences_.end(), name) == conferences_.end())
            return { Command(kNotice, u"There is no conference called " + name + u".") };
        // The search starts at 1 to pass the opening quote. What follows the closing one is the
        // password, and blanks alone don't count as one.
        const size_t quote = argument.find(u'"', 1);
        const std::u16string rest = quote == std::u16string::npos ? u"" : argument.substr(quote + 1);
        if (name == u"Guild Hall" && rest.find_first_not_of(u' ') == std::u16string::npos)
            return { Command(kNotice, u"The Guild Hall needs a password: add any word after its name.") };
        return Join(name);
    }
    case u'c': {
        // A brace separates name and password: "Tavern{key" makes "Tavern" with a password.
        // Without a brace the whole argument is the name.
        const std::u16string name = argument.substr(0, argument.find(u'{'));
        if (name.empty())
            return { Command(kNotice, u"A new conference needs a name.") };
        const bool password = argument.find(u'{') != std::u16string::npos;
        // A known name is not stored twice, but the player still joins it.
        if (std::find(conferences_.begin(), conferences_.end(), name) == conferences_.end())
            conferences_.push_back(name);
        std::vector<Message> out { Command(kAddConference, name, password ? u"1" : u"") };
        for (Message& m : Join(name))
            out.push_back(std::move(m));
        return out;
    }
    case u'e': {
        // The first blank ends the recipient, so "Sigrun good day" sends "good day" to Sigrun;
        // without a blank the text is empty.
        const size_t blank = argument.find(u' ');
        const std::u16string to = argument.substr(0, blank);
        const std::u16string text = blank == std::u16string::npos ? u"" : argument.substr(blank + 1);
        std::vector<Message> out { Command(kNotice, u"You tell " + to + u": " + text) };
        if (to == kOtherUser)
            out.push_back(Command(kPrivateMessage, other, u"Ja, ich hoere dich.", "DEU"));
        return out;
    }
    case u'u':
        return { Command(kNotice,
            u"In " + (conference_.empty() ? std::u16string(u"no conference") : conference_) + u": " + chatName_
                + (conference_ == u"General" ? u", " + std::u16string(kOtherUser) : u"")) };
    case u'v':
        conference_.clear();
        return { Command(kLeftConference, u""), Command(kNotice, u"You left the conference.") };
    case u'X':
        // If the demo word runs twice, the second run sends a close and the old window's "X"
        // arrives after the new one is open. Swallowing it here keeps the new conference from
        // being cleared; the next "X" is the player's own.
        if (closesSent_ > 0) {
            --closesSent_;
            return {};
        }
        open_ = false;
        conference_.clear();
        return {};
    default:
        // Narrowing first turns an unprintable letter into a question mark in the notice.
        return { Command(
            kNotice, u"The demo chat does not know that command (" + Widen(Narrow(line->substr(0, 1))) + u").") };
    }
}

} // namespace fakeshard
