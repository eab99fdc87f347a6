#pragma once
// The test kit's messenger mailbox: the messenger side of the link service (link_service.h). It
// answers the client's list ("/s"), body ("/r"), mail ("/x"), delete ("/o"), read mark ("/j"),
// address book ("/b"), description ("/a"), card ("/v") and page ("/g") commands from what it holds.
// A mail sent to one of its correspondents makes that correspondent answer: the answer lands in the
// mailbox and a "/p" line tells the client to ask for the list again.

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace fakeshard {

class LinkService;

class LinkMailbox {
public:
    struct Mail {
        int32_t id = 0;
        std::u16string toAddress, toName; // the name is empty for mail the player received
        std::u16string fromAddress, fromName;
        std::u16string subject;
        std::u16string date; // "Dow, Mon dd hh:mm:ss yyyy zone"
        std::u16string body;
        bool read = false;
        // A service notice from "\"0\"<0@0>(0)".
        bool notice = false;
    };
    struct Entry {
        std::u16string address, name, description;
    };

    // Registers the mailbox's commands with the service.
    explicit LinkMailbox(LinkService& service);

    // "demo mail": three letters from two correspondents and an address book of both, which a
    // client fetches when its list ends with a NEW_ADDRESS notice (until it has fetched it); then
    // every connected client is told to ask for the list. The number of clients told.
    int FillDemo();

    // The correspondents' answer to the player's mail arrives with this subject prefix.
    static constexpr const char16_t* kAnswerPrefix = u"Re: ";

    std::vector<Mail> Messages() const;
    std::vector<Entry> Addresses() const;
    void AddMessage(Mail mail);
    void AddAddress(Entry entry);

    // The texts of the client's lines, as the service's handlers see them.
    std::u16string ListPayload() const;
    std::u16string BodyLine(int32_t id) const;
    std::u16string AddressLine() const;

private:
    void OnMail(const std::u16string& mail, std::vector<std::u16string>& out);
    int32_t NextId() { return nextId_++; }

    LinkService& service_;
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
    std::vector<Entry> book_;
    // The clients that have fetched the address book; the others find a NEW_ADDRESS notice (this
    // id) at the end of their list.
    std::set<int> booked_;
    static constexpr int32_t kNoticeId = 9000;
    int32_t nextId_ = 101;
    int answers_ = 0;
};

} // namespace fakeshard
