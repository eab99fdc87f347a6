// Settings files kept by the shard: what goes up (0xD0) and when, and what a file from the shard does.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/login_steps.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "gump/macros.h"
#include "gumps/character/skill_groups.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/key_names.h"
#include "settings_test_support.h"

namespace {

using namespace settings_test;

// compressBound gives the worst-case size, and compress then sets size to the bytes really used.
// The trim matters: the test that halves a payload must cut into the stream itself, not into
// unused tail.
std::vector<uint8_t> Packed(const std::string& text)
{
    std::vector<uint8_t> out(compressBound(text.size()));
    uLongf size = out.size();
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    out.resize(size);
    return out;
}

// Gives an empty string for empty input, for a broken stream and for text that inflates past 65536
// bytes, so a bad upload shows up as a mismatch with the expected text.
std::string Unpacked(std::span<const uint8_t> bytes)
{
    std::vector<uint8_t> out(65536);
    uLongf size = out.size();
    if (bytes.empty() || uncompress(out.data(), &size, bytes.data(), bytes.size()) != Z_OK)
        return {};
    return std::string(out.begin(), out.begin() + static_cast<long>(size));
}

class ServerConfigSyncTest : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The fake clock is in place before the reset, so the timer starts from 1000 and moves
        // only when a test advances it.
        platform::SetClockSource(&clock_);
        CServerConfigSync::ResetForTest();
        CServerConfigSync::SetUseServerFiles(true);
        SetInGameFlag(true);
        // Stands in for the connection. Byte 3 of a 0xD0 message is the file type and the zlib
        // stream starts at byte 4, so macros2d.txt ends up under uploads_[11].
        previous_ = SetGameMessageSink([this](std::span<const uint8_t> m) {
            ASSERT_GE(m.size(), 4u);
            ASSERT_EQ(m[0], 0xD0);
            uploads_[m[3]].push_back(Unpacked(m.subspan(4)));
        });
    }
    void TearDown() override
    {
        // The sink captures this and the clock source points at clock_, so both must be detached
        // before the fixture is destroyed.
        SetGameMessageSink(previous_);
        SetInGameFlag(false);
        CServerConfigSync::ResetForTest();
        platform::SetClockSource(nullptr);
        SettingsFixture::TearDown();
    }
    fs::path Common(const std::string& name) const { return install_ / "Desktop" / "common" / name; }

    platform::FakeClock clock_ { 1000 };
    GameMessageSink previous_;
    // File type to the texts sent, in order. Indexing a missing type creates an entry, so absence
    // is tested with count() or size() before any indexing.
    std::map<int, std::vector<std::string>> uploads_;
};

