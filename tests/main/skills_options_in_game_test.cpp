// The skills window, the options window and a macro in the game. A child process runs the client's
// own start-up on the demo install and logs in to loopback shards that answer as the test shard
// does: it opens the options window from the paperdoll and switches the music off, makes a macro in
// the macro page (Alt+1 says "hello") and runs it, and changes a skill's lock in the skills window.
// A second child logs in again: the music is still off and Alt+1 still speaks.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "app/options.h"
#include "demo_session.h"
#include "gump/button_gump.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/macro_editor.h"
#include "gump/macros.h"
#include "gump/mouse_input.h"
#include "gump/toggle_control.h"
#include "gump/unicode_input_control.h"
#include "gumps/character/options_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/skill_gump.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/fakeshard/demo_world.h"
#include "world/quick_actions.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum Stop : int {
    kNotInWorld = kFirstOwnStop,
    kNoPaperdoll,
    kNoOptions,
    kMusicStillOn,
    kNoMacroRow,
    kNoSayChosen,
    kMacroNotStored,
    kNoSpeech,
    kNoSkillsWindow,
    kNoLockButton,
    kMusicBackOn,
    kMacroLost,
    kCloseReturned,
};

bool RunUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && !done(); ++i) {
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Moves the pointer so that the cursor's hot spot (what the mouse dispatch aims with) lies on the
// screen point, and lets the hover see it; the pointer's place, for the button messages.
std::pair<int, int> PointAt(int x, int y)
{
    int px = x, py = y;
    for (int i = 0; i < 2; ++i) {
        platform::SetPointerPosition(px, py);
        SetPointerPosition(px, py);
        UpdateMouseHover();
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        px += x - hx;
        py += y - hy;
    }
    platform::SetPointerPosition(px, py);
    SetPointerPosition(px, py);
    return { px, py };
}

// A click at a point of a gump (its local coordinates).
void ClickOn(const CGump* gump, int lx, int ly)
{
    gump->LocalToScreen(lx, ly);
    const auto [px, py] = PointAt(lx, ly);
    HandleLeftButtonDown(px, py);
    HandleLeftButtonUp(px, py);
}

// The middle of a gump's first child that is a button reporting the command (or showing the art).
const CGump* ButtonOf(const CGump* window, bool (*match)(const CButtonGump&))
{
    for (const CGump* child = window->firstChild; child; child = child->next)
        if (child->IsButtonGump() && match(*static_cast<const CButtonGump*>(child)))
            return child;
    return nullptr;
}

void Key(uint32_t key, uint32_t scanCode, bool alt)
{
    platform::SetCurrentKeyModifiers(alt ? uint32_t(platform::kModAlt) : 0u);
    const intptr_t data = 1 | intptr_t(scanCode) << 16 | (alt ? platform::kKeyContextBit : 0);
    MainWindowProc(GetMainWindow(), alt ? platform::WM_SYSKEYDOWN : platform::WM_KEYDOWN, key, data);
    platform::SetCurrentKeyModifiers(0);
}

template <typename Kind> Kind* TopLevel(bool (CGump::*kind)() const)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if ((gump->*kind)())
            return static_cast<Kind*>(gump);
    return nullptr;
}

void EnterWorld(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "skills-options");
    if (!PumpUntil(IsInWorld) || !PumpUntil([] { return GetPlayer() != nullptr; }))
        _exit(kNotInWorld);
}

COptionsGump* OpenOptionsFromThePaperdoll()
{
    OpenOwnPaperdoll();
    if (!RunUntil([] { return TopLevel<CPaperdollGump>(&CGump::IsPaperdollGump) != nullptr; }))
        _exit(kNoPaperdoll);
    const CGump* doll = TopLevel<CPaperdollGump>(&CGump::IsPaperdollGump);
    const CGump* options = ButtonOf(doll, [](const CButtonGump& b) { return b.artId == 2006; });
    if (!options)
        _exit(kNoPaperdoll);
    ClickOn(options, options->width / 2, options->height / 2);
    COptionsGump* window = TopLevel<COptionsGump>(&CGump::IsOptionsGump);
    if (!window)
        _exit(kNoOptions);
    return window;
}

void PressOk(COptionsGump* window)
{
    const CGump* ok = ButtonOf(window, [](const CButtonGump& b) { return b.reportsCommand && b.command == 21; });
    ClickOn(ok, ok->width / 2, ok->height / 2);
}

void SwitchTheMusicOff()
{
    COptionsGump* window = OpenOptionsFromThePaperdoll();
    // The first row of the first tab is the music's check box.
    ClickOn(window, 72, COptionsGump::kRowsTop + 2);
    PressOk(window);
    if (GetOptions().music)
        _exit(kMusicStillOn);
}

