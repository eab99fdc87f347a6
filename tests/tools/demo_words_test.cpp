// The test shard's demo words: a speech line that starts with "demo " asks for a feature in either
// speech form, an unknown word is answered with the list, the usage text names every word, the
// demo gump's answer is read back and noted, and the demo buffs end on time; the map in the demo
// backpack keeps its course.

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_buffs.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/fakeshard/demo_shell_words.h"
#include "testkit/fakeshard/demo_trade.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"
#include "testkit/translationkit/test_translation_server.h"
#include "tests/main/client_process.h"

namespace fs = std::filesystem;

namespace {

using fakeshard::Wire;

// 0xAD in its plain form: type, hue, font, language, then UTF-16 big-endian text.
std::vector<uint8_t> Speech(const std::u16string& text)
{
    Wire w(0xAD, true);
    w.U8(0).U16(0x3B2).U16(3).Text("ENU", 4);
    for (char16_t c : text)
        w.U16(c);
    return w.U16(0).Var();
}

// 0xAD keyword-coded: one keyword (12-bit count 1, id 0x010), then UTF-8 text.
std::vector<uint8_t> KeywordSpeech(const std::string& text)
{
    Wire w(0xAD, true);
    w.U8(0xC0).U16(0x3B2).U16(3).Text("ENU", 4).U8(0x00).U8(0x10).U8(0x10);
    return w.Text(text, text.size() + 1).Var();
}

TEST(DemoWords, ASpeechLineStartingWithDemoAsksForTheFeature)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    for (const auto& said : { Speech(u"Demo Gump  "), KeywordSpeech("demo gump") }) {
        const std::vector<fakeshard::Message> out = words.OnClientMessage(said, notes);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0][0], 0xDD);
    }
    EXPECT_EQ(notes, (std::vector<std::string> { "demo word: gump", "demo word: gump" }));
    // Other speech and other messages get nothing; an unknown word gets the list.
    EXPECT_TRUE(words.OnClientMessage(Speech(u"hello"), notes).empty());
    EXPECT_TRUE(words.OnClientMessage({ 0x73, 0x00 }, notes).empty());
    const std::vector<fakeshard::Message> list = words.OnClientMessage(Speech(u"demo nothing"), notes);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0][0], 0x1C);
    const std::string text(list[0].begin(), list[0].end());
    EXPECT_NE(text.find("demo gump"), std::string::npos);
    EXPECT_NE(fakeshard::DemoWordsUsage().find("demo gump"), std::string::npos);
}

TEST(DemoWords, TheDemoGumpsAnswerIsReadAndToldBack)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    const fakeshard::Message gump = words.OnClientMessage(Speech(u"demo gump"), notes)[0];
    const uint32_t serial = (uint32_t(gump[3]) << 24) | (uint32_t(gump[4]) << 16) | (uint32_t(gump[5]) << 8) | gump[6];
    notes.clear();
    Wire reply(0xB1, true);
    reply.U32(serial).U32(fakeshard::DemoGump::kTypeId).U32(1).U32(2).U32(11).U32(21).U32(1).U16(7).U16(3);
    reply.U16('A').U16('n').U16('n');
    const std::vector<fakeshard::Message> told = words.OnClientMessage(reply.Var(), notes);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("button 1, switches [11 21], entries [7 \"Ann\"]"), std::string::npos) << notes[0];
    ASSERT_EQ(told.size(), 1u);
    // A second answer for the same window, or one for a window the shard never opened, is ignored.
    notes.clear();
    EXPECT_TRUE(words.OnClientMessage(reply.Var(), notes).empty());
    EXPECT_TRUE(notes.empty());
}

