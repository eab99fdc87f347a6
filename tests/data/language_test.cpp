/*
 * Checks how the client settles on a language and what follows from it. The user's setting goes
 * before the locale variables, and English is the fallback; the chosen three-letter code then
 * decides which cliloc and string table files are read. Files come from the fixture's memory, and
 * the language state is global, so a test that starts up twice has to call ShutdownLanguage in
 * between.
 */
#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include "comms/translation_link.h"
#include "data/cliloc.h"
#include "data/string_table.h"
#include "localisation_fixture.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/iff_writer.h"
#include "testkit/datakit/string_table_writer.h"

namespace {

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnvironment {
public:
    // Clearing the variables as well as saving them keeps the machine's own locale out of the
    // test.
    LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            // An unset variable and an empty one have to stay apart, so that the destructor can
            // restore either.
            m_saved[i] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(kNames[i]);
        }
    }
    ~LocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i) {
            if (m_saved[i])
                setenv(kNames[i], m_saved[i]->c_str(), 1);
            else
                unsetenv(kNames[i]);
        }
    }
    // A null argument removes its variable, while an empty string sets it to nothing.
    void Set(const char* lcAll, const char* lcMessages, const char* lang)
    {
        const char* values[] = { lcAll, lcMessages, lang };
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(kNames[i], values[i], 1);
            else
                unsetenv(kNames[i]);
        }
    }

private:
    // The order matches the arguments of Set and the slots of m_saved, since one index walks all
    // three.
    static constexpr const char* kNames[3] = { "LC_ALL", "LC_MESSAGES", "LANG" };
    std::optional<std::string> m_saved[3];
};

class LanguageTest : public LocalisationTest {
protected:
    void AddLanguages()
    {
        AddFile("language\\langcode.iff",
            datakit::BuildLanguageCodeFile({
                { "DEU", 0, "Deutsch", "Deutschland" },
                { "kor", 129, "Korean", "Korea" },
                { "fra", '?', "Francais", "France" },
            }));
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
    // test.
    LocaleEnvironment env;
};

TEST_F(LanguageTest, SettingSelectsALanguageAndItsClilocOverridesEnglish)
{
    AddLanguages();
    AddFile("cliloc.enu", datakit::BuildClilocFile({ { 500000, "Yes" }, { 500001, "No" }, { 1044060, "Alchemy" } }));
    AddFile("cliloc.deu", datakit::BuildClilocFile({ { 500000, "Ja" } }));
    SetUserLanguage("deutsch");
    // This locale has to lose: a user setting is present and decides alone.
    env.Set(nullptr, nullptr, "ko_KR.UTF-8");

    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "deu");
    // The index belongs to the code and not to the place in the language file, where this entry
    // comes first.
    EXPECT_EQ(GetLanguageIndex(), 3);
    EXPECT_STREQ(GetLanguageName(), "Deutsch");
    EXPECT_EQ(GetLanguageCharset(nullptr), 0);
    EXPECT_EQ(Reads("cliloc.enu"), 1);
    EXPECT_EQ(Reads("cliloc.deu"), 1);
    CWideString s;
    // 500000 is in both files and the German text wins; 500001 is only in the English one, which
    // fills the gap.
    GetClilocString(s, 500000);
    EXPECT_EQ(Text(s), u"Ja");
    GetClilocString(s, 500001);
    EXPECT_EQ(Text(s), u"No");
    // Skill n is looked up as cliloc 1044060 + n. Skill 1 asks for 1044061, which neither file
    // has, so the text names that number. Index 55 is past the last skill and gives an empty text.
    EXPECT_EQ(Text(GetWideSkillName(0)), u"Alchemy");
    EXPECT_EQ(Text(GetWideSkillName(1)), u"Error (MegaCliloc) : StringId Not Found : 1044061");
    EXPECT_EQ(Text(GetWideSkillName(55)), u"");

    // A second call does nothing.
    InitLanguage();
    EXPECT_EQ(Reads("cliloc.enu"), 1);

    InitTranslationLanguage();
    EXPECT_EQ(GetSpeechLanguage(), "deu");
}

TEST_F(LanguageTest, SystemLanguageIsUsedWithoutASetting)
{
    AddLanguages();
    env.Set(nullptr, nullptr, "ko_KR.UTF-8");
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "kor");
    EXPECT_EQ(GetLanguageIndex(), 1);
    EXPECT_EQ(GetLanguageCharset(nullptr), 129);
    // Only the English cliloc was there; the Korean one is reported missing.
    EXPECT_EQ(GetLastReportText(), "Couldn't open file (cliloc.kor)!");
}

TEST_F(LanguageTest, UnknownLanguagesFallBackToEnglish)
{
    // No locale at all reads as "def", which no entry has.
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "enu");
    EXPECT_EQ(GetLanguageIndex(), 0);
    EXPECT_STREQ(GetLanguageName(), "English");
    EXPECT_EQ(GetLanguageCharset(nullptr), 101);
    // The counter includes failed attempts: with no language file added, both places are tried
    // once.
    EXPECT_EQ(Reads("language/langcode.iff"), 1);
    EXPECT_EQ(Reads("langcode.iff"), 1);
    // Without the shutdown the next InitLanguage would do nothing.
    ShutdownLanguage();

    AddLanguages();
    SetUserLanguage("xyz");
    // French is in the list, yet an unknown setting leads to English and not on to the locale.
    env.Set(nullptr, nullptr, "fr_FR");
    InitLanguage();
    EXPECT_STREQ(GetLanguageCode(), "enu");
    // The lookup ignores case, and the '?' given as the charset of French reads as 0. A code
    // without an entry, such as jpn, gets 101.
    EXPECT_EQ(GetLanguageCharset("FRA"), 0);
    EXPECT_EQ(GetLanguageCharset("kor"), 129);
    EXPECT_EQ(GetLanguageCharset("jpn"), 101);
}

