// Speech the shard sends shows over its speaker and in the journal window. A child process runs the
// client's own start-up on the demo install and logs in with the journal open; the player says
// hello, and the demo shard answers with the townsman's greeting. The child draws the frame and
// writes the part of the screen round the townsman and the journal window; the test compares them
// with the golden pictures.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "comms/journal.h"
#include "demo_session.h"
#include "gump/gump.h"
#include "platform/input_messages.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/frame.h"
#include "render/view_state.h"
#include "testkit/fakeshard/walk_referee.h"
#include "testkit/imagekit/golden.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

using namespace demo_session;

enum SpeechPictureStop : int {
    kNoWorld = kFirstOwnStop,
    kNoBark,
    kNotJournaled,
    kNoPicture,
    kNoJournal,
};

constexpr uint32_t kTownsman = 0x200;

CGump* TownsmanBark()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        const auto* owner = dynamic_cast<const CDynamicItem*>(gump->ownerObject);
        if (gump->IsBarkGump() && owner && owner->GetSerial() == kTownsman)
            return gump;
    }
    return nullptr;
}

bool JournalHas(const std::u16string& line)
{
    for (const JournalEntry* e = GetOldestJournalEntry(); e; e = e->newer)
        if (e->wide && e->wideText.find(line) != std::u16string::npos)
            return true;
    return false;
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "speechpic");
    // The last of the demo's mobiles has arrived.
    if (!PumpUntil([] { return FindObjectBySerial(0x203) != nullptr; }))
        _exit(kNoWorld);
    CGump* journal = CreateGumpByArtId(7);
    if (!journal)
        _exit(kNoJournal);
    journal->MoveTo(0, 170, false);
    for (char16_t c : std::u16string(u"Hello\r"))
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
    if (!PumpUntil([] { return TownsmanBark() != nullptr; }))
        _exit(kNoBark);
    if (!JournalHas(u"Well met, Aldric!"))
        _exit(kNotJournaled);
    for (int i = 0; i < 3; ++i)
        RenderFrame();
    // Drawn without presenting: presenting puts back what the gumps covered.
    RedrawGumps(GumpRect { 0, 0, BackBuffer().width, BackBuffer().height }, 0);
    // The greeting and the townsman under it.
    const GumpRect bark = TownsmanBark()->ScreenRect();
    const int width = std::min(GetGameWindowWidth(), BackBuffer().width);
    const int height = std::min(GetGameWindowHeight(), BackBuffer().height);
    const GumpRect rect { std::max(0, bark.left - 16), std::max(0, bark.top - 4), std::min(width, bark.right + 16),
        std::min(height, bark.bottom + 80) };
    imagekit::Image16 picture(rect.right - rect.left, rect.bottom - rect.top);
    CopyScreenRectOut(rect, picture.pixels.data(), picture.width);
    const GumpRect page = journal->ScreenRect();
    imagekit::Image16 journalPicture(page.right - page.left, page.bottom - page.top);
    CopyScreenRectOut(page, journalPicture.pixels.data(), journalPicture.width);
    if (!imagekit::WritePng((fs::path(scratch) / "speech.png").string(), picture)
        || !imagekit::WritePng((fs::path(scratch) / "journal.png").string(), journalPicture))
        _exit(kNoPicture);
    _exit(0);
}

TEST(SpeechPictures, TheTownsmansGreetingShowsOverHimAndInTheJournal)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    // The demo shard's answer to speech: the line heard back and the townsman's greeting.
    auto referee = std::make_shared<fakeshard::WalkReferee>(
        fakeshard::kDemoPlayerSerial, 0x0190, fakeshard::DemoStartPosition(), fakeshard::WalkPolicy {});
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [referee](const std::vector<uint8_t>& message) { return referee->OnClientMessage(message); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    ASSERT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;
    for (const char* name : { "speech_over_speaker", "journal_with_speech" }) {
        const std::string file = std::string(name) == "speech_over_speaker" ? "speech.png" : "journal.png";
        const std::optional<imagekit::Image16> picture = imagekit::ReadPng((fs::path(scratch.Path()) / file).string());
        ASSERT_TRUE(picture.has_value()) << file;
        EXPECT_TRUE(imagekit::MatchesGolden(std::string("main/") + name, *picture));
    }
}

} // namespace
