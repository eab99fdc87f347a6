/*
 * Plays the mail server's side of the link service: command handlers parse a client's text line,
 * change or read the stored mails and address book, and queue the reply on that client's outgoing
 * lines. Tests fill and inspect the same state through the public methods, so the mails, the book
 * and the set of clients that have fetched the book are touched under one mutex. The methods that
 * build replies take that mutex themselves, which is why handlers call them before locking. A "/p:
 * " line goes out when new mail is there, after the demo is filled or a correspondent has
 * answered.
 */
#include "testkit/fakeshard/link_mailbox.h"

#include <algorithm>

#include "testkit/fakeshard/link_service.h"

namespace fakeshard {

namespace {

constexpr const char16_t* kDomain = u"@messenger.varnhold.net";
constexpr const char16_t* kPlayer = u"player@messenger.varnhold.net";

std::u16string Decimal(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Skips spaces from `from`, then reads digits up to the first other character: "/o 12" with `from`
// 2 gives 12. Without a digit the result is 0.
int32_t NumberAfter(const std::u16string& line, size_t from)
{
    int32_t value = 0;
    while (from < line.size() && line[from] == u' ')
        ++from;
    for (; from < line.size() && line[from] >= u'0' && line[from] <= u'9'; ++from)
        value = value * 10 + (line[from] - u'0');
    return value;
}

// The text between `open` and `close` in a line, empty when absent.
std::u16string Between(std::u16string_view line, char16_t open, char16_t close)
{
    // The search for `close` starts after `open`, so both may be the same character, as with the
    // quotes around a name. When `close` is missing, the rest of the line is taken.
    const size_t a = line.find(open);
    if (a == std::u16string_view::npos)
        return {};
    const size_t b = line.find(close, a + 1);
    return std::u16string(line.substr(a + 1, b == std::u16string_view::npos ? std::u16string_view::npos : b - a - 1));
}

// A header's value ("To: ...") from a mail's header block, empty when absent.
std::u16string Header(std::u16string_view headers, std::u16string_view name)
{
    // Walks the block line by line and returns the first line that starts with `name`. The name
    // carries its own colon and space, so "Subject: " on "Subject: Hi" gives "Hi"; the match is
    // case-sensitive.
    size_t at = 0;
    while (at < headers.size()) {
        size_t end = headers.find(u"\r\n", at);
        if (end == std::u16string_view::npos)
            end = headers.size();
        const std::u16string_view line = headers.substr(at, end - at);
        if (line.starts_with(name))
            return std::u16string(line.substr(name.size()));
        at = end + 2;
    }
    return {};
}

// Writes an entry as <address> "name" (description), the same form the 'a' handler takes apart.
std::u16string EntryLine(const LinkMailbox::Entry& e)
{
    return u"<" + e.address + u"> \"" + e.name + u"\" (" + e.description + u")";
}

} // namespace

// Every handler registered here except 'g' and the quiet ones captures `this`, so the mailbox must
// stay alive and in place for as long as the service can call them.
LinkMailbox::LinkMailbox(LinkService& service)
    : service_(service)
{
    service.SetCommandHandler(u's', [this](LinkClient& client, const std::u16string&) {
        // ListPayload locks mutex_ itself, so it has to return before this handler takes the lock.
        std::u16string list = ListPayload();
        // A client that has not fetched the address book yet is told to with a NEW_ADDRESS notice.
        std::lock_guard lock(mutex_);
        // The notice is added to this reply only and never stored in mails_, so it repeats with
        // each list until the client sends 'b'. An empty book gives no notice.
        if (!book_.empty() && !booked_.contains(client.id))
            list += Decimal(kNoticeId) + u"\r\nTo: <> \"\" ()\r\nFrom: \"0\"<0@0>(0)\r\nDate: Thu, Mar 05 07:06:00 2026 GMT\r\n"
                    u"Subject: NEW_ADDRESS\r\nRead: 0\r\n";
        client.outgoing.push_back(u"/s: " + list);
    });
    service.SetCommandHandler(u'r', [this](LinkClient& client, const std::u16string& line) {
        client.outgoing.push_back(BodyLine(NumberAfter(line, 2)));
    });
    service.SetCommandHandler(u'x', [this](LinkClient& client, const std::u16string& line) {
        OnMail(line.size() > 4 ? line.substr(4) : std::u16string(), client.outgoing);
    });
    // An id that no mail has removes nothing, and the client gets no reply either way.
    service.SetCommandHandler(u'o', [this](LinkClient&, const std::u16string& line) {
        const int32_t id = NumberAfter(line, 2);
        std::lock_guard lock(mutex_);
        std::erase_if(mails_, [id](const Mail& m) { return m.id == id; });
    });
    service.SetCommandHandler(u'j', [this](LinkClient&, const std::u16string& line) {
        const int32_t id = NumberAfter(line, 2);
        std::lock_guard lock(mutex_);
        for (Mail& m : mails_)
            if (m.id == id)
                m.read = true;
    });
    service.SetCommandHandler(u'b', [this](LinkClient& client, const std::u16string&) {
        // AddressLine takes mutex_ and releases it before the lock below. Marking the client as
        // booked stops the notice in its later lists.
        client.outgoing.push_back(AddressLine());
        std::lock_guard lock(mutex_);
        booked_.insert(client.id);
    });
    service.SetCommandHandler(u'a', [this](LinkClient&, const std::u16string& line) {
        // "/a <own address> <address> "name" (description)": the second entry is the one changed.
        const size_t second = line.find(u'<', line.find(u'>') + 1);
        if (second == std::u16string::npos)
            return;
        const std::u16string_view entry = std::u16string_view(line).substr(second);
        // The address must equal a stored one exactly. Only the description is replaced, and an
        // address not in the book adds no entry.
        const std::u16string address = Between(entry, u'<', u'>');
        std::lock_guard lock(mutex_);
        for (LinkMailbox::Entry& e : book_)
            if (e.address == address)
                e.description = Between(entry, u'(', u')');
    });
    service.SetCommandHandler(u'v', [this](LinkClient&, const std::u16string& line) {
        const std::u16string address = Between(line, u'<', u'>');
        std::lock_guard lock(mutex_);
        std::erase_if(book_, [&](const LinkMailbox::Entry& e) { return e.address == address; });
    });
    service.SetCommandHandler(u'g', [](LinkClient& client, const std::u16string& line) {
        // The requested address starts after the command letter and one separator. Its line end is
        // cut off so that it does not break up the sentence in the page.
        std::u16string address = line.size() > 3 ? line.substr(3) : std::u16string();
        while (!address.empty() && (address.back() == u'\n' || address.back() == u'\r'))
            address.pop_back();
        client.outgoing.push_back(u"/h: <TITLE>Varnhold Messenger</TITLE><BODY><H2>Varnhold Messenger</H2>"
                                  u"<BR>You asked for " + address + u".<BR><A INT HREF=\"letters\">Letters</A> "
                                  u"<A INT HREF=\"cards\">Greeting cards</A></BODY>");
    });
    // These commands get an empty handler: no reply and no change to the mailbox.
    for (char16_t quiet : { u'y', u'd', u'q' })
        service.SetCommandHandler(quiet, [](LinkClient&, const std::u16string&) { });
}

// Replaces all mails and addresses with the demo set, so mail added earlier is lost, then
// announces it to the clients. The result is whatever SendToAll returns.
int LinkMailbox::FillDemo()
{
    {
        std::lock_guard lock(mutex_);
        mails_.clear();
        book_.clear();
        const std::u16string elira = u"elira" + std::u16string(kDomain);
        const std::u16string brannoc = u"brannoc" + std::u16string(kDomain);
        book_.push_back({ elira, u"Elira", u"the herbalist" });
        book_.push_back({ brannoc, u"Brannoc", u"the smith" });
        const auto letter = [&](const std::u16string& from, const char16_t* name, const char16_t* subject,
                                const char16_t* date, const char16_t* body) {
            Mail m;
            // NextId is called with mutex_ held, here as in AddMessage and OnMail, so two threads
            // cannot draw an id at the same time.
            m.id = NextId();
            m.toAddress = kPlayer;
            m.fromAddress = from;
            m.fromName = name;
            m.subject = subject;
            m.date = date;
            m.body = body;
            mails_.push_back(m);
        };
        letter(elira, u"Elira", u"Welcome to Varnhold", u"Mon, Mar 02 09:15:00 2026 GMT",
            u"Welcome, traveller!<BR>My shop by the fountain has herbs for every ache. Write to me any time.");
        letter(elira, u"Elira", u"Moonpetals in bloom", u"Wed, Mar 04 18:40:00 2026 GMT",
            u"The moonpetals by the north road are in bloom. Would you gather a few for me?");
        letter(brannoc, u"Brannoc", u"Iron for the forge", u"Thu, Mar 05 07:05:00 2026 GMT",
            u"The forge runs cold without iron. Bring ore and I will make you a fine blade.");
        // The new address book goes to every client with its next list.
        booked_.clear();
    }
    // The block above has ended, so mutex_ is free again while the service sends.
    return service_.SendToAll(u"/p: ");
}

std::vector<LinkMailbox::Mail> LinkMailbox::Messages() const
{
    // The copy is made under the lock, so the caller gets a snapshot that later commands do not
    // change.
    std::lock_guard lock(mutex_);
    return mails_;
}

std::vector<LinkMailbox::Entry> LinkMailbox::Addresses() const
{
    std::lock_guard lock(mutex_);
    return book_;
}

void LinkMailbox::AddMessage(Mail mail)
{
    std::lock_guard lock(mutex_);
    // Id 0 asks for the next free number; any other id is kept without a check for duplicates.
    // With two mails of one id, BodyLine finds the one added first.
    if (mail.id == 0)
        mail.id = NextId();
    mails_.push_back(std::move(mail));
}

void LinkMailbox::AddAddress(LinkMailbox::Entry entry)
{
    std::lock_guard lock(mutex_);
    book_.push_back(std::move(entry));
}

// Lists the headers of each mail, in the order they were stored, without the bodies; a client asks
// for those one at a time with 'r'.
std::u16string LinkMailbox::ListPayload() const
{
    std::lock_guard lock(mutex_);
    std::u16string out;
    for (const Mail& m : mails_) {
        out += Decimal(m.id) + u"\r\n";
        out += u"To: <" + m.toAddress + u"> \"" + m.toName + u"\" ()\r\n";
        // A notice shows a fixed sender in place of its stored sender fields.
        if (m.notice)
            out += u"From: \"0\"<0@0>(0)\r\n";
        else
            out += u"From: <" + m.fromAddress + u"> \"" + m.fromName + u"\" ()\r\n";
        out += u"Date: " + m.date + u"\r\n";
        out += u"Subject: " + m.subject + u"\r\n";
        out += std::u16string(u"Read: ") + (m.read ? u"1" : u"0") + u"\r\n";
    }
    return out;
}

// Answers with the mail's text, closed by a line holding a single dot. An unknown id and a notice
// both get the DEAD reply.
std::u16string LinkMailbox::BodyLine(int32_t id) const
{
    std::lock_guard lock(mutex_);
    for (const Mail& m : mails_)
        if (m.id == id && !m.notice)
            return u"/r: " + Decimal(id) + u"\r\nFrom: <" + m.fromAddress + u"> \"" + m.fromName + u"\"\r\nSubject: "
                + m.subject + u"\r\n\r\n" + m.body + u"\r\n.\r\n";
    return u"/r: " + Decimal(id) + u"\r\nDEAD\r\n";
}

std::u16string LinkMailbox::AddressLine() const
{
    std::lock_guard lock(mutex_);
    std::u16string out = u"/b: ";
    for (const LinkMailbox::Entry& e : book_)
        out += EntryLine(e) + u"\r\n";
    // The dot line closes the list even when the book is empty.
    return out + u".\r\n";
}

void LinkMailbox::OnMail(const std::u16string& mail, std::vector<std::u16string>& out)
{
    // The first empty line parts headers from body. Without one, the whole text counts as headers
    // and the body stays empty.
    const size_t blank = mail.find(u"\r\n\r\n");
    const std::u16string headers = mail.substr(0, blank);
    std::u16string body = blank == std::u16string::npos ? std::u16string() : mail.substr(blank + 4);
    while (!body.empty() && (body.back() == u'\n' || body.back() == u'\r'))
        body.pop_back();
    const std::u16string to = Header(headers, u"To: ");
    const std::u16string from = Header(headers, u"From: ");
    Mail sent;
    sent.toAddress = Between(to, u'<', u'>');
    sent.toName = Between(to, u'"', u'"');
    sent.fromAddress = Between(from, u'<', u'>');
    sent.fromName = Between(from, u'"', u'"');
    sent.subject = Header(headers, u"Subject: ");
    sent.date = u"Fri, Mar 06 12:00:00 2026 GMT";
    sent.body = body;
    sent.read = true;
    std::lock_guard lock(mutex_);
    // The sent mail takes its id and its place in the list before the answer does, so the answer
    // follows it in both.
    sent.id = NextId();
    mails_.push_back(sent);
    // The iterator points into book_, so it is valid only while the lock taken above is held. Mail
    // to an address outside the book is stored but gets no answer.
    const auto correspondent
        = std::find_if(book_.begin(), book_.end(), [&](const LinkMailbox::Entry& e) { return e.address == sent.toAddress; });
    if (correspondent == book_.end())
        return;
    // The correspondent answers at once.
    Mail answer;
    answer.id = NextId();
    answer.toAddress = sent.fromAddress;
    answer.fromAddress = correspondent->address;
    answer.fromName = correspondent->name;
    answer.subject = kAnswerPrefix + sent.subject;
    // The minute runs from 10 to 59 and then starts over: answers_ at 3 gives 12:13, at 50 it
    // gives 12:10 again. That keeps every answer later than the fixed 12:00 of the sent mail.
    answer.date = u"Fri, Mar 06 12:" + Decimal(10 + answers_ % 50) + u":00 2026 GMT";
    ++answers_;
    answer.body = u"Thank you for your letter! " + correspondent->name + u" read it and writes back at once.";
    mails_.push_back(answer);
    // Only the client that sent the mail is told of the answer, through its own outgoing lines.
    out.push_back(u"/p: ");
}

} // namespace fakeshard
