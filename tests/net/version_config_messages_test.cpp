// The version answers, the settings-file and logout messages both ways, the damage number and the
// buff updates, against hand-made bytes.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/client_wiring.h"
#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "app/session.h"
#include "app/hardware_report.h"
#include "app/igr_reporting.h"
#include "app/movie_player.h"
#include "app/server_config_sync.h"
#include "comms/system_messages.h"
#include "gump/gump_manager.h"
#include "gumps/character/data_repository.h"
#include "gumps/character/timer_manager.h"
#include "gumps/login/login_flow.h"
#include "gumps/social/damage_numbers.h"
#include "net/message_table.h"
#include "net/packet_manager.h"
#include "net/send_game_message.h"
#include "net/version_config_messages.h"
#include "testkit/fakeshard/wire.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fakeshard::Delivered;
using fakeshard::Wire;

// A built message as it goes on the wire (length word in network order).
Bytes OnWire(std::span<const uint8_t> built)
{
    // The builders fill a buffer that may be larger than the message, so the copy is cut to the
    // message's own length. That length must be read before the length word is swapped.
    Bytes out(built.begin(), built.begin() + GetMessageLength(built));
    // Fixed messages have no length word, and swapping one would damage their contents.
    if (IsVariableLengthMessage(out[0]))
        LengthFieldToNetworkOrder(out);
    return out;
}

class VersionConfigMessagesTest : public ::testing::Test {
protected:
    // Sends and system lines are caught by two sinks that hold a pointer to this fixture, so
    // TearDown has to remove them before the fixture goes away.
    void SetUp() override
    {
        SetReportEcho(false);
        InstallClientWiring();
        SetGameMessageSink([this](std::span<const uint8_t> m) { sent_.push_back(OnWire(m)); });
        previousSink_ = SetSystemMessageSink([this](int hue, int font, const std::string& text) {
            lines_.push_back(std::to_string(hue) + "/" + std::to_string(font) + " " + text);
        });
        GetDataRepository().Clear();
        ResetTimerManagerForTest();
        (void)TakeHookTrace();
        SetHookTracing(true);
    }
    void TearDown() override
    {
        SetHookTracing(false);
        SetGameMessageSink(nullptr);
        SetSystemMessageSink(previousSink_);
        CServerConfigSync::SetUseServerFiles(false);
        GetOptions().verboseDiagnostics = false;
        CloseAllGumpsExceptView();
        ResetLoginFlowForTest();
        SetReportLineObserver(nullptr);
        GetDataRepository().Clear();
        ResetTimerManagerForTest();
    }
    static void Deliver(const Bytes& message) { GetMessageHandler(message[0])(Delivered(message)); }

    std::vector<Bytes> sent_;
    // Each line is kept as "hue/font text", which is why the expected lines begin with 33/3.
    std::vector<std::string> lines_;
    SystemMessageSink previousSink_;
};

Bytes Text(std::string_view text)
{
    Bytes out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

TEST_F(VersionConfigMessagesTest, VersionRequestsAreAnsweredWithTheVersionText)
{
    Deliver(Wire(0xBD, true).Var());
    // The value in the query has to come back unchanged in front of the version text.
    Deliver(Wire(0xBE, true).U32(0xDEADBEEF).Var());
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[0], Wire(0xBD, true).Raw(Text("5.0.2d")).Var());
    EXPECT_EQ(sent_[1], Wire(0xBE, true).U32(0xDEADBEEF).Raw(Text("5.0.2d")).Var());

    // A query without its value is dropped.
    Deliver(Wire(0xBE, true).U16(1).Var());
    EXPECT_EQ(sent_.size(), 2u);
    EXPECT_NE(GetLastReportText().find("dropped"), std::string::npos);
}

