// The macro actions that name the Mail window, over a real link to the test kit's service: Open
// asks for the message list and opens the Messages window, Minimize and Maximize act on that window,
// Close deletes the window that holds a message list, and none of them touch the other messenger
// windows.

#include <gtest/gtest.h>

#include "app/login_steps.h"
#include "app/session.h"
#include "comms/messenger_addresses.h"
#include "comms/messenger_messages.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "messenger_fixture.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace messenger_test {
namespace {

    class MacroMailWindowTest : public MessengerFixture {
    protected:
        void SetUp() override
        {
            MessengerFixture::SetUp();
            GetSession().playerSerial = 0x77;
            CreatePlayerMobile();
            SetInGameFlag(true);
        }
        void TearDown() override
        {
            SetInGameFlag(false);
            if (CPlayerMobile* player = GetPlayer())
                player->Destroy();
            MessengerFixture::TearDown();
        }
        static void Run(int action)
        {
            MacroStep step;
            step.action = action;
            step.argument = kMacroWindowMail;
            Macro macro;
            macro.steps = { step };
            EXPECT_TRUE(ExecuteMacroStep(macro, 0));
        }
    };

    TEST_F(MacroMailWindowTest, OpenMinimiseRestoreAndCloseActOnTheMessagesWindow)
    {
        Run(kMacroOpen);
        EXPECT_EQ(Heard(), std::vector<std::string> { "/s \r\n" });
        CMessengerMessagesGump* window = MessengerMessagesWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(FindMacroWindowGump(kMacroWindowMail), window);

        Run(kMacroMinimize);
        EXPECT_NE(window->minimised, 0);
        Run(kMacroMaximize);
        EXPECT_EQ(window->minimised, 0);

        // A second Open asks again and raises the same window.
        Run(kMacroOpen);
        EXPECT_EQ(Heard(), std::vector<std::string> { "/s \r\n" });
        EXPECT_EQ(MessengerMessagesWindow(), window);

        Run(kMacroClose);
        EXPECT_EQ(MessengerMessagesWindow(), nullptr);
        EXPECT_EQ(FindMacroWindowGump(kMacroWindowMail), nullptr);
        // Nothing open: the actions do nothing.
        Run(kMacroClose);
        Run(kMacroMinimize);
    }

    TEST_F(MacroMailWindowTest, MinimiseLeavesTheAddressBookAlone)
    {
        auto* book = new CMessengerAddressesGump(nullptr, 40, 40, 400, 400);
        ASSERT_EQ(MessengerAddressesWindow(), book);
        Run(kMacroMinimize);
        EXPECT_EQ(book->minimised, 0);
        // Close finds a window that holds a list view: the address book's list counts.
        EXPECT_EQ(FindMacroWindowGump(kMacroWindowMail), book);
        Run(kMacroClose);
        EXPECT_EQ(MessengerAddressesWindow(), nullptr);
    }

} // namespace
} // namespace messenger_test
