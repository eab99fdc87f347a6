// The translation link against a loopback peer the test controls byte by byte: the address rule, the
// source-language gate, the request records, replies split across reads or sharing one, replies that
// match no request or run past their record, and the chat's automatic and on-request translation.

#include <algorithm>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/options.h"
#include "app/settings_file.h"
#include "chat_fixture.h"
#include "gumps/social/bark_gump.h"
#include "platform/message_box.h"
#include "testkit/translationkit/test_translation_server.h"

namespace {

using namespace chat_test;
using Bytes = std::vector<uint8_t>;

// One accepted connection on a loopback port; the test reads and writes raw bytes.
class RawPeer {
public:
    RawPeer()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof local;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&local), &length);
        port_ = ntohs(local.sin_port);
    }
    ~RawPeer()
    {
        if (client_ >= 0)
            ::close(client_);
        ::close(listener_);
    }
    uint16_t Port() const { return port_; }
    bool Accept()
    {
        pollfd p { listener_, POLLIN, 0 };
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        client_ = ::accept(listener_, nullptr, nullptr);
        return client_ >= 0;
    }
    void Send(const Bytes& bytes) { ::send(client_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void CloseClient()
    {
        ::close(client_);
        client_ = -1;
    }
    // What has arrived within a short while.
    Bytes Receive()
    {
        Bytes out;
        pollfd p { client_, POLLIN, 0 };
        while (::poll(&p, 1, 100) > 0) {
            uint8_t buffer[4096];
            const ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            out.insert(out.end(), buffer, buffer + n);
        }
        return out;
    }

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

struct Answer {
    void* userData;
    uint32_t serial;
    std::u16string name;
    std::u16string text;
};
std::vector<Answer> g_answers;
void Collect(void* userData, uint32_t serial, const char16_t* name, const char16_t* text)
{
    g_answers.push_back({ userData, serial, name ? name : u"(none)", text ? text : u"" });
}

class TranslationLinkTest : public ChatFixture {
protected:
    void SetUp() override
    {
        ChatFixture::SetUp();
        g_answers.clear();
        saved_ = GetOptions();
    }
    void TearDown() override
    {
        GetOptions() = saved_;
        ChatFixture::TearDown();
    }
    // The link enabled for the address and started with the client's language "enu".
    void StartLink(uint32_t address, int port)
    {
        GetOptions().translationServerAddress.address = address;
        GetOptions().translationServerAddress.port = port;
        EnableTranslationLink();
        StartTranslationLink();
        SetSpeechLanguage("enu");
    }
    bool Connect(RawPeer& peer)
    {
        StartLink(0x7F000001, peer.Port());
        if (!peer.Accept())
            return false;
        for (int i = 0; i < 200 && !ConnectTranslationServer(); ++i)
            PollTranslationReplies();
        return ConnectTranslationServer();
    }
    static void PollAWhile()
    {
        for (int i = 0; i < 50; ++i) {
            PollTranslationReplies();
            usleep(2000);
        }
    }
    static Bytes Reply(uint32_t number, std::u16string_view text) { return translationkit::ReplyRecord(number, text); }

    ConfigOptions saved_;
};

TEST_F(TranslationLinkTest, AnotherComputerIsRefusedAndNothingIsSent)
{
    platform::MessageBoxRecorder boxes;
    StartLink(0x0A000002, 28888);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Translation server must be on this computer");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Language Translation Server");
    EXPECT_FALSE(ConnectTranslationServer());
    ASSERT_TRUE(SetSpeechSourceLanguage("deu"));
    EXPECT_EQ(TranslateText(nullptr, u"Hallo", Collect, nullptr, 0), -1);
    // A second start does nothing.
    StartTranslationLink();
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    // An address whose port has three digits is no address: the local computer's default is used.
    ApplyConfigValue(kCfgTranslationServerIPAddress, "10.0.0.2,123", 1);
    EXPECT_EQ(GetOptions().translationServerAddress.address, 0x7F000001u);
    EXPECT_EQ(GetOptions().translationServerAddress.port, 28888);
}

TEST_F(TranslationLinkTest, OnlyAnotherLanguageIsTranslated)
{
    SetSpeechLanguage("enu");
    for (const char* same : { "ENU", "eng", "En" })
        EXPECT_FALSE(SetSpeechSourceLanguage(same)) << same;
    EXPECT_FALSE(SetSpeechSourceLanguage(nullptr));
    EXPECT_FALSE(SetSpeechSourceLanguage(""));
    EXPECT_TRUE(SetSpeechSourceLanguage("deu"));
}

TEST_F(TranslationLinkTest, RequestsAreNumberedRecordsAndRepliesReachTheirCallbacks)
{
    RawPeer peer;
    ASSERT_TRUE(Connect(peer));
    ASSERT_TRUE(SetSpeechSourceLanguage("deu"));
    int tag = 0;
    EXPECT_EQ(TranslateText(u"Sigrun", u"Ja", Collect, &tag, 7), 1);
    EXPECT_EQ(TranslateText(nullptr, u"Nein", Collect, &tag, 8), 2);
    const uint8_t source = GetLanguageCharset("deu"), target = GetLanguageCharset("enu");
    const Bytes expected { 1, 0, 0, 0, source, 0, 'u', 0, target, 0, 'u', 0, 'J', 0, 'a', 0, 0, 0, //
        2, 0, 0, 0, source, 0, 'u', 0, target, 0, 'u', 0, 'N', 0, 'e', 0, 'i', 0, 'n', 0, 0, 0 };
    EXPECT_EQ(peer.Receive(), expected);

    // A reply split across reads arrives once, whole; two in one read both arrive.
    const Bytes second = Reply(2, u"No");
    peer.Send(Bytes(second.begin(), second.begin() + 5));
    PollAWhile();
    EXPECT_TRUE(g_answers.empty());
    Bytes rest(second.begin() + 5, second.end());
    const Bytes first = Reply(1, u"Yes");
    rest.insert(rest.end(), first.begin(), first.end());
    peer.Send(rest);
    PollAWhile();
    ASSERT_EQ(g_answers.size(), 2u);
    EXPECT_EQ(g_answers[0].text, u"No");
    EXPECT_EQ(g_answers[0].name, u"(none)");
    EXPECT_EQ(g_answers[0].serial, 8u);
    EXPECT_EQ(g_answers[1].text, u"Yes");
    EXPECT_EQ(g_answers[1].name, u"Sigrun");
    EXPECT_EQ(g_answers[1].userData, &tag);
    EXPECT_EQ(PendingTranslationRequests(), 0);

    // A reply for a request never made is shown as it came, on the system line in hue 946.
    DeleteSystemLineTexts();
    peer.Send(Bytes { 'h', 0, 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x', 0, 0, 0 });
    PollAWhile();
    EXPECT_TRUE(g_answers.size() == 2u);
    auto* bark = static_cast<CUnicodeBarkGump*>(SystemLineTexts());
    ASSERT_NE(bark, nullptr);
    EXPECT_EQ(std::u16string(bark->GetWideText().GetBuffer()), u"hi");
    EXPECT_EQ(bark->GetHue(), 946);

    // A reply longer than one read is dropped with an error line; the next one is read.
    EXPECT_EQ(TranslateText(nullptr, u"Gut", Collect, &tag, 9), 3);
    peer.Receive();
    errors_ = 0;
    Bytes tooLong = Reply(3, std::u16string(700, u'z'));
    peer.Send(tooLong);
    PollAWhile();
    EXPECT_EQ(errors_, 1);
    EXPECT_EQ(g_answers.size(), 2u);
    peer.Send(Reply(3, u"Good"));
    PollAWhile();
    ASSERT_EQ(g_answers.size(), 3u);
    EXPECT_EQ(g_answers[2].text, u"Good");

    // A window that closed takes its callbacks with it.
    EXPECT_EQ(TranslateText(nullptr, u"Tschuess", Collect, &tag, 9), 4);
    CancelTranslationRequests(&tag);
    peer.Send(Reply(4, u"Bye"));
    PollAWhile();
    EXPECT_EQ(g_answers.size(), 3u);

    // Requests that never get a reply are forgotten, oldest first, past 512.
    for (int i = 0; i < 600; ++i)
        TranslateText(nullptr, u"?", Collect, &tag, 0);
    EXPECT_EQ(PendingTranslationRequests(), 512);
}

TEST_F(TranslationLinkTest, ChatLinesAreTranslatedAutomaticallyOrWhenClicked)
{
    translationkit::TestTranslationServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetSplitReplies(true);
    server.Start();
    StartLink(0x7F000001, server.Port());
    for (int i = 0; i < 200 && !ConnectTranslationServer(); ++i) {
        PollTranslationReplies();
        usleep(2000);
    }
    ASSERT_TRUE(ConnectTranslationServer());

    Chat(1005, u"Aldric");
    const CTextAreaGump* conversation = Area(CChatConversationGump::kConversation);
    GetOptions().translationServerAutomatic = true;
    Chat(37, u"1Sigrun", u"Das klingt gut!", "DEU");
    // The untranslated line is not shown; the translation comes with the speaker's name.
    for (int i = 0; i < 100 && conversation->Lines().back().text != u"Sigrun: That sounds good!"; ++i) {
        PollTranslationReplies();
        usleep(2000);
    }
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: That sounds good!");
    EXPECT_EQ(Texts(conversation).size(), 2u);
    // The player's own language needs no translation.
    Chat(37, u"1Sigrun", u"plain", "ENU");
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: plain");

    // On request: a click on a line in another language asks for it.
    GetOptions().translationServerAutomatic = false;
    Chat(37, u"1Sigrun", u"Ja, ich hoere dich.", "DEU");
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: Ja, ich hoere dich.");
    const size_t requests = server.Requests().size();
    const int lineY
        = Area(CChatConversationGump::kConversation)->y + Area(CChatConversationGump::kConversation)->height - 9;
    Click(Window(), 60, lineY);
    // The whole line went, the name with it: the phrase book does not know it.
    for (int i = 0; i < 100 && Texts(conversation).back() == u"Sigrun: Ja, ich hoere dich."; ++i) {
        PollTranslationReplies();
        usleep(2000);
    }
    EXPECT_EQ(server.Requests().size(), requests + 1);
    EXPECT_EQ(Texts(conversation).back(), u"[translated] Sigrun: Ja, ich hoere dich.");
}

// With automatic translation the chat holds a line back for its translation; when none will come
// (the server is silent too long, or the link closes) the line is shown as it came.
TEST_F(TranslationLinkTest, AChatLineWaitingForATranslationThatWillNotComeIsShownAsItCame)
{
    RawPeer peer;
    ASSERT_TRUE(Connect(peer));
    Chat(1005, u"Aldric");
    const CTextAreaGump* conversation = Area(CChatConversationGump::kConversation);
    GetOptions().translationServerAutomatic = true;

    Chat(37, u"1Sigrun", u"Hallo", "DEU");
    PollTranslationReplies();
    EXPECT_NE(Texts(conversation).back(), u"Sigrun: Hallo") << "held back for its translation";
    Tick(5000);
    PollTranslationReplies();
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: Hallo");
    // Its reply, when it comes after all, is dropped: the line was shown.
    const Bytes request = peer.Receive();
    ASSERT_GE(request.size(), 4u);
    peer.Send(Reply(request[0] | (request[1] << 8), u"Hello"));
    DeleteSystemLineTexts();
    PollAWhile();
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: Hallo");
    EXPECT_EQ(SystemLineTexts(), nullptr) << "no system line for it either";

    Chat(37, u"1Sigrun", u"Bis bald", "DEU");
    peer.CloseClient();
    for (int i = 0; i < 100 && Texts(conversation).back() != u"Sigrun: Bis bald"; ++i) {
        PollTranslationReplies();
        usleep(2000);
    }
    EXPECT_EQ(Texts(conversation).back(), u"Sigrun: Bis bald");
    EXPECT_EQ(PendingTranslationRequests(), 0);
    // Neither line was shown twice.
    const std::vector<std::u16string> lines = Texts(conversation);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), u"Sigrun: Hallo"), 1);
}

