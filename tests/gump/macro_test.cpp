// The macro engine: key names and headers of the macro file, step lines in their three forms, the
// file written and read back, hostile files, the step timing of the world tick on a settable clock
// (delays, waits for a target cursor, failures) and what the actions send.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/session_test_support.h"
#include "app/client_wiring.h"
#include "app/login_steps.h"
#include "app/main_loop.h"
#include "app/report.h"
#include "comms/chat_windows.h"
#include "data/skill_names.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "net/packet_manager.h"
#include "net/skill_messages.h"
#include "platform/clock.h"
#include "platform/input_messages.h"
#include "platform/key_names.h"
#include "testkit/datakit/options_art.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/wire.h"
#include "world/object_updates.h"
#include "world/spells/spell_catalogue.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

using Bytes = std::vector<uint8_t>;
using settings_test::ReadBytes;
using settings_test::WriteBytes;
namespace fs = std::filesystem;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A '+' line as the client writes it: the text in UTF-16, two bytes a character.
std::string WideLine(std::u16string_view text)
{
    std::string line = "+";
    for (char16_t c : text) {
        line.push_back(static_cast<char>(c & 0xFF));
        line.push_back(static_cast<char>(c >> 8));
    }
    return line;
}

std::array<std::string, kMacroKeyNameCount> KeyNames()
{
    std::array<std::string, kMacroKeyNameCount> names;
    for (int code = 0; code < kMacroKeyNameCount; ++code)
        names[size_t(code)] = platform::KeyNameOfScanCode(code);
    return names;
}

class MacroTest : public session_test::SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        clockScope_ = std::make_unique<platform::ScopedFakeClock>(clock_);
        ResetMainLoopForTest();
        ResetMacrosForTest();
        BuildSpellTable();
        for (int i = 0; i < 5; ++i)
            SetSkillName(i, i == 3 ? 1 : 0, std::string("Skill ") + char('A' + i));
        SetSkillName(5, 1, "Hiding");
    }
    void TearDown() override
    {
        ResetMacrosForTest();
        LeaveTargetMode();
        if (CPlayerMobile* player = GetPlayer())
            player->Destroy();
        SetInGameFlag(false);
        ResetWorldViewActionsForTest();
        LoadSkillNames();
        ResetMainLoopForTest();
        clockScope_.reset();
        SessionFixture::TearDown();
    }

    void EnterWorld()
    {
        GetSession().playerSerial = 0x77;
        CreatePlayerMobile();
        SetInGameFlag(true);
    }
    // One frame far enough after the last for a world tick.
    void WorldTick()
    {
        now_ += 80;
        clock_.SetSystemMilliseconds(now_);
        RunFrame(0);
    }
    // Runs world ticks until a message with the id was sent; the number of ticks, or -1 after `limit`.
    int TicksUntilSent(uint8_t id, int limit)
    {
        for (int tick = 1; tick <= limit; ++tick) {
            WorldTick();
            if (std::any_of(sent_.begin(), sent_.end(), [id](const Bytes& m) { return m[0] == id; }))
                return tick;
        }
        return -1;
    }
    static MacroStep Step(int action, std::u16string text = {}, int argument = 0)
    {
        MacroStep step;
        step.action = action;
        step.argument = argument;
        step.hasText = GetMacroArgumentKind(action) == MacroArgumentKind::kText;
        step.text = std::move(text);
        return step;
    }
    static void OneMacro(std::vector<MacroStep> steps)
    {
        Macro macro;
        macro.virtualKey = 'M';
        macro.steps = std::move(steps);
        MacroList() = { macro };
    }

    platform::FakeClock clock_ { 1000, 1000, 0 };
    std::unique_ptr<platform::ScopedFakeClock> clockScope_;
    uint32_t now_ = 5000000;
};

