// The messenger against the test kit's mailbox over a real link: "demo mail" fills the mailbox, the
// Messages window lists its letters grouped by correspondent, reading one asks for its body and shows
// it, and a reply reaches the service, whose answer arrives in the list.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comms/messenger_compose.h"
#include "comms/messenger_lists.h"
#include "comms/messenger_messages.h"
#include "gump/gump_manager.h"
#include "gump/rich_text_gump.h"
#include "messenger_fixture.h"

namespace messenger_test {
namespace {

class MessengerMailboxTest : public MessengerFixture {
protected:
    MessengerMailboxTest() { withMailbox_ = true; }

    static std::vector<std::string> GroupLabels()
    {
        std::vector<std::pair<int, std::string>> rows;
        const CMessengerMessageListGump* list = MessengerMessagesWindow()->messageList;
        for (const auto* groups : { &list->groupsBefore, &list->groupsAfter })
            for (const CMessengerGroupRowGump* row : *groups)
                rows.emplace_back(row->y, A(row->cells[0]->Text()));
        std::sort(rows.begin(), rows.end());
        std::vector<std::string> out;
        for (auto& r : rows)
            out.push_back(r.second);
        return out;
    }
    static void Press(CMessengerGump* window, int type)
    {
        RedrawGumps({ 0, 0, 640, 480 }, 0);
        CMessengerButtonGump* button = window->StandardButton(type);
        ASSERT_NE(button, nullptr);
        ClickAt(button, button->width / 2, button->height / 2);
    }
};

TEST_F(MessengerMailboxTest, DemoMailIsListedReadAndAnswered)
{
    OpenMessengerMessages();
    CMessengerMessagesGump* window = MessengerMessagesWindow();
    ASSERT_NE(window, nullptr);
    // The empty mailbox answers the first request.
    ASSERT_TRUE(PumpUntil([] { return GetMessengerListState() == kMessengerListReceived; }));
    EXPECT_EQ(full_->Mailbox().FillDemo(), 1);
    // "/p" asks the client for the list; its NEW_ADDRESS notice brings the address book too.
    ASSERT_TRUE(PumpUntil([] { return MessengerMessageCount() == 3 && MessengerAddressCount() == 2; }));
    EXPECT_EQ(GroupLabels(), (std::vector<std::string> { "2 Messages from Elira", "1 Message from Brannoc" }));

    // Reading the first letter: its body is asked for and shown.
    CMessengerGroupRowGump* elira = nullptr;
    for (CMessengerGroupRowGump* row : window->messageList->groupsBefore)
        if (A(row->cells[0]->Text()) == "2 Messages from Elira")
            elira = row;
    ASSERT_NE(elira, nullptr);
    ClickAt(elira, 30, 5);
    CMessengerMessageRowGump* first = window->messageList->messageRows.at(0);
    ClickAt(first, 60, 5);
    ASSERT_TRUE(PumpUntil([] { return MessengerReadWindow() != nullptr; }));
    CMessengerReadGump* read = MessengerReadWindow();
    EXPECT_EQ(A(read->subjectText), "Welcome to Varnhold");
    EXPECT_EQ(A(read->bodyView->Document()->runs.front().text), "Welcome, traveller!");

    // The reply from the Read window reaches the service, and Elira's answer arrives.
    Press(read, 7);
    auto* compose = static_cast<CMessengerComposeGump*>(MessengerComposeWindow());
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(A(compose->toText), "Elira (the herbalist)");
    compose->bodyView->Document()->runs.front().text = u"I would be glad to visit.";
    Press(compose, 6);
    EXPECT_EQ(MessengerComposeWindow(), nullptr);
    ASSERT_TRUE(PumpUntil([] {
        for (int i = 0; i < MessengerMessageCount(); ++i)
            if (GetMessengerMessage(i)->subject == u"Re: Re: Welcome to Varnhold" && GetMessengerMessage(i)->toName.empty())
                return true;
        return false;
    }));
    bool heardMail = false;
    for (const std::string& line : Heard())
        heardMail = heardMail || line.starts_with("/x\r\nTo: <elira@messenger.varnhold.net> \"Elira\" (the herbalist)");
    EXPECT_TRUE(heardMail);
    const std::vector<fakeshard::LinkMailbox::Mail> box = full_->Mailbox().Messages();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.back().fromName, u"Elira");
}

TEST_F(MessengerMailboxTest, TheMailboxAnswersItsCommands)
{
    fakeshard::LinkMailbox& box = full_->Mailbox();
    box.FillDemo();
    const std::vector<fakeshard::LinkMailbox::Mail> mails = box.Messages();
    ASSERT_EQ(mails.size(), 3u);
    // A body, and a gone message.
    EXPECT_TRUE(box.BodyLine(mails[0].id).starts_with(u"/r: " + W(std::to_string(mails[0].id)) + u"\r\n"));
    EXPECT_TRUE(box.BodyLine(mails[0].id).ends_with(u"\r\n.\r\n"));
    EXPECT_EQ(box.BodyLine(9999), u"/r: 9999\r\nDEAD\r\n");
    EXPECT_EQ(box.AddressLine(),
        u"/b: <elira@messenger.varnhold.net> \"Elira\" (the herbalist)\r\n"
        u"<brannoc@messenger.varnhold.net> \"Brannoc\" (the smith)\r\n.\r\n");
    // Deleting, marking read, a description and a card, as the client sends them.
    SendGmsCommand(kGmsDeleteMessage, W(std::to_string(mails[1].id)).c_str());
    SendGmsCommand(kGmsMarkRead, (W(std::to_string(mails[0].id)) + u" 1").c_str());
    SendGmsCommand(kGmsStoreDescription,
        (FormatOwnMessengerAddress() + u"<brannoc@messenger.varnhold.net> \"Brannoc\" (old friend)").c_str());
    SendGmsCommand(kGmsDeleteCard, u"<elira@messenger.varnhold.net> \"Elira\" (the herbalist)");
    Heard(4);
    const std::vector<fakeshard::LinkMailbox::Mail> after = box.Messages();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].id, mails[2].id);
    EXPECT_TRUE(after[0].read);
    ASSERT_EQ(box.Addresses().size(), 1u);
    EXPECT_EQ(box.Addresses()[0].description, u"old friend");
}

} // namespace
} // namespace messenger_test
