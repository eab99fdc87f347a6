// The options window: rows read from the "options" table (and what a malformed table keeps), the
// row kinds through the real mouse dispatch, scrolling, Apply writing the settings, the filter page
// with its lock, the colour rows' picker, and the macro page with its action rows.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/word_lists.h"
#include "data/cliloc.h"
#include "data/string_table.h"
#include "gump/button_gump.h"
#include "gump/edit_list.h"
#include "gump/input_control.h"
#include "gump/list_box.h"
#include "gump/macro_editor.h"
#include "gump/message_box.h"
#include "gump/toggle_control.h"
#include "gump/unicode_input_control.h"
#include "gumps/character/options_gump.h"
#include "gumps/login/hue_gump.h"
#include "platform/data_protection.h"
#include "platform/key_names.h"
#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"
#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/options_art.h"
#include "testkit/datakit/status_art.h"
#include "testkit/datakit/string_table_writer.h"
#include "world_scene_fixture.h"

namespace {

void WriteOptionsFiles(const datakit::InstallFolder& folder)
{
    datakit::IdxMulPair gumps;
    gumps.Reserve(0x10000);
    datakit::AddControlArt(gumps);
    datakit::AddStatusBarArt(gumps);
    datakit::AddOptionsArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    folder.Write("options.enu", datakit::BuildStringTableFile(datakit::DemoOptionsTable()));
}

// A file that does not exist reads as an empty string, so a search in it finds nothing instead of
// failing.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class OptionsGumpTest : public world_scene::WorldSceneFixture {
protected:
    OptionsGumpTest()
        : WorldSceneFixture(WriteOptionsFiles)
    {
    }
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        LoadAsciiFontsFromBytes(datakit::DemoAsciiFontsFile());
        UnloadUnicodeFonts();
        // The slots read these bytes until TearDown unloads them.
        fonts_.clear();
        // All the font files are made before a slot gets one, because push_back may move the
        // vectors already stored in fonts_.
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            fonts_.push_back(datakit::DemoUnicodeFontFile(slot));
        for (int slot = 0; slot < kUnicodeFontCount; ++slot)
            UseUnicodeFontBytes(slot, fonts_[static_cast<size_t>(slot)]);
        InitOptionsAtStartup();
        ResetMacrosForTest();
        DestroyStringTables();
        GetWordLists() = {};
        GetSession().filterPassword.clear();
        // The character's files and the protected password stay in the scene's folder.
        GetSession().acctId = "acct";
        GetSession().shardName = "shard";
        GetSession().characterName = "Hero";
        platform::SetProtectKeyFilePathForTest(std::string(FileManager::GetInstallDir()) + "keys/protect.key");
        // Throws away the messages recorded by earlier tests, so that the next call returns only
        // those of this test.
        TakeShownMessageBoxes();
    }
    void TearDown() override
    {
        // Tests may leave their windows open. Each delete takes the head off the list, which is
        // what brings this loop to its end.
        while (CGump* gump = TopLevelGumpList())
            delete gump;
        DestroyStringTables();
        GetClilocTable().Clear();
        ResetMacrosForTest();
        GetWordLists() = {};
        InitOptionsAtStartup();
        GetSession().acctId.clear();
        GetSession().shardName.clear();
        GetSession().characterName.clear();
        GetSession().filterPassword.clear();
        platform::SetProtectKeyFilePathForTest("");
        UnloadUnicodeFonts();
        // Only after the slots are unloaded may their bytes go.
        fonts_.clear();
        FreeAsciiFonts();
        WorldSceneFixture::TearDown();
    }

    std::vector<std::vector<uint8_t>> fonts_;

    // A table of its own in place of the demo's.
    static void UseTable(std::vector<std::u16string> texts)
    {
        // Two bytes a character, as the texts are UTF-16. The file stream below is a temporary
        // that closes at the end of its statement, so the file is complete before the loaded
        // tables are dropped and the next window reads it.
        datakit::StringTableContent table;
        table.charSize = 2;
        table.texts = std::move(texts);
        const std::vector<uint8_t> bytes = datakit::BuildStringTableFile(table);
        std::ofstream(std::string(FileManager::GetInstallDir()) + "options.enu", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        DestroyStringTables();
    }
    COptionsGump* Open()
    {
        // The window is made by its art id, as the client makes it. EXPECT stands here because
        // ASSERT cannot be used in a function that returns a value.
        CGump* gump = CreateGumpByArtId(5000);
        EXPECT_NE(gump, nullptr);
        return static_cast<COptionsGump*>(gump);
    }
    // A press and release at a point of the window.
    static void ClickAt(CGump* gump, int lx, int ly)
    {
        // LocalToScreen overwrites its arguments, so from here lx and ly are screen coordinates.
        gump->LocalToScreen(lx, ly);
        Press(lx, ly);
        Release(lx, ly);
    }
    static std::vector<std::u16string> Labels(const COptionsGump* window, int tab)
    {
        std::vector<std::u16string> out;
        for (COptionItem* row : window->RowsOfTab(tab))
            out.push_back(row->label);
        return out;
    }
    static void CloseMessageBoxes()
    {
        for (CGump* gump = TopLevelGumpList(); gump;) {
            // The next pointer is read first, since the gump may be deleted below. Other windows,
            // the options window among them, stay open.
            CGump* next = gump->next;
            if (gump->IsWaitingGump())
                delete gump;
            gump = next;
        }
    }
};

