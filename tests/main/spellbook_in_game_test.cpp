// The spellbook in the game. A child process runs the client's own start-up on the demo install and
// logs in to loopback shards that answer as the test shard does; the player says "demo spellbook",
// double-clicks a spell in the book's index (the shard gets the cast from the book and answers with
// an effect), turns to the spell's page and drags its icon out onto the desktop, then quits. A second
// child logs in again: the icon is back where it was left, and a double click on it casts the spell
// without the book.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "app/main_window.h"
#include "demo_session.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "platform/pointer_timer.h"
#include "testkit/fakeshard/demo_spells.h"
#include "testkit/fakeshard/demo_words.h"
#include "world/effects/missile_gump.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum SpellbookStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoBook,
    kNoCastAnswer,
    kNotMinimised,
    kNotRestored,
    kNoSpellPage,
    kNoIcon,
    kIconNotPlaced,
    kCloseReturned,
    kIconNotBack,
};

constexpr int kIconX = 420;
constexpr int kIconY = 330;

void Say(const std::u16string& line)
{
    for (char16_t c : line + u"\r")
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
}

// The network and the frame tick run until `done`, ten seconds at most.
bool RunUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && !done(); ++i) {
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The frame tick runs (its hover step moves what the mouse holds) for a while.
void RunFor(int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        PumpNetwork();
        RunFrame(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PointAt(int x, int y)
{
    platform::SetPointerPosition(x, y);
    SetPointerPosition(x, y);
}

void Click(int x, int y)
{
    PointAt(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
}

CSpellbookGump* Book()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsSpellbookGump())
            return static_cast<CSpellbookGump*>(gump);
    return nullptr;
}

void EnterWorld(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "spellbook");
    if (!PumpUntil(IsInWorld) || !PumpUntil([] { return GetPlayer() != nullptr; }))
        _exit(kNotInWorld);
}

[[noreturn]] void Quit()
{
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

[[noreturn]] void CastAndDragOut(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    Say(u"demo spellbook");
    if (!RunUntil([] { return Book() && Book()->Book() && Book()->Book()->GetSpellCount() == 10; }))
        _exit(kNoBook);
    CSpellbookGump* book = Book();
    // The menu bar stays on top of every window: the book goes below it, so that the clicks on the book
    // (the minimised one is as small as its corner) reach the book however late the bar comes up.
    RunUntil([] { return GetMenubarGump() && GetMenubarGump()->visible; });
    const CMenubarGump* bar = GetMenubarGump();
    book->MoveTo(40, bar ? bar->y + bar->height + 20 : 60, true);
    // The first entry of the first circle's index is spell 1.
    const int entryX = book->x + 60, entryY = book->y + 48;
    Click(entryX, entryY);
    Click(entryX, entryY);
    if (!RunUntil([] { return CountEffectGumps() > 0; }))
        _exit(kNoCastAnswer);
    if (!book->minimised)
        _exit(kNotMinimised);
    // The double click that cast is over, and the small book is what the pointer finds: slow frames
    // (the sanitizers) may still bring a passing window over it.
    RunFor(700);
    int restoreX = book->x + 10, restoreY = book->y + 10;
    RunUntil([&] {
        for (int ly = 2; ly < book->ShownHeight(); ly += 3)
            for (int lx = 2; lx < book->ShownWidth(); lx += 3)
                if (GumpAtPoint(book->x + lx, book->y + ly, nullptr, false) == book) {
                    restoreX = book->x + lx;
                    restoreY = book->y + ly;
                    return true;
                }
        return false;
    });
    Click(restoreX, restoreY);
    Click(restoreX, restoreY);
    if (book->minimised)
        _exit(kNotRestored);
    // A single click on the entry turns to the spell's page once the double-click time has passed.
    RunFor(700);
    Click(book->x + 60, book->y + 48);
    if (!RunUntil([book] { return book->current == 9; }))
        _exit(kNoSpellPage);
    // Press on the spell's icon, pull it out of the book and carry it to its place.
    const int iconX = book->x + 70, iconY = book->y + 55;
    PointAt(iconX, iconY);
    HandleLeftButtonDown(iconX, iconY);
    PointAt(iconX + 40, iconY + 60);
    if (!RunUntil([] { return FindSpellIconGump(1) != nullptr; }))
        _exit(kNoIcon);
    CSpellIconGump* icon = FindSpellIconGump(1);
    PointAt(kIconX + icon->width / 2, kIconY + icon->height / 2);
    RunUntil([icon] { return icon->x == kIconX && icon->y == kIconY; });
    HandleLeftButtonUp(kIconX + icon->width / 2, kIconY + icon->height / 2);
    if (icon->x != kIconX || icon->y != kIconY)
        _exit(kIconNotPlaced);
    RunFor(100);
    Quit();
}

[[noreturn]] void ComeBackAndCast(const std::string& install, const std::string& scratch)
{
    EnterWorld(install, scratch);
    const CSpellIconGump* icon = FindSpellIconGump(1);
    if (!icon || icon->x != kIconX || icon->y != kIconY)
        _exit(kIconNotBack);
    Click(kIconX + 5, kIconY + 5);
    Click(kIconX + 5, kIconY + 5);
    if (!RunUntil([] { return CountEffectGumps() > 0; }))
        _exit(kNoCastAnswer);
    Quit();
}

// The casts the game server received: the spell and the book serial (0 without a book).
std::vector<std::pair<int, uint32_t>> Casts(const std::vector<std::vector<uint8_t>>& received)
{
    std::vector<std::pair<int, uint32_t>> casts;
    for (const std::vector<uint8_t>& m : received) {
        if (m.size() < 9 || m[0] != 0xBF || m[3] != 0x00 || m[4] != 0x1C)
            continue;
        if (m[6] == 1 && m.size() >= 13)
            casts.emplace_back((m[11] << 8) | m[12], uint32_t(m[7]) << 24 | uint32_t(m[8]) << 16 | m[9] << 8 | m[10]);
        else
            casts.emplace_back((m[7] << 8) | m[8], 0u);
    }
    return casts;
}

TEST(SpellbookInGame, ASpellIsCastFromTheBookAndItsIconSurvivesANewLogin)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    // The game server answers the demo words and the spellbook's requests as the test shard does.
    const auto shard = [] {
        auto words = std::make_shared<fakeshard::DemoWords>();
        return [words](const std::vector<uint8_t>& message) {
            std::vector<std::string> notes;
            std::vector<fakeshard::Message> replies = words->OnClientMessage(message, notes);
            for (fakeshard::Message& reply : fakeshard::DemoSpellbookReplies(message))
                replies.push_back(std::move(reply));
            return replies;
        };
    };

    const Outcome first = RunAgainstDemoShards(
        install, [&] { CastAndDragOut(install.Path(), scratch.Path()); }, shard());
    ASSERT_TRUE(WIFEXITED(first.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(first.status), 0) << "shard: " << first.shardError;
    EXPECT_EQ(
        Casts(first.received), (std::vector<std::pair<int, uint32_t>> { { 1, fakeshard::kDemoSpellbookSerial } }));

    const Outcome second = RunAgainstDemoShards(
        install, [&] { ComeBackAndCast(install.Path(), scratch.Path()); }, shard());
    ASSERT_TRUE(WIFEXITED(second.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(second.status), 0) << "shard: " << second.shardError;
    EXPECT_EQ(Casts(second.received), (std::vector<std::pair<int, uint32_t>> { { 1, 0u } }));
}

} // namespace
