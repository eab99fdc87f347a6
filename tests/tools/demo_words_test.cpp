// The test shard's demo words: a speech line that starts with "demo " asks for a feature in either
// speech form, an unknown word is answered with the list, the usage text names every word, the
// demo gump's answer is read back and noted, and the demo buffs end on time; the map in the demo
// backpack keeps its course.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_buffs.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/fakeshard/demo_shell_words.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"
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
    ASSERT_EQ(buffs.size(), 3u);
    for (const fakeshard::Message& m : buffs)
        EXPECT_EQ(m[0], 0xDF);
    // The short buff's removal waits for its ten seconds.
    EXPECT_TRUE(words.TakeDue(said).empty());
    const int wait = words.MillisecondsUntilDue(said);
    EXPECT_GT(wait, 9000);
    EXPECT_LE(wait, 10000);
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

} // namespace

namespace {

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

} // namespace
