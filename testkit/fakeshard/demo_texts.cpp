/*
 * Answers a client that uses the demo's books, notice board, sign or profiles, and keeps what the
 * player writes back. WorldItems places the objects; using one (0x06) makes OnClientMessage send
 * its opening messages, and later messages fetch or change details by serial. The constructor
 * fills the state both directions share: pages, posts and profile. Client bytes are read at fixed
 * offsets after a size check, and replies are built with Wire and returned as a list.
 * DemoTipMessages stands apart and uses none of that state.
 */
#include "testkit/fakeshard/demo_texts.h"

#include <algorithm>

#include "net/byte_order.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/fakeshard/demo_world.h"
#include "testkit/fakeshard/wire.h"

namespace fakeshard {

namespace {

    constexpr uint16_t kX = datakit::kDemoStartX;
    constexpr uint16_t kY = datakit::kDemoStartY;
    constexpr uint16_t kMessageScroll = 0x0EB0;
    constexpr uint32_t kWanderer = 0x00000200;
    // The tables in the house stand at (+4, -7) and (+5, -10); the demo table's picture shows its top
    // at about z 10.
    constexpr int kTableDx = 4, kTableDy = -7, kSmallTableDx = 5, kSmallTableDy = -10, kTableTop = 10;

    Message Item(uint32_t serial, uint16_t graphic, int dx, int dy, int z)
    {
        return Wire(0x1A, true)
            .U32(serial)
            .U16(graphic)
            .U16(uint16_t(kX + dx))
            .U16(uint16_t(kY + dy))
            .U8(uint8_t(z))
            .Var();
    }

    // A byte length and the text (as the board's texts travel).
    Wire& Counted(Wire& w, const std::string& text)
    {
        // No NUL follows, so "Aldric" goes out as 6 and six letters. WordCounted and the body
        // lines in WholePost count a closing NUL too.
        w.U8(uint8_t(text.size()));
        for (char c : text)
            w.U8(uint8_t(c));
        return w;
    }

    Wire& WordCounted(Wire& w, const std::string& text)
    {
        w.U16(uint16_t(text.size() + 1));
        for (char c : text)
            w.U8(uint8_t(c));
        return w.U8(0);
    }

    // A NUL-ended text at `at` (the message's end ends it too); `at` moves past it.
    std::string CText(const std::vector<uint8_t>& m, size_t& at)
    {
        std::string text;
        while (at < m.size() && m[at] != 0)
            text.push_back(char(m[at++]));
        // Runs even when the loop stopped at the message's end, which leaves `at` one past the
        // size. Callers test it against the size before reading on; a further CText just returns
        // an empty text.
        ++at;
        return text;
    }

    // Lines carry no length: the line count and the NUL after each line let the reader find where
    // a page ends and the next begins.
    Message PagesMessage(uint32_t book, const std::vector<std::pair<int, std::vector<std::string>>>& pages)
    {
        Wire w(0x66, true);
        w.U32(book).U16(uint16_t(pages.size()));
        for (const auto& [number, lines] : pages) {
            w.U16(uint16_t(number)).U16(uint16_t(lines.size()));
            for (const std::string& line : lines) {
                for (char c : line)
                    w.U8(uint8_t(c));
                w.U8(0);
            }
        }
        return w.Var();
    }

