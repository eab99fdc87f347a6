// Arbitrary messenger payloads as the link hands them over ("/s" lists, "/r" bodies, "/b" address
// books) and raw mail dates: every parser reads inside its text and both tables keep their bound.
//
// Input: the first byte picks the reader (0 list, 1 body, 2 addresses, 3 date); the rest is the
// payload, two bytes a unit (little-endian) for the link's texts, one byte a character for a date.
// A body is stored against a list of two messages (5 and 9) read first; every input starts from
// empty tables and leaves them so.
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/report.h"
#include "comms/messenger_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = [] {
        SetReportEcho(false);
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    const uint8_t reader = data[0] % 4;
    if (reader == 3) {
        const std::string date(reinterpret_cast<const char*>(data + 1), size - 1);
        struct tm out {};
        ParseMailDate(&out, date.c_str());
        return 0;
    }
    std::u16string text;
    for (size_t at = 1; at + 1 < size; at += 2)
        text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    switch (reader) {
    case 0:
        ParseMessengerMessageList(std::u16string_view(text));
        break;
    case 1:
        ParseMessengerMessageList(u"5\r\nTo: <a@x> \"Ann\" ()\r\nFrom: <b@x> \"Bob\" ()\r\n"
                                  u"Date: Mon, Jan 05 10:00:00 2004 PST\r\nSubject: hi\r\nRead: 0\r\n"
                                  u"9\r\nFrom: \"0\"<0@0>(0)\r\nSubject: NEW_ADDRESS\r\n");
        StoreMessengerMessageBody(std::u16string_view(text));
        break;
    default:
        ParseMessengerAddressList(std::u16string_view(text));
        break;
    }
    if (MessengerMessageCount() >= kMessengerTableSize || MessengerAddressCount() >= kMessengerTableSize)
        std::abort();
    ClearMessengerMessages();
    ClearMessengerAddresses();
    return 0;
}
