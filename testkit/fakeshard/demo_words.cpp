/*
 * Turns a player's spoken "demo ..." line into the messages of one demo feature, and keeps that
 * feature for what the client sends afterwards. A static table pairs each word with a usage line
 * and a maker, and the address of a row is the key under which its feature is stored.
 * OnClientMessage first offers the message to the features already made, then decodes it as
 * speech, lowers and trims it, picks a row and runs that feature's Start. TakeDue and
 * MillisecondsUntilDue merge the timed output of the same stored features. "demo" alone or with an
 * unknown word is answered with the list of words.
 */
#include "testkit/fakeshard/demo_words.h"

#include <algorithm>

#include "testkit/fakeshard/demo_arrow.h"
#include "testkit/fakeshard/demo_buffs.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/demo_effects.h"
#include "testkit/fakeshard/demo_gm.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/fakeshard/demo_mail.h"
#include "testkit/fakeshard/demo_house.h"
#include "testkit/fakeshard/demo_mahjong.h"
#include "testkit/fakeshard/demo_shell_words.h"
#include "testkit/fakeshard/demo_texts.h"
#include "testkit/fakeshard/demo_spells.h"
#include "testkit/fakeshard/demo_trade.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    // The words the demo world knows, in the order the usage text lists them.
    const DemoWordEntry kWords[] = {
        { "gump",
            "a window of the server's own design: two pages, a text entry, a check box, radios, a text with a link; "
            "its answer is printed",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoGump>()); } },
        { "effects",
            "a fireball flies to the wolf, fire burns, sparkles circle the wanderer and lightning strikes; then a "
            "recorded sequence plays twice",
            [] { return DemoMessagesFeature(DemoEffectsMessages); } },
        { "weather rain", "rain", [] { return DemoMessagesFeature([] { return DemoWeatherMessages("rain"); }); } },
        { "weather snow", "snow", [] { return DemoMessagesFeature([] { return DemoWeatherMessages("snow"); }); } },
        { "weather storm", "a fierce storm",
            [] { return DemoMessagesFeature([] { return DemoWeatherMessages("storm"); }); } },
        { "weather none", "no more weather",
            [] { return DemoMessagesFeature([] { return DemoWeatherMessages("none"); }); } },
        { "damage", "the wolf and the player take a hit: damage numbers rise over them",
            [] { return DemoMessagesFeature(DemoDamageMessages); } },
        { "death", "the wolf dies and leaves a corpse (it stands again for the next time)",
            [] { return DemoMessagesFeature(DemoDeathMessages); } },
        { "spellbook", "the spellbook in the backpack opens; double-click a spell to cast it, drag one out as an icon",
            [] { return DemoMessagesFeature(DemoSpellbookMessages); } },
        { "abilities", "the combat ability book: the sword's two moves, armed by a double click",
            [] { return DemoMessagesFeature(DemoAbilityBookMessages); } },
        { "igr", "play as in an internet game room: the billing service logs the start, a heartbeat every 5 s and the end",
            MakeDemoIgr },
        { "season", "change the season: \"demo season 3\" (0 spring, 1 summer, 2 autumn, 3 winter, 4 desolation)",
            MakeDemoSeason },
        { "config", "let the shard keep the settings files: from the next character login it sends the macros",
            MakeDemoConfig },
        { "arrow", "the quest arrow points to the mahjong table; a click on it answers the shard and it goes",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoArrow>()); } },
        { "buffs", "two timed buffs and a lasting one on the player; the shorter timed one ends after 10 seconds",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoBuffs>()); } },
        { "house",
            "a house to design rises round the player and design mode starts: walls, floors, doors, stairs, roofs; "
            "every edit is kept, commit it from the actions page",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoHouse>()); } },
        { "place", "place a small house with the target cursor: its outline follows the pointer",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoPlace>()); } },
        { "shop", "the robed merchant offers five goods; sign the bill to buy, then he buys two of your things",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoShop>()); } },
        { "trade", "the wanderer opens a secure trade, offers a crystal and accepts after you do",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoTrade>()); } },
        { "pick", "choose a picture: a gift from the wanderer; the answer is printed",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoDialog>(DemoDialog::kPictures)); } },
        { "menu", "choose a text from a list; the answer is printed",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoDialog>(DemoDialog::kTexts)); } },
        { "prompt", "type a name into a query (accept or cancel); the answer is printed",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoDialog>(DemoDialog::kQuery)); } },
        { "mahjong",
            "you and the wanderer sit down at the mahjong table in the house and the tiles are dealt; moves, the "
            "dice, the markers and points go to the table",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoMahjong>()); } },
        { "mail", "three letters arrive in your mailbox; read them in the Messages window and write back: the sender answers",
            MakeDemoMail },
        { "chat",
            "the chat: a conversation window with two conferences and Sigrun, who answers in German (translated "
            "when the test translation server runs)",
            [] { return std::unique_ptr<DemoFeature>(std::make_unique<DemoChat>()); } },
        { "gm", "a GM asks you for a chat over the GM chat link; accept, type in the GM chat window and the GM answers",
            MakeDemoGm },
        { "page", "a call from the help queue as a GM sees it: its page, and a right click for the GM's menu",
            MakeDemoPage },
        { "tip", "a notice and a tip of the day (its box \"Don't show again\" is kept as ShowTips)",
            [] { return DemoMessagesFeature(DemoTipMessages); } },
    };

    constexpr uint8_t kSpeechRequest = 0xAD;
    constexpr uint8_t kOpenChatRequest = 0xB5;
    constexpr uint8_t kAsciiSpeechRequest = 0x03;
    constexpr uint8_t kKeywordFlag = 0xC0;
    // Offset at which the plain text, or the keyword block before a coded text, begins in a 0xAD
    // request.
    constexpr size_t kSpeechHeader = 12;

    // Reads two bytes without a bounds check, so the caller must make sure that at + 1 lies inside
    // the message.
    uint16_t Big16(const std::vector<uint8_t>& m, size_t at) { return uint16_t((m[at] << 8) | m[at + 1]); }

    // UTF-8 as the keyword-coded speech carries it (the demo's words are ASCII; others pass through).
    std::u16string FromUtf8(const std::vector<uint8_t>& m, size_t at)
    {
        // Ends at a zero byte or at the end of the message, so a start offset past the end gives
        // an empty text.
        std::u16string text;
        while (at < m.size() && m[at] != 0) {
            const uint8_t b = m[at];
            if (b < 0x80) {
                text.push_back(b);
                ++at;
            } else if ((b & 0xE0) == 0xC0 && at + 1 < m.size()) {
                // Five bits of the lead byte and six of the next: C3 A4 gives (3 << 6) | 0x24 =
                // 0xE4.
                text.push_back(char16_t(((b & 0x1F) << 6) | (m[at + 1] & 0x3F)));
                at += 2;
            } else if ((b & 0xF0) == 0xE0 && at + 2 < m.size()) {
                text.push_back(char16_t(((b & 0x0F) << 12) | ((m[at + 1] & 0x3F) << 6) | (m[at + 2] & 0x3F)));
                at += 3;
            } else {
                // Stray continuation bytes, sequences cut off by the end and four-byte leads come
                // here. Skipping one byte at a time drops such a character whole, since its
                // remaining continuation bytes land here too.
                ++at;
            }
        }
        return text;
    }

    // Folds only ASCII capitals. Each unit from 0x80 up becomes one '?', which no word in the
    // table contains, so such a line cannot match a word by accident.
    std::string Lower(const std::u16string& text)
    {
        std::string out;
        for (char16_t c : text)
            out.push_back(c < 0x80 ? char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '?');
        return out;
    }

    std::string Trim(std::string text)
    {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        // After the loop above, a text of spaces only is already empty; the search then finds
        // nothing, and npos must not reach substr, which would throw.
        const size_t first = text.find_first_not_of(' ');
        return first == std::string::npos ? std::string() : text.substr(first);
    }

} // namespace