TEST_F(VersionConfigMessagesTest, BuildersWriteTheirFieldsAndTheSettingsOnesOnlyWithServerFiles)
{
    std::array<uint8_t, 32> buffer {};
    ASSERT_TRUE(BuildSkillLockChangeMessage(buffer, 0x0105, 2));
    EXPECT_EQ(OnWire(buffer), Wire(0x3A, true).U16(0x0105).U8(2).Var());

    const Bytes file { 'a', 'b', 'c' };
    // The filler shows whether a builder that returns false has written anything: the first byte
    // must still be 0xEE.
    buffer.fill(0xEE);
    EXPECT_FALSE(BuildConfigFileMessage(buffer, 3, file));
    EXPECT_FALSE(BuildLogoutRequestMessage(buffer));
    EXPECT_EQ(buffer[0], 0xEE);

    // Server files switch the two builders on; the verbose option only adds the system lines
    // checked below.
    CServerConfigSync::SetUseServerFiles(true);
    GetOptions().verboseDiagnostics = true;
    ASSERT_TRUE(BuildConfigFileMessage(buffer, 3, file));
    EXPECT_EQ(OnWire(buffer), Wire(0xD0, true).U8(3).Raw(file).Var());
    ASSERT_TRUE(BuildLogoutRequestMessage(buffer));
    EXPECT_EQ(OnWire(buffer), (Bytes { 0xD1, 0x01 }));
    EXPECT_EQ(lines_,
        (std::vector<std::string> {
            "33/3 Sending config file packet to server!  File 3.", "33/3 Sending Logout OK packet!" }));
}

TEST_F(VersionConfigMessagesTest, ConfigFilesReachTheSettingsSyncOnlyWhileServerFilesAreInUse)
{
    // Bytes that are no zlib stream: the settings sync reports and drops them, when it hears of them.
    const Bytes file = Wire(0xD0, true).U8(5).Raw({ 1, 2, 3, 4 }).Var();
    // Server files are off at first, so the message must not reach the sync, and the sync's
    // complaint about the stream is absent. The same bytes bring it up once they are on.
    Deliver(file);
    EXPECT_EQ(GetLastReportText().find("does not inflate"), std::string::npos);

    CServerConfigSync::SetUseServerFiles(true);
    GetOptions().verboseDiagnostics = true;
    lines_.clear();
    Deliver(file);
    EXPECT_NE(GetLastReportText().find("file type 5 does not inflate"), std::string::npos);
    EXPECT_EQ(lines_, (std::vector<std::string> { "33/3 Got config file packet from server!  File 5." }));

    // A message with nothing after its length word has no file type to read and is dropped.
    Deliver(Wire(0xD0, true).Var());
    EXPECT_NE(GetLastReportText().find("no file type; dropped"), std::string::npos);
}

TEST_F(VersionConfigMessagesTest, LogoutAnswerClearsTheLoginConfigFlagAndReturnsToTheLoginScreen)
{
    // Set to 1 first, so that the 0 afterwards shows that the answer cleared it.
    CServerConfigSync::SetLoginConfigFlag(1);
    Deliver(Wire(0xD1).U8(0).Fixed());
    EXPECT_EQ(CServerConfigSync::GetLoginConfigFlag(), 0);
    EXPECT_NE(GetMainMenuGump(), nullptr);
}

TEST_F(VersionConfigMessagesTest, DamageNumberGoesToItsDisplay)
{
    Deliver(Wire(0x0B).U32(0x1234).U16(77).Fixed());
    ASSERT_EQ(CountDamageNumbers(), 1);
    CDamageNumbersGump* number = NewestDamageNumber();
    EXPECT_EQ(number->GetSerial(), 0x1234u);
    EXPECT_EQ(number->GetText(), "77");
    EXPECT_EQ(number->GetHue(), 33);
    // Removed by hand so that the count of 0 below speaks only for the cut message.
    delete number;
    // Cut short: dropped.
    GetMessageHandler(0x0B)(Bytes { 0x0B, 0, 0 });
    EXPECT_EQ(CountDamageNumbers(), 0);
}

// One buff entry (sub-ability `first`, component 0, master id 3); text2 of the given length (characters 'a' + i % 26), text1 and text3 short.
Wire& BuffEntry(Wire& w, uint16_t first, size_t text2Length, uint16_t duration = 4)
{
    w.U16(first).U16(0).U16(3).U16(90).U8(5).U8(1).U8(0).U8(7).U16(duration).U8(9).U8(9).U8(9);
    w.U32(1001).U32(1002).U32(1003);
    w.U16(1).U8('x').U8(0);
    w.U16(static_cast<uint16_t>(text2Length));
    for (size_t i = 0; i < text2Length; ++i)
        w.U8(uint8_t('a' + i % 26)).U8(0);
    return w.U16(2).U8('y').U8(0).U8('z').U8(0);
}