TEST_F(OptionsGumpTest, TheTableGivesTabsAndRowsAndAMalformedOneKeepsWhatCameBefore)
{
    GetClilocTable().Clear();
    const auto cliloc = datakit::BuildClilocFile({ { 1011, "From the cliloc" } });
    GetClilocTable().LoadFromBytes(cliloc.data(), cliloc.size());
    // This names none of the choices offered at the end of the test, where the radio row must fall
    // back to its first one.
    GetOptions().itemPropsMode = "Nowhere";
    struct Case {
        const char* what;
        std::vector<std::u16string> texts;
        int tab;
        std::vector<std::u16string> labels;
    };
    // The layout the tables share: a notice, then "##", a "#TAB" line with the tab's digit, the
    // title and the description. After that come pairs of a label and its directive, until "#END".
    const std::vector<std::u16string> header { u"notice", u"##", u"#TAB3", u"Three", u"About three" };
    const auto with = [&header](std::vector<std::u16string> rest) {
        std::vector<std::u16string> all = header;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    // A row that cannot be used is skipped and reading goes on, as with "d" in the third case. A
    // broken structure ends the reading, and the rows before it stay, as with "a" in the cases
    // that stop.
    const Case cases[] = {
        { "a header alone", with({ u"#END" }), 3, {} },
        { "cliloc and plain labels", with({ u"#1011", u"#CHECKBOX%Music", u"1011", u"#CHECKBOX%Sound", u"#END" }), 3,
            { u"From the cliloc", u"1011" } },
        { "a check box of no setting, a secret and a slider without a range are left out",
            with({ u"a", u"#CHECKBOX%NoSuchSwitch", u"b", u"#SLIDER[9-3]%SoundVol", u"c", u"#RADIO[x|y]%FilterPassword",
                u"d", u"#DUMMY", u"#END" }),
            3, { u"d" } },
        { "a bad tab digit stops", with({ u"a", u"#DUMMY", u"##", u"#TABx", u"T", u"D", u"b", u"#DUMMY" }), 3,
            { u"a" } },
        { "an unknown directive stops", with({ u"a", u"#DUMMY", u"b", u"#WHEEL%Music", u"c", u"#DUMMY" }), 3,
            { u"a" } },
        { "a missing directive stops", with({ u"a", u"#DUMMY", u"b" }), 3, { u"a" } },
        { "a row before the first header stops",
            { u"notice", u"a", u"#DUMMY", u"##", u"#TAB3", u"T", u"D", u"b", u"#DUMMY" }, 3, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseTable(c.texts);
        COptionsGump* window = Open();
        // True for the tables built by with(). The last case starts with a row instead of a
        // header, so it has no title to check.
        if (c.texts[1] == u"##") {
            EXPECT_EQ(window->PageText(3), u"Three") << "the title survives";
            // A tab's description is the page text ten above its title: 3 and 13 for this tab.
            EXPECT_EQ(window->PageText(13), u"About three");
        }
        EXPECT_EQ(window->PageText(0), u"") << "a tab without a header has no title";
        EXPECT_EQ(Labels(window, c.tab), c.labels);
        // The window has to go before the next round, so that Open builds a new one from the next
        // table.
        delete window;
    }
    // A stored value that names no choice shows the first; at most twelve choices count.
    std::u16string many = u"#RADIO[";
    // Thirteen choices, "a" to "m", joined by bars: one more than the row keeps, so choiceCount
    // must stop at 12.
    for (int i = 0; i < 13; ++i)
        many += (i ? u"|" : u"") + std::u16string(1, char16_t(u'a' + i));
    UseTable(with({ u"Pop-up", u"#RADIO[At Icon|Always Up]%ItemPropsMode", u"Many", many + u"]%Language", u"#END" }));
    COptionsGump* window = Open();
    const std::vector<COptionItem*> rows = window->RowsOfTab(3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(static_cast<COptionRadio*>(rows[0])->value, u"At Icon");
    EXPECT_EQ(static_cast<COptionRadio*>(rows[1])->choiceCount, 12);
}

TEST_F(OptionsGumpTest, RowsFollowThePointerAndApplyWritesTheSettings)
{
    COptionsGump* window = Open();
    ASSERT_EQ(window->CurrentTab(), 0);
    const std::vector<COptionItem*> rows = window->RowsOfTab(0);
    ASSERT_GE(rows.size(), 4u);
    // The casts rely on the order of rows in the demo table; the keys checked below confirm that
    // these are the expected rows.
    auto* music = static_cast<COptionCheckBox*>(rows[0]);
    auto* volume = static_cast<COptionSlider*>(rows[2]);
    ASSERT_EQ(music->key, u"Music");
    ASSERT_EQ(volume->key, u"MusicVol");
    // Row tops from 104: the check box is the first row.
    ClickAt(window, 72, COptionsGump::kRowsTop + 2);
    EXPECT_EQ(music->on, 0);
    EXPECT_TRUE(GetOptions().music) << "nothing applies before Apply";
    // The slider: a press left of the track gives the minimum, a drag past its end the maximum.
    const int sliderTop = COptionsGump::kRowsTop + rows[0]->GetHeight() + rows[1]->GetHeight();
    // The track is hit ten pixels above the slider's bottom edge, and the slider starts below the
    // two rows before it.
    const int trackY = sliderTop + volume->GetHeight() - 10;
    // The track begins at 70 in the window, so 60 lies left of it and must give the minimum. After
    // the conversion x is a screen position, and the moves below count from it.
    int x = 60, y = trackY;
    window->LocalToScreen(x, y);
    Press(x, y);
    EXPECT_EQ(volume->value, 0);
    MoveTo(x + 400, y);
    UpdateMouseHover();
    EXPECT_EQ(volume->value, 255);
    // From the press at 60, the first 10 reaches the track's start and the rest goes 10 pixels
    // past its middle. On a track 200 pixels long that is 110 pixels in, and 255 * 110 / 200 gives
    // 140.
    MoveTo(x + 10 + 10 + COptionSlider::TrackLength() / 2, y);
    UpdateMouseHover();
    EXPECT_EQ(volume->value, 255 * (20 + COptionSlider::TrackLength() / 2 - 10) / COptionSlider::TrackLength());
    Release(x, y);

    bool musicHook = true;
    // The hook refers to a local variable, so it must be taken out again before this test returns.
    GetOptionHooks().setMusicEnabled = [&musicHook](bool on) { musicHook = on; };
    window->ApplyAll();
    EXPECT_FALSE(GetOptions().music);
    EXPECT_FALSE(musicHook) << "the music stops at once";
    EXPECT_NE(ReadFile(GetCharacterConfigPath()).find("Music=off"), std::string::npos);
    GetOptionHooks().setMusicEnabled = nullptr;

    // Defaults put the tab's rows back; Cancel then loses them.
    ClickAt(window, 72, COptionsGump::kRowsTop + 2);
    window->ResetTabToDefaults();
    // The reset touches the rows alone. The volume, left near the middle by the drag, returns to
    // 255, and the window counts as changed because nothing has been applied since.
    EXPECT_TRUE(window->Changed());
    EXPECT_EQ(music->on, 1);
    EXPECT_EQ(volume->value, 255);
    // Command 20 is Cancel. The rows show music on, yet the option keeps the value from the last
    // Apply.
    window->OnCommand(20);
    EXPECT_FALSE(GetOptions().music);
}

// A settings file may hold any 32-bit number, and the table any range: the thumb stays on its track
// (at the end the value lies beyond) and a press gives a value inside the range.
TEST_F(OptionsGumpTest, SlidersKeepTheirThumbOnTheTrackForAnySettingAndRange)
{
    COptionsGump* window = Open();
    const std::vector<COptionItem*> rows = window->RowsOfTab(0);
    ASSERT_GE(rows.size(), 3u);
    auto* volume = static_cast<COptionSlider*>(rows[2]);
    ASSERT_EQ(volume->key, u"MusicVol");
    // The strip compared below is the 14 pixels above the slider's bottom edge, where the thumb is
    // drawn.
    const int trackTop
        = COptionsGump::kRowsTop + rows[0]->GetHeight() + rows[1]->GetHeight() + volume->GetHeight() - 14;
    // The track's pixels with the thumb drawn for a value.
    const auto track = [&](int32_t value) {
        // Setting the value directly goes round the limits that a press would keep, as a number
        // read from a settings file could. The redraw must then place the thumb for it.
        volume->value = value;
        window->RedrawPage();
        std::vector<uint16_t> pixels;
        for (int y = trackTop; y < trackTop + 14; ++y)
            for (int x = 70; x < 70 + COptionSlider::TrackLength(); ++x)
                pixels.push_back(window->GetFrame(0)->At(x, y));
        return pixels;
    };
    // A value beyond an end must give the same picture as the end itself.
    EXPECT_EQ(track(INT32_MAX), track(volume->maximum));
    EXPECT_EQ(track(INT32_MIN), track(volume->minimum));
    // Without this check the two comparisons above would also hold if the thumb were not drawn in
    // the strip at all.
    EXPECT_NE(track(volume->minimum), track(volume->maximum));

    UseTable({ u"notice", u"##", u"#TAB0", u"T", u"D", u"Wide", u"#SLIDER[1-2147483647]%MusicVol", u"#END" });
    // Deleting the window ends the life of its rows as well, so volume and rows must not be used
    // from here on.
    delete window;
    window = Open();
    auto* wide = static_cast<COptionSlider*>(window->RowsOfTab(0).at(0));
    ASSERT_EQ(wide->maximum, INT32_MAX);
    // The middle of the track in window coordinates, since the track starts at 70.
    const int half = 70 + COptionSlider::TrackLength() / 2;
    wide->OnClick(half, 0, 0);
    // The product needs 64 bits, because the range alone nearly fills 32. On a track 200 pixels
    // long the press lies 100 pixels in: 2147483646 * 100 / 200 is 1073741823, and the minimum of
    // 1 makes it 1073741824.
    EXPECT_EQ(
        wide->value, 1 + static_cast<int32_t>(int64_t { INT32_MAX - 1 } * (half - 70) / COptionSlider::TrackLength()));
}

TEST_F(OptionsGumpTest, TheWheelAndTheScrollBarRevealOneRowAtATime)
{
    std::vector<std::u16string> texts { u"notice", u"##", u"#TAB0", u"T", u"D" };
    // Thirty rows of the same setting, far more than the page can show. The labels run from "Row
    // A" past Z to "Row ^", and only their number matters here.
    for (int i = 0; i < 30; ++i) {
        texts.push_back(u"Row " + std::u16string(1, char16_t(u'A' + i)));
        texts.push_back(u"#CHECKBOX%Sound");
    }
    texts.push_back(u"#END");
    UseTable(texts);
    COptionsGump* window = Open();
    // The last row may be scrolled up to the top of the page, so thirty rows give the offsets 0 to
    // 29.
    EXPECT_EQ(window->MaximumOffset(), 29);
    // A negative turn moves down the list. The turns by 100 are larger than the list and must stop
    // at its ends, 29 and 0.
    window->OnMouseWheel(0, 0, -1);
    EXPECT_EQ(window->ScrollOffset(), 1);
    window->OnMouseWheel(0, 0, -100);
    EXPECT_EQ(window->ScrollOffset(), 29);
    window->OnMouseWheel(0, 0, 100);
    EXPECT_EQ(window->ScrollOffset(), 0);
    window->ScrollStep(true);
    window->ScrollStep(true);
    EXPECT_EQ(window->ScrollOffset(), 2);
    // The macro and filter pages have no rows to scroll.
    window->SelectTab(kOptionsMacroTab);
    EXPECT_EQ(window->MaximumOffset(), 0);
    EXPECT_EQ(window->page, kOptionsMacroTab);
    window->SelectTab(0);
    EXPECT_EQ(window->page, 0);
}

TEST_F(OptionsGumpTest, TheFilterLockGuardsTheWordListThePasswordAndTheFilterSwitch)
{
    // The three settings below make the lock active: there is a password, the switch that asks for
    // it is on, and there is a word to guard.
    AddObsceneWord(u"badword");
    GetOptions().filterPWOn = true;
    GetOptions().obscenityFilter = true;
    GetSession().filterPassword = "secret";
    COptionsGump* window = Open();
    window->SelectTab(kOptionsFilterTab);
    EXPECT_EQ(window->WordListEditor()->page, kOptionsHiddenPage);
    EXPECT_TRUE(window->PasswordEntry()->password) << "a typed password is never shown";

    // Locked, with a wrong password: nothing changes, the toggle shows the setting.
    window->PasswordEntry()->SetText("wrong");
    // Commands 2, 6 and 7 each check the typed password before they act, so one wrong password
    // gives three messages.
    window->OnCommand(2);
    window->OnCommand(6);
    window->OnCommand(7);
    EXPECT_EQ(TakeShownMessageBoxes(),
        (std::vector<std::string> { "Password incorrect!", "Password incorrect!", "Password incorrect!" }));
    // Reading the messages empties the record but leaves the boxes open, so they are deleted
    // before the window is used further.
    CloseMessageBoxes();
    EXPECT_EQ(window->WordListEditor()->page, kOptionsHiddenPage);
    EXPECT_TRUE(GetOptions().obscenityFilter);
    // Frame 1 is the switched-on picture. The refused press must not leave the toggle showing
    // something other than the setting.
    EXPECT_EQ(window->ObscenityToggle()->currentFrame, 1);
    EXPECT_TRUE(GetOptions().filterPWOn);

    // The right password opens the word list and switches the filter at once.
    window->PasswordEntry()->SetText("secret");
    window->OnCommand(2);
    EXPECT_EQ(window->WordListEditor()->page, kOptionsFilterTab);
    window->OnCommand(6);
    EXPECT_FALSE(GetOptions().obscenityFilter);
    // A new password must be typed twice alike.
    window->OnCommand(3);
    // Command 3 turns to the page for a new password and command 5 accepts what is typed there. A
    // mismatch keeps that page open; a match goes back to the filter page.
    EXPECT_EQ(window->page, kOptionsPasswordPage);
    window->NewPasswordEntry()->SetText("abc");
    window->ConfirmPasswordEntry()->SetText("abd");
    window->OnCommand(5);
    EXPECT_EQ(TakeShownMessageBoxes(), std::vector<std::string> { "Passwords did not match!" });
    CloseMessageBoxes();
    EXPECT_EQ(window->page, kOptionsPasswordPage);
    window->ConfirmPasswordEntry()->SetText("abc");
    window->OnCommand(5);
    EXPECT_EQ(window->page, kOptionsFilterTab);
    EXPECT_EQ(GetSession().filterPassword, "secret") << "only Apply stores it";

    // Defaults empty the word list; Apply writes it, the switches and the stored password.
    window->ResetTabToDefaults();
    window->ApplyAll();
    // The filter was switched off above and stays off through the reset, although it starts
    // switched on. The reset empties the word list, and the lists in use follow with Apply.
    EXPECT_EQ(GetWordLists().obsceneCount, 0);
    EXPECT_EQ(GetSession().filterPassword, "abc");
    const std::string settings = ReadFile(GetCharacterConfigPath());
    // The settings file keeps the switches among its typed options.
    EXPECT_NE(settings.find("ObscenityFilter=off"), std::string::npos);
    EXPECT_NE(settings.find("FilterPWOn=on"), std::string::npos);
    // Searches the whole file for the plain text of the new password, which must not appear
    // anywhere in it.
    EXPECT_EQ(settings.find("abc"), std::string::npos) << "the password is kept in its protected form";
}

TEST_F(OptionsGumpTest, CancelKeepsTheSwitchedFilterButNotInTheSettingsFile)
{
    COptionsGump* window = Open();
    window->SelectTab(kOptionsFilterTab);
    // No password is set here, so the command switches the filter without asking for one.
    window->OnCommand(6);
    EXPECT_FALSE(GetOptions().obscenityFilter);
    window->OnCommand(20);
    EXPECT_FALSE(GetOptions().obscenityFilter);
    // This holds both when Cancel writes no settings file and when the file lacks the line, since
    // a missing file reads as empty.
    EXPECT_EQ(ReadFile(GetCharacterConfigPath()).find("ObscenityFilter=off"), std::string::npos);
}

TEST_F(OptionsGumpTest, AColourRowOpensOnePickerAndTakesItsHue)
{
    COptionsGump* window = Open();
    window->SelectTab(5);
    const std::vector<COptionItem*> rows = window->RowsOfTab(5);
    auto* speech = static_cast<COptionColor*>(rows[0]);
    ASSERT_EQ(speech->key, u"%SpeechHue");
    speech->value = 52;
    window->RedrawPage();
    ClickAt(window, 72, COptionsGump::kRowsTop + 2);
    ASSERT_TRUE(window->IsPickerOpen());
    // A press on the next row while the first row's picker is open must neither open a second
    // picker nor take over the first one.
    ClickAt(window, 72, COptionsGump::kRowsTop + rows[0]->GetHeight() + 2);
    int pickers = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        pickers += g->IsHueGump();
    EXPECT_EQ(pickers, 1);
    // Stands in for a choice made in the picker. The hue goes to the row that opened it, not to
    // the row pressed last.
    OnOptionHuePicked(1234);
    EXPECT_EQ(speech->value, 1234);
    EXPECT_FALSE(window->IsPickerOpen());
    OnOptionHuePicked(77);
    EXPECT_EQ(speech->value, 1234) << "no row waits any more";
}

TEST_F(OptionsGumpTest, TheMacroPageEditsACopyThatApplyStoresAndSaves)
{
    // The window needs the key names to show a key, so the file must be there before it opens.
    std::ofstream(std::string(FileManager::GetInstallDir()) + "keynames.txt") << datakit::KeyNamesFile();
    COptionsGump* window = Open();
    window->SelectTab(kOptionsMacroTab);
    ASSERT_EQ(window->EditedMacros().size(), 1u) << "an empty list gets one empty macro";
    // The key: the window procedure's press of Alt+1, then the Alt toggle.
    TakeOptionsKeyPress(window->KeyInput(), '1', intptr_t(0x02) << 16 | 1 | (intptr_t(1) << 30));
    // The last argument above is 0x40020001 in the layout of a Windows key message: repeat count
    // 1, scan code 2 in bits 16 to 23, and bit 30 for a key that was already down.
    EXPECT_EQ(window->KeyInput()->GetText(), "1");
    ClickAt(window->ModifierToggle(1), 2, 2);
    // The first row's action field: choose Say in its list, then type the text.
    CMacroListGump* list = window->ActionList();
    ASSERT_EQ(list->Rows().size(), 1u);
    CMacroCmdGump* row = list->Rows()[0];
    // Activating the field opens a list box, which becomes the head of the top-level list and is
    // picked up from there.
    row->OnChildActivated(row->ActionField());
    auto* box = static_cast<CListBoxControl*>(TopLevelGumpList());
    ASSERT_TRUE(box->IsListBoxControl());
    EXPECT_EQ(box->itemCount, 58) << "57 actions and (NONE)";
    box->hoveredItem = 0; // "Say"
    // The release chooses the hovered item, which the line above sets directly, so the coordinates
    // do not matter.
    box->OnLeftButtonUp(0, 0);
    ASSERT_NE(row->TextField(), nullptr);
    row->TextField()->SetText(u"hello");
    // The row is told of the change by hand, since SetText stands in for typing. Only a filled
    // last row brings a new empty one.
    row->OnChildChanged(row->TextField());
    EXPECT_EQ(list->Rows().size(), 2u) << "a new empty row below";

    EXPECT_TRUE(MacroList().empty()) << "nothing reaches the macros before Apply";
    window->ApplyAll();
    ASSERT_EQ(MacroList().size(), 1u);
    const Macro& macro = MacroList()[0];
    EXPECT_EQ(macro.virtualKey, uint32_t('1'));
    EXPECT_EQ(macro.alt, 1);
    // The editor shows two rows by now, but the empty one is not stored as a step.
    ASSERT_EQ(macro.steps.size(), 1u);
    EXPECT_EQ(macro.steps[0].action, kMacroSay);
    EXPECT_EQ(macro.steps[0].text, u"hello");
    // The macro's first line holds the key name and three modifier flags. Alt is the middle flag,
    // which matches the toggle pressed above.
    EXPECT_NE(ReadFile(MacroFilePath()).find("1 0 1 0\n"), std::string::npos);

    // Deleting the only macro leaves none; the key shows nothing until a new one is made.
    window->OnCommand(11);
    // Command 11 deletes the current macro and command 10 makes a new one. With no macro left the
    // index is -1, and the first new macro gets index 0.
    EXPECT_EQ(window->CurrentMacro(), -1);
    EXPECT_EQ(window->KeyInput()->GetText(), "");
    window->OnCommand(10);
    EXPECT_EQ(window->CurrentMacro(), 0);
}

// Steps naming a skill or window this install does not know keep their words through the editor.
TEST_F(OptionsGumpTest, StepsOfUnknownArgumentsSurviveEditingTheirMacro)
{
    std::ofstream(std::string(FileManager::GetInstallDir()) + "keynames.txt") << datakit::KeyNamesFile();
    const std::string path = MacroFilePath();
    // The folder of the macro file may not exist yet, and opening the stream would not create it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // One macro on F5 without modifiers: a line for each step, with the action's name and then its
    // argument, and a line of hash signs at the end.
    std::ofstream(path, std::ios::binary) << "F5 0 0 0\nUseSkill Juggling\nOpen Attic\nBow \n########\n";
    LoadMacros();
    ASSERT_EQ(MacroList().size(), 1u);
    ASSERT_EQ(MacroList()[0].steps.size(), 3u);
    COptionsGump* window = Open();
    window->SelectTab(kOptionsMacroTab);
    CMacroListGump* list = window->ActionList();
    ASSERT_GE(list->Rows().size(), 3u);
    EXPECT_EQ(list->Rows()[0]->ChoiceField()->GetText(), "Juggling");
    // The third row becomes Salute; Apply stores the macro from its rows.
    CMacroCmdGump* third = list->Rows()[2];
    third->OnChildActivated(third->ActionField());
    auto* box = static_cast<CListBoxControl*>(TopLevelGumpList());
    ASSERT_TRUE(box->IsListBoxControl());
    // Looks the action up by its id, because a position in the list is not the same number as the
    // action.
    for (int i = 0; i < box->itemCount; ++i)
        if (box->ItemId(i) == kMacroSalute)
            box->hoveredItem = i;
    box->OnLeftButtonUp(0, 0);
    window->ApplyAll();
    ASSERT_EQ(MacroList().size(), 1u);
    const std::vector<MacroStep>& steps = MacroList()[0].steps;
    ASSERT_EQ(steps.size(), 3u);
    // An argument that is not known gets a marker number, and its word is kept as text. That is
    // what lets the step be written again unchanged.
    EXPECT_EQ(std::make_pair(steps[0].argument, steps[0].text),
        std::make_pair(kMacroUnknownArgument, std::u16string(u"Juggling")));
    EXPECT_EQ(std::make_pair(steps[1].argument, steps[1].text),
        std::make_pair(kMacroUnknownArgument, std::u16string(u"Attic")));
    EXPECT_EQ(steps[2].action, kMacroSalute);
    // A step with an unknown word is saved as a plus sign and its line in UTF-16, low byte first.
    // The length must be given because the text holds zero bytes: 1 for the sign, 34 for seventeen
    // characters and 1 for the first byte of the line end.
    EXPECT_NE(ReadFile(path).find(std::string("+U\0s\0e\0S\0k\0i\0l\0l\0 \0J\0u\0g\0g\0l\0i\0n\0g\0\n", 36)),
        std::string::npos);
}

TEST_F(OptionsGumpTest, ActionRowsComeAndGoAsTheListNeedsThem)
{
    COptionsGump* window = Open();
    CMacroListGump* list = window->ActionList();
    // Opens the list of a field, picks the item with the given id and returns how many items were
    // offered. The count is read before the release, after which the box is no longer used.
    const auto choose = [](CMacroCmdGump* row, CInputControl* field, int value) {
        row->OnChildActivated(field);
        auto* box = static_cast<CListBoxControl*>(TopLevelGumpList());
        int item = -1;
        for (int i = 0; i < box->itemCount; ++i)
            if (box->ItemId(i) == value)
                item = i;
        const int count = box->itemCount;
        box->hoveredItem = item;
        box->OnLeftButtonUp(0, 0);
        return count;
    };
    // Bow on each new last row until ten: no eleventh.
    for (int i = 0; i < 12; ++i)
        choose(list->Rows().back(), list->Rows().back()->ActionField(), kMacroBow);
    // The first nine rounds each add a row to the one at the start, the tenth fills the last row,
    // and the final two choose again on that same row.
    EXPECT_EQ(list->Rows().size(), 10u);
    // Say then Walk: the text field gives way to a direction choice at "NW (top)".
    CMacroCmdGump* second = list->Rows()[1];
    choose(second, second->ActionField(), kMacroSay);
    ASSERT_NE(second->TextField(), nullptr);
    // The fields belong to the chosen action, so they are fetched again after each choice and no
    // pointer to an old one is kept.
    choose(second, second->ActionField(), kMacroWalk);
    EXPECT_EQ(second->TextField(), nullptr);
    ASSERT_NE(second->ChoiceField(), nullptr);
    EXPECT_EQ(second->ChoiceField()->GetText(), "NW (top)");
    // Minimize offers fourteen windows, Open all twenty.
    choose(second, second->ActionField(), kMacroMinimize);
    // The journal is in both lists, so choosing it is valid each time, and the call returns the
    // length of the list.
    EXPECT_EQ(choose(second, second->ChoiceField(), kMacroWindowJournal), 14);
    choose(second, second->ActionField(), kMacroOpen);
    EXPECT_EQ(choose(second, second->ChoiceField(), kMacroWindowJournal), 20);
    // (NONE) removes the row; the rows below move up 26.
    const int thirdY = list->Rows()[2]->y;
    // Kept to show that the same row object moves up, not a new one made in its place. The row in
    // second is removed by the choice below and must not be used after it.
    CMacroCmdGump* third = list->Rows()[2];
    choose(second, second->ActionField(), CMacroCmdGump::kNoneChoice);
    EXPECT_EQ(list->Rows()[1], third);
    EXPECT_EQ(third->y, thirdY - CMacroListGump::kRowStep);
    EXPECT_EQ(list->Rows().size(), 10u) << "a full list that lost a row gets its empty last row";
    EXPECT_EQ(list->Rows().back()->Action(), kMacroNull);
}

} // namespace