TEST_F(MacroTest, HeadersNameKeysByTheKeyNamesAndTheLastThreeFlags)
{
    struct Case {
        const char* header;
        bool loads;
        uint32_t virtualKey;
        uint8_t ctrl, alt, shift;
    };
    const Case cases[] = {
        { "F5 0 0 0", true, platform::VK_F1 + 4, 0, 0, 0 }, { "f5 1 0 1", true, platform::VK_F1 + 4, 1, 0, 1 },
        { "Page Up 0 1 0", true, platform::VK_PRIOR, 0, 1, 0 }, { "Up 0 0 0", true, platform::VK_UP, 0, 0, 0 },
        { "1 0 1 0", true, '1', 0, 1, 0 }, { "0 1 1 1", true, '0', 1, 1, 1 },
        { "Right Shift 0 0 1", true, platform::VK_SHIFT, 0, 0, 1 }, { "F5 0 0", false, 0, 0, 0, 0 }, // two flags
        { "Warp 0 0 0", false, 0, 0, 0, 0 }, // no such key
        { " 0 0 0", false, 0, 0, 0, 0 }, // no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const std::vector<Macro> macros
            = ParseMacroFile(Of(std::string(c.header) + "\r\nBow \r\n########\r\n"), KeyNames());
        ASSERT_EQ(macros.size(), c.loads ? 1u : 0u);
        if (!c.loads)
            continue;
        EXPECT_EQ(macros[0].virtualKey, c.virtualKey);
        EXPECT_EQ(macros[0].ctrl, c.ctrl);
        EXPECT_EQ(macros[0].alt, c.alt);
        EXPECT_EQ(macros[0].shift, c.shift);
        ASSERT_EQ(macros[0].steps.size(), 1u);
    }
    // Without keynames.txt every name is empty: no header matches.
    EXPECT_TRUE(ParseMacroFile(Of("F5 0 0 0\nBow \n########\n"), {}).empty());
    // Every key of the table names itself again.
    for (int code = 1; code < platform::kKeyNameCount; ++code) {
        const std::string name = platform::GetKeyNameText(uint32_t(code) << 16);
        if (name.empty())
            continue;
        const std::vector<Macro> macros = ParseMacroFile(Of(name + " 0 0 0\n########\n"), KeyNames());
        ASSERT_EQ(macros.size(), 1u) << name;
        EXPECT_EQ(platform::GetKeyNameText(macros[0].keyData), name);
    }
}

