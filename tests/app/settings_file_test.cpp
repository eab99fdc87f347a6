/*
 * Checks how settings are read from vh.cfg, login.cfg and a character's own copy, how single keys
 * and whole files are written back, and how stored passwords are protected. Most tests write a
 * file with exact bytes, call a load or write function, and compare the options and session state
 * or the resulting file. Line ends belong to the expected bytes, because writers must leave
 * foreign lines as they are. Two golden files hold the parsed options and the rewritten form of
 * one larger fixture. The line splitter, the folder name rule and the password forms are also
 * tested directly.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "settings_test_support.h"

namespace {

using namespace settings_test;

// VH_SOURCE_DIR has to come from the build. Golden updates are written below this folder too,
// which means into the source tree.
const fs::path kFixtures = fs::path(VH_SOURCE_DIR) / "tests" / "fixtures" / "settings";

// Every option and parsed value, one per line, for the golden comparison.
std::string DumpOptions()
{
    std::string out;
    // Options from the table come first, in table order. The fields added by hand below are
    // indented by two spaces to tell them apart. Order and spelling are part of the golden text,
    // so adding or moving a field calls for a golden update.
    for (const TypedOptionLine& line : ListTypedOptions())
        out += std::string(line.key) + "=" + line.value + "\n";
    const ConfigOptions& o = GetOptions();
    const SessionState& l = GetSession();
    auto add = [&out](const char* key, const std::string& value) { out += std::string("  ") + key + "=" + value + "\n"; };
    add("frameCounter", std::to_string(o.frameCounter));
    add("gdiFullScreenRead", std::to_string(o.gdiFullScreenRead));
    add("clientLogin", std::to_string(o.clientLogin));
    add("spamLimit", std::to_string(o.spamLimit));
    add("lastServerId", std::to_string(o.lastServerId));
    add("gameWindow", std::to_string(o.gameWindowWidth) + "x" + std::to_string(o.gameWindowHeight));
    add("itemPropsModeIndex", std::to_string(o.itemPropsModeIndex));
    add("journalSaveFile", o.journalSaveFile);
    add("editServer", o.editServer.host + "," + std::to_string(o.editServer.port) + " has=" + std::to_string(o.hasEditServer));
    add("translationServerAddress", std::to_string(o.translationServerAddress.address) + "," + std::to_string(o.translationServerAddress.port));
    add("loginServers", std::to_string(l.loginServers.size()));
    add("currentSlot", std::to_string(l.currentSlot));
    add("nextLoginKey", std::to_string(l.nextLoginKey));
    add("partyColour", std::to_string(l.partyColour));
    return out;
}

void CompareGolden(const std::string& actual, const char* name)
{
    const fs::path path = kFixtures / name;
    // Any value of the variable, even 0, switches to writing. Such a run compares nothing, so look
    // through the changed golden files before keeping them.
    if (std::getenv("VH_UPDATE_GOLDEN")) {
        WriteBytes(path, actual);
        return;
    }
    EXPECT_EQ(actual, ReadBytes(path)) << "golden " << name << " (run with VH_UPDATE_GOLDEN=1 to update)";
}

class SettingsFileTest : public SettingsFixture { };

TEST_F(SettingsFileTest, FixtureLoadsToTheGoldenOptionsAndRewritesStably)
{
    // Works on a copy, since the saves below rewrite the file.
    fs::copy_file(kFixtures / "vh.cfg", VhCfg());
    // A null name selects the active settings file: vh.cfg here, or the character's copy once one
    // is in use.
    LoadConfigFile(nullptr, 1);
    CompareGolden(DumpOptions(), "vh.cfg.options");

    // The spot checks a reader can verify without the golden file.
    const ConfigOptions& o = GetOptions();
    EXPECT_FALSE(o.sound);
    EXPECT_FALSE(o.music); // the later line wins
    EXPECT_EQ(o.chatColorText, 0x7C00);
    EXPECT_EQ(o.chatColorName, -1);
    EXPECT_EQ(o.toolTipPreDelay, 100);
    EXPECT_EQ(o.toolTipFont, 6);
    EXPECT_EQ(o.skillReportDiff, 100);
    EXPECT_EQ(o.lastServerId, 0);
    EXPECT_EQ(o.buffIconsGumpOrientation, 1);
    EXPECT_EQ(o.buffIconsGumpMinMinorAxisSize, 2);
    EXPECT_EQ(o.showBuffIconsGumpAtStartup, 1);
    EXPECT_FALSE(o.pageFlip.value);
    EXPECT_TRUE(o.gdiFullScreen.value);
    EXPECT_TRUE(GetSession().loginServers.empty()); // not from vh.cfg
    EXPECT_TRUE(o.reduceFramerate);
    EXPECT_TRUE(o.ignoreAllianceChat);
    EXPECT_FALSE(o.ignoreGuildChat);
    EXPECT_EQ(o.itemPropsModeIndex, 1);
    // Only the low eight bits are kept, so 300 gives 44.
    EXPECT_EQ(GetSession().nextLoginKey, 300 & 0xFF);
    EXPECT_EQ(GetSession().currentSlot, 0); // 9 is no slot
    EXPECT_FALSE(o.obscenityFilter); // "ObscenityFilter = on" has the value "= on"

    ASSERT_TRUE(SaveBaseConfigFile());
    const std::string first = ReadBytes(VhCfg());
    CompareGolden(first, "vh.cfg.saved");
    // The first save may reorder and respell lines; the second must find nothing left to change.
    ASSERT_TRUE(SaveBaseConfigFile());
    EXPECT_EQ(ReadBytes(VhCfg()), first);

    // Unknown keys above and below the separator stay above it; typed options move below.
    const size_t separator = first.find(std::string(kConfigSeparatorLine) + "\r\n");
    // Has to stop the test here: npos is the largest size value, so with no separator the
    // less-than checks below would accept a line at any position.
    ASSERT_NE(separator, std::string::npos);
    EXPECT_LT(first.find("Foo=bar\r\n"), separator);
    EXPECT_LT(first.find("Unknown2=below the separator\r\n"), separator);
    EXPECT_LT(first.find("Comment=" + std::string(300, 'x') + "\r\n"), separator); // kept whole
    // No line keeps the lower-case spelling; the option is written under the spelling of the
    // table.
    EXPECT_EQ(first.find("sound=off"), std::string::npos);
    EXPECT_GT(first.find("Sound=off\r\n"), separator);
    EXPECT_GT(first.find("Music=off\r\n"), separator);
    // The inner search finds the first Music line and the outer one starts just after it, so npos
    // means that repeated lines were merged into one.
    EXPECT_EQ(first.find("\nMusic=", first.find("\nMusic=") + 1), std::string::npos);
}

TEST_F(SettingsFileTest, LoginServersComeOnlyFromTheLoginServerFile)
{
    WriteBytes(VhCfg(), "LoginServer=9.9.9.9,2593\r\nClientLogin=3\r\n");
    WriteBytes(install_ / "login.cfg", "LoginServer=10.0.0.1,7775\r\nLoginServer=localhost,2593\r\nBackupLoginServer=backup.example\r\n");
    LoadConfigFile(nullptr, 1);
    LoadConfigFile(GetLoginServerFileName().c_str(), 0);
    const SessionState& l = GetSession();
    ASSERT_EQ(l.loginServers.size(), 2u);
    EXPECT_EQ(l.loginServers[0].address, 0x0A000001u);
    EXPECT_EQ(l.loginServers[0].port, 7775);
    EXPECT_EQ(l.loginServers[1].host, "localhost");
    // A host name is kept as text with address 0, so loading has not looked it up. In the same way
    // a missing port is stored as 0, as for the backup server.
    EXPECT_EQ(l.loginServers[1].address, 0u);
    EXPECT_EQ(l.loginServers[1].port, 2593);
    ASSERT_EQ(l.backupLoginServers.size(), 1u);
    EXPECT_EQ(l.backupLoginServers[0].host, "backup.example");
    EXPECT_EQ(l.backupLoginServers[0].port, 0);
    LoadConfigFile("missing.cfg", 0); // skipped silently
}

TEST_F(SettingsFileTest, SingleKeyWritesTouchOnlyTheirLine)
{
    WriteBytes(VhCfg(), "Foo=bar\nMusic=on\r\nmusic=on\nTail=1");
    ASSERT_TRUE(WriteConfigKey(kCfgMusic, "off", 0));
    // Only the first matching line changes, and it keeps its own CR LF. The later line differs in
    // case and stays, as do the bare line feeds and the unfinished last line.
    EXPECT_EQ(ReadBytes(VhCfg()), "Foo=bar\nMusic=off\r\nmusic=on\nTail=1");

    // Appending: the last line gets its line end first; the blank-line flag adds an empty line.
    ASSERT_TRUE(WriteConfigKey(kCfgLastTip, "4", 1));
    EXPECT_EQ(ReadBytes(VhCfg()), "Foo=bar\nMusic=off\r\nmusic=on\nTail=1\r\n\r\nLastTip=4\r\n");
    ASSERT_TRUE(WriteBaseConfigKey(kCfgSoundVol, "12"));
    // Thirteen bytes are the 11 characters of SoundVol=12 and its CR LF.
    EXPECT_EQ(ReadBytes(VhCfg()).substr(ReadBytes(VhCfg()).size() - 13), "SoundVol=12\r\n");

    std::string value;
    ASSERT_TRUE(ReadConfigKey(kCfgMusic, value));
    EXPECT_EQ(value, "on"); // the last such line wins
    // A known key that has no line in the file is reported as not found.
    EXPECT_FALSE(ReadConfigKey(kCfgCacheSize, value));

    // A value cannot smuggle a second line into the file.
    ASSERT_TRUE(WriteConfigKey(kCfgAcctLastName, "Smith\r\nEditServer=evil,1", 0));
    // The key name is gone altogether, so the value is cut at the line break and not merely joined
    // into one line.
    EXPECT_EQ(ReadBytes(VhCfg()).find("EditServer"), std::string::npos);
}

TEST_F(SettingsFileTest, MissingFileIsCreatedByASingleKeyWrite)
{
    ASSERT_TRUE(WriteConfigKey(kCfgShowTips, "on", 0));
    EXPECT_EQ(ReadBytes(VhCfg()), "ShowTips=on\r\n");
    fs::remove(VhCfg());
    ShutdownFileManager();
    // A full save of a missing file succeeds without creating it, unlike the single-key write
    // above.
    EXPECT_TRUE(SaveBaseConfigFile()); // nothing to rewrite
    EXPECT_FALSE(fs::exists(VhCfg()));
}

TEST_F(SettingsFileTest, PasswordKeysAreDroppedWhileThePasswordIsNotRemembered)
{
    WriteBytes(VhCfg(), "AcctPassword=abc\r\nRememberAcctPW=on\r\nNumPassTries=2\r\nFoo=1\r\n");
    GetSession().passwordNotRemembered = true;
    // The call reports success although nothing is stored: the new value is discarded and the old
    // AcctPassword line is removed with it. The other two password keys stay until a full save.
    ASSERT_TRUE(WriteConfigKey(kCfgAcctPassword, ScrambleStoredText("secret"), 0));
    EXPECT_EQ(ReadBytes(VhCfg()), "RememberAcctPW=on\r\nNumPassTries=2\r\nFoo=1\r\n");

    ASSERT_TRUE(SaveBaseConfigFile());
    const std::string saved = ReadBytes(VhCfg());
    EXPECT_EQ(saved.find("RememberAcctPW"), std::string::npos);
    EXPECT_EQ(saved.find("NumPassTries"), std::string::npos);
    // Position 0 with the separator directly after it shows that no other line is left above the
    // separator.
    EXPECT_EQ(saved.find("Foo=1\r\n;---"), 0u);
}

TEST_F(SettingsFileTest, PerCharacterCopyIsTheActiveFileOnceItExists)
{
    WriteBytes(VhCfg(), "ClientLogin=4\r\nSound=off\r\nAcctPassword=x\r\n");
    const fs::path copy = EnterCharacter("acct", "Shard One", "Sir Bob.");
    // EnterCharacter gives the path of the copy but does not create its folder. The trailing
    // period becomes an underscore, while blanks inside names stay.
    EXPECT_EQ(copy, install_ / "Desktop" / "acct" / "Shard One" / "Sir Bob_" / "vh.cfg");

    // No folder yet: the write goes to vh.cfg, and the password key is dropped in this mode.
    ASSERT_TRUE(WriteConfigKey(kCfgAcctPassword, "zzz", 0));
    EXPECT_EQ(ReadBytes(VhCfg()), "ClientLogin=4\r\nSound=off\r\n");

    fs::create_directories(copy.parent_path());
    // The folder's existence is what turns the copy on. The first write then makes the file from
    // vh.cfg and changes the key only in the new copy.
    ASSERT_TRUE(WriteConfigKey(kCfgMusic, "off", 0));
    EXPECT_EQ(ReadBytes(copy), "ClientLogin=4\r\nSound=off\r\nMusic=off\r\n"); // started as a copy of vh.cfg
    EXPECT_EQ(ReadBytes(VhCfg()), "ClientLogin=4\r\nSound=off\r\n");

    WriteBytes(copy, "Music=on\r\nRememberAcctPW=on\r\nKeep=me\r\nTranslationServer=on\r\n");
    // Starts from false, so that a value of on taken from the copy would show.
    GetOptions().translationServer = false;
    LoadConfigFile(nullptr, 1);
    EXPECT_TRUE(GetOptions().music);
    EXPECT_FALSE(GetOptions().translationServer); // never taken from a character's copy

    ASSERT_TRUE(SaveConfigFiles());
    const std::string saved = ReadBytes(copy);
    // Keep=me is the only line above the separator: the known options have moved below it and the
    // password key is dropped.
    EXPECT_EQ(saved.find("Keep=me\r\n;---"), 0u);
    EXPECT_EQ(saved.find("RememberAcctPW"), std::string::npos);
}

TEST_F(SettingsFileTest, NamesFromAccountShardAndCharacterNeverLeaveTheDesktopFolder)
{
    // A shard or account of dots alone, or an empty one, gives no copy. Inside a name, path
    // separators become underscores, so "../../etc" turns into the single folder ".._.._etc".
    // Character names follow the stricter folder name rule, which makes "x_" out of "../x".
    struct Case {
        const char* account;
        const char* shard;
        const char* character;
        const char* expected; // under Desktop/, or "" for no per-character copy
    } cases[] = {
        { "acct", "..", "Bob", "" },
        { "acct", ".", "Bob", "" },
        { "..", "Shard", "Bob", "" },
        { "acct", "../../etc", "Bob", "acct/.._.._etc/Bob/vh.cfg" },
        { "a\\b", "Shard", "Bob", "a_b/Shard/Bob/vh.cfg" },
        { "acct", "Shard", "..", "" },
        { "acct", "Shard", "../x", "acct/Shard/x_/vh.cfg" },
        { "acct", "", "Bob", "" },
        { "", "Shard", "Bob", "" },
    };
    const std::string desktop = (install_ / "Desktop").string() + "/";
    for (const Case& c : cases) {
        std::string path = EnterCharacter(c.account, c.shard, c.character).string();
        // An empty expected text stands for no per-character copy, so the desktop prefix must not
        // be added to it.
        if (*c.expected == '\0')
            EXPECT_EQ(path, "") << c.shard << " " << c.character;
        else
            EXPECT_EQ(path, desktop + c.expected);
    }
    // A shard name is cut to 64 characters, which keeps the length of the path bounded.
    std::string longShard(500, 's');
    std::string path = EnterCharacter("acct", longShard, "Bob").string();
    EXPECT_EQ(path, desktop + "acct/" + std::string(64, 's') + "/Bob/vh.cfg");
}

TEST(MakeSafeFolderName, FolderNameRule)
{
    // A forbidden character inside the name is replaced and also adds an underscore at the end, so
    // "a.b" gives "a_b_". One at the very end is only replaced, so "Sir Bob." gives "Sir Bob_". A
    // name of dots alone gives an empty result, which callers have to treat as no folder.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        { "Sir Bob.", "Sir Bob_" },
        { "Bob ", "Bob_" },
        { "Bob", "Bob" },
        { "a.b", "a_b_" },
        { "x/", "x_" },
        { "..", "" },
        { "a<b>c|d", "a_b_c_d_" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSafeFolderName(c.in), c.out) << c.in;
    // A full-length name with an inner period grows by one and is still returned whole.
    std::string thirty = std::string(14, 'a') + "." + std::string(15, 'b');
    // The input is 14 + 1 + 15 = 30 characters and the result 31, so the result needs room for one
    // more than the longest name.
    EXPECT_EQ(MakeSafeFolderName(thirty), std::string(14, 'a') + "_" + std::string(15, 'b') + "_");
}

TEST_F(SettingsFileTest, AFailedWriteTellsThePlayerAndPlayGoesOn)
{
    // A folder where vh.cfg should be makes every write fail, even for root.
    fs::create_directories(VhCfg() / "blocker");
    EXPECT_FALSE(WriteConfigKey(kCfgMusic, "off", 0));
    EXPECT_FALSE(WriteBaseConfigKey(kCfgSound, "off"));
    ASSERT_EQ(boxes_.Boxes().size(), 1u); // told once, not once per write
    EXPECT_NE(boxes_.Boxes()[0].text.find("could not be saved"), std::string::npos);
    // A failed write must not clear away what stands in its place, so the folder and its content
    // survive.
    EXPECT_TRUE(fs::is_directory(VhCfg() / "blocker"));

    // The character's own copy is never written over vh.cfg when it cannot be replaced.
    fs::remove_all(VhCfg());
    WriteBytes(VhCfg(), "Foo=1\r\n");
    const fs::path copy = EnterCharacter("acct", "Shard", "Bob");
    WriteBytes(copy, "Bar=2\r\n");
    ::chmod(copy.parent_path().c_str(), 0500);
    // Mode 0500 keeps new files out of the folder, so the copy cannot be replaced. Root is not
    // bound by mode bits and its write would succeed, hence the condition. The mode is put back
    // afterwards so that the folder's content can be removed again.
    if (::geteuid() != 0) {
        EXPECT_FALSE(WriteConfigKey(kCfgMusic, "off", 0));
        EXPECT_EQ(ReadBytes(copy), "Bar=2\r\n");
    }
    ::chmod(copy.parent_path().c_str(), 0700);
    EXPECT_EQ(ReadBytes(VhCfg()), "Foo=1\r\n");
}

// Every start writes ObscenityFilter; a file that already reads so is not written again (a synced
// temporary file renamed over it), so its inode stays.
TEST_F(SettingsFileTest, AKeyThatAlreadyReadsSoLeavesTheFileAsItIs)
{
    WriteBytes(VhCfg(), "Music=on\r\nObscenityFilter=off\r\n");
    // Gives 0 when the file is missing; the assertion below rules that out, since two zeros would
    // compare as unchanged.
    const auto inode = [this] {
        struct stat st { };
        return ::stat(VhCfg().c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const auto before = inode();
    ASSERT_NE(before, 0u);
    ASSERT_TRUE(WriteConfigKey(kCfgObscenityFilter, "off", 0));
    EXPECT_EQ(inode(), before);
    ASSERT_TRUE(WriteConfigKey(kCfgMusic, "off", 0));
    // The new file exists beside the old one before the rename, so it must have another inode
    // number.
    EXPECT_NE(inode(), before);
    EXPECT_EQ(ReadBytes(VhCfg()), "Music=off\r\nObscenityFilter=off\r\n");
}

TEST_F(SettingsFileTest, ObscenityFilterIsTurnedOffOnceForEarlyLogins)
{
    WriteBytes(VhCfg(), "ObscenityFilter=on\r\nClientLogin=1\r\n");
    LoadConfigFile(nullptr, 1);
    // The load turns the option off in memory and also writes the change back to vh.cfg, touching
    // only that line.
    EXPECT_FALSE(GetOptions().obscenityFilter);
    EXPECT_EQ(ReadBytes(VhCfg()), "ObscenityFilter=off\r\nClientLogin=1\r\n");
    // Puts the same text back, so the different result below can come only from the earlier load.
    WriteBytes(VhCfg(), "ObscenityFilter=on\r\nClientLogin=1\r\n");
    LoadConfigFile(nullptr, 1);
    EXPECT_TRUE(GetOptions().obscenityFilter); // once per process
}

TEST(ConfigLines, LineEndsAndTokens)
{
    // Single CR, single LF, CR LF and LF CR each end one line, which gives five lines here. Two
    // equal characters in a row are two line ends with an empty line between them.
    EXPECT_EQ(SplitConfigLines("a\rb\nc\r\nd\n\re"), (std::vector<std::string> { "a", "b", "c", "d", "e" }));
    EXPECT_EQ(SplitConfigLines("a\n\nb"), (std::vector<std::string> { "a", "", "b" }));
    // Blanks and equals signs before the key are skipped, so "=x" has the key x. One separator
    // after the key is dropped, and the value runs to the next tab, or to the next blank too when
    // stopAtBlank is set. This is why "ObscenityFilter = on" keeps "= on" as its value.
    struct Case {
        const char* line;
        bool stopAtBlank;
        const char* key;
        const char* value;
    } cases[] = {
        { "Key=a b=c", false, "Key", "a b=c" },
        { "Key=a b=c", true, "Key", "a" },
        { "  Key\tvalue\tmore", false, "Key", "value" },
        { "Key=", false, "Key", "" },
        { "Key", false, "Key", "" },
        { "=x", false, "x", "" },
        { "", false, "", "" },
    };
    for (const Case& c : cases) {
        ConfigLineTokens t = SplitConfigLine(c.line, c.stopAtBlank);
        EXPECT_EQ(t.key, c.key) << c.line;
        EXPECT_EQ(t.value, c.value) << c.line;
    }
    // The separator line counts as part of the option block, but only at full length; the next one
    // is a dash shorter.
    EXPECT_TRUE(IsOptionTableLine(";------------------------------"));
    EXPECT_FALSE(IsOptionTableLine(";-----------------------------"));
    EXPECT_TRUE(IsOptionTableLine("mouseThread=on"));
    EXPECT_TRUE(IsOptionTableLine("Use565$=on"));
    EXPECT_TRUE(IsOptionTableLine("%SpeechHue=5"));
    // CacheSize is a known key but not in the option table, so a full save does not treat its line
    // as a typed option.
    EXPECT_FALSE(IsOptionTableLine("CacheSize=5"));
    // The key lookup ignores case and gives -1 for an unknown name.
    EXPECT_EQ(FindConfigKeyId("ORDERCACHE"), kCfgOrderCache);
    EXPECT_EQ(FindConfigKeyId("Nope"), -1);
}

class PasswordTest : public SettingsFixture { };

TEST_F(PasswordTest, ProtectedFormRoundTripsAndStaysPrivate)
{
    const std::string stored = ScrambleStoredText("hunter2");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored.find("hunter2"), std::string::npos);
    // Two characters are stored for each protected byte: the fixed overhead plus the seven letters
    // of the password.
    EXPECT_EQ(stored.size(), 2 * (platform::kProtectedOverhead + 7));
    EXPECT_EQ(UnscrambleStoredText(stored), "hunter2");
    EXPECT_NE(ScrambleStoredText("hunter2"), stored); // a fresh nonce every time

    struct stat st;
    // The first ScrambleStoredText call has created the key file, with 32 bytes that only its
    // owner can read or write.
    ASSERT_EQ(::stat(platform::GetProtectKeyFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    // An altered value does not decrypt and gives no password.
    std::string altered = stored;
    // Choosing between 0 and 1 by what is already there makes sure the character really changes,
    // whatever the nonce produced.
    altered[40] = altered[40] == '0' ? '1' : '0';
    EXPECT_EQ(UnscrambleStoredText(altered), "");
}

TEST_F(PasswordTest, ForeignKeyGivesAnEmptyPasswordAndOlderFormIsRead)
{
    const std::string stored = ScrambleStoredText("hunter2");
    // The value is stored under the first key before the path changes. The next ScrambleStoredText
    // call creates a second key there, so the old value meets a usable but different key.
    platform::SetProtectKeyFilePathForTest((root_ / "other-user" / "protect.key").string());
    ScrambleStoredText("makes the other key");
    EXPECT_EQ(UnscrambleStoredText(stored), "");

    EXPECT_EQ(UnscrambleStoredText(LegacyShiftStoredText("pa ss~word")), "pa ss~word");
    // The shift is three places within the 95 printable characters: a (97) becomes d (100), and ~
    // (126) becomes 129 - 95 = 34, a double quote.
    EXPECT_EQ(LegacyShiftStoredText("a~"), "d\"");

    // The parser reads both forms; the account password is ignored while not remembered.
    WriteBytes(VhCfg(), "Password=" + LegacyShiftStoredText("charpw") + "\r\nAcctPassword=" + ScrambleStoredText("acct")
            + "\r\nClientLogin=5\r\n");
    GetSession().passwordNotRemembered = true;
    LoadConfigFile(nullptr, 1);
    EXPECT_EQ(GetSession().characterPassword, "charpw");
    EXPECT_EQ(GetSession().acctPassword, "");
    // Loading the same file again with the flag cleared shows that the stored line was readable
    // before and had been skipped on purpose.
    GetSession().passwordNotRemembered = false;
    LoadConfigFile(nullptr, 1);
    EXPECT_EQ(GetSession().acctPassword, "acct");
}

TEST_F(PasswordTest, UnusableKeyFileStoresNothing)
{
    // This must be the key path in use, or the call below would simply create a new key elsewhere.
    const fs::path key = root_ / "keys" / "protect.key";
    WriteBytes(key, "short");
    ::chmod(key.c_str(), 0644);
    // With a key of the wrong length and an open file mode, the result is empty, so no password is
    // stored in a readable form instead.
    EXPECT_EQ(ScrambleStoredText("pw"), "");
    // Replacing a key file would make the values stored under the old key unreadable.
    EXPECT_EQ(ReadBytes(key), "short"); // never replaced
}

} // namespace
