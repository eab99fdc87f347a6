// A character's own files go to that character's folder. A child process runs the client's own
// start-up on the demo install, logs in the way the login windows do, changes a macro and a skill
// group in play and closes the window; the test then looks where the macros, the skill groups and
// the window layout were written: under Desktop/<account>/<shard>/<character>/ of the install, and
// never in the client's working folder.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "demo_session.h"
#include "gump/macros.h"
#include "gumps/character/skill_groups.h"

namespace {

using namespace demo_session;
namespace fs = std::filesystem;

enum CharacterFilesStop : int {
    kCloseReturned = kFirstOwnStop,
};

constexpr const char* kCharacterFiles[] = { "macros2d.txt", "skillgrp.mul", "desktop.vhs" };
// What a character's files become when the client does not know whose they are.
constexpr const char* kStrayFiles[]
    = { "macros2d.txt", "skillgrp.mul", "desktop.vhs", "desktop.vh1", "desktop.vh2", "chardata.mul" };

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "charfiles");
    // In play the player binds a key to a macro and makes a skill group.
    Macro macro;
    macro.virtualKey = 'Q';
    macro.steps.push_back(MacroStep { kMacroSay, 0, true, u"hail" });
    MacroList().push_back(macro);
    AddSkillGroup(GetSkillGroups(), "Crafts");
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(CharacterFilesInGame, MacrosSkillGroupsAndLayoutGoToTheCharactersFolder)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);

    const Outcome outcome = RunAgainstDemoShards(install, [&] { RunClientChild(install.Path(), scratch.Path()); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;

    // The demo account "tester" plays Aldric, the first character, on Caldora.
    const fs::path folder = fs::path(install.Path()) / "Desktop" / "tester" / "Caldora" / "Aldric";
    for (const char* name : kCharacterFiles)
        EXPECT_TRUE(fs::is_regular_file(folder / name)) << (folder / name);
    for (const char* name : kStrayFiles) {
        EXPECT_FALSE(fs::exists(fs::path(scratch.Path()) / name)) << "in the working folder: " << name;
        if (std::string(name) != "desktop.vhs") {
            EXPECT_FALSE(fs::exists(fs::path(install.Path()) / name)) << "in the install folder: " << name;
        }
    }
}

} // namespace