TEST_F(MacroTest, StepLinesInTheirThreeFormsAndTheVocabularies)
{
    struct Case {
        const char* what;
        std::string line;
        bool parses;
        MacroStep step;
    };
    const auto step = [](int action, int argument, const char16_t* text) {
        MacroStep s;
        s.action = action;
        s.argument = argument;
        s.hasText = text != nullptr;
        s.text = text ? text : u"";
        return s;
    };
    // A name this install does not know: the step keeps its words to be written back.
    const auto unknown = [](int action, const char16_t* words) {
        MacroStep s;
        s.action = action;
        s.argument = kMacroUnknownArgument;
        s.text = words;
        return s;
    };
    // The older client wrote '+' and each character followed by a blank.
    std::string older = "+";
    for (char c : std::string("Say  two   words"))
        older += std::string(1, c) + " ";
    const Case cases[] = {
        { "UTF-16 text", WideLine(u"Say h\u00E9llo w\u00F6rld"), true, step(kMacroSay, 0, u"h\u00E9llo w\u00F6rld") },
        { "an older 8-bit '+' line", older, true, step(kMacroSay, 0, u"two words") },
        { "plain 8-bit", "Yell   loud  words ", true, step(kMacroYell, 0, u"loud words") },
        { "no argument", "Bow ", true, step(kMacroBow, 0, nullptr) },
        { "a direction", "Walk NE", true, step(kMacroWalk, 2, nullptr) },
        { "an unknown direction", "Walk Up", true, unknown(kMacroWalk, u"Up") },
        { "a window", "Open Paperdoll", true, step(kMacroOpen, 1, nullptr) },
        { "the older window name", "Close Spellbook", true, step(kMacroClose, 5, nullptr) },
        { "an unknown window", "Open Attic", true, unknown(kMacroOpen, u"Attic") },
        { "the left hand", "Arm/Disarm LeftHand", true, step(kMacroArmDisarm, 1, nullptr) },
        { "any other hand", "Arm/Disarm Tail", true, step(kMacroArmDisarm, 2, nullptr) },
        { "a virtue", "InvokeVirtue Mercy", true, step(kMacroInvokeVirtue, 2, nullptr) },
        { "an unknown virtue", "InvokeVirtue Greed", true, step(kMacroInvokeVirtue, 1, nullptr) },
        { "a target kind", "SelectNearest Follower", true, step(kMacroSelectNearest, 3, nullptr) },
        { "an unknown target kind", "SelectNext Trees", true, step(kMacroSelectNext, 1, nullptr) },
        { "a skill by its name", "UseSkill Hiding", true, step(kMacroUseSkill, 5, nullptr) },
        { "no such skill", "UseSkill Juggling  Balls", true, unknown(kMacroUseSkill, u"Juggling Balls") },
        { "no such spell", WideLine(u"CastSpell Gr\u00FC\u00DFe"), true, unknown(kMacroCastSpell, u"Gr\u00FC\u00DFe") },
        { "a direction missing", "Walk", true, unknown(kMacroWalk, u"") },
        { "a spell by its name", WideLine(u"CastSpell Spark"), true, step(kMacroCastSpell, 1, nullptr) },
        { "an older action name", "WresStun ", true, step(kMacroSecondaryAbility, 0, nullptr) },
        { "UseLastObject", "UseLastObject", true, step(kMacroLastObject, 0, nullptr) },
        { "an unknown action", "Dance wildly", false, {} },
        { "NULL is no action", "NULL ", false, {} },
        { "nothing", "", false, {} },
        { "a delay", "Delay 10", true, step(kMacroDelay, 0, u"10") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MacroStep parsed;
        ASSERT_EQ(ParseMacroLine(c.line, parsed), c.parses);
        if (c.parses) {
            EXPECT_EQ(parsed, c.step);
        }
    }
    // Actions without an argument keep their blank when written.
    EXPECT_EQ(FormatMacroStep(kMacroBow, 0, nullptr), u"Bow ");
    EXPECT_EQ(FormatMacroStep(kMacroWalk, 7, nullptr), u"Walk W");
    EXPECT_EQ(FormatMacroStep(kMacroUseSkill, 5, nullptr), u"UseSkill Hiding");
    const std::u16string words = u"Juggling Balls";
    EXPECT_EQ(FormatMacroStep(kMacroUseSkill, kMacroUnknownArgument, &words), u"UseSkill Juggling Balls");
}

TEST_F(MacroTest, TheFileIsWrittenAndReadBackAndBadLinesAreSkippedWithoutLosingTheRest)
{
    Macro first;
    first.keyData = 0x3Fu << 16;
    first.virtualKey = platform::VK_F1 + 4;
    first.ctrl = 1;
    first.steps = { Step(kMacroSay, u"gr\u00FC\u00DF dich"), Step(kMacroWalk, {}, 6), Step(kMacroBow),
        Step(kMacroDelay, u"5"), Step(kMacroOpen, {}, kMacroWindowSkills) };
    Macro second;
    second.keyData = 0x02u << 16;
    second.virtualKey = '1';
    second.alt = 1;
    second.steps = { Step(kMacroEmote, u"waves") };
    const std::string image = BuildMacroFile({ first, second });
    EXPECT_EQ(ParseMacroFile(Of(image), KeyNames()), (std::vector<Macro> { first, second }));

    // A character with a CR or LF byte would split its line: it is written as '?', and the macro after
    // it still loads.
    Macro split = second;
    split.steps = { Step(kMacroSay, u"a\u010Ab\u0D00c") };
    const std::vector<Macro> back = ParseMacroFile(Of(BuildMacroFile({ split, first })), KeyNames());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].steps[0].text, u"a?b?c");
    EXPECT_EQ(back[1], first);

    // An unreadable step ends its macro (the rest up to the end line is skipped); more than ten
    // steps keep ten; a step longer than a written line holds is cut to what one holds, so that it
    // reads back as it was kept; the next macro still loads.
    std::string text = "F1 0 0 0\nBow \nDance \nSalute \n########\n";
    text += "F2 0 0 0\n";
    for (int i = 0; i < 12; ++i)
        text += "Bow \n";
    text += "########\nF3 0 0 0\nSay " + std::string(1000, 'x') + "\n########\n";
    text += "F4 0 0 0\r\nSalute \r\n########\r\n";
    const std::vector<Macro> macros = ParseMacroFile(Of(text), KeyNames());
    ASSERT_EQ(macros.size(), 4u);
    EXPECT_EQ(macros[0].steps, (std::vector<MacroStep> { Step(kMacroBow) }));
    EXPECT_EQ(macros[1].steps.size(), size_t(kMaxMacroSteps));
    ASSERT_EQ(macros[2].steps.size(), 1u);
    EXPECT_EQ(macros[2].steps[0].text.size(), 126u - 4u);
    EXPECT_EQ(ParseMacroFile(Of(BuildMacroFile({ macros[2] })), KeyNames()), (std::vector<Macro> { macros[2] }));
    EXPECT_EQ(macros[3].steps, (std::vector<MacroStep> { Step(kMacroSalute) }));

    // Ten thousand macros, and bytes of every value, load without harm.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += "F" + std::to_string(1 + i % 12) + " 0 0 0\nSay " + std::to_string(i) + "\n########\n";
    EXPECT_EQ(ParseMacroFile(Of(many), KeyNames()).size(), 10000u);
    Bytes noise(4096);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 37 + 11);
    (void)ParseMacroFile(noise, KeyNames());
}

