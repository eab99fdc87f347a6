// The GM chat link and the help in the game: a child process runs the client's own start-up on the
// demo install with its UserCentral setting naming the test link service, logs in to loopback shards
// playing the demo world, and then: the link connects by itself, the GM's chat request shows its
// notice, OK opens the GM chat window, a line typed into it through the window procedure reaches the
// service and the GM's answer shows in the history; the help request (the paperdoll's Help) is
// answered by the shard's help command and the help window shows the topic's page.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "comms/context_help_gump.h"
#include "comms/gm_chat_gump.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_notices.h"
#include "comms/outgoing_speech.h"
#include "demo_session.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "net/connection_registry.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_gm.h"
#include "testkit/fakeshard/fork_safe_thread.h"
#include "testkit/fakeshard/link_service.h"

namespace {

using namespace demo_session;

enum GmStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoLink,
    kNoNotice,
    kNoWindow,
    kNoAnswer,
    kNoHelp,
    kCloseReturned,
};

CMessengerNoticeGump* Notice()
{
    for (CGump* g = TopLevelGumpList(); g; g = g->next)
        if (std::string(g->GetDebugName()) == "messenger notice gump")
            return static_cast<CMessengerNoticeGump*>(g);
    return nullptr;
}

bool HistoryHas(const std::u16string& text)
{
    const CGmChatGump* window = GetGmChatGump();
    if (!window)
        return false;
    for (const CTextAreaGump::Line& line : window->PaneAt(CGmChatGump::kHistory)->Lines())
        if (line.text.find(text) != std::u16string::npos)
            return true;
    return false;
}

// The seconds since the test began, for the progress lines of the child and of the link service: a
// run that stops or waits to its deadline shows from them where it was and what the service had seen.
double Seconds()
{
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Progress(const char* what)
{
    std::fprintf(stderr, "gm-link child %d at %.1f s: %s\n", static_cast<int>(getpid()), Seconds(), what);
}

// Pumps until `done` or until the stage has taken kStageSeconds; on the way out the child says which
// stage stopped it and ends with that stage's code, well before the parent's deadline.
constexpr double kStageSeconds = 40;

void Await(const char* stage, int stop, const std::function<bool()>& done)
{
    Progress(stage);
    const double until = Seconds() + kStageSeconds;
    while (!done()) {
        if (Seconds() > until) {
            Progress("stopped: the stage took too long");
            _exit(stop);
        }
        PumpNetwork();
    }
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    Progress("entering the game");
    EnterDemoGame(install, scratch, "gm-link");
    Await("in the game; waiting for the world", kNotInWorld, IsInWorld);
    Await("waiting for the GM link", kNoLink, [] { return IsGmLinkOpen() && !GetGmLink()->IsConnecting(); });
    Await("link connected; waiting for the GM's chat request", kNoNotice, [] { return Notice() != nullptr; });
    Progress("accepting the chat");
    Notice()->OnCommand(CMessengerNoticeGump::kOkCommand);
    CGmChatGump* window = GetGmChatGump();
    if (!window)
        _exit(kNoWindow);
    // A click on the input area gives it the keyboard; the line is typed through the window procedure.
    int x = 100, y = window->height - 30;
    window->LocalToScreen(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
    platform::MainWindow& main = GetMainWindow();
    for (char16_t c : std::u16string(u"I am stuck\r"))
        MainWindowProc(main, platform::WM_CHAR, c, 0);
    Await("line typed; waiting for the GM's answer", kNoAnswer, [] { return HistoryHas(u"You wrote \"I am stuck\""); });

    SendHelpRequest();
    Await("waiting for the help window", kNoHelp, [] { return GetContextHelpGump() != nullptr; });
    const CHtmlDocument* page = GetContextHelpGump()->PageView()->Document();
    if (!page || page->runs.empty() || page->runs.front().text != u"ASKING FOR HELP")
        _exit(kNoHelp);
    Progress("done; closing");
    MainWindowProc(main, platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(GmLinkInGame, TheGmsChatAndTheHelpWorkInTheGame)
{
    Seconds(); // the progress lines count from here, in the child too
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    fakeshard::LinkServiceWithDesk link;
    ASSERT_TRUE(link.Service().IsListening());
    link.Service().SetLogSink([](const std::string& line) {
        std::fprintf(stderr, "gm-link service at %.1f s: %s\n", Seconds(), line.c_str());
    });
    const std::string settings = "UserCentral=127.0.0.1," + std::to_string(link.Service().Port()) + "\n";
    std::string vh;
    {
        std::ifstream in(install.PathOf("vh.cfg"), std::ios::binary);
        vh.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    vh += settings;
    install.Write("vh.cfg", std::span(reinterpret_cast<const uint8_t*>(vh.data()), vh.size()));

    // The GM asks once the client's link is there, however long a loaded machine takes to get it
    // there. The GM's thread runs while the test forks the client, so it is one that a fork waits for
    // (fork_safe_thread.h). The child's own stage deadlines end a client that never connects.
    std::atomic<bool> done { false };
    fakeshard::ForkSafeThread gm;
    gm.Start([&] {
        while (!done && link.Service().ClientCount() == 0) {
            fakeshard::ForkSafeThread::SafePoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!done)
            link.Desk().RequestChat();
    });
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); }, fakeshard::DemoHelpReplies);
    done = true;
    gm.Join();
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    const std::vector<std::u16string> heard = link.Service().LinesHeard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), u"/i 7 Elowen\r\n"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), u"/m 7 Elowen I am stuck\r\n"), heard.end());
}

} // namespace