TEST(DemoWords, DemoBuffsPutsThreeBuffsOnAndTakesTheShortOneOffLater)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    const auto said = std::chrono::steady_clock::now();
    const std::vector<fakeshard::Message> buffs = words.OnClientMessage(Speech(u"demo buffs"), notes);
    // The removal is due ten seconds after the shard read the line, some time after `said` on a busy machine.
    const auto read = std::chrono::steady_clock::now();
    const int readAfter = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(read - said).count());
    ASSERT_EQ(buffs.size(), 3u);
    for (const fakeshard::Message& m : buffs)
        EXPECT_EQ(m[0], 0xDF);
    // The short buff's removal waits for its ten seconds.
    EXPECT_TRUE(words.TakeDue(said).empty());
    const int wait = words.MillisecondsUntilDue(said);
    EXPECT_GT(wait, 9000);
    EXPECT_LE(wait, 10000 + readAfter);
    const std::vector<fakeshard::Message> later = words.TakeDue(said + std::chrono::seconds(11));
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], fakeshard::DemoBuffRemoval(fakeshard::DemoBuffs::kShortBuff));
    EXPECT_EQ(words.MillisecondsUntilDue(said), -1);
}

TEST(DemoWords, TheMapInTheBackpackKeepsItsCourseAndItsEditing)
{
    fakeshard::DemoCourseMap map;
    const auto plot = [](uint8_t action, uint8_t pin, uint16_t x, uint16_t y) {
        return Wire(0x56).U32(fakeshard::kDemoMapSerial).U8(action).U8(pin).U16(x).U16(y).Fixed();
    };
    // Using the map opens it: the window, a clear, the kept pins and the edit state.
    const std::vector<fakeshard::Message> opened = map.OnClientMessage(Wire(0x06).U32(fakeshard::kDemoMapSerial).Fixed());
    ASSERT_EQ(opened.size(), 1u + 1u + map.Pins().size() + 1u);
    EXPECT_EQ(opened[0][0], 0x90);
    EXPECT_EQ(opened.back(), plot(7, 0, 0, 0));
    // An edit request is granted and the edits change the course.
    EXPECT_EQ(map.OnClientMessage(plot(6, 0, 0, 0)), (std::vector<fakeshard::Message> { plot(7, 1, 0, 0) }));
    map.OnClientMessage(plot(1, 3, 200, 20));
    map.OnClientMessage(plot(4, 0, 0, 0));
    map.OnClientMessage(plot(3, 0, 5, 6));
    ASSERT_EQ(map.Pins().size(), 3u);
    EXPECT_EQ(map.Pins()[0].x, 5);
    EXPECT_EQ(map.Pins()[2].x, 200);
    // Pins out of range are ignored.
    map.OnClientMessage(plot(4, 9, 0, 0));
    map.OnClientMessage(plot(2, 9, 0, 0));
    EXPECT_EQ(map.Pins().size(), 3u);
}

TEST(DemoWords, TheTestShardsUsageTextListsTheWords)
{
    datakit::TempInstallFolder scratch;
    client_test::ClientProcess shard(
        fs::path(VH_BINARY_DIR) / "testshard", fs::path(scratch.Path()) / "shard", "unused-");
    ASSERT_TRUE(shard.Start({ "--no-such-option" }));
    EXPECT_EQ(shard.Wait(), 2);
    EXPECT_NE(shard.Stderr().find("demo gump"), std::string::npos) << shard.Stderr();
    EXPECT_NE(shard.Stderr().find("demo buffs"), std::string::npos) << shard.Stderr();
}

// The README's demo section (from "## The demo" to the next section) names every word of the usage
// text, so a new word cannot land unlisted.
TEST(DemoWords, TheReadmesDemoSectionListsEveryWordOfTheUsageText)
{
    datakit::TempInstallFolder scratch;
    client_test::ClientProcess shard(
        fs::path(VH_BINARY_DIR) / "testshard", fs::path(scratch.Path()) / "shard", "unused-");
    ASSERT_TRUE(shard.Start({ "--no-such-option" }));
    EXPECT_EQ(shard.Wait(), 2);
    std::vector<std::string> words;
    std::istringstream usage(shard.Stderr());
    for (std::string line; std::getline(usage, line);) {
        constexpr std::string_view kLead = "  demo ";
        if (line.rfind(kLead, 0) != 0)
            continue;
        // The word runs to the gap before its help text.
        const size_t gap = line.find("  ", kLead.size());
        words.push_back(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2));
    }
    ASSERT_EQ(words.size(), fakeshard::DemoWordTable().size()) << shard.Stderr();

    std::ifstream in(fs::path(VH_SOURCE_DIR) / "README.md");
    ASSERT_TRUE(in.is_open());
    std::string section;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0)
            inside = line == "## The demo";
        else if (inside)
            section += line + "\n";
    }
    ASSERT_FALSE(section.empty()) << "README.md has no \"## The demo\" section";
    for (const std::string& word : words)
        EXPECT_NE(section.find(word), std::string::npos) << "README's demo section misses \"" << word << "\"";
}

} // namespace