TEST_F(LanguageTest, LocaleVariablesMapToLanguageCodes)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    std::string longValue(5000, 'q');
    // LC_ALL goes before LC_MESSAGES and that before LANG, and an empty value counts as unset. The
    // first two letters choose the language, whatever follows them, except that Portuguese also
    // needs the country: pt_BR gives ptb and pt_PT gives ptg. Where no language is recognised the
    // answer is "def".
    const Case cases[] = {
        { nullptr, nullptr, "de_DE.UTF-8", "deu" },
        { nullptr, nullptr, "ja", "jpn" },
        { nullptr, nullptr, "es_ES@euro", "esp" },
        { nullptr, nullptr, "pt_BR.UTF-8", "ptb" },
        { nullptr, nullptr, "pt_PT", "ptg" },
        { "en_US.UTF-8", "fr_FR", "de_DE", "enu" },
        { "", "fr_FR", "de_DE", "fra" },
        { nullptr, nullptr, "C.UTF-8", "def" },
        { nullptr, nullptr, "POSIX", "def" },
        { nullptr, nullptr, "", "def" },
        { nullptr, nullptr, nullptr, "def" },
        { nullptr, nullptr, longValue.c_str(), "def" },
        { nullptr, nullptr, "dexxxxxxxxxxxxxxxxxxxxxxxxx", "deu" },
    };
    for (const Case& c : cases) {
        env.Set(c.lcAll, c.lcMessages, c.lang);
        // A std::string cannot be made from null, and the 5000-letter value is cut so that a
        // failure message stays readable.
        EXPECT_EQ(GetSystemLanguageCode(), c.expected) << (c.lang ? std::string(c.lang).substr(0, 30) : "null");
    }
}

TEST_F(LanguageTest, LanguageFileEntriesAreCheckedBeforeUse)
{
    datakit::IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG").BeginForm("WIN3");
    // An entry is laid out as code, 32-bit charset number, name and one more text.
    auto code = [&](const char* c, const char* name) {
        w.BeginChunk("CODE").PutText(c).PutInt32(1).PutText(name).PutText("r").EndChunk();
    };
    code("jpn", "Japanese");
    // The code becomes a file name suffix, as in cliloc.deu, so being three characters long is not
    // enough: this one is refused, as are the longer and the empty code below.
    code("../", "Escape");
    code("deutsch", "TooLong");
    code("", "Empty");
    // A CODE chunk inside a further nested form is not taken as an entry.
    w.BeginForm("SKIP").Chunk("CODE", { 'e', 's', 'p', 0 }).EndForm();
    w.BeginChunk("CODE").PutText("ita").PutInt32(1).PutBytes(std::vector<uint8_t>(1100, 'x')).EndChunk();
    w.BeginChunk("CODE").PutText("jpn").PutInt32(77).PutText(std::string(800, 'n')).PutText("r").EndChunk();
    w.EndForm().EndForm().EndForm();
    auto bytes = w.Bytes();
    // The two jpn entries are the ones that pass.
    EXPECT_EQ(LoadLanguageCodesFromBytes(bytes.data(), bytes.size()), 2);

    SelectLanguage("JPN");
    EXPECT_STREQ(GetLanguageCode(), "jpn");
    EXPECT_EQ(GetLanguageIndex(), 2);
    // The later entry shadows the earlier one; its over-long name is bounded.
    EXPECT_EQ(GetLanguageCharset(nullptr), 77);
    EXPECT_EQ(std::string(GetLanguageName()).size(), 255u);
    SelectLanguage("ita");
    EXPECT_STREQ(GetLanguageCode(), "enu");
    SelectLanguage("esp");
    EXPECT_STREQ(GetLanguageCode(), "enu");

    // Cut anywhere, the file adds no more than its whole did.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // Emptying the list first makes each count stand for this cut alone, beginning with no
        // bytes at all.
        ShutdownLanguage();
        EXPECT_LE(LoadLanguageCodesFromBytes(bytes.data(), cut), 2) << cut;
    }
}

TEST_F(LanguageTest, StartUpLoadsTheLanguageStringTables)
{
    AddLanguages();
    SetUserLanguage("deu");
    datakit::StringTableContent chat;
    chat.name = "chat";
    chat.texts = { u"Kanal" };
    chat.code = "deu";
    AddFile("language\\chat.deu", datakit::BuildStringTableFile(chat));
    datakit::StringTableContent intro;
    intro.name = "intro";
    intro.texts = { u"Welcome" };
    AddFile("intro.enu", datakit::BuildStringTableFile(intro));

    InitLanguage();
    CStringTable* t = FindStringTable("chat", GetLanguageCode(), "chat", true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(t->GetString(0)), u"Kanal");
    // There is no intro.deu, so the search for German ends at the English table outside the
    // language folder.
    t = FindStringTable("intro", GetLanguageCode(), "intro", false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(t->GetString(0)), u"Welcome");
    EXPECT_EQ(FindStringTable("gt_0000", GetLanguageCode(), "gt_0000", false), nullptr);
}

}