TEST_F(MacroTest, TheCharactersFileIsReplacedWholeAndAnOlderOneIsTakenOverOnce)
{
    WriteBytes(install_ / "keynames.txt", datakit::KeyNamesFile());
    const fs::path folder = EnterCharacter("acct", "shard", "Hero").parent_path();
    // An older client's macros.txt becomes macros2d.txt the first time.
    WriteBytes(folder / "macros.txt", "F5 0 0 0\nSay old\n########\n");
    LoadMacros();
    ASSERT_EQ(MacroList().size(), 1u);
    EXPECT_EQ(MacroList()[0].steps[0].text, u"old");
    EXPECT_EQ(ReadBytes(folder / "macros2d.txt"), "F5 0 0 0\nSay old\n########\n");

    MacroList()[0].steps[0].text = u"new";
    SaveMacros();
    EXPECT_EQ(ReadBytes(folder / "macros2d.txt"), "F5 0 0 0\n" + WideLine(u"Say new") + "\n########\n");
    EXPECT_EQ(ReadBytes(folder / "macros.txt"), "F5 0 0 0\nSay old\n########\n") << "the older file stays";
    LoadMacros();
    EXPECT_EQ(MacroList()[0].steps[0].text, u"new");
}

TEST_F(MacroTest, EachBadMacroCostsOneErrorLineAndAnUntouchedListLeavesThePlayersFileAsItWas)
{
    WriteBytes(install_ / "keynames.txt", datakit::KeyNamesFile());
    const fs::path folder = EnterCharacter("acct", "shard", "Hero").parent_path();
    // Per bad macro one line: an unknown key (its two steps skipped with it), an unknown action, a
    // direction and a window outside their words, a skill that is not there; the good ones load, and
    // so do the steps whose arguments this install does not know.
    const std::string file = "Warp 0 0 0\nBow \nSalute \n########\n"
                             "F1 0 0 0\nBow \nJuggle three balls\nSalute \n########\n"
                             "F2 0 0 0\nWalk Up\n########\n"
                             "F3 0 0 0\nOpen Attic\n########\n"
                             "F4 0 0 0\nUseSkill Juggling\n########\n"
                             "F5 0 1 0\nSay fine\nDelay 99999999999999999999\nSetUpdateRange -7\n########\n";
    WriteBytes(folder / "macros2d.txt", file);
    int errors = 0;
    SetReportLineObserver([&errors](const char* caption, const char*) { errors += caption == std::string("error: "); });
    LoadMacros();
    SetReportLineObserver(nullptr);
    EXPECT_EQ(errors, 5);
    ASSERT_EQ(MacroList().size(), 5u);
    EXPECT_EQ(MacroList()[0].steps, (std::vector<MacroStep> { Step(kMacroBow) }));
    ASSERT_EQ(MacroList()[1].steps.size(), 1u);
    EXPECT_EQ(MacroList()[1].steps[0].argument, kMacroUnknownArgument);
    ASSERT_EQ(MacroList()[4].steps.size(), 3u);
    EXPECT_EQ(MacroList()[4].steps[1], Step(kMacroDelay, u"99999999999999999999"));

    // The desktop's save with the list untouched writes nothing: the player's lines stay for a
    // later client that knows them.
    SaveMacros();
    EXPECT_EQ(ReadBytes(folder / "macros2d.txt"), file);
    // A save after a change writes the steps this install does not know as they were read.
    MacroList()[4].steps[0].text = u"finer";
    SaveMacros();
    const std::string saved = ReadBytes(folder / "macros2d.txt");
    for (const char16_t* step : { u"Walk Up", u"Open Attic", u"UseSkill Juggling", u"Say finer" })
        EXPECT_NE(saved.find(WideLine(step) + "\n"), std::string::npos) << saved;
    const std::vector<Macro> before = MacroList();
    LoadMacros();
    EXPECT_EQ(MacroList(), before);
}

