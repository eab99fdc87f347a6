// The quit button of every login screen leaves the program, even while a box that waits for the
// server (one without a button of its own) holds the mouse: before the world nothing can keep the
// player in.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "../../gump/control_fixture.h"
#include "app/login_steps.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/message_box.h"
#include "gumps/login/char_creation_gump.h"
#include "gumps/login/character_selection_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/login/main_menu_gump.h"
#include "gumps/login/profession_gump.h"
#include "gumps/login/server_list_gump.h"
#include "gumps/login/start_map_gump.h"
#include "platform/exit_handlers.h"

namespace {

// Opens each login screen in turn, covers it with a modal wait box and clicks two of its buttons
// through the mouse dispatch. A click that ends the program surfaces as an exception, which
// ClickAndCatchExit turns into an exit code. The account site button is the counter-check: it has
// to stay blocked while the quit button gets through. Each screen comes from a Screen entry whose
// open function builds it, so a new screen needs only a new entry.
constexpr int kQuitArt = 5513;
constexpr int kAccountSiteArt = 5519;

// The first button of the screen with the art, among its children.
CButtonGump* FindButton(CGump* screen, int art)
{
    // Only direct children are searched, and IsButtonGump is asked before the cast so that other
    // gumps with the same art are passed over.
    for (CGump* child = screen->firstChild; child; child = child->next)
        if (child->IsButtonGump() && child->artId == art)
            return static_cast<CButtonGump*>(child);
    return nullptr;
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters and
// digits.
struct Screen {
    const char* name;
    std::function<CGump*()> open;
};

class LoginQuit : public gump_test::ControlFixture, public ::testing::WithParamInterface<Screen> {
protected:
    LoginQuit() { extraArt = datakit::AddLoginArt; }
    void SetUp() override
    {
        gump_test::ControlFixture::SetUp();
        ResetLoginFlowForTest();
        // The hook itself does nothing; the tests count on an exit request arriving as
        // ProcessExitRequested while it is set.
        platform::SetProcessExitHook([](int) {});
    }
    void TearDown() override
    {
        platform::SetProcessExitHook(nullptr);
        CloseAllGumpsExceptView();
        ResetLoginStepsForTest();
        ResetLoginFlowForTest();
        gump_test::ControlFixture::TearDown();
    }

    // Clicks the button's middle through the mouse dispatch; the exit code, or -1 when the
    // program goes on.
    int ClickAndCatchExit(const CButtonGump* button)
    {
        const auto [x, y] = At(button, button->width / 2, button->height / 2);
        try {
            Click(x, y);
        } catch (const platform::ProcessExitRequested& end) {
            return end.code;
        }
        // -1 stands apart from 0, which is the code a normal quit delivers.
        return -1;
    }
};

TEST_P(LoginQuit, TheQuitButtonLeavesWhileAWaitBoxHoldsTheMouse)
{
    CGump* screen = GetParam().open();
    ASSERT_NE(screen, nullptr);
    CButtonGump* quit = FindButton(screen, kQuitArt);
    CButtonGump* site = FindButton(screen, kAccountSiteArt);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(site, nullptr);
    ShowLoginWaitBox("Connecting... ", nullptr, false);
    // Without a modal box in place the quit click would prove nothing.
    ASSERT_NE(ModalGump(), nullptr);

    // The box still keeps every other button from the mouse.
    EXPECT_EQ(ClickAndCatchExit(site), -1);
    // The quit click comes last because its exception cuts the mouse dispatch short.
    EXPECT_EQ(ClickAndCatchExit(quit), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, LoginQuit,
    ::testing::Values(
        Screen { "MainMenu",
            [] {
                (new CMainMenuGump)->AddToParent(nullptr, 0);
                return GetMainMenuGump();
            } },
        Screen { "AccountLogin",
            [] {
                (new CMainMenuGump)->AddToParent(nullptr, 0);
                // Adding the main menu also brings up the account login, so the menu is built and
                // the other window returned.
                return static_cast<CGump*>(GetAcctLoginGump());
            } },
        Screen { "ServerList",
            [] {
                auto* list = new CServerListGump;
                list->AddToParent(nullptr, 0);
                // The accessor returns a reference, and the test registers the list through it by
                // hand.
                ServerListGumpGlobal() = list;
                // The server list and the start map get their quit and site buttons from this
                // call; the other screens are searched without it.
                AddLoginScreenButtons(list);
                return static_cast<CGump*>(list);
            } },
        Screen { "CharacterSelection",
            [] {
                auto* list = new CLoginGump;
                list->AddToParent(nullptr, 0);
                LoginGumpGlobal() = list;
                return static_cast<CGump*>(list);
            } },
        Screen { "Profession",
            [] {
                auto* gump = new CProfessionGump();
                gump->AddToParent(nullptr, 0);
                return static_cast<CGump*>(gump);
            } },
        Screen { "CharacterCreation",
            [] {
                auto* gump = new CCharCreationGump();
                gump->AddToParent(nullptr, 0);
                return static_cast<CGump*>(gump);
            } },
        Screen { "StartMap",
            [] {
                auto* map = new CStartMapGump(nullptr, 5528);
                map->AddToParent(nullptr, 0);
                AddLoginScreenButtons(map);
                return static_cast<CGump*>(map);
            } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