namespace {

// The chat commands (0xB2) among messages: (command, first argument, language).
struct ChatCommandSeen {
    uint16_t command;
    std::u16string first;
    std::string language;
};
std::vector<ChatCommandSeen> ChatCommands(const std::vector<fakeshard::Message>& messages)
{
    std::vector<ChatCommandSeen> out;
    for (const fakeshard::Message& m : messages) {
        if (m.size() < 9 || m[0] != 0xB2)
            continue;
        ChatCommandSeen seen { uint16_t((m[3] << 8) | m[4]), {}, std::string(m.begin() + 5, m.begin() + 8) };
        for (size_t at = 9; at + 1 < m.size() && (m[at] | m[at + 1]); at += 2)
            seen.first.push_back(char16_t((m[at] << 8) | m[at + 1]));
        out.push_back(seen);
    }
    return out;
}

std::vector<uint8_t> ChatLine(const std::u16string& line)
{
    Wire w(0xB3, true);
    w.Text("enu", 4);
    for (char16_t c : line)
        w.U16(c);
    return w.U16(0).Var();
}

TEST(DemoWords, TheDemoChatOpensTheChatAndSigrunAnswers)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    const auto opened = ChatCommands(words.OnClientMessage(Speech(u"demo chat"), notes));
    std::vector<uint16_t> commands;
    for (const ChatCommandSeen& c : opened)
        commands.push_back(c.command);
    EXPECT_EQ(commands, (std::vector<uint16_t> { 1005, 1000, 1000, 1008, 1009, 1006, 1006, 37 }));
    EXPECT_EQ(opened[0].first, u"Aldric");
    EXPECT_EQ(opened[7].language, "DEU");

    // A conference line comes back as the player's, then Sigrun answers in German.
    const auto answered = ChatCommands(words.OnClientMessage(ChatLine(u"ahello"), notes));
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(answered[0].first, u"0Aldric");
    EXPECT_EQ(answered[1].first, u"1Sigrun");
    EXPECT_EQ(answered[1].language, "DEU");
    EXPECT_NE(std::find(notes.begin(), notes.end(), "chat: \"ahello\""), notes.end());
    // A private message to her is answered privately; the password conference wants a password.
    EXPECT_EQ(ChatCommands(words.OnClientMessage(ChatLine(u"eSigrun hi"), notes)).back().command, 39);
    EXPECT_EQ(ChatCommands(words.OnClientMessage(ChatLine(u"b\"Guild Hall\" "), notes)).back().command, 40);
    EXPECT_EQ(ChatCommands(words.OnClientMessage(ChatLine(u"b\"Guild Hall\" pw"), notes))[1].first, u"Guild Hall");
    // The open chat request opens it again.
    EXPECT_EQ(ChatCommands(words.OnClientMessage(fakeshard::Wire(0xB5).U8(0).Fixed(), notes))[0].command, 1005);

    // "demo chat" with the chat open closes the old window first; the client's leaving line for
    // that window does not take the new one out of its conference.
    const auto reopened = ChatCommands(words.OnClientMessage(Speech(u"demo chat"), notes));
    ASSERT_GE(reopened.size(), 2u);
    EXPECT_EQ(reopened[0].command, 1004);
    EXPECT_EQ(reopened[1].command, 1005);
    EXPECT_TRUE(ChatCommands(words.OnClientMessage(ChatLine(u"X"), notes)).empty());
    EXPECT_EQ(ChatCommands(words.OnClientMessage(ChatLine(u"ahi"), notes)).size(), 2u);
}

