// "demo chat" in the game, with the test translation server running: a child process runs the
// client's own start-up on the demo install (its settings enable automatic translation through the
// test server), logs in to loopback shards playing the demo world with its words and its party,
// says "demo chat", types a line into the conversation's input through the window procedure, and
// accepts the wanderer's party and opens the party manifest. The child checks what its windows show
// (its exit code says where it stopped); the test reads what the shard and the translation server
// received.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "comms/chat_windows.h"
#include "comms/translation_link.h"
#include "demo_session.h"
#include "gump/mouse_input.h"
#include "gump/text_area.h"
#include "gumps/social/party_gump.h"
#include "net/login_confirm_messages.h"
#include "platform/input_messages.h"
#include "testkit/fakeshard/demo_chat.h"
#include "testkit/fakeshard/demo_words.h"
#include "testkit/translationkit/test_translation_server.h"
#include "world/party.h"

namespace {

using namespace demo_session;

enum ChatStop : int {
    kNotInWorld = kFirstOwnStop,
    kNoConversation,
    kNoTranslatedGreeting,
    kNoTranslatedAnswer,
    kNotInParty,
    kNoManifest,
    kCloseReturned,
};

bool ConversationEndsWith(std::u16string_view text)
{
    const CChatConversationGump* window = GetChatConversation();
    if (!window)
        return false;
    const CTextAreaGump* conversation = window->Area(CChatConversationGump::kConversation);
    return !conversation->Lines().empty() && conversation->Lines().back().text == text;
}

// The network and the translation link, as the main loop keeps them going.
bool PumpWithLinkUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 20000 && !done(); ++i) {
        PumpNetwork();
        PollTranslationReplies();
    }
    return done();
}

void Say(const std::u16string& line)
{
    for (char16_t c : line + u"\r")
        MainWindowProc(GetMainWindow(), platform::WM_CHAR, c, 0);
}

[[noreturn]] void RunClientChild(const std::string& install, const std::string& scratch)
{
    EnterDemoGame(install, scratch, "chat");
    if (!PumpUntil(IsInWorld))
        _exit(kNotInWorld);
    Say(u"demo chat");
    if (!PumpWithLinkUntil([] { return GetChatConversation() != nullptr; }))
        _exit(kNoConversation);
    if (!PumpWithLinkUntil([] { return ConversationEndsWith(u"Sigrun: Hello Aldric, nice to see you!"); }))
        _exit(kNoTranslatedGreeting);

    // A click in the input line gives it the keys; the line goes to the conference.
    const CTextAreaGump* input = GetChatConversation()->Area(CChatConversationGump::kInput);
    int x = 20, y = 20;
    input->LocalToScreen(x, y);
    HandleLeftButtonDown(x, y);
    HandleLeftButtonUp(x, y);
    Say(u"hello there");
    if (!PumpWithLinkUntil([] { return ConversationEndsWith(u"Sigrun: That sounds good!"); }))
        _exit(kNoTranslatedAnswer);

    // The wanderer's invitation, accepted on the speech line; the manifest lists the party.
    if (!PumpWithLinkUntil([] { return GetPartyMembers().invitationPending != 0; }))
        _exit(kNotInParty);
    ReleaseKeyboardFocus();
    Say(u"/accept");
    if (!PumpWithLinkUntil(
            [] { return IsPlayerInParty() && std::string(GetPartyMembers().members[0].name.data()) == "Wanderer"; }))
        _exit(kNotInParty);
    ShowPartyGump();
    if (!GetPartyGump())
        _exit(kNoManifest);
    for (int i = 0; i < 100; ++i)
        PumpNetwork();
    MainWindowProc(GetMainWindow(), platform::WM_CLOSE, 0, 0);
    _exit(kCloseReturned);
}

TEST(ChatInGame, ALineReachesTheConferenceAndTheAnswersComeTranslated)
{
    datakit::TempInstallFolder install;
    datakit::TempInstallFolder scratch;
    datakit::WriteDemoInstall(install);
    translationkit::TestTranslationServer translator;
    ASSERT_TRUE(translator.IsListening());
    translator.Start();
    const std::string settings = "TranslationServer=on\nTranslationServerIPAddress=127.0.0.1,"
        + std::to_string(translator.Port()) + "\nTranslationServerAutomatic=on\n";
    install.Write("vh.cfg", std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));

    fakeshard::DemoWords words;
    fakeshard::DemoVitals vitals;
    fakeshard::DemoParty party;
    bool invited = false;
    const Outcome outcome = RunAgainstDemoShards(
        install, [&] { RunClientChild(install.Path(), scratch.Path()); },
        [&](const std::vector<uint8_t>& message) {
            std::vector<fakeshard::Message> out;
            if (!invited) {
                invited = true;
                out = party.Opening();
            }
            const auto append
                = [&out](std::vector<fakeshard::Message> more) { out.insert(out.end(), more.begin(), more.end()); };
            std::vector<std::string> notes;
            append(vitals.OnClientMessage(message));
            append(party.OnClientMessage(message));
            append(words.OnClientMessage(message, notes));
            return out;
        });
    translator.Stop();
    ASSERT_TRUE(WIFEXITED(outcome.status)) << "the client did not end by itself";
    EXPECT_EQ(WEXITSTATUS(outcome.status), 0) << "shard: " << outcome.shardError;

    std::vector<std::u16string> lines;
    for (const std::vector<uint8_t>& m : outcome.received)
        if (auto line = fakeshard::DemoChat::ClientLine(m))
            lines.push_back(*line);
    ASSERT_FALSE(lines.empty()) << "no chat line reached the shard";
    EXPECT_EQ(lines.front(), u"ahello there");
    // The greeting and the answer were sent for translation, in that order.
    std::vector<std::u16string> asked;
    for (const translationkit::RequestRecord& request : translator.Requests())
        asked.push_back(request.text);
    EXPECT_EQ(asked, (std::vector<std::u16string> { u"Hallo Aldric, schoen dich zu sehen!", u"Das klingt gut!" }));
}

} // namespace