void MakeTheMacro()
{
    COptionsGump* window = OpenOptionsFromThePaperdoll();
    ClickOn(window, 20, 45 + 66 * 4 + 20); // the macro tab
    ClickOn(window->KeyInput(), 5, 5);
    Key('1', 0x02, true);
    ClickOn(window->ModifierToggle(1), 2, 2); // Alt
    std::vector<CMacroCmdGump*> rows = window->ActionList()->Rows();
    if (rows.empty())
        _exit(kNoMacroRow);
    // Press the action field, pull down onto the list's first entry ("Say"), let go.
    CMacroCmdGump* row = rows[0];
    CInputControl* field = row->ActionField();
    int x = field->width / 2, y = field->height / 2;
    field->LocalToScreen(x, y);
    const auto [px, py] = PointAt(x, y);
    HandleLeftButtonDown(px, py);
    const auto [ex, ey] = PointAt(x, y + field->height / 2 + 1 + 4 + 7);
    HandleLeftButtonUp(ex, ey);
    if (row->Action() != kMacroSay || !row->TextField())
        _exit(kNoSayChosen);
    ClickOn(row->TextField(), 5, 5);
    for (char16_t c : std::u16string(u"hello"))
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
    PressOk(window);
    if (MacroList().size() != 1 || MacroList()[0].steps.size() != 1)
        _exit(kMacroNotStored);
}

void SayHelloWithTheMacro() { Key('1', 0x02, true); }

void LockASkill()
{
    OpenMacroWindow(kMacroWindowSkills);
    if (!RunUntil([] { return GetSkillGump() != nullptr; }))
        _exit(kNoSkillsWindow);
    CSkillGump* window = GetSkillGump();
    ClickOn(window, window->ListLeft() + 5, window->ListTop() + 2 + 8); // open the group
    const CGump* lock = nullptr;
    for (const CGump* child = window->firstChild; child && !lock; child = child->next)
        if (child->IsSkillLockButtonGump() && static_cast<const CSkillLockButton*>(child)->skillId == 0)
            lock = child;
    if (!lock)
        _exit(kNoLockButton);
    ClickOn(lock, lock->width / 2, lock->height / 2);
}

void RunFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

[[noreturn]] void FirstVisit(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    SwitchTheMusicOff();
    MakeTheMacro();
    SayHelloWithTheMacro();
    RunFor(500);
    LockASkill();
    RunFor(500);
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

[[noreturn]] void SecondVisit(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    if (GetOptions().music)
        _exit(kMusicBackOn);
    if (MacroList().size() != 1)
        _exit(kMacroLost);
    SayHelloWithTheMacro();
    RunFor(500);
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

std::vector<std::u16string> Speech(const std::vector<std::vector<uint8_t>>& received)
{
    std::vector<std::u16string> lines;
    for (const std::vector<uint8_t>& m : received)
        if (std::optional<std::u16string> text = fakeshard::ClientSpeechText(m))
            lines.push_back(*text);
    return lines;
}

std::vector<std::vector<uint8_t>> LockChanges(const std::vector<std::vector<uint8_t>>& received)
{
    std::vector<std::vector<uint8_t>> locks;
    for (const std::vector<uint8_t>& m : received)
        if (m.size() == 6 && m[0] == 0x3A)
            locks.emplace_back(m.begin() + 3, m.end());
    return locks;
}

TEST(SkillsOptionsInGame, MusicOffSurvivesALoginAMacroSpeaksAndALockReachesTheShard)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    const auto shard = [] {
        auto words = std::make_shared<fakeshard::DemoWords>();
        auto vitals = std::make_shared<fakeshard::DemoVitals>();
        auto doll = std::make_shared<fakeshard::DemoPaperdoll>();
        return [words, vitals, doll](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            std::vector<fakeshard::Message> replies = words->OnClientMessage(message, notes);
            for (fakeshard::Message& reply : vitals->OnClientMessage(message))
                replies.push_back(std::move(reply));
            for (fakeshard::Message& reply : doll->OnClientMessage(message))
                replies.push_back(std::move(reply));
            return replies;
        };
    };

    const Outcome first = RunAgainstDemoShards(
        install, [&] { FirstVisit(install.Path(), scratch.Path()); }, shard());
    ASSERT_TRUE(WIFEXITED(first.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(first.status), 0) << "shard: " << first.shardError;
    EXPECT_EQ(Speech(first.received), std::vector<std::u16string> { u"hello" });
    // The first skill in the list (Alchemy, skill 0) goes from up to down.
    EXPECT_EQ(LockChanges(first.received), (std::vector<std::vector<uint8_t>> { { 0x00, 0x00, 0x01 } }));

    const Outcome second = RunAgainstDemoShards(
        install, [&] { SecondVisit(install.Path(), scratch.Path()); }, shard());
    ASSERT_TRUE(WIFEXITED(second.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(second.status), 0) << "shard: " << second.shardError;
    EXPECT_EQ(Speech(second.received), std::vector<std::u16string> { u"hello" });
}

} // namespace
