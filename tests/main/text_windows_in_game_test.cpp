// Books, the bulletin board and the profile in the game. A child process runs the client's own
// start-up on the demo install and logs in to loopback shards that answer as the test shard does; the
// player opens the red book, writes a line on its first page and closes it; posts on the notice board
// and sees the post in its list; and edits his profile and closes it. The test reads what the game
// server received.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "demo_session.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/social/bb_message_gump.h"
#include "gumps/social/book_gump.h"
#include "gumps/social/bulletin_board_gump.h"
#include "gumps/social/profile_gump.h"
#include "net/byte_order.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_texts.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

using namespace demo_session;
using fakeshard::DemoTexts;

enum TextStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoBook,
    kNoBookPage,
    kNoBoard,
    kNoPostWindow,
    kPostNotListed,
    kNoProfile,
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

void Press(CGump* gump, int lx, int ly, bool right = false)
{
    gump->LocalToScreen(lx, ly);
    if (right) {
        HandleRightButtonDown(lx, ly);
        HandleRightButtonUp(lx, ly);
    } else {
        HandleLeftButtonDown(lx, ly);
        HandleLeftButtonUp(lx, ly);
    }
}

void Type(std::u16string_view text)
{
    for (char16_t c : text)
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
}

template <typename Gump> Gump* Find(bool (CGump::*kind)() const)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if ((gump->*kind)())
            return static_cast<Gump*>(gump);
    return nullptr;
}

[[noreturn]] void WriteReadAndPost(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "text-windows");
    if (!PumpUntil(IsInWorld) || !RunUntil([] { return FindObjectBySerial(DemoTexts::kBoard) != nullptr; }))
        _exit(kNotInWorld);

    // The red book: a line written on page 1 goes to the server when the book closes.
    ActivateWorldObject(FindObjectBySerial(DemoTexts::kWritableBook));
    if (!RunUntil([] { return FindBookGump(FindObjectBySerial(DemoTexts::kWritableBook)) != nullptr; }))
        _exit(kNoBook);
    CBookGump* book = FindBookGump(FindObjectBySerial(DemoTexts::kWritableBook));
    if (!RunUntil([book] { return book->PageAt(1) && book->PageAt(1)->LineCount() == 2; }))
        _exit(kNoBookPage);
    Press(book, CBookGump::kRightTextLeft + 20, CBookGump::kTextTop + 2 * book->lineHeight + 4);
    Type(u"Rain at dusk.");
    Press(book, CBookGump::kRightTextLeft + 20, CBookGump::kTextTop + 4, true);

    // The notice board: a new post, and its line in the list.
    ActivateWorldObject(FindObjectBySerial(DemoTexts::kBoard));
    if (!RunUntil([] {
            const CBulletinBoardGump* board = Find<CBulletinBoardGump>(&CGump::IsBulletinBoardGump);
            return board && board->LineCount() == 3;
        }))
        _exit(kNoBoard);
    CBulletinBoardGump* board = Find<CBulletinBoardGump>(&CGump::IsBulletinBoardGump);
    Press(board, 50, 200);
    CBBMsgGump* post = Find<CBBMsgGump>(&CGump::IsBulletinBoardMessageGump);
    if (!post || !post->IsNewPost())
        _exit(kNoPostWindow);
    Type(u"Market day");
    Press(post, 40, 125);
    Type(u"Bring your wares.");
    post->Post();
    if (!RunUntil([board] { return board->LineCount() == 4; }))
        _exit(kPostNotListed);

    // The profile behind the paperdoll's scroll: edited, and sent when it closes.
    SendProfileRequest(GetPlayer()->GetSerial());
    if (!RunUntil([] { return FindProfileGump(GetPlayer()->GetSerial()) != nullptr; }))
        _exit(kNoProfile);
    CProfileGump* profile = FindProfileGump(GetPlayer()->GetSerial());
    Press(profile, 120, 150);
    Type(u" And I write.");
    Press(profile, 120, 150, true);
    for (int i = 0; i < 100; ++i)
        PumpNetwork();
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

// The strings of a sent message from `at`: NUL-ended 8-bit texts.
std::vector<std::string> Texts(const std::vector<uint8_t>& m, size_t at)
{
    std::vector<std::string> texts;
    std::string text;
    for (size_t i = at; i < m.size(); ++i) {
        if (m[i] == 0) {
            texts.push_back(text);
            text.clear();
        } else {
            text.push_back(static_cast<char>(m[i]));
        }
    }
    return texts;
}

TEST(TextWindowsInGame, ABookPageABoardPostAndAProfileGoToTheServer)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    auto texts = std::make_shared<DemoTexts>();
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { WriteReadAndPost(install.Path(), scratch.Path()); },
        [texts](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            return texts->OnClientMessage(message, notes);
        });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;

    // Page 1 came back with the new line after the two it had.
    bool page = false;
    for (const std::vector<uint8_t>& m : outcome.received)
        if (m.size() > 13 && m[0] == 0x66 && LoadBigEndian32(m.data() + 3) == DemoTexts::kWritableBook
            && LoadBigEndian16(m.data() + 11) != 0xFFFF) {
            EXPECT_EQ(LoadBigEndian16(m.data() + 9), 1);
            EXPECT_EQ(Texts(m, 13), (std::vector<std::string> { "Day one:", "the fountain sings.", "Rain at dusk." }));
            page = true;
        }
    EXPECT_TRUE(page);
    // The post reached the board with its subject and body.
    ASSERT_EQ(texts->Posts().size(), 4u);
    EXPECT_EQ(texts->Posts().back().subject, "Market day");
    EXPECT_EQ(texts->Posts().back().body, std::vector<std::string> { "Bring your wares." });
    EXPECT_EQ(texts->Posts().back().parent, 0u);
    // The profile came back whole, once.
    int updates = 0;
    for (const std::vector<uint8_t>& m : outcome.received)
        updates += m.size() > 3 && m[0] == 0xB8 && m[3] == 1;
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(texts->PlayerProfile(), u"I walk the roads of Caldora and write down what I see. And I write.");
}

} // namespace
