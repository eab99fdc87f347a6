// The messenger's store: the message list's ordering and bounds, the body store, the address book's
// ordering and flags, the mail date parser and the bracket extractor, fed with the link's payloads.

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_store.h"
#include "testkit/fakeshard/link_queue.h"

namespace {

// Widens one char to one UTF-16 unit without decoding anything, so it fits only the plain ASCII
// payloads built here.
std::u16string W(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// One "/s" entry: the id line and its headers.
std::string Entry(int id, const std::string& toName, const std::string& fromName, const std::string& date,
    const std::string& subject, int read = 0)
{
    // The sender's address is made from the name, so "Cid" gives "Cid@x". An empty toName still
    // writes the To header, with empty quotes, and that is how a test makes a received message.
    // Read defaults to 0, so entries count as unread unless a test says otherwise.
    return std::to_string(id) + "\r\nTo: <to@x> \"" + toName + "\" ()\r\nFrom: <" + fromName + "@x> \"" + fromName
        + "\" ()\r\nDate: " + date + "\r\nSubject: " + subject + "\r\nRead: " + std::to_string(read) + "\r\n";
}

// Local time is universal time in these tests, so dates read back as they were written.
class MessengerStoreTest : public ::testing::Test {
protected:
    // The old zone has to be saved before UTC0 replaces it. The stores are emptied because they
    // outlive a single test, and the link is created but never connected, so the commands the
    // store sends stay queued for the tests to take.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        // Copied into a string because a later setenv may invalidate the pointer that getenv
        // returned. hadTz_ keeps an unset variable apart from one that is set but empty.
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        SetTimeZone("UTC0");
        ClearMessengerMessages();
        ClearMessengerAddresses();
        CreateGmChatLink();
        // The comparison adds 1 for a report captioned "error: " and 0 for other captions. The
        // lambda holds this fixture's pointer, so TearDown has to unhook it before the fixture is
        // destroyed.
        SetReportLineObserver([this](const char* caption, const char*) { errors_ += std::string(caption) == "error: "; });
    }
    void TearDown() override
    {
        SetReportLineObserver(nullptr);
        DeleteGmChatLink();
        ClearMessengerMessages();
        ClearMessengerAddresses();
        SetMessengerListState(kMessengerListUnavailable);
        // A variable that was not set before is removed rather than left empty, and tzset then
        // makes the C library take up the restored zone for the tests that follow.
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Changing the environment alone is not enough: tzset makes the C library read TZ again, so
    // that later conversions use the new zone.
    static void SetTimeZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    // Returns the subjects in table order, which lets a test check sorting and contents in one
    // comparison. Narrowing unit by unit is lossless only for ASCII.
    static std::vector<std::string> Subjects()
    {
        std::vector<std::string> out;
        for (int i = 0; i < MessengerMessageCount(); ++i) {
            const std::u16string& s = GetMessengerMessage(i)->subject;
            out.emplace_back(s.begin(), s.end());
        }
        return out;
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> out;
        for (int i = 0; i < MessengerAddressCount(); ++i) {
            const std::u16string& s = GetMessengerAddress(i)->name;
            out.emplace_back(s.begin(), s.end());
        }
        return out;
    }

    int errors_ = 0;
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(MessengerStoreTest, ReceivedMessagesComeFirstByTimeThenSentOnesByRecipient)
{
    // Entries 2 and 4 have no recipient name, so they are the received ones and lead by time:
    // 08:00, then 12:00. The sent ones follow by recipient, Bob before Zed, and Bob's three go by
    // time: 5 from January 4, then 3 and 6.
    ParseMessengerMessageList(W(Entry(1, "Zed", "me", "Mon, Jan 05 10:00:00 2004 GMT", "to zed")
        + Entry(2, "", "Ann", "Mon, Jan 05 12:00:00 2004 GMT", "later")
        + Entry(3, "Bob", "me", "Mon, Jan 05 09:00:00 2004 GMT", "to bob")
        + Entry(4, "", "Cid", "Mon, Jan 05 08:00:00 2004 GMT", "earlier")
        + Entry(5, "Bob", "me", "Sun, Jan 04 09:00:00 2004 GMT", "to bob first")
        // The same recipient and time as 3: after it, in the order of arrival.
        + Entry(6, "Bob", "me", "Mon, Jan 05 09:00:00 2004 GMT", "to bob again")));
    EXPECT_EQ(Subjects(),
        (std::vector<std::string> { "earlier", "later", "to bob first", "to bob", "to bob again", "to zed" }));
    const MessengerMessage* first = GetMessengerMessage(0);
    EXPECT_EQ(first->id, 4);
    EXPECT_EQ(first->fromName, u"Cid");
    EXPECT_EQ(first->fromAddress, u"Cid@x");
    EXPECT_EQ(first->date, u"1/5/04");
    // Sent messages count as well: all six entries carry Read: 0.
    EXPECT_EQ(CountUnreadMessengerMessages(), 6);
}

TEST_F(MessengerStoreTest, TheTableKeepsItsBoundAndTheRestOfAnOverlongListIsNotRead)
{
    // The 2100 entries have to outnumber the table for the bound to be reached. They share one
    // sender and one time, so they stay in order of arrival.
    std::string list;
    for (int id = 1; id <= 2100; ++id)
        list += Entry(id, "", "Ann", "Mon, Jan 05 10:00:00 2004 GMT", "s" + std::to_string(id));
    ParseMessengerMessageList(W(list));
    EXPECT_EQ(MessengerMessageCount(), kMessengerTableSize - 1);
    // Ids start at 1 and indexes at 0, so index n holds id n + 1. The last filled index is
    // therefore kMessengerTableSize - 2, and the one after it gives null.
    EXPECT_EQ(GetMessengerMessage(kMessengerTableSize - 2)->id, kMessengerTableSize - 1);
    EXPECT_EQ(GetMessengerMessage(kMessengerTableSize - 1), nullptr);

    for (int id = 1; id <= 2100; ++id)
        ParseMessengerAddressEntry(W("<a" + std::to_string(id) + "> \"n\" (d)"));
    EXPECT_EQ(MessengerAddressCount(), kMessengerTableSize - 1);
}

TEST_F(MessengerStoreTest, HeadersWithoutTheirFieldsGiveEmptyTextsAndAZeroTime)
{
    // "someday" does not parse, which leaves both the shown date and the sort key empty or 0 but
    // still keeps the message. The id 0 and the line without an id add no message, so two remain.
    ParseMessengerMessageList(u"7\r\nTo:\r\nFrom: nothing here\r\nDate: someday\r\nSubject: \r\nRead: \r\n"
                              u"8\r\nSubject: only a subject\r\n"
                              u"0\r\n"
                              u"junk without an id\r\n");
    ASSERT_EQ(MessengerMessageCount(), 2);
    const MessengerMessage* a = GetMessengerMessage(0);
    EXPECT_EQ(a->id, 7);
    EXPECT_TRUE(a->toName.empty());
    EXPECT_TRUE(a->fromAddress.empty());
    EXPECT_TRUE(a->date.empty());
    EXPECT_EQ(a->sortKey, 0);
    EXPECT_EQ(GetMessengerMessage(1)->subject, u"only a subject");
}

TEST_F(MessengerStoreTest, FieldsKeepTheirBounds)
{
    // A thousand characters serve only to exceed kMessengerFieldLength; the excess is cut off and
    // the message is still stored.
    const std::string longName(1000, 'n');
    ParseMessengerMessageList(W(Entry(1, longName, "Ann", "x", std::string(1000, 's'))));
    ASSERT_EQ(MessengerMessageCount(), 1);
    EXPECT_EQ(GetMessengerMessage(0)->toName.size(), kMessengerFieldLength);
    EXPECT_EQ(GetMessengerMessage(0)->subject.size(), kMessengerFieldLength);
}

TEST_F(MessengerStoreTest, ANewAddressNoticeIsAcknowledgedAndTheBookAskedForAtTheEnd)
{
    // The notice, id 9, sits between two ordinary entries to show that parsing carries on past it.
    // It is not stored as a message; it queues "/o 9" at once, and "/b" follows a single time.
    ParseMessengerMessageList(W(Entry(3, "", "Ann", "x", "hello")
        + "9\r\nFrom: \"0\"<0@0>(0)\r\nSubject: new_address\r\n" + Entry(4, "", "Bob", "x", "hi")));
    EXPECT_EQ(Subjects(), (std::vector<std::string> { "hello", "hi" }));
    EXPECT_EQ(fakeshard::TakeQueuedGmsLinesA(), (std::vector<std::string> { "/o 9\r\n", "/b \r\n" }));
    // A plain list asks for nothing.
    ParseMessengerMessageList(W(Entry(5, "", "Ann", "x", "again")));
    EXPECT_TRUE(fakeshard::TakeQueuedGmsLinesA().empty());
}

TEST_F(MessengerStoreTest, BodiesAreStoredByIdWithoutTheirEndMark)
{
    // The date "x" does not parse, so both sort keys are equal and arrival order holds: id 5 is at
    // index 0 and id 6 at index 1, the indexes the cases expect back.
    ParseMessengerMessageList(W(Entry(5, "", "Ann", "x", "a") + Entry(6, "", "Bob", "x", "b")));
    struct Case {
        std::u16string payload;
        int index;
        std::u16string body;
    };
    // The body begins after the first blank line and loses a closing line with a lone dot. With no
    // blank line it is empty, and with no end mark it runs to the end of the payload. Ids 5 and 6
    // both come twice, so a later body replaces the earlier one.
    const Case cases[] = {
        { u"6\r\nFrom: <Bob@x>\r\n\r\nHello there\r\n.\r\n", 1, u"Hello there" },
        { u"5\r\nSubject: a\r\n\r\n\r\n.\r\n", 0, u"" },
        { u"5\r\nno blank line", 0, u"" },
        { u"6\r\n\r\nline one\r\nline two", 1, u"line one\r\nline two" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreMessengerMessageBody(c.payload), c.index);
        const MessengerMessage* m = GetMessengerMessage(c.index);
        ASSERT_NE(m, nullptr);
        // An empty body still counts as loaded and still has a text object, which sets it apart
        // from a body that was never received.
        EXPECT_EQ(m->bodyLoaded, 1);
        ASSERT_TRUE(m->body);
        EXPECT_EQ(*m->body, c.body);
    }
    EXPECT_TRUE(fakeshard::TakeQueuedGmsLinesA().empty());
    // An unknown id stores nothing; a message gone on the service asks for the list again.
    EXPECT_EQ(StoreMessengerMessageBody(u"77\r\n\r\nbody"), -1);
    // Id 5 is in the table, yet the result is -1 because DEAD brings no body. The queue was found
    // empty before these calls, so the "/s" taken next comes from them.
    EXPECT_EQ(StoreMessengerMessageBody(u"5\r\nDEAD\r\n"), -1);
    EXPECT_EQ(fakeshard::TakeQueuedGmsLinesA(), std::vector<std::string> { "/s \r\n" });
    EXPECT_EQ(GetMessengerListState(), kMessengerListWaiting);
}

TEST_F(MessengerStoreTest, AMegabyteBodyIsStoredWhole)
{
    ParseMessengerMessageList(W(Entry(5, "", "Ann", "x", "a")));
    // 1 << 20 is 1,048,576 UTF-16 units, which is two megabytes in memory. There is no end mark,
    // so the stored size must equal the size sent.
    const std::u16string big(1 << 20, u'b');
    EXPECT_EQ(StoreMessengerMessageBody(u"5\r\n\r\n" + big), 0);
    EXPECT_EQ(GetMessengerMessage(0)->body->size(), big.size());
}

TEST_F(MessengerStoreTest, RemovingOutsideTheTableChangesNothing)
{
    ParseMessengerMessageList(W(Entry(5, "", "Ann", "x", "a") + Entry(6, "", "Bob", "x", "b")));
    // The return value is the count before the call: removing index 0 also gives 2, although one
    // message is left. With two messages the valid indexes are 0 and 1, so 2 is the first one past
    // the end.
    EXPECT_EQ(RemoveMessengerMessage(-1), 2);
    EXPECT_EQ(RemoveMessengerMessage(2), 2);
    EXPECT_EQ(MessengerMessageCount(), 2);
    EXPECT_EQ(RemoveMessengerMessage(0), 2);
    EXPECT_EQ(Subjects(), std::vector<std::string> { "b" });
    // Forgetting also moves the list state to processing, and TearDown puts that shared state back
    // to unavailable.
    ForgetMessengerMessages();
    EXPECT_EQ(MessengerMessageCount(), 0);
    EXPECT_EQ(GetMessengerListState(), kMessengerListProcessing);
}

TEST_F(MessengerStoreTest, ServiceEntriesComeFirstThenByNameAndDescription)
{
    // A description that starts with the character of code 3 marks a service entry. The digit '3'
    // is a different character, so "Digit" gets no flag. The escape ends before "help" only
    // because h is not a hex digit; a word starting with a to f would be drawn into it. The entry
    // after the lone dot is not read.
    std::u16string list = u"<b@x> \"Bob\" (smith)\r\n<a2@x> \"Ann\" (zz)\r\n<s@x> \"Service\" (\x03help)\r\n"
                          u"<a1@x> \"Ann\" (aa)\r\n<d@x> \"Digit\" (3 is a digit)\r\n\r\n.\r\n<late@x> \"Late\" ()\r\n";
    ParseMessengerAddressList(list);
    EXPECT_EQ(Names(), (std::vector<std::string> { "Service", "Ann", "Ann", "Bob", "Digit" }));
    EXPECT_EQ(GetMessengerAddress(0)->flag, 1);
    EXPECT_EQ(GetMessengerAddress(1)->description, u"aa");
    EXPECT_EQ(GetMessengerAddress(4)->flag, 0);
    // An ordinary entry shows its description in parentheses, while a service entry shows the name
    // alone.
    EXPECT_EQ(MessengerAddressDisplayText(*GetMessengerAddress(3)), u"Bob (smith)");
    EXPECT_EQ(MessengerAddressDisplayText(*GetMessengerAddress(0)), u"Service");
    EXPECT_EQ(FormatMessengerAddressEntry(*GetMessengerAddress(3)), u"<b@x> \"Bob\" (smith)");
}

TEST_F(MessengerStoreTest, MarkupInAnAddressIsKeptAsText)
{
    ParseMessengerAddressList(u"<evil@x> \"<A HREF=\\\"http://x\\\">click</A>\" (<B>bold)\r\n.\r\n");
    ASSERT_EQ(MessengerAddressCount(), 1);
    // The name stops at the first closing quote; nothing reads further than the line.
    EXPECT_EQ(GetMessengerAddress(0)->name, u"<A HREF=\\");
    EXPECT_EQ(GetMessengerAddress(0)->description, u"<B>bold");
}

TEST_F(MessengerStoreTest, BracketsAreExtractedUpToTheirCloseTheLineEndOrTheCapacity)
{
    struct Case {
        std::u16string text;
        char16_t open;
        size_t capacity;
        std::u16string out;
    };
    // The capacity includes room for a terminator, so 4 leaves three characters, "abc". A quote
    // closes itself, and brackets of another kind are passed over. The search for the opening
    // bracket also stops at the line end, which is why the bracket on the second line gives
    // nothing.
    const Case cases[] = {
        { u"x <addr> y", u'<', 256, u"addr" },
        { u"\"name\" rest", u'"', 256, u"name" },
        { u"(desc) (other)", u'(', 256, u"desc" },
        { u"{a}[b]", u'[', 256, u"b" },
        { u"(unclosed", u'(', 256, u"unclosed" },
        { u"(cut\r\nnext)", u'(', 256, u"cut" },
        { u"none\r\n(after the line)", u'(', 256, u"" },
        { u"<abcdef>", u'<', 4, u"abc" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractBracketed(c.text, c.open, c.capacity), c.out);
}

TEST_F(MessengerStoreTest, MailDatesParseWithTheirZones)
{
    struct Case {
        const char* date;
        int result;
        int hour; // universal time in these tests
        int day;
    };
    // The zone offset is subtracted to reach universal time: 10:00 PST is 18:00, 10:00 +0130 is
    // 08:30, and 22:00 -0500 is 03:00 on the 6th. A result of -1 means there was no text to parse,
    // -2 a malformed date and -3 a year out of range. Hour and day are compared only when the
    // result is 0.
    const Case cases[] = {
        { "Mon, Jan 05 10:00:00 2004 PST", 0, 18, 5 },
        { "Mon, Jan 05 10:00:00 2004 PDT", 0, 17, 5 },
        { "Mon, Jan 05 10:00:00 2004 +0130", 0, 8, 5 },
        { "Mon, Jan 05 22:00:00 2004 -0500", 0, 3, 6 },
        { "Mon, Jan 05 10:00:00 2004", 0, 10, 5 },
        { "Mon, Jan 05 10:00:00 2004 Z", 0, 10, 5 },
        { "Mon, 05 Jan 2004", -2, 0, 0 },
        { "Mon, Xyz 05 10:00:00 2004 GMT", -2, 0, 0 },
        { "Mon, Jan 05 10:00:00 2004 J", -2, 0, 0 },
        { "Mon, Jan 05 10:00:00 2004 QST", -2, 0, 0 },
        { "Mon, Jan 05 10:00:00 2004 +01x0", -2, 0, 0 },
        // A year the time's year field cannot hold.
        { "Mon, Jan 05 10:00:00 -2147483648 GMT", -3, 0, 0 },
        { "   ", -1, 0, 0 },
        { "", -1, 0, 0 },
    };
    for (const Case& c : cases) {
        struct tm out {};
        EXPECT_EQ(ParseMailDate(&out, c.date), c.result) << c.date;
        if (c.result == 0) {
            EXPECT_EQ(out.tm_hour, c.hour) << c.date;
            EXPECT_EQ(out.tm_mday, c.day) << c.date;
        }
    }
    EXPECT_EQ(ParseMailDate(nullptr, "Mon, Jan 05 10:00:00 2004"), -1);
    struct tm out {};
    EXPECT_EQ(ParseMailDate(&out, nullptr), -1);
    const char* months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    // tm_mon counts from 0, so January is 0 and the array index is the expected value. "Mon" is
    // wrong for some of these dates, yet all of them parse, so the weekday is not checked against
    // the date.
    for (int m = 0; m < 12; ++m) {
        const std::string date = std::string("Mon, ") + months[m] + " 05 10:00:00 2004 GMT";
        ASSERT_EQ(ParseMailDate(&out, date.c_str()), 0);
        EXPECT_EQ(out.tm_mon, m) << date;
    }
}

// The sign in a POSIX TZ string runs opposite to a mail zone: "XST-3" lies east of universal time,
// while "-0500" lies west. So 12:00 -0500 is 17:00 universal time and 20:00 local time.
TEST_F(MessengerStoreTest, AMailDateIsShownInThisComputersZone)
{
    // Three hours east of universal time: a noon date from a -0500 zone is 20:00 here.
    SetTimeZone("XST-3");
    struct tm out {};
    ASSERT_EQ(ParseMailDate(&out, "Mon, Jan 05 12:00:00 2004 -0500"), 0);
    EXPECT_EQ(out.tm_hour, 20);
    EXPECT_EQ(out.tm_mday, 5);
}

TEST_F(MessengerStoreTest, ZoneOffsets)
{
    struct Case {
        const char* zone;
        bool known;
        int minutes;
    };
    // Offsets are minutes east of universal time, so "+0130" is 60 + 30 = 90 and "-0500" is -300.
    // Digits without a sign are not a zone, and neither is the letter J.
    const Case cases[] = { { "CST", true, -360 }, { "CDT", true, -300 }, { "EST", true, -300 }, { "EDT", true, -240 },
        { "GMT", true, 0 }, { "MST", true, -420 }, { "MDT", true, -360 }, { "PST", true, -480 }, { "PDT", true, -420 },
        { "UT", true, 0 }, { "A", true, 0 }, { "J", false, 0 }, { "+0130", true, 90 }, { "-0500", true, -300 },
        { "XYZ", false, 0 }, { "1234", false, 0 }, { "", false, 0 } };
    for (const Case& c : cases) {
        // 99 matches none of the expected offsets, so a call that reports a known zone without
        // writing its offset fails the comparison.
        int minutes = 99;
        EXPECT_EQ(MailZoneOffsetMinutes(c.zone, minutes), c.known) << c.zone;
        if (c.known) {
            EXPECT_EQ(minutes, c.minutes) << c.zone;
        }
    }
}

TEST_F(MessengerStoreTest, SortKeysOrderDatesAcrossTheWrap)
{
    // Dates after 2038 still sort after earlier ones (the key wraps in 32 bits but stays ordered).
    ParseMessengerMessageList(W(Entry(1, "", "Ann", "Mon, Jan 05 10:00:00 2090 GMT", "late")
        + Entry(2, "", "Ann", "Mon, Jan 05 10:00:00 1990 GMT", "early")));
    // The 2090 message arrives first, so this order can only come from the sort key. That date is
    // about 3.79 billion seconds after 1970, more than a signed 32-bit number can hold.
    EXPECT_EQ(Subjects(), (std::vector<std::string> { "early", "late" }));
    // The shown year has two digits, so 2090 and 1990 read the same; the text cannot tell these
    // two messages apart, only their order can.
    EXPECT_EQ(GetMessengerMessage(1)->date, u"1/5/90");
    EXPECT_EQ(errors_, 0);
}

} // namespace
