/*
 * Sends a two-page window as a compressed message and reads the player's answer to it. Start()
 * gives each window a new serial, remembers it in open_ and packs Layout() and Lines() separately.
 * When a message comes back, OnClientMessage() has ReadGumpReply() decode it, matches type and
 * serial against the open windows, and forgets the window before reporting the answer. So several
 * windows can be open at once, and each is answered at most once.
 */
#include "testkit/fakeshard/demo_gump.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <zlib.h>

#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    constexpr uint32_t kX = 120;
    constexpr uint32_t kY = 80;

    void PutBig16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }

    // A packed block: the unpacked length, then the zlib data.
    std::vector<uint8_t> Pack(const std::vector<uint8_t>& data)
    {
        // compressBound() gives the largest size the data can take once packed, so the buffer is
        // big enough at first; compress() then puts the real size in packedLength, and the resize
        // cuts off the rest.
        uLongf packedLength = compressBound(static_cast<uLong>(data.size()));
        std::vector<uint8_t> out(4 + packedLength);
        compress(out.data() + 4, &packedLength, data.data(), static_cast<uLong>(data.size()));
        out.resize(4 + packedLength);
        const uint32_t length = static_cast<uint32_t>(data.size());
        // The length goes high byte first: 300 (0x0000012C) becomes 00 00 01 2C.
        for (int i = 0; i < 4; ++i)
            out[static_cast<size_t>(i)] = uint8_t(length >> (24 - 8 * i));
        return out;
    }

    uint32_t Big32(const std::vector<uint8_t>& m, size_t at)
    {
        // Reads four bytes without a bounds check, so the caller must first make sure that at + 3
        // lies inside the message.
        return (uint32_t(m[at]) << 24) | (uint32_t(m[at + 1]) << 16) | (uint32_t(m[at + 2]) << 8) | m[at + 3];
    }

    std::string Narrow(const std::u16string& text)
    {
        std::string out;
        // Anything outside printable ASCII becomes '?', one for each UTF-16 unit, so a character
        // made of a surrogate pair gives two.
        for (char16_t c : text)
            out.push_back(c >= 0x20 && c < 0x7F ? char(c) : '?');
        return out;
    }

} // namespace

std::string DemoGump::Layout()
{
    return "{ resizepic 0 0 5054 360 330 }"
           "{ text 20 18 53 0 }"
           "{ button 282 290 1147 1148 1 0 1 }"
           "{ page 1 }"
           "{ text 20 52 945 1 }"
           "{ text 20 86 945 2 }"
           "{ resizepic 110 80 3000 226 28 }"
           "{ textentry 116 84 214 20 945 7 3 }"
           "{ checkbox 20 124 210 211 0 11 }"
           "{ text 44 122 945 4 }"
           "{ text 20 166 945 5 }"
           "{ button 222 162 5540 5541 0 2 0 }"
           "{ page 2 }"
           "{ text 20 52 945 6 }"
           "{ radio 20 88 208 209 1 21 }"
           "{ text 42 86 945 7 }"
           "{ radio 20 112 208 209 0 22 }"
           "{ text 42 110 945 8 }"
           "{ radio 20 136 208 209 0 23 }"
           "{ text 42 134 945 9 }"
           "{ htmlgump 110 84 230 180 10 1 1 }"
           "{ button 20 290 5537 5538 0 1 0 }";
}

std::vector<std::u16string> DemoGump::Lines()
{
    return {
        u"A window of the server's own design",
        u"Page 1 of 2: write and tick",
        u"Your name:",
        u"",
        u"Send me news of the demo",
        u"More on the next page",
        u"Page 2 of 2: choose and read",
        u"Red",
        u"Green",
        u"Blue",
        u"<BODY TEXT=\"#E8E0C8\"><A NAME=\"top\"><B>About this window</B></A><BR>The server describes it in a small "
        u"layout language; this "
        u"text is in the markup of its HTML items: <I>italic</I>, <U>underlined</U>, <BASEFONT COLOR=#F02020>"
        u"coloured</BASEFONT> words and <A HREF=\"#end\">a link to the end</A>.<BR>Write a name and tick the box on "
        u"page 1, choose a colour here, and press OK: the shard prints your answer.<BR><BR>The window's items: a "
        u"frame, texts, a text entry, a check box, radios, page buttons, this view and a reply button.<BR><BR>"
        u"<A NAME=\"end\"><B>The end.</B></A> <A HREF=\"#top\">Back to the top</A></BODY>",
    };
}