// These defaults let a feature override just the hooks it needs. The -1 from MillisecondsUntilDue
// means that nothing waits, and DemoWords leaves such a feature out of its minimum.
std::vector<Message> DemoFeature::OnClientMessage(const std::vector<uint8_t>&, std::vector<std::string>&) { return {}; }
void DemoFeature::TakeArgument(const std::string&) { }
void DemoFeature::TakePlayerPosition(const WalkPosition&) { }
std::vector<Message> DemoFeature::TakeDue(std::chrono::steady_clock::time_point) { return {}; }
int DemoFeature::MillisecondsUntilDue(std::chrono::steady_clock::time_point) const { return -1; }

// The span views the static table itself, so entries and their addresses stay valid while the
// program runs.
std::span<const DemoWordEntry> DemoWordTable() { return kWords; }

std::string DemoWordsUsage()
{
    std::string usage;
    for (const DemoWordEntry& entry : kWords) {
        std::string word = std::string("  demo ") + entry.word;
        // Pads to column 16, but leaves at least two spaces before the help. "  demo gump" has 11
        // characters and grows to 16; "  demo weather storm" has 20 and grows to 22, so its help
        // starts further right.
        word.resize(std::max<size_t>(word.size() + 2, 16), ' ');
        usage += word + entry.help + "\n";
    }
    return usage;
}

