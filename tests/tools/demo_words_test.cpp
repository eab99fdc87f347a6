// The test shard's demo words: a speech line that starts with "demo " asks for a feature in either
// speech form, an unknown word is answered with the list, the usage text names every word, and the
// demo gump's answer is read back and noted.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "testkit/datakit/datakit.h"
#include "testkit/fakeshard/demo_gump.h"
#include "testkit/fakeshard/demo_words.h"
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

TEST(DemoWords, TheTestShardsUsageTextListsTheWords)
{
    datakit::TempInstallFolder scratch;
    client_test::ClientProcess shard(
        fs::path(VH_BINARY_DIR) / "testshard", fs::path(scratch.Path()) / "shard", "unused-");
    ASSERT_TRUE(shard.Start({ "--no-such-option" }));
    EXPECT_EQ(shard.Wait(), 2);
    EXPECT_NE(shard.Stderr().find("demo gump"), std::string::npos) << shard.Stderr();
}

} // namespace