// A server that takes no bytes: the requests queue up only so far, then the send fails, the link
// closes, and every request that waited gets its text back (each once); the one that failed is the
// caller's to show.
TEST_F(TranslationLinkTest, AServerThatStopsReadingClosesTheLinkOnceItsQueueIsFull)
{
    RawPeer peer;
    ASSERT_TRUE(Connect(peer));
    GetOptions().translationServerAutomatic = true;
    const std::u16string text(1000, u'x');
    int made = 0;
    int number = 0;
    for (int i = 0; i < 20000; ++i) {
        ASSERT_TRUE(SetSpeechSourceLanguage("DEU"));
        number = TranslateText(u"Sigrun", text.c_str(), Collect, nullptr, static_cast<uint32_t>(i));
        if (number == -1)
            break;
        ++made;
    }
    ASSERT_EQ(number, -1) << "the queue never filled";
    EXPECT_EQ(PendingTranslationRequests(), 0);
    ASSERT_EQ(static_cast<int>(g_answers.size()), made);
    for (int i = 0; i < made; ++i) {
        EXPECT_EQ(g_answers[i].text, text);
        EXPECT_EQ(g_answers[i].name, u"Sigrun");
        EXPECT_EQ(g_answers[i].serial, static_cast<uint32_t>(i)) << "the oldest first";
    }
}

} // namespace