// The open chat request as the client sends it: byte 0, the name in 30 units, one more zero unit.
std::vector<uint8_t> OpenChatRequest(const std::u16string& name)
{
    Wire w(0xB5);
    w.U8(0);
    for (size_t i = 0; i < 31; ++i)
        w.U16(i < name.size() ? name[i] : 0);
    return w.Fixed();
}

TEST(DemoWords, TheMenuBarsChatButtonAsksForAChatNameFirst)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    // Before "demo chat" no chat name is known: the shard asks for one.
    const auto asked = ChatCommands(words.OnClientMessage(OpenChatRequest(u""), notes));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].command, 1003);
    // The name dialog's answer opens the chat under that name, and Sigrun greets it.
    const auto opened = ChatCommands(words.OnClientMessage(OpenChatRequest(u"Ann"), notes));
    ASSERT_EQ(opened.size(), 8u);
    EXPECT_EQ(opened[0].command, 1005);
    EXPECT_EQ(opened[0].first, u"Ann");
    EXPECT_EQ(opened[7].first, u"1Sigrun");
    EXPECT_EQ(translationkit::TranslateDemoText(u"Hallo Ann, schoen dich zu sehen!"), u"Hello Ann, nice to see you!");
    // The button again (empty name): the chat reopens under the name it knows.
    EXPECT_EQ(ChatCommands(words.OnClientMessage(OpenChatRequest(u""), notes))[0].first, u"Ann");
    EXPECT_EQ(ChatCommands(words.OnClientMessage(ChatLine(u"ahi"), notes))[0].first, u"0Ann");
}

TEST(TranslationKit, RecordsRoundTripAndThePhraseBookTranslates)
{
    std::vector<uint8_t> bytes { 7, 0, 0, 0, 101, 0, 'u', 0, 101, 0, 'u', 0, 'J', 0 };
    EXPECT_FALSE(translationkit::TakeRequest(bytes));
    bytes.insert(bytes.end(), { 'a', 0, 0, 0, 9 });
    const auto request = translationkit::TakeRequest(bytes);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->number, 7u);
    EXPECT_EQ(request->text, u"Ja");
    EXPECT_EQ(bytes, std::vector<uint8_t> { 9 });
    EXPECT_EQ(translationkit::ReplyRecord(258, u"A"),
        (std::vector<uint8_t> { 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'A', 0, 0, 0 }));
    EXPECT_EQ(translationkit::TranslateDemoText(u"Das klingt gut!"), u"That sounds good!");
    EXPECT_EQ(translationkit::TranslateDemoText(u"x"), u"[translated] x");
}