    // Page n is entry n - 1. OnClientMessage checks a page against kReadOnlyPages and not this
    // table's size, so the two must stay equal (five).
    const std::vector<std::vector<std::string>> kReadOnlyText = {
        { "The Founding", "of Caldora", "", "Set down by the", "keeper of the", "fountain." },
        { "In the first spring", "the river ran clear", "and the people built", "their houses of", "grey stone." },
        { "They raised a", "fountain where the", "roads met, and", "named the town", "for it." },
        { "Travellers still", "leave a coin in", "its water for", "luck on the road." },
        { "", "", "      The End" },
    };

} // namespace

// Sizing m_pages to kWritablePages here lets OnClientMessage index it with page - 1 after a range
// check alone.
DemoTexts::DemoTexts()
    : m_pages(kWritablePages)
    , m_profile(u"I walk the roads of Caldora and write down what I see.")
{
    m_pages[0] = { "Day one:", "the fountain sings." };
    // These take the serials kFirstPost to kFirstPost + 2, and m_nextSerial starts at kFirstPost +
    // 3. Another post here has to move that start too, or two posts would share a serial. A parent
    // of 0 marks a post that answers none.
    m_posts = {
        { kFirstPost, 0, "Brenna", "Lost ring", "Day 2", { "I lost a silver ring", "by the fountain.", "Reward offered!" } },
        { kFirstPost + 1, kFirstPost, "Aldric", "RE: Lost ring", "Day 3", { "I saw a glint in", "the water there." } },
        { kFirstPost + 2, 0, "The Watch", "Wolves", "Day 4", { "Wolves were seen", "west of the town.", "Travel in pairs." } },
    };
}

std::vector<Message> DemoTexts::WorldItems()
{
    using namespace datakit::demo;
    return {
        Item(kWritableBook, kRedBook, kTableDx, kTableDy, kTableTop),
        Item(kReadOnlyBook, kBlueBook, kSmallTableDx, kSmallTableDy, kTableTop),
        Item(kBoard, kBulletinBoard, -3, -2, 0),
        Item(kSign, kSignPost, 1, 4, 0),
    };
}

// Opens the board first, then lists its posts as items inside it. The list holds serials but no
// subjects; those go out through Summary when the client asks for a post.
std::vector<Message> DemoTexts::OpenBoard() const
{
    std::vector<Message> out;
    Wire open(0x71, true);
    open.U8(0).U32(kBoard).Text("Caldora Notices", 30);
    out.push_back(open.Var());
    Wire contents(0x3C, true);
    contents.U16(uint16_t(m_posts.size()));
    for (size_t i = 0; i < m_posts.size(); ++i)
        contents.U32(m_posts[i].serial)
            .U16(kMessageScroll)
            .U8(0)
            .U16(1)
            .U16(uint16_t(20 + 10 * i))
            .U16(20)
            .U32(kBoard)
            .U16(0);
    out.push_back(contents.Var());
    return out;
}

// The parent is sent here but not in WholePost, so this is where the client learns which post is
// being answered.
Message DemoTexts::Summary(const Post& post) const
{
    Wire w(0x71, true);
    w.U8(1).U32(kBoard).U32(post.serial).U32(post.parent);
    Counted(w, post.author);
    Counted(w, post.subject);
    Counted(w, post.time);
    return w.Var();
}

Message DemoTexts::WholePost(const Post& post) const
{
    Wire w(0x71, true);
    w.U8(2).U32(kBoard).U32(post.serial);
    Counted(w, post.author);
    Counted(w, post.subject);
    Counted(w, post.time);
    w.U16(0).U16(0).U8(0).U8(uint8_t(post.body.size()));
    for (const std::string& line : post.body) {
        w.U8(uint8_t(line.size() + 1));
        for (char c : line)
            w.U8(uint8_t(c));
        w.U8(0);
    }
    return w.Var();
}

// Stores the post and returns the board's changes: a removal if one was needed, then the new item.
// The caller has checked for 12 bytes, which covers the parent serial at 8; from 12 on, the size
// is checked here.
std::vector<Message> DemoTexts::OnPost(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    // Action 5: board, the post it answers, the subject and the lines, each as (bytes + 1), text, NUL.
    size_t at = 12;
    const uint32_t replyTo = LoadBigEndian32(m.data() + 8);
    Post post;
    post.serial = m_nextSerial++;
    post.parent = replyTo;
    post.author = "Aldric";
    post.time = "Today";
    if (at < m.size()) {
        const size_t length = m[at++];
        // The length just tells whether a subject follows; CText finds its end by the NUL. With a
        // length of 0 the next byte is already the line count, which CText would take for text.
        if (length > 0)
            post.subject = CText(m, at);
    }
    const size_t lines = at < m.size() ? m[at++] : 0;
    for (size_t i = 0; i < lines && at < m.size(); ++i) {
        ++at;
        post.body.push_back(CText(m, at));
    }
    // The answered post is numbered by serial from 1: kFirstPost + 1 prints as 2. A reply serial
    // of 0 starts a new thread and prints nothing.
    notes.push_back("board post: \"" + post.subject + "\", " + std::to_string(post.body.size()) + " lines"
        + (replyTo ? ", answering " + std::to_string(replyTo - kFirstPost + 1) : ""));
    std::vector<Message> out;
    // A full board lets its oldest post without replies go.
    if (m_posts.size() >= kBoardCapacity) {
        // Posts are kept oldest first, so the first match is the oldest. When the board first
        // fills up, "Lost ring" stays because kFirstPost + 1 answers it, and "RE: Lost ring" goes
        // unless it has a reply by then.
        const auto unanswered = std::find_if(m_posts.begin(), m_posts.end(), [&](const Post& p) {
            return std::none_of(m_posts.begin(), m_posts.end(), [&](const Post& q) { return q.parent == p.serial; });
        });
        if (unanswered != m_posts.end()) {
            out.push_back(Wire(0x1D).U32(unanswered->serial).Fixed());
            notes.push_back("board: \"" + unanswered->subject + "\" taken down");
            m_posts.erase(unanswered);
        }
    }
    m_posts.push_back(post);
    out.push_back(Wire(0x25)
                      .U32(post.serial)
                      .U16(kMessageScroll)
                      .U8(0)
                      .U16(1)
                      .U16(uint16_t(20 + 10 * m_posts.size()))
                      .U16(20)
                      .U32(kBoard)
                      .U16(0)
                      .Fixed());
    return out;
}

// The size test comes first in each condition, so the offsets used below it can be read. Messages
// with a length field have their data from offset 3, 0x06 and 0x93 from offset 1. Anything not
// recognised gives an empty list.
std::vector<Message> DemoTexts::OnClientMessage(const std::vector<uint8_t>& m, std::vector<std::string>& notes)
{
    std::vector<Message> out;
    if (m.size() >= 5 && m[0] == 0x06) {
        const uint32_t serial = LoadBigEndian32(m.data() + 1);
        if (serial == kWritableBook) {
            Wire header(0xD4, true);
            header.U32(kWritableBook).U8(1).U8(1).U16(kWritablePages);
            WordCounted(header, m_title);
            WordCounted(header, m_author);
            out.push_back(header.Var());
            // All four pages follow the header at once, so a page request for this book can go
            // unanswered below.
            std::vector<std::pair<int, std::vector<std::string>>> pages;
            for (int i = 0; i < kWritablePages; ++i)
                pages.emplace_back(i + 1, m_pages[size_t(i)]);
            out.push_back(PagesMessage(kWritableBook, pages));
        } else if (serial == kReadOnlyBook) {
            out.push_back(Wire(0x93)
                              .U32(kReadOnlyBook)
                              .U8(0)
                              .U8(0)
                              .U16(kReadOnlyPages)
                              .Text("The Founding of Caldora", 60)
                              .Text("the Keeper", 30)
                              .Fixed());
        } else if (serial == kBoard) {
            out = OpenBoard();
        } else if (serial == kSign) {
            Wire sign(0x8B, true);
            sign.U32(kSign).U16(kSignArt);
            const std::string first = "sign", text = "The Fountain Inn - rooms, stew and a warm fire. Wolves not served.";
            sign.U16(uint16_t(first.size())).Raw(std::vector<uint8_t>(first.begin(), first.end()));
            sign.U16(uint16_t(text.size())).Raw(std::vector<uint8_t>(text.begin(), text.end()));
            out.push_back(sign.Var());
        }
        return out;
    }
    if (m.size() >= 13 && m[0] == 0x66) {
        // u32 book; u16 1; u16 page; u16 line count (0xFFFF asks for the page); the lines.
        const uint32_t book = LoadBigEndian32(m.data() + 3);
        const int page = LoadBigEndian16(m.data() + 9);
        const uint16_t count = LoadBigEndian16(m.data() + 11);
        // A request ends here whether it is answered or not, so 0xFFFF is never taken for a line
        // count. Page 5 maps to entry 4 of the text.
        if (count == 0xFFFF) {
            if (book == kReadOnlyBook && page >= 1 && page <= kReadOnlyPages)
                out.push_back(PagesMessage(kReadOnlyBook, { { page, kReadOnlyText[size_t(page - 1)] } }));
            return out;
        }
        if (book != kWritableBook || page < 1 || page > kWritablePages)
            return out;
        std::vector<std::string> lines;
        size_t at = 13;
        // The lines replace the whole page: a count of 0 empties it, and a message that ends early
        // stores just the lines it holds.
        for (int i = 0; i < count && at < m.size(); ++i)
            lines.push_back(CText(m, at));
        std::string joined;
        // The separator depends on what is joined so far, so blank lines at the top leave no mark:
        // "", "a", "b" gives "a | b".
        for (const std::string& line : lines)
            joined += (joined.empty() ? "" : " | ") + line;
        notes.push_back("book page " + std::to_string(page) + ": " + joined);
        m_pages[size_t(page - 1)] = std::move(lines);
        return out;
    }
    // Title and author sit in fields of fixed width, 60 bytes from 9 and 30 from 69. CText stops
    // at the first NUL, so the second offset is set outright.
    if (m.size() >= 99 && m[0] == 0x93 && LoadBigEndian32(m.data() + 1) == kWritableBook) {
        size_t at = 9;
        m_title = CText(m, at);
        at = 69;
        m_author = CText(m, at);
        notes.push_back("book header: " + m_title + " by " + m_author);
        return out;
    }
    // The layout of the 0xD4 header sent above: the title's count is at 11, its text at 13. CText
    // steps past the NUL onto the author's count, which is skipped.
    if (m.size() >= 12 && m[0] == 0xD4 && LoadBigEndian32(m.data() + 3) == kWritableBook) {
        size_t at = 13;
        m_title = CText(m, at);
        at += 2;
        m_author = CText(m, at);
        notes.push_back("book header: " + m_title + " by " + m_author);
        return out;
    }
    // For actions 3 and 4 the serial at 8 names the wanted post, and an unknown one gets no
    // answer. For action 5 it is the post being answered and may be 0, so the search result is not
    // asked for.
    if (m.size() >= 12 && m[0] == 0x71 && LoadBigEndian32(m.data() + 4) == kBoard) {
        const uint8_t action = m[3];
        const uint32_t serial = LoadBigEndian32(m.data() + 8);
        const auto post = std::find_if(m_posts.begin(), m_posts.end(), [&](const Post& p) { return p.serial == serial; });
        if (action == 4 && post != m_posts.end())
            out.push_back(Summary(*post));
        else if (action == 3 && post != m_posts.end())
            out.push_back(WholePost(*post));
        else if (action == 5)
            out = OnPost(m, notes);
        return out;
    }
    if (m.size() >= 8 && m[0] == 0xB8) {
        const uint32_t serial = LoadBigEndian32(m.data() + 4);
        if (m[3] == 0) {
            Wire w(0xB8, true);
            w.U32(serial);
            const bool player = serial == kDemoPlayerSerial;
            const std::string header = player ? "Aldric the Wanderer" : serial == kWanderer ? "A Wanderer" : "Someone";
            // The name goes out in single bytes with a one-byte NUL, the footer and then the
            // profile in 16-bit units with a 16-bit zero.
            for (char c : header)
                w.U8(uint8_t(c));
            w.U8(0);
            const std::u16string footer = player ? u"Member of the Fountain Guild since the spring." : u"";
            for (char16_t c : footer)
                w.U16(c);
            w.U16(0);
            const std::u16string profile = player ? m_profile : u"A quiet traveller.";
            for (char16_t c : profile)
                w.U16(c);
            w.U16(0);
            out.push_back(w.Var());
        } else if (m[3] == 1 && serial == kDemoPlayerSerial && m.size() >= 12) {
            const size_t units = LoadBigEndian16(m.data() + 10);
            std::u16string text;
            // Both bytes of a unit must lie within the message: with 16 bytes, i = 1 reads 14 and
            // 15 and i = 2 stops, whatever the count says.
            for (size_t i = 0; i < units && 12 + 2 * i + 1 < m.size(); ++i)
                text.push_back(char16_t(LoadBigEndian16(m.data() + 12 + 2 * i)));
            m_profile = text;
            std::string narrow;
            // Notes are narrow text, so units from 0x80 up show as '?'; m_profile keeps them
            // unchanged.
            for (char16_t c : text)
                narrow.push_back(c < 0x80 ? char(c) : '?');
            notes.push_back("profile: " + narrow);
        }
    }
    return out;
}

std::vector<Message> DemoTipMessages()
{
    const auto tip = [](uint8_t type, uint32_t number, const std::string& text) {
        Wire w(0xA6, true);
        // The count leaves out a NUL, as none is sent; each \r that breaks a line counts as one
        // byte.
        w.U8(type).U32(number).U16(uint16_t(text.size()));
        for (char c : text)
            w.U8(uint8_t(c));
        return w.Var();
    };
    // Lines short enough for the narrow parchment of the demo's art.
    return {
        tip(2, 0,
            "The shard restarts at midnight.\r\rThe notice board by the\rfountain has the news of the\rtown: read it "
            "and leave a\rpost of your own."),
        tip(0, 7,
            "Double-click a book to read it.\rThe red book on the table in\rthe house is yours to write\rin: click a "
            "page and type.\r\rPages turn at the corners; a\rdouble click on a corner\rjumps to the cover or the end."),
    };
}

} // namespace fakeshard