std::vector<Message> DemoGump::Start()
{
    const uint32_t serial = nextSerial_++;
    open_.push_back(serial);
    std::string layout = Layout();
    std::vector<uint8_t> layoutBytes(layout.begin(), layout.end());
    // The layout is packed together with a closing zero byte, which the unpacked length therefore
    // counts.
    layoutBytes.push_back(0);
    const std::vector<std::u16string> lines = Lines();
    std::vector<uint8_t> lineBytes;
    for (const std::u16string& line : lines) {
        // Each line is its length in UTF-16 units, then the units, high byte first; nothing
        // separates the lines, so the lengths alone tell where the next begins.
        PutBig16(lineBytes, static_cast<uint16_t>(line.size()));
        for (char16_t c : line)
            PutBig16(lineBytes, c);
    }
    const std::vector<uint8_t> packedLayout = Pack(layoutBytes);
    const std::vector<uint8_t> packedLines = Pack(lineBytes);
    return { Wire(0xDD, true)
                 .U32(serial)
                 .U32(kTypeId)
                 .U32(kX)
                 .U32(kY)
                 .U32(static_cast<uint32_t>(packedLayout.size()))
                 .Raw(packedLayout)
                 .U32(static_cast<uint32_t>(lines.size()))
                 .U32(static_cast<uint32_t>(packedLines.size()))
                 .Raw(packedLines)
                 .Var() };
}

std::optional<GumpReply> ReadGumpReply(const std::vector<uint8_t>& m)
{
    // 23 bytes is the shortest answer: id (1), length (2), serial, type, button and the two counts
    // (4 each), with no switches and no entries.
    if (m.size() < 23 || m[0] != 0xB1)
        return std::nullopt;
    GumpReply reply;
    reply.serial = Big32(m, 3);
    reply.typeId = Big32(m, 7);
    reply.button = Big32(m, 11);
    size_t at = 15;
    const uint32_t switches = Big32(m, at);
    at += 4;
    // Dividing the bytes left, rather than multiplying the count by 4, keeps a huge count from
    // overflowing and passing the test.
    if ((m.size() - at) / 4 < switches)
        return std::nullopt;
    for (uint32_t i = 0; i < switches; ++i, at += 4)
        reply.switches.push_back(Big32(m, at));
    if (m.size() - at < 4)
        return std::nullopt;
    const uint32_t entries = Big32(m, at);
    at += 4;
    for (uint32_t i = 0; i < entries; ++i) {
        if (m.size() - at < 4)
            return std::nullopt;
        const uint16_t id = uint16_t((m[at] << 8) | m[at + 1]);
        // The text length counts units of two bytes, hence the test against 2 * units: a name of 3
        // letters needs 6 more bytes after its id and length.
        const size_t units = size_t((m[at + 2] << 8) | m[at + 3]);
        at += 4;
        if (m.size() - at < 2 * units)
            return std::nullopt;
        std::u16string text;
        for (size_t k = 0; k < units; ++k, at += 2)
            text.push_back(char16_t((m[at] << 8) | m[at + 1]));
        reply.entries.emplace_back(id, std::move(text));
    }
    return reply;
}

std::vector<Message> DemoGump::OnClientMessage(const std::vector<uint8_t>& message, std::vector<std::string>& notes)
{
    const std::optional<GumpReply> reply = ReadGumpReply(message);
    if (!reply || reply->typeId != kTypeId)
        return {};
    const auto open = std::find(open_.begin(), open_.end(), reply->serial);
    if (open == open_.end())
        return {};
    open_.erase(open);
    std::string switches, entries;
    for (uint32_t id : reply->switches)
        switches += (switches.empty() ? "" : " ") + std::to_string(id);
    for (const auto& [id, text] : reply->entries)
        entries += (entries.empty() ? "" : ", ") + std::to_string(id) + " \"" + Narrow(text) + "\"";
    // With the box ticked, red chosen and "Bob" typed, this reads: button 1, switches [11 21],
    // entries [7 "Bob"].
    const std::string said
        = "button " + std::to_string(reply->button) + ", switches [" + switches + "], entries [" + entries + "]";
    notes.push_back("demo gump 0x" +
        [&] {
            // Eight hex digits and the closing zero.
            char hex[9];
            std::snprintf(hex, sizeof hex, "%08X", reply->serial);
            return std::string(hex);
        }()
        + " answered: " + said);
    return { DemoSystemLine("The shard read your answer: " + said + ".") };
}

} // namespace fakeshard