std::optional<std::u16string> ClientSpeechText(const std::vector<uint8_t>& m)
{
    if (m.size() >= kSpeechHeader && m[0] == kSpeechRequest) {
        // Either of the two flag bits is enough to mark the coded form.
        if (m[3] & kKeywordFlag) {
            // A block of 12-bit values, the first of them their count, then the UTF-8 text.
            const size_t count
                = size_t((m[kSpeechHeader] << 4) | (m.size() > kSpeechHeader + 1 ? m[kSpeechHeader + 1] >> 4 : 0));
            // The count is itself a 12-bit value, hence count + 1, and the bits are rounded up to
            // whole bytes. One keyword takes 24 bits, so 3 bytes; two take 36 bits, so 5 bytes,
            // and the text starts at offset 17.
            const size_t block = (12 * (count + 1) + 7) / 8;
            return FromUtf8(m, kSpeechHeader + block);
        }
        std::u16string text;
        // Asking for at + 1 inside the message leaves an odd last byte unread.
        for (size_t at = kSpeechHeader; at + 1 < m.size(); at += 2) {
            const char16_t c = char16_t(Big16(m, at));
            if (c == 0)
                break;
            text.push_back(c);
        }
        return text;
    }
    // The older request has its text at offset 8, and each byte becomes one unit unchanged.
    if (m.size() >= 8 && m[0] == kAsciiSpeechRequest) {
        std::u16string text;
        for (size_t at = 8; at < m.size() && m[at] != 0; ++at)
            text.push_back(m[at]);
        return text;
    }
    // No value means "not speech"; a speech request without text gives an empty string instead.
    return std::nullopt;
}

Message DemoSystemLine(const std::string& text)
{
    // The serial 0xFFFFFFFF and the body 0xFFFF stand for no speaker. The text field is one byte
    // longer than the text, for the terminator.
    return Wire(0x1C, true)
        .U32(0xFFFFFFFF)
        .U16(0xFFFF)
        .U8(0)
        .U16(0x0035)
        .U16(3)
        .Text("System", 30)
        .Text(text, text.size() + 1)
        .Var();
}