TEST(DemoWords, TheShellWordsNameTheBillingServiceChangeTheSeasonAndKeepTheSettings)
{
    fakeshard::DemoWords words;
    std::vector<std::string> notes;
    fakeshard::GetDemoShardState().billingPort = 4321;
    fakeshard::GetDemoShardState().serverFiles = false;

    const std::vector<fakeshard::Message> igr = words.OnClientMessage(Speech(u"demo igr"), notes);
    ASSERT_FALSE(igr.empty());
    EXPECT_EQ(igr[0][0], 0xCE);
    EXPECT_EQ(std::vector<uint8_t>(igr[0].begin() + 3, igr[0].begin() + 7), (std::vector<uint8_t> { 0, 0, 0x10, 0xE1 }));

    // The season takes its number; the weather words with blanks still match whole.
    EXPECT_EQ(words.OnClientMessage(Speech(u"demo season 3"), notes),
        (std::vector<fakeshard::Message> { { 0xBC, 3, 1 } }));
    EXPECT_EQ(words.OnClientMessage(Speech(u"demo season 0"), notes),
        (std::vector<fakeshard::Message> { { 0xBC, 0, 1 } }));
    EXPECT_FALSE(words.OnClientMessage(Speech(u"demo weather rain"), notes).empty());

    EXPECT_TRUE(fakeshard::DemoServerFilesReplies({ 0xD1, 1 }).empty());
    words.OnClientMessage(Speech(u"demo config"), notes);
    EXPECT_TRUE(fakeshard::GetDemoShardState().serverFiles);
    EXPECT_EQ(fakeshard::DemoServerFilesReplies({ 0xD1, 1 }), (std::vector<fakeshard::Message> { { 0xD1, 1 } }));
    // The next character list says so, and the macros follow the world.
    const std::vector<fakeshard::ScriptStep> script = fakeshard::DemoGameScriptWithServerFiles();
    EXPECT_EQ(script.front().replies.front().back() & 0x02, 0x02);
    EXPECT_EQ(script.back().replies.back()[0], 0xD0);
    fakeshard::GetDemoShardState().serverFiles = false;
    EXPECT_EQ(notes, (std::vector<std::string> { "demo word: igr", "demo word: season", "demo word: season",
                         "demo word: weather rain", "demo word: config" }));
}

// The demo shop closes after the order and offers the sale; the demo trade's wanderer accepts only
// after the player and then ends the trade; a cancel ends it at once.
TEST(DemoWords, TheShopAnswersOrdersAndTheWandererAcceptsAfterThePlayer)
{
    std::vector<std::string> notes;
    fakeshard::DemoShop shop;
    const std::vector<fakeshard::Message> opening = shop.Start();
    ASSERT_FALSE(opening.empty());
    EXPECT_EQ(opening[opening.size() - 2][0], 0x24);
    const std::vector<uint8_t> order = Wire(0x3B, true)
                                           .U32(fakeshard::DemoShop::kVendor)
                                           .U8(2)
                                           .U8(26)
                                           .U32(fakeshard::DemoShop::kFirstGood)
                                           .U16(2)
                                           .Var();
    const std::vector<fakeshard::Message> answer = shop.OnClientMessage(order, notes);
    ASSERT_GE(answer.size(), 3u);
    EXPECT_EQ(answer.front()[0], 0x3B);
    EXPECT_EQ(answer.back()[0], 0x9E);
    EXPECT_EQ(notes.back(), "shop: buy order 26:0x40000A10 x2");

    using fakeshard::DemoTrade;
    DemoTrade trade;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(trade.Start().back()[0], 0x6F);
    // The offer comes after a moment.
    EXPECT_TRUE(trade.TakeDue(start).empty());
    EXPECT_EQ(trade.TakeDue(start + std::chrono::seconds(2)).size(), 2u);
    EXPECT_EQ(trade.MillisecondsUntilDue(start), -1);
    const auto tick = [](uint32_t value) {
        return Wire(0x6F, true).U8(2).U32(DemoTrade::kMyOffer).U32(value).U32(0).U8(0).Var();
    };
    const std::vector<fakeshard::Message> echoed = trade.OnClientMessage(tick(1), notes);
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_EQ(echoed[0][11], 1); // the player's box, as the server tells it
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::vector<fakeshard::Message> done = trade.TakeDue(later);
    ASSERT_GE(done.size(), 2u);
    EXPECT_EQ(done[0][3], 2); // the wanderer accepts
    EXPECT_EQ(done[1][3], 1); // and the trade ends
    EXPECT_TRUE(trade.OnClientMessage(tick(1), notes).empty());

    trade.Start();
    const std::vector<fakeshard::Message> cancelled = trade.OnClientMessage(
        Wire(0x6F, true).U8(1).U32(DemoTrade::kMyOffer).U32(0).U32(0).U8(0).Var(), notes);
    ASSERT_FALSE(cancelled.empty());
    EXPECT_EQ(cancelled[0][3], 1);
    EXPECT_EQ(trade.MillisecondsUntilDue(start), -1);
}

} // namespace
