/*
 * Tests a registry kept in a text file: keys are opened or created under a root, and typed values
 * are written and read through them. The fixture points VH_REGISTRY_FILE into a fresh temporary
 * folder, so each test starts without a store and removes its files afterwards. The hooks that
 * refuse opens or answer string queries are set for the whole process and have to be cleared
 * before the next test. Several tests hold two keys on the same path, so that one reads what the
 * other wrote.
 */
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/registry_store.h"

namespace {

using platform::RegistryAccess;
using platform::RegistryResult;
using platform::RegistryRoot;

constexpr const char* kClientKey = "SOFTWARE\\Tessaly Worlds Online\\Varnhold Online\\1.0";

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vh-registry-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern has to be a writable array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The config folders do not exist yet; the first write has to create them.
        file_ = dir_ / "config" / "varnhold" / "registry.ini";
        setenv("VH_REGISTRY_FILE", file_.c_str(), 1);
    }
    void TearDown() override
    {
        // An empty function removes the refusal that one test installs, which would otherwise
        // outlive the fixture.
        platform::SetRegistryOpenRefusal({});
        unsetenv("VH_REGISTRY_FILE");
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

TEST_F(RegistryStoreTest, ValuesRoundTripThroughAPrivateFile)
{
    EXPECT_EQ(platform::RegistryFilePath(), file_);
    // Opening does not create: with no store yet, it fails.
    EXPECT_FALSE(platform::OpenRegistryKey(RegistryRoot::LocalMachine, kClientKey, RegistryAccess::Read));

    auto key = platform::CreateRegistryKey(RegistryRoot::LocalMachine, kClientKey);
    ASSERT_TRUE(key);
    // Text with every byte that could break the file's structure.
    const std::string awkward = std::string("a=b %41 [x]\r\nline2\x01\x7f caf\xC3\xA9 ") + std::string(1, '\0') + "end";
    // The %41 must come back as three characters and not as A, and the embedded zero must not end
    // the text. The zero is added as a one-character std::string because a literal would stop at
    // it.
    EXPECT_EQ(key->SetString("noid", awkward), RegistryResult::Ok);
    EXPECT_EQ(key->SetString("InstCDPath", ""), RegistryResult::Ok);
    EXPECT_EQ(key->SetDword("HarvestStage", 0xFFFFFFFFu), RegistryResult::Ok);
    EXPECT_EQ(key->SetDword("UniqueInstanceId", 27), RegistryResult::Ok);

    // Another open, with other letter case, sees what was written.
    auto again = platform::OpenRegistryKey(
        RegistryRoot::LocalMachine, "software\\TESSALY WORLDS ONLINE\\varnhold online\\1.0\\", RegistryAccess::Read);
    ASSERT_TRUE(again);
    std::string text;
    uint32_t number = 0;
    EXPECT_EQ(again->QueryString("NOID", text, 1024), RegistryResult::Ok);
    EXPECT_EQ(text, awkward);
    // The limit counts the terminator, so 1 is just enough for an empty text.
    EXPECT_EQ(again->QueryString("instcdpath", text, 1), RegistryResult::Ok);
    EXPECT_EQ(text, "");
    EXPECT_EQ(again->QueryDword("harveststage", number), RegistryResult::Ok);
    EXPECT_EQ(number, 0xFFFFFFFFu);
    EXPECT_EQ(again->QueryDword("UniqueInstanceId", number), RegistryResult::Ok);
    EXPECT_EQ(number, 27u);

    // The same name written again replaces the value instead of adding a second one.
    EXPECT_EQ(key->SetDword("HARVESTSTAGE", 3), RegistryResult::Ok);
    // This key was opened before the write above, so a query has to read the current store and not
    // a copy taken at opening.
    EXPECT_EQ(again->QueryDword("HarvestStage", number), RegistryResult::Ok);
    EXPECT_EQ(number, 3u);

    struct stat st { };
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file_.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Only the store and its lock file are left: no temporary file survives a write.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(file_.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(RegistryStoreTest, QueriesReportMissingWrongTypeTooLargeAndDeniedWrites)
{
    auto writer = platform::CreateRegistryKey(RegistryRoot::LocalMachine, kClientKey);
    ASSERT_TRUE(writer);
    ASSERT_EQ(writer->SetString("noid", "12345"), RegistryResult::Ok);
    ASSERT_EQ(writer->SetDword("HarvestStage", 1), RegistryResult::Ok);

    auto reader = platform::OpenRegistryKey(RegistryRoot::LocalMachine, kClientKey, RegistryAccess::Read);
    ASSERT_TRUE(reader);
    std::string text = "unchanged";
    uint32_t number = 99;
    // The failing queries must leave both outputs alone; the odd starting values would reveal a
    // stray write.
    EXPECT_EQ(reader->QueryString("nourl", text, 1024), RegistryResult::NotFound);
    EXPECT_EQ(reader->QueryString("HarvestStage", text, 1024), RegistryResult::WrongType);
    EXPECT_EQ(reader->QueryDword("noid", number), RegistryResult::WrongType);
    // Five characters and the terminator need six bytes.
    EXPECT_EQ(reader->QueryString("noid", text, 5), RegistryResult::TooLarge);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(number, 99u);
    EXPECT_EQ(reader->QueryString("noid", text, 6), RegistryResult::Ok);
    // Access is fixed at opening: this key was opened for reading, so it refuses writes although
    // writer can change the same value.
    EXPECT_EQ(reader->SetString("noid", "x"), RegistryResult::AccessDenied);

    // The roots are separate, and keys are whole paths, not prefixes.
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::CurrentUser, kClientKey));
    EXPECT_FALSE(platform::RegistryKeyExists(RegistryRoot::LocalMachine, "SOFTWARE\\Tessaly Worlds Online"));

    platform::SetRegistryOpenRefusal(
        [](RegistryRoot, std::string_view, RegistryAccess access) { return access == RegistryAccess::Write; });
    EXPECT_FALSE(platform::OpenRegistryKey(RegistryRoot::LocalMachine, kClientKey, RegistryAccess::Write));
    // Creating counts as opening for Write: the hook refuses nothing else, yet this fails too,
    // while the Read open below succeeds.
    EXPECT_FALSE(platform::CreateRegistryKey(RegistryRoot::LocalMachine, "SOFTWARE\\Other"));
    EXPECT_TRUE(platform::OpenRegistryKey(RegistryRoot::LocalMachine, kClientKey, RegistryAccess::Read));
}

std::optional<std::string> AnswerEverything(RegistryRoot, const std::string&, const std::string& value)
{
    // The prefix proves that an answer came from this function and not from the file.
    return "override:" + value;
}

TEST_F(RegistryStoreTest, StringQueriesReadTheStoreUnlessATestSourceAnswers)
{
    EXPECT_FALSE(platform::QueryRegistryString(RegistryRoot::LocalMachine, kClientKey, "InstCDPath"));
    auto writer = platform::CreateRegistryKey(RegistryRoot::LocalMachine, kClientKey);
    ASSERT_TRUE(writer);
    // This query takes no size limit, so a text longer than the 1024 used in the other tests must
    // come back whole.
    ASSERT_EQ(writer->SetString("InstCDPath", std::string(2000, 'd')), RegistryResult::Ok);
    ASSERT_EQ(writer->SetDword("HarvestStage", 1), RegistryResult::Ok);

    EXPECT_EQ(
        platform::QueryRegistryString(RegistryRoot::LocalMachine, kClientKey, "instcdpath"), std::string(2000, 'd'));
    // A number is not a text, and the roots are separate.
    EXPECT_FALSE(platform::QueryRegistryString(RegistryRoot::LocalMachine, kClientKey, "HarvestStage"));
    EXPECT_FALSE(platform::QueryRegistryString(RegistryRoot::CurrentUser, kClientKey, "InstCDPath"));

    platform::SetRegistryStringSourceForTest(&AnswerEverything);
    // Nothing is stored under this root, so the answer can only come from the hook. Setting it to
    // null brings the store back, and the same query then finds nothing.
    EXPECT_EQ(platform::QueryRegistryString(RegistryRoot::CurrentUser, "x", "noid"), "override:noid");
    platform::SetRegistryStringSourceForTest(nullptr);
    EXPECT_FALSE(platform::QueryRegistryString(RegistryRoot::CurrentUser, "x", "noid"));
}

TEST_F(RegistryStoreTest, DamagedLinesAreSkippedAndGoodValuesKept)
{
    // The store has not written anything yet, so the test has to make the folders for its handmade
    // file.
    std::filesystem::create_directories(file_.parent_path());
    {
        // The lines end in \r\n and the reader has to drop the \r, or Name would come back with an
        // extra character after the percent sign.
        std::ofstream out(file_, std::ios::binary);
        out << "orphan=sz:before any key\r\n"
            << "[HKLM\\SOFTWARE\\Tessaly Worlds Online]\r\n"
            << "HarvestStage=dword:1b\r\n"
            << "LastHarvestTime=dword:123456789\r\n" // nine digits: not a 32-bit value
            << "no equals sign\r\n"
            << "Broken=blob:00\r\n"
            << "Name=sz:50%\r\n"
            << "[unterminated\r\n"
            << "After=sz:lost with its key\r\n";
    }
    auto key = platform::OpenRegistryKey(
        RegistryRoot::LocalMachine, "SOFTWARE\\Tessaly Worlds Online", RegistryAccess::Write);
    ASSERT_TRUE(key);
    uint32_t number = 0;
    std::string text;
    EXPECT_EQ(key->QueryDword("HarvestStage", number), RegistryResult::Ok);
    // Numbers are stored in hexadecimal: 1b is 1 * 16 + 11 = 27.
    EXPECT_EQ(number, 0x1Bu);
    EXPECT_EQ(key->QueryDword("LastHarvestTime", number), RegistryResult::NotFound);
    EXPECT_EQ(key->QueryString("Name", text, 100), RegistryResult::Ok);
    // A percent sign without two hex digits after it stands for itself.
    EXPECT_EQ(text, "50%");

    EXPECT_EQ(key->SetDword("UniqueInstanceId", 5), RegistryResult::Ok);
    // Saving one new value must carry over the good values read from the damaged file.
    EXPECT_EQ(key->QueryDword("HarvestStage", number), RegistryResult::Ok);
    EXPECT_EQ(number, 0x1Bu);
    EXPECT_EQ(key->QueryString("Name", text, 100), RegistryResult::Ok);
    EXPECT_EQ(text, "50%");
}

} // namespace