std::vector<Message> DemoWords::OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes)
{
    std::vector<Message> out;
    // The menu bar's chat button asks for the chat (0xB5) without "demo chat": the chat starts then,
    // and answers the request itself.
    if (!message.empty() && message[0] == kOpenChatRequest) {
        // Looked up by its text, so the rows of the table can be reordered freely.
        const DemoWordEntry* chat = std::find_if(
            std::begin(kWords), std::end(kWords), [](const DemoWordEntry& e) { return std::string(e.word) == "chat"; });
        // A chat that is already there keeps its state. A new one is only made, without Start, and
        // gets this very request in the loop below.
        if (chat != std::end(kWords)
            && std::none_of(features_.begin(), features_.end(), [&](const auto& f) { return f.first == chat; }))
            features_.emplace_back(chat, chat->make());
    }
    // Runs before the word is looked up, so a feature made further down does not see the line that
    // called it, while older ones do.
    for (auto& [entry, feature] : features_)
        for (Message& reply : feature->OnClientMessage(message, notes))
            out.push_back(std::move(reply));
    const std::optional<std::u16string> said = ClientSpeechText(message);
    if (!said)
        return out;
    const std::string line = Trim(Lower(*said));
    // The space in the prefix keeps out "demonstrate". Trim has cut "demo " down to "demo", which
    // therefore needs its own test.
    if (line.rfind("demo ", 0) != 0 && line != "demo")
        return out;
    // The words as said; a feature that takes an argument also matches its word followed by one
    // ("demo season 3"), when no word matches the whole line.
    const std::string rest = Trim(line.substr(std::min<size_t>(line.size(), 5)));
    // Stays null for an unknown word and for "demo" alone, whose rest is empty.
    const DemoWordEntry* chosen = nullptr;
    std::string argument;
    // Whole lines go first, because words such as "weather rain" contain a space themselves.
    for (const DemoWordEntry& entry : kWords)
        if (rest == entry.word)
            chosen = &entry;
    // The first row whose word and a space begin the line wins. Any word may be followed by an
    // argument here; a feature that does not override TakeArgument ignores it.
    for (const DemoWordEntry& entry : kWords) {
        const std::string prefix = std::string(entry.word) + " ";
        if (!chosen && rest.rfind(prefix, 0) == 0) {
            chosen = &entry;
            // The argument comes from the lowered line, so its capitals are lost. "season  3"
            // leaves " 3" after the prefix and "3" after Trim.
            argument = Trim(rest.substr(prefix.size()));
        }
    }
    for (const DemoWordEntry& entry : kWords) {
        if (&entry != chosen)
            continue;
        // Saying a word again finds the same feature, so its state carries over and Start runs
        // once more on it.
        auto known = std::find_if(features_.begin(), features_.end(), [&](const auto& f) { return f.first == &entry; });
        if (known == features_.end()) {
            features_.emplace_back(&entry, entry.make());
            // Adding a row may move the vector's storage and invalidate the old iterator, so it is
            // taken anew.
            known = features_.end() - 1;
        }
        notes.push_back(std::string("demo word: ") + entry.word);
        // Handed over on every call, empty when nothing followed the word, so an argument from an
        // earlier call does not linger unnoticed.
        known->second->TakeArgument(argument);
        // The source is asked each time, so the feature gets the position at this moment. An empty
        // std::function would throw when called, hence the test.
        known->second->TakePlayerPosition(position_ ? position_() : DemoStartPosition());
        for (Message& m : known->second->Start())
            out.push_back(std::move(m));
        return out;
    }
    std::string words;
    for (const DemoWordEntry& entry : kWords)
        words += std::string(words.empty() ? "" : ", ") + "demo " + entry.word;
    out.push_back(DemoSystemLine("The demo world knows: " + words + "."));
    return out;
}

std::vector<Message> DemoWords::TakeDue(std::chrono::steady_clock::time_point now)
{
    std::vector<Message> out;
    // Messages come out grouped by feature, in the order the features were made, not sorted by due
    // time.
    for (auto& [entry, feature] : features_)
        for (Message& later : feature->TakeDue(now))
            out.push_back(std::move(later));
    return out;
}

int DemoWords::MillisecondsUntilDue(std::chrono::steady_clock::time_point now) const
{
    // The first real wait replaces the -1 directly, since std::min would keep -1 for good. Waits
    // of -1, 400 and 250 give 250; a wait of 0 counts as due now.
    int soonest = -1;
    for (const auto& [entry, feature] : features_)
        if (const int wait = feature->MillisecondsUntilDue(now); wait >= 0)
            soonest = soonest < 0 ? wait : std::min(soonest, wait);
    return soonest;
}

} // namespace fakeshard