TEST_F(MacroTest, AStepOfAnUnknownSkillOrWindowDoesNothingAndTheMacroGoesOn)
{
    EnterWorld();
    MacroStep juggle = Step(kMacroUseSkill, {}, kMacroUnknownArgument);
    juggle.text = u"Juggling";
    MacroStep walk = Step(kMacroWalk, {}, kMacroUnknownArgument);
    walk.text = u"Up";
    OneMacro({ juggle, walk, Step(kMacroSay, u"done") });
    sent_.clear();
    StartMacro(0);
    WorldTick();
    WorldTick();
    // Neither a skill nor a walk step went out.
    for (const Bytes& m : sent_)
        EXPECT_TRUE(m[0] != 0x12 && m[0] != 0x02) << int(m[0]);
    EXPECT_EQ(TicksUntilSent(0xAD, 1), 1);
    EXPECT_FALSE(IsMacroRunning());
}

TEST_F(MacroTest, ADelayPastAnyLengthEndsAtTheKeyAndANegativeOneAtOnce)
{
    // Twenty digits wrap to some 32-bit length; the key pressed again still cuts it short.
    OneMacro({ Step(kMacroDelay, u"99999999999999999999"), Step(kMacroSay, u"now") });
    StartMacro(0);
    WorldTick();
    for (int i = 0; i < 20; ++i)
        WorldTick();
    StartMacro(0);
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0xAD, 2), 1);

    OneMacro({ Step(kMacroDelay, u"-5"), Step(kMacroSay, u"now") });
    StartMacro(0);
    WorldTick();
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0xAD, 2), 1);
    EXPECT_FALSE(IsMacroRunning());
}

TEST_F(MacroTest, ADelayOfTenSpeaksTenWorldTicksAfterItsOwnTick)
{
    OneMacro({ Step(kMacroDelay, u"10"), Step(kMacroSay, u"now") });
    StartMacro(0);
    WorldTick(); // the delay's own tick
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0xAD, 30), 10);
    EXPECT_FALSE(IsMacroRunning());

    // Pressing the key again cuts a delay short: the next tick speaks.
    OneMacro({ Step(kMacroDelay, u"50"), Step(kMacroSay, u"now") });
    StartMacro(0);
    WorldTick();
    WorldTick();
    StartMacro(0);
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0xAD, 5), 1);
}

TEST_F(MacroTest, AWaitForTheTargetCursorEndsWhenItComesAfterAHundredTicksOrAtTheKey)
{
    EnterWorld();
    CLastTarget& last = GetLastTarget();
    last.kind = 2;
    last.x = 1400;
    last.y = 1600;
    OneMacro({ Step(kMacroWaitForTarget), Step(kMacroLastTarget) });

    // The cursor comes before the fifth tick: that tick ends the wait, the next one answers it.
    StartMacro(0);
    WorldTick();
    for (int i = 0; i < 3; ++i)
        WorldTick();
    EXPECT_TRUE(sent_.empty());
    EnterTargetMode();
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0x6C, 3), 2);
    EXPECT_FALSE(GetTargetModeState().active);
    EXPECT_FALSE(IsMacroRunning());

    // No cursor: the wait counts a hundred ticks and ends on the next one, which runs no step.
    StartMacro(0);
    WorldTick();
    for (int i = 0; i < 100; ++i)
        WorldTick();
    EXPECT_GT(MacroWaitCounter(), 0) << "still waiting after a hundred ticks";
    WorldTick();
    EXPECT_EQ(MacroWaitCounter(), 0) << "the wait is over";
    EXPECT_EQ(RunningMacroStep(), 1);
    // LastTarget runs from the next tick on: a cursor that comes now is answered at once.
    EnterTargetMode();
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0x6C, 2), 1);
    EXPECT_FALSE(IsMacroRunning());

    // Without a cursor LastTarget fails and is tried again every tick until eleven failures stop
    // the macro.
    StartMacro(0);
    for (int i = 0; i < 102; ++i)
        WorldTick();
    EXPECT_TRUE(IsMacroRunning());
    for (int i = 0; i < 10; ++i)
        WorldTick();
    EXPECT_TRUE(IsMacroRunning()) << "ten failures";
    WorldTick();
    EXPECT_FALSE(IsMacroRunning());

    // The key pressed again ends a wait at once: the next tick tries the last target.
    StartMacro(0);
    WorldTick();
    StartMacro(0);
    EnterTargetMode();
    sent_.clear();
    EXPECT_EQ(TicksUntilSent(0x6C, 2), 1);
}

