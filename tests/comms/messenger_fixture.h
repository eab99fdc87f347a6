#pragma once
// The messenger tests' set-up: the control fixture's install with the messenger's art, and a real GM
// chat and messenger link connected to the test kit's link service on a free loopback port. The
// client's requests are read from what the service heard; the service's answers arrive through the
// link's own polling.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../gump/control_fixture.h"
#include "app/options.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_store.h"
#include "gump/html_document.h"
#include "testkit/datakit/mahjong_art.h"
#include "testkit/datakit/messenger_art.h"
#include "testkit/fakeshard/link_service.h"

namespace messenger_test {

inline std::u16string W(const std::string& text) { return std::u16string(text.begin(), text.end()); }
inline std::string A(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// One "/s" entry: the id line and its headers.
inline std::string ListEntry(int id, const std::string& toName, const std::string& fromName, const std::string& date,
    const std::string& subject, int read = 0)
{
    return std::to_string(id) + "\r\nTo: <to@x> \"" + toName + "\" ()\r\nFrom: <" + fromName + "@x> \"" + fromName
        + "\" ()\r\nDate: " + date + "\r\nSubject: " + subject + "\r\nRead: " + std::to_string(read) + "\r\n";
}

class MessengerFixture : public gump_test::ControlFixture {
protected:
    MessengerFixture()
    {
        extraArt = [](datakit::IdxMulPair& gumps) {
            datakit::AddMessengerArt(gumps);
            datakit::AddMahjongArt(gumps);
        };
    }
    void SetUp() override
    {
        ControlFixture::SetUp();
        setenv("TZ", "UTC0", 1);
        tzset();
        ClearMessengerMessages();
        ClearMessengerAddresses();
        ClearHtmlLinkHistory();
        MessengerUserId() = 42;
        if (withMailbox_) {
            full_ = std::make_unique<fakeshard::LinkServiceWithDesk>();
            service_ = &full_->Service();
        } else {
            bare_ = std::make_unique<fakeshard::LinkService>();
            service_ = bare_.get();
        }
        GetOptions().userCentral = ServerAddress { "", 0x7F000001, service_->Port() };
        CreateGmChatLink();
        ASSERT_TRUE(GetGmLink()->Connect(CGMSSock::kServicePort));
        ASSERT_TRUE(PumpUntil([&] { return service_->ClientCount() == 1 && !GetGmLink()->IsConnecting(); }));
    }
    void TearDown() override
    {
        // The windows go first: their destructors still speak to the link.
        ControlFixture::TearDown();
        DeleteGmChatLink();
        ClearMessengerMessages();
        ClearMessengerAddresses();
        ClearHtmlLinkHistory();
        PendingBodyAction() = {};
        SetMessengerListState(kMessengerListUnavailable);
        MessengerUserId() = -1;
        platform::SetCurrentKeyModifiers(0);
    }

    // Polls the link until the condition holds; false after two seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            PollGmChatLink();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // The lines the service heard since the last call (each as ASCII), after polling until the
    // service has heard `atLeast` new ones (or two seconds passed).
    std::vector<std::string> Heard(size_t atLeast = 1)
    {
        PumpUntil([&] { return service_->LinesHeard().size() >= taken_ + atLeast; });
        // A little longer, so that lines sent just after are not left for the next call.
        for (int i = 0; i < 5; ++i) {
            PollGmChatLink();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const std::vector<std::u16string> all = service_->LinesHeard();
        std::vector<std::string> out;
        for (size_t i = taken_; i < all.size(); ++i)
            out.push_back(A(all[i]));
        taken_ = all.size();
        return out;
    }
    // The service sends a line; the client handles it.
    void Deliver(const std::u16string& line, const std::function<bool()>& handled)
    {
        service_->SendToAll(line);
        EXPECT_TRUE(PumpUntil(handled));
    }
    // A "/s" list the service sends, handled when the store holds `count` messages.
    void DeliverList(const std::string& payload, int count)
    {
        Deliver(u"/s: " + W(payload), [&] { return MessengerMessageCount() == count; });
    }
    void DeliverAddresses(const std::string& payload, int count)
    {
        Deliver(u"/b: " + W(payload), [&] { return MessengerAddressCount() == count; });
    }

    // The mailbox answers the client's commands by itself; without it only what a test delivers
    // arrives. Set in a derived fixture's constructor.
    bool withMailbox_ = false;
    std::unique_ptr<fakeshard::LinkServiceWithDesk> full_;
    std::unique_ptr<fakeshard::LinkService> bare_;
    fakeshard::LinkService* service_ = nullptr;
    size_t taken_ = 0;
};

} // namespace messenger_test