TEST_F(VersionConfigMessagesTest, BuffEntriesReachTheRepositoryWithTheirFields)
{
    Wire one(0xDF, true);
    // The serial, then the buff type and the number of entries that follow.
    one.U32(0x1000).U16(1035).U16(1);
    BuffEntry(one, 0, 150, 60);
    Deliver(one.Var());
    ASSERT_EQ(GetDataRepository().Buffs().size(), 1u);
    const BuffRecord& stored = GetDataRepository().Buffs()[0];
    EXPECT_EQ(stored.buffType, 1035);
    EXPECT_EQ(stored.masterId, 3);
    EXPECT_EQ(stored.titleCliloc, 1001);
    EXPECT_EQ(stored.descriptionCliloc, 1002);
    // The duration is the word after the flag bytes; the 150-character text keeps its first 100.
    EXPECT_EQ(stored.duration, 60);
    ASSERT_EQ(stored.descriptionArguments.size(), 100u);
    // 99 % 26 is 21, so the last character kept is 'v'.
    EXPECT_EQ(stored.descriptionArguments[99], u'a' + 99 % 26);
    // The timer is filed under the buff type 1035, not under the entry's master id 3.
    EXPECT_EQ(GetTimerManager().GetTimeLeft(GetTimerManager().FindTimerByMasterId(1035)), 60.0);

    // The second entry of a message is read from its own place, after the long text of the first.
    Wire two(0xDF, true);
    // A reader that moved on by the 100 characters it keeps, and not by the 150 sent, would start
    // the second entry 100 bytes too early.
    two.U32(0x1000).U16(1036).U16(2);
    BuffEntry(two, 11, 150);
    BuffEntry(two, 12, 3, 7);
    Deliver(two.Var());
    // The 1035 buff from before is still there, and the two entries for 1036 share one record in
    // which the second one's values stand.
    ASSERT_EQ(GetDataRepository().Buffs().size(), 2u);
    EXPECT_EQ(GetDataRepository().Buffs()[1].descriptionArguments, u"abc");
    EXPECT_EQ(GetDataRepository().Buffs()[1].duration, 7);
}

TEST_F(VersionConfigMessagesTest, BuffCountsAreCappedAndZeroRemoves)
{
    int adds = 0;
    // The additions are counted through the report lines, because the repository keeps one record
    // for the type and cannot show how many entries were handled.
    SetReportLineObserver([&](const char*, const char* text) {
        adds += std::string(text).find("ability update ADD") != std::string::npos;
    });
    Wire many(0xDF, true);
    many.U32(0x1000).U16(1001).U16(25);
    for (int i = 0; i < 25; ++i)
        BuffEntry(many, static_cast<uint16_t>(i), 1);
    Deliver(many.Var());
    // 20 of the 25 entries are handled and the rest are left out. As all have the same buff type,
    // a single record remains.
    EXPECT_EQ(adds, 20);
    ASSERT_EQ(GetDataRepository().Buffs().size(), 1u);

    // A count of 0 removes the buff along with its timer; -1 means that no timer was found.
    Deliver(Wire(0xDF, true).U32(0x1000).U16(1001).U16(0).Var());
    EXPECT_TRUE(GetDataRepository().Buffs().empty());
    EXPECT_EQ(GetTimerManager().FindTimerByMasterId(1001), -1);

    // An entry cut short carries zeros, and the cut is reported.
    Wire cut(0xDF, true);
    // Announces one entry but ends after its first two words, 44 and 2. The master id is the third
    // word, so it reads as 0, and so does the duration further on.
    cut.U32(0x1000).U16(1002).U16(1).U16(44).U16(2);
    Deliver(cut.Var());
    ASSERT_EQ(GetDataRepository().Buffs().size(), 1u);
    EXPECT_EQ(GetDataRepository().Buffs()[0].masterId, 0);
    EXPECT_EQ(GetDataRepository().Buffs()[0].duration, 0);
    EXPECT_NE(GetLastReportText().find("Buff update"), std::string::npos);
}

} // namespace