TEST_F(MacroTest, FailuresCountPerRunSoAnEarlierRunCannotStopALaterOne)
{
    EnterWorld();
    GetLastTarget().kind = 2;
    OneMacro({ Step(kMacroLastTarget) });
    // Six failures, then the cursor comes and the step succeeds.
    StartMacro(0);
    for (int i = 0; i < 6; ++i)
        WorldTick();
    EnterTargetMode();
    WorldTick();
    EXPECT_FALSE(IsMacroRunning());
    // The next run fails six times too and goes on waiting for its cursor.
    LeaveTargetMode();
    StartMacro(0);
    for (int i = 0; i < 6; ++i)
        WorldTick();
    EXPECT_TRUE(IsMacroRunning());
}

TEST_F(MacroTest, ActionsSendWhatTheyStandFor)
{
    EnterWorld();
    LastUsedSkill() = -1;
    struct Case {
        const char* what;
        MacroStep step;
        int type; // of the 0x12 text command, -1 for none
        std::string text;
    };
    const Case cases[] = {
        { "open door", Step(kMacroOpenDoor), 88, "" },
        { "use a skill", Step(kMacroUseSkill, {}, 3), 0x24, "3 0" },
        { "the last skill", Step(kMacroLastSkill), 0x24, "3 0" },
        { "bow", Step(kMacroBow), 199, "bow" },
        { "salute", Step(kMacroSalute), 199, "salute" },
        { "a virtue", Step(kMacroInvokeVirtue, {}, 2), 244, "2" },
        { "command does nothing", Step(kMacroCommand), -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sent_.clear();
        EXPECT_TRUE(ExecuteMacroStep(Macro { 0, 0, 0, 0, 0, { c.step } }, 0));
        if (c.type < 0) {
            EXPECT_TRUE(sent_.empty());
            continue;
        }
        ASSERT_EQ(sent_.size(), 1u);
        EXPECT_EQ(TextCommand(sent_[0]), std::make_pair(c.type, c.text));
    }
    // Lines of their own.
    lines_.clear();
    ExecuteMacroStep(Macro { 0, 0, 0, 0, 0, { Step(kMacroAttackLast) } }, 0);
    GetOptions().alwaysRun = false;
    ExecuteMacroStep(Macro { 0, 0, 0, 0, 0, { Step(kMacroAlwaysRun) } }, 0);
    EXPECT_TRUE(GetOptions().alwaysRun);
    GetOptions().alwaysRun = false;
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_EQ(lines_[0].substr(0, 28), "You have no last target set.");
    EXPECT_EQ(lines_[1].substr(0, 21), "Always Run is now on.");
    // Out of the game the world actions do nothing and succeed.
    SetInGameFlag(false);
    sent_.clear();
    EXPECT_TRUE(ExecuteMacroStep(Macro { 0, 0, 0, 0, 0, { Step(kMacroOpenDoor) } }, 0));
    EXPECT_TRUE(sent_.empty());
}

// "Open Chat": the open conversation comes to the front and the chat is asked for under the
// player's chat name; the server's answer finds the one window open.
TEST_F(MacroTest, OpenChatBringsTheChatForwardAndAsksForItUnderThePlayersChatName)
{
    InstallClientWiring();
    EnterWorld();
    const auto deliver = [](const std::vector<uint8_t>& m) { GetMessageHandler(m[0])(fakeshard::Delivered(m)); };
    deliver(fakeshard::DemoChat::Command(1005, u"Tessa"));
    CChatConversationGump* chat = GetChatConversation();
    ASSERT_NE(chat, nullptr);
    CGump* other = CGump::CGumpWithGeometry(10, 10, nullptr, nullptr, 1, 20, 20);
    other->AddToParent(nullptr, 0);
    ASSERT_NE(TopLevelGumpList(), chat);
    sent_.clear();
    EXPECT_TRUE(ExecuteMacroStep(Macro { 0, 0, 0, 0, 0, { Step(kMacroOpen, {}, kMacroWindowChat) } }, 0));
    EXPECT_EQ(TopLevelGumpList(), chat);
    ASSERT_EQ(sent_.size(), 1u);
    std::vector<uint8_t> request(64, 0);
    request[0] = 0xB5;
    const std::u16string name = u"Tessa";
    for (size_t i = 0; i < name.size(); ++i)
        request[3 + 2 * i] = static_cast<uint8_t>(name[i]);
    EXPECT_EQ(sent_[0], request);
    deliver(fakeshard::DemoChat::Command(1005, u"Tessa"));
    EXPECT_EQ(GetChatConversation(), chat);
    int conversations = 0;
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        conversations += g->IsChatConversationGump() ? 1 : 0;
    EXPECT_EQ(conversations, 1);
    delete chat;
    delete other;
    ForgetPlayerChatName();
}

} // namespace
