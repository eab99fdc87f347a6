/*
 * Builds three sets of help data: the tab-separated topic list, the string entries it refers to,
 * and the gump pictures. The list and the entries are made separately and meet only through their
 * numbers: topic n owns the ids kHelpFirstCliloc + 10 x n + part. HelpIndexText and HelpClilocs
 * both compute that sum, so a change to one needs the same change to the other.
 */
#include "testkit/datakit/help_data.h"

#include <string>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/control_art.h"

namespace datakit {

namespace {

    struct TopicText {
        const char* title;
        const char* keywords;
        const char* body;
    };

    // Bodies may hold markup: links to other topics ("?n") and line breaks.
    const TopicText kTopics[kHelpTopicCount] = {
        { "Getting Started", "begin start new player",
            "Welcome to the demo world.<BR>Read <A HREF=\"?2\">Walking</A> to find your way and "
            "<A HREF=\"?3\">Speaking</A> to talk with others. The paperdoll's Help button asks a game master for "
            "help." },
        { "Walking", "move walk run path",
            "Hold the right mouse button where you want to go; the further the pointer, the faster you move." },
        { "Speaking", "talk chat say speech",
            "Type a line and press Enter: everyone near you hears it. Lines that begin with a colon are emotes." },
        { "Game Masters", "gm staff page call",
            "Game masters answer the calls in the help queue and may ask you for a chat over the GM chat link." },
        { "Asking for Help", "help page question",
            "Press Help on your paperdoll to ask for help. A game master may open a chat with you." },
    };

} // namespace

std::string HelpIndexText()
{
    // Topics count from 1 here: topic 2, part 1 (keywords) gives 1079100 + 20 + 1 = 1079121.
    auto cliloc = [](int topic, int part) { return std::to_string(kHelpFirstCliloc + 10 * topic + part); };
    // `related` goes in unchanged, so several topics must already be separated by tabs: "2\t3"
    // becomes two columns. With an empty one the line ends after the body's id, with no trailing
    // tab. A hidden topic has '@' directly before its number.
    auto line = [&](int topic, const std::string& related, bool hidden) {
        std::string text = hidden ? "@" : "";
        text += std::to_string(topic) + "\t" + cliloc(topic, 0) + "\t" + cliloc(topic, 1) + "\t" + cliloc(topic, 2);
        if (!related.empty())
            text += "\t" + related;
        return text + "\r\n";
    };
    std::string text = "# The demo world's help topics: number, title, keywords, body, related topics.\r\n";
    text += line(1, "2\t3", false);
    text += line(2, "1", false);
    text += line(3, "", false);
    text += line(4, "3", true);
    text += line(5, "4", false);
    // A continuation line: topic 1 is also related to topic 5.
    text += "1\t0\t0\t0\t5\r\n";
    return text;
}

void WriteHelpIndex(const InstallFolder& folder)
{
    // The span only points into this string, so it has to live until Write is done. The size
    // leaves out the terminating zero.
    const std::string text = HelpIndexText();
    folder.Write("helpindx.dat", std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<ClilocEntry> HelpClilocs()
{
    std::vector<ClilocEntry> texts { { 3010000, "Help" }, { 3010002, "Back" }, { 3010003, "Index" },
        { 3010004, "Recent" }, { 3010005, "Search" }, { 3010007, "Related Topics" },
        { 3010011, "No topic holds these words." } };
    for (int i = 0; i < kHelpTopicCount; ++i) {
        // The array counts from 0 and topics from 1, hence i + 1: kTopics[0] gets 1079110 to
        // 1079112. The order of kTopics therefore decides the topic numbers, and the related lists
        // in HelpIndexText rely on it.
        const uint32_t base = kHelpFirstCliloc + 10 * static_cast<uint32_t>(i + 1);
        texts.push_back({ base, kTopics[i].title });
        texts.push_back({ base + 1, kTopics[i].keywords });
        texts.push_back({ base + 2, kTopics[i].body });
    }
    return texts;
}

void AddHelpArt(IdxMulPair& gumps)
{
    const uint16_t kFieldEdge = Rgb5(14, 14, 16);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kInk = Rgb5(9, 6, 3);
    // The escalation window's picture while minimised, its separator's right end and its grip's hover.
    Canvas picture(60, 40, kParchment);
    picture.Outline(0, kInk);
    picture.Fill(10, 18, 50, 20, kInk);
    PutCanvas(gumps, 2516, picture);
    Canvas end(8, 4, kInk);
    PutCanvas(gumps, 94, end);
    Canvas grip(16, 16, kParchment);
    grip.Outline(0, kInk);
    grip.Fill(4, 4, 12, 12, kFieldEdge);
    PutCanvas(gumps, 2095, grip);
}

} // namespace datakit