TEST_F(ServerConfigSyncTest, TheFirstDueCheckUploadsEveryFileThatExistsThenOnlyChanges)
{
    WriteBytes(install_ / "ignore.lst", "someone\r\n");
    WriteBytes(Common("macros2d.txt"), "F1 0 0 0\r\nSay hi\r\n########\r\n");
    WriteBytes(Common("desktop.vhs"), std::string("\x01\x02", 2));

    // Not due yet: the timer is tested and nothing goes.
    CServerConfigSync::CheckFiles(false);
    EXPECT_FALSE(CServerConfigSync::IsCheckDue());
    // One millisecond past the interval. The next check just raises the due flag; the upload
    // happens in the check after that.
    clock_.Advance(CServerConfigSync::kCheckIntervalMs + 1);
    CServerConfigSync::CheckFiles(false);
    EXPECT_TRUE(CServerConfigSync::IsCheckDue());
    EXPECT_TRUE(uploads_.empty());

    CServerConfigSync::CheckFiles(false);
    // Three files exist and three types go up: 0 for ignore.lst, 9 for desktop.vhs and 11 for
    // macros2d.txt.
    EXPECT_EQ(uploads_.size(), 3u);
    EXPECT_EQ(uploads_[0], std::vector<std::string> { "someone\r\n" });
    EXPECT_EQ(uploads_[9], std::vector<std::string> { std::string("\x01\x02", 2) });
    EXPECT_EQ(uploads_.count(3), 0u); // no vh.cfg in Desktop/common
    EXPECT_FALSE(CServerConfigSync::IsCheckDue());

    // Rewritten unchanged: not sent again; changed: sent at the forced check of a logout.
    WriteBytes(install_ / "ignore.lst", "someone\r\n");
    WriteBytes(Common("macros2d.txt"), "changed");
    // Cleared so that the size below counts the forced check alone. That check does not wait for
    // the timer.
    uploads_.clear();
    CServerConfigSync::CheckFiles(true);
    EXPECT_EQ(uploads_.size(), 1u);
    EXPECT_EQ(uploads_[11], std::vector<std::string> { "changed" });

    // Out of the game nothing is checked.
    SetInGameFlag(false);
    // The file really has changed, so the in-game flag alone holds the upload back.
    WriteBytes(Common("macros2d.txt"), "again");
    uploads_.clear();
    CServerConfigSync::CheckFiles(true);
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(ServerConfigSyncTest, AFileFromTheShardIsWrittenRecordedAndNotSentBack)
{
    CServerConfigSync::ReceiveFile(11, Packed("F2 0 0 0\r\nSay from the shard\r\n########\r\n"));
    EXPECT_EQ(ReadBytes(Common("macros2d.txt")), "F2 0 0 0\r\nSay from the shard\r\n########\r\n");
    EXPECT_NE(CServerConfigSync::GetChecksum(11), 0u);
    // Even a forced check sends nothing for type 11, because receiving the file recorded its
    // checksum and the file on disk still matches it.
    CServerConfigSync::CheckFiles(true);
    EXPECT_EQ(uploads_.count(11), 0u);

    // With the login config flag set, it goes straight back.
    CServerConfigSync::SetLoginConfigFlag(1);
    // Type 1 belongs to the install folder itself, not to Desktop/common like type 11.
    CServerConfigSync::ReceiveFile(1, Packed("badword\r\n"));
    EXPECT_EQ(ReadBytes(install_ / "vhobscene.lst"), "badword\r\n");
    EXPECT_EQ(uploads_[1], std::vector<std::string> { "badword\r\n" });

    // An empty payload leaves an empty file and checksum 0.
    CServerConfigSync::ReceiveFile(5, {});
    EXPECT_TRUE(fs::exists(Common("chardata.mul")));
    EXPECT_EQ(ReadBytes(Common("chardata.mul")), "");
    EXPECT_EQ(CServerConfigSync::GetChecksum(5), 0u);
}

TEST_F(ServerConfigSyncTest, TheShardsMacrosAndSkillGroupsAreLoadedAgainWhenTheyArrive)
{
    // One line per scan code, in code order, so a name's position in the file gives its code; "F2"
    // has to come out as 0x3C.
    std::string keyNames;
    for (int code = 0; code < platform::kKeyNameCount; ++code)
        keyNames += std::string(platform::KeyNameOfScanCode(code)) + "\r\n";
    WriteBytes(install_ / "keynames.txt", keyNames);
    GetSession().acctId = "account";
    GetSession().shardName = "shard";
    GetSession().characterName = "Hero";

    // The middle one of the three numbers after the key name is alt, so "0 1 0" gives alt 1. The
    // word Say picks the action, and the rest of the line becomes the step's text.
    CServerConfigSync::ReceiveFile(11, Packed("F2 0 1 0\r\nSay from the shard\r\n########\r\n"));
    ASSERT_EQ(MacroList().size(), 1u);
    EXPECT_EQ(MacroList()[0].virtualKey, platform::MapScanCodeToVirtualKey(0x3C));
    EXPECT_EQ(MacroList()[0].alt, 1);
    ASSERT_EQ(MacroList()[0].steps.size(), 1u);
    EXPECT_EQ(MacroList()[0].steps[0].text, u"from the shard");

    // Two groups; skill 3 in the second.
    SkillGroups groups;
    // Groups 0 and 1 exist. BuildSkillGroupFile writes them out, and the values read back after
    // type 7 arrives must be the same.
    groups.count = 2;
    groups.names[1] = "Crafts";
    groups.groupOf[3] = 1;
    CServerConfigSync::ReceiveFile(7, Packed(BuildSkillGroupFile(groups)));
    EXPECT_EQ(GetSkillGroups().count, 2);
    EXPECT_EQ(GetSkillGroups().names[1], "Crafts");
    EXPECT_EQ(GetSkillGroups().groupOf[3], 1);
    // Macros and skill groups are global, not part of the fixture, so they are put back for later
    // tests.
    ResetMacrosForTest();
    ResetSkillGroupsForTest();
}

TEST_F(ServerConfigSyncTest, BadPayloadsAndTypesLeaveThePlayersFilesAlone)
{
    WriteBytes(Common("macros2d.txt"), "mine");
    struct Case {
        const char* what;
        int type;
        std::vector<uint8_t> payload;
    };
    // 9000 equal characters pack into very few bytes, so the size of the payload gives no hint;
    // the limit has to hold while inflating.
    std::vector<uint8_t> lying = Packed(std::string(9000, 'x')); // inflates past 8192 bytes
    std::vector<uint8_t> cut = Packed("F2 0 0 0\r\n");
    cut.resize(cut.size() / 2);
    // The first three rows use the valid type 11 with a bad payload, and the last three a good
    // payload with a bad type, so each row has one reason to be refused.
    const Case cases[] = {
        { "no zlib stream", 11, { 1, 2, 3, 4 } },
        { "larger than its limit once inflated", 11, lying },
        { "cut short", 11, cut },
        { "an inactive type", 4, Packed("x") },
        { "a type above 11", 12, Packed("x") },
        { "type 255", 255, Packed("x") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CServerConfigSync::ReceiveFile(c.type, c.payload);
        EXPECT_EQ(ReadBytes(Common("macros2d.txt")), "mine");
    }
    EXPECT_FALSE(fs::exists(Common("vh.cfg")));
    // Refused files must not cause an upload either.
    EXPECT_TRUE(uploads_.empty());
}

TEST_F(ServerConfigSyncTest, ASettingsFileFromTheShardCannotMoveTheLoginOrTheFiles)
{
    // Seven settings arrive as vh.cfg and two survive. The lines naming servers, paths or files
    // are dropped before the file is written, so a later start cannot pick them up from disk.
    CServerConfigSync::ReceiveFile(3,
        Packed("Music=off\r\nEditServer=10.9.8.7,2593\r\nLoginServerFile=/etc/passwd\r\n"
               "FileManagerAddSearchPath=/tmp/x\r\nJournalSaveFile=../../x\r\nUserCentral=10.9.8.7,5300\r\n"
               "Footsteps=on\r\n"));
    const std::string written = ReadBytes(Common("vh.cfg"));
    EXPECT_EQ(written, "Music=off\r\nFootsteps=on\r\n");
    EXPECT_EQ(GetOptions().editServer.address, 0u);
    EXPECT_EQ(GetOptions().userCentral.address, 0u);
    // Nor can a character's own copy of the settings.
    ApplyConfigText("UserCentral=10.9.8.7,5300\r\n", true, 1);
    EXPECT_EQ(GetOptions().userCentral.address, 0u);
    ApplyConfigText("UserCentral=10.9.8.7,5300\r\n", false, 1);
    EXPECT_EQ(GetOptions().userCentral.address, 0x0A090807u);
    // The options are global, so the address is cleared again for the tests that follow.
    GetOptions().userCentral = {};
    EXPECT_NE(GetLastReportText().find("left out"), std::string::npos);
}

} // namespace
