/*
 * Turns a tab-separated topic list into a table and builds help pages from it as link markup. The
 * four containers below are the shared state: reading the list fills the topics, a search fills
 * the results, and the page builders turn them into a string the caller supplies. Showing a topic
 * pushes a history entry and then builds the page of the newest entry, so the push has to come
 * first. Going back pops that entry and builds from the one beneath it. Server commands take the
 * same path through ShowHelpTopic, or act directly on the open window and the menu bar's button.
 */
#include "comms/help_index.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/file_manager.h"
#include "app/wide_chars.h"
#include "app/wide_string.h"
#include "comms/context_help_gump.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/gump_manager.h"
#include "gump/rich_text_gump.h"
#include "gumps/character/menubar_gump.h"
#include "net/message_reader.h"

namespace {

// Ordered by topic number, which is also the order of the index page and the order in which a
// search visits the topics.
std::map<int32_t, HelpTopic> g_topics;
// Holds a number at most once, because PushHelpHistory removes the old place before adding the new
// one.
std::deque<int32_t> g_recent;
// The front entry is the one BuildCurrentHelpPage builds from. Unlike the recent list, it may hold
// the same page several times.
std::deque<HelpHistoryEntry> g_history;
// Replaced by each search with a non-null query, including the search that runs again when a
// search entry's page is rebuilt.
std::vector<int32_t> g_results;

// A piece of the file holds at most 511 characters; a longer line is skipped whole.
constexpr size_t kPieceLimit = 510;
constexpr uint32_t kRelatedLinkCliloc = 3010007;
constexpr uint32_t kNoResultsCliloc = 3010011;

// Each byte becomes one UTF-16 unit, which is right for ASCII; Decimal passes digits and perhaps a
// minus sign.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Decimal(int32_t value) { return Widen(std::to_string(value)); }

enum class LetterCase { kAsIs, kUpper, kLower };

std::u16string ClilocIn(int32_t number, LetterCase letters)
{
    CWideString text;
    GetClilocString(text, static_cast<uint32_t>(number));
    if (letters == LetterCase::kUpper)
        text.ToUpper();
    else if (letters == LetterCase::kLower)
        text.ToLower();
    // A null buffer has to be caught here, since building a u16string from a null pointer is
    // undefined; the text then counts as empty.
    const char16_t* buffer = text.GetBuffer();
    return buffer ? std::u16string(buffer) : std::u16string();
}

std::u16string Cliloc(int32_t number) { return ClilocIn(number, LetterCase::kAsIs); }
std::u16string UpperCliloc(int32_t number) { return ClilocIn(number, LetterCase::kUpper); }
std::u16string LowerCliloc(int32_t number) { return ClilocIn(number, LetterCase::kLower); }

// A decimal field as the C library reads one: leading white space, a sign, digits up to the first
// other character; 0 without digits. Values past 32 bits are held at their limit.
int32_t FieldNumber(std::string_view field)
{
    size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '-' || field[i] == '+'))
        negative = field[i++] == '-';
    int64_t value = 0;
    // The cap is 2147483648, one past INT32_MAX: the running value cannot overflow, yet a minus
    // sign can still reach INT32_MIN. For 99999999999 the value stops at 2147483648, and the clamp
    // below makes it 2147483647.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (field[i] - '0'), int64_t { INT32_MAX } + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

void ReadHelpLine(std::string_view piece)
{
    const bool hidden = !piece.empty() && piece[0] == '@';
    if (hidden)
        piece.remove_prefix(1);
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < piece.size()) {
        // A run of tabs counts as one separator, so no field is ever empty and a column left blank
        // shifts the later ones to the left. An unused column therefore has to be written as 0.
        while (at < piece.size() && piece[at] == '\t')
            ++at;
        if (at >= piece.size())
            break;
        // Without a further tab, find gives npos, and the minimum turns that into the end of the
        // piece.
        const size_t end = std::min(piece.find('\t', at), piece.size());
        fields.push_back(piece.substr(at, end - at));
        at = end;
    }
    if (fields.size() < 4)
        return;
    const int32_t number = FieldNumber(fields[0]);
    const int32_t title = FieldNumber(fields[1]);
    const int32_t keywords = FieldNumber(fields[2]);
    const int32_t body = FieldNumber(fields[3]);
    HelpTopic& topic = g_topics[number];
    // Four non-zero numbers start the topic over, while a zero among them keeps what is stored and
    // adds links only. With tabs between the fields, "12 100 101 102 13" followed by "12 0 0 0 14"
    // leaves topic 12 with the titles of the first line and the related topics 13 and 14.
    if (number != 0 && title != 0 && keywords != 0 && body != 0) {
        topic.title = title;
        topic.keywords = keywords;
        topic.body = body;
        topic.related.clear();
        topic.listed = hidden ? 0 : 1;
    }
    for (size_t i = 4; i < fields.size(); ++i)
        topic.related.push_back(FieldNumber(fields[i]));
}

// "   <A HREF="?n">title</A>" or, for a topic with related topics, "<A HREF="?RelatedTopicsn">[+]</A> "
// before the link; then "<BR>".
void AppendListEntry(std::u16string& out, int32_t number, const HelpTopic& topic)
{
    const std::u16string n = Decimal(number);
    if (topic.related.empty())
        out += u"   ";
    else
        out += u"<A HREF=\"?RelatedTopics" + n + u"\">[+]</A> ";
    out += u"<A HREF=\"?" + n + u"\">" + Cliloc(topic.title) + u"</A><BR>";
}

void AppendPlainLink(std::u16string& out, int32_t number, const std::u16string& title)
{
    out += u"<A HREF=\"?" + Decimal(number) + u"\">" + title + u"</A><BR>";
}

// A flashArt of 0 means no flashing. Turning it on takes the hover art, or the button's own art
// when there is none; if both are 0, -1 is stored so that the value still differs from off.
void SetHelpButtonFlash(bool on)
{
    CTextButtonGump* button = GetMenubarHelpButton();
    if (!button || !IsValidGump(button))
        return;
    button->flashArt = on ? (button->hoverArt ? button->hoverArt : button->artId) : 0;
    if (button->flashArt == 0 && on)
        button->flashArt = -1;
}

} // namespace

const std::map<int32_t, HelpTopic>& GetHelpTopics() { return g_topics; }
const std::deque<int32_t>& GetRecentHelpTopics() { return g_recent; }
const std::deque<HelpHistoryEntry>& GetHelpHistory() { return g_history; }
const std::vector<int32_t>& GetHelpSearchResults() { return g_results; }

void LoadHelpIndex()
{
    ReadHelpIndexFile();
    PushHelpHistory(HelpHistoryEntry::kIndex, 0, u"");
}

void ReadHelpIndexFile()
{
    // Opened as binary so that the line ends arrive unchanged; ReadHelpIndexText deals with each
    // form itself.
    FILE* file = FileManager::Open("helpindx.dat", "rb");
    if (!file)
        return;
    std::string text;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, got);
    FileManager::Close(file);
    ReadHelpIndexText(text);
}

void ReadHelpIndexText(std::string_view text)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        // True when the text ends without a line end. Such a line has no newline to count, so it
        // may hold 510 characters where the others may hold 509.
        const bool lastLine = end == std::string_view::npos;
        if (lastLine)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        // Line ends arrive as one newline whatever the file holds (CR, LF, CR LF).
        at = end;
        if (at < text.size() && text[at] == '\r')
            ++at;
        if (at < text.size() && text[at] == '\n' && (at == end || text[at - 1] == '\r' || at == end))
            ++at;
        // A line of more than 510 characters (its newline counted) is skipped whole: a tail of it read
        // as a line of its own could define a topic nobody wrote.
        if (line.size() + (lastLine ? 0 : 1) > kPieceLimit)
            continue;
        // The mark counts in the first column only; a "#" further along belongs to its field.
        if (!line.empty() && line[0] == '#')
            continue;
        ReadHelpLine(line);
    }
}

void PushHelpHistory(int32_t kind, int32_t value, std::u16string_view text)
{
    if (kind == HelpHistoryEntry::kTopic) {
        // Removing the number before testing the limit means that showing a listed topic again
        // pushes no other one out: 16 entries become 15, then 16 again. A new number drops the
        // oldest.
        g_recent.erase(std::remove(g_recent.begin(), g_recent.end(), value), g_recent.end());
        if (g_recent.size() >= kHelpRecentLimit)
            g_recent.pop_back();
        g_recent.push_front(value);
    }
    if (g_history.size() >= kHelpHistoryLimit)
        g_history.pop_back();
    g_history.push_front(HelpHistoryEntry { kind, value, std::u16string(text) });
}

void BuildHelpIndexPage(std::u16string& out)
{
    out.clear();
    for (const auto& [number, topic] : g_topics)
        if (topic.listed)
            AppendListEntry(out, number, topic);
}

// An unknown number gives an empty page, which ShowHelpTopic takes as a reason to leave the
// window's text alone.
void BuildHelpTopicPage(int32_t number, std::u16string& out)
{
    out.clear();
    const auto found = g_topics.find(number);
    if (found == g_topics.end())
        return;
    const HelpTopic& topic = found->second;
    out += u"<U>" + UpperCliloc(topic.title) + u"</U>";
    if (!topic.related.empty())
        out += u" <A HREF=\"?RelatedTopics" + Decimal(number) + u"\">" + Cliloc(kRelatedLinkCliloc) + u"</A>";
    out += u"<BR>";
    out += Cliloc(topic.body);
}

void BuildRelatedTopicsPage(int32_t number, std::u16string& out)
{
    out.clear();
    const auto found = g_topics.find(number);
    if (found == g_topics.end())
        return;
    // The topic itself comes first, in capitals, as the way back from its related topics.
    AppendPlainLink(out, number, UpperCliloc(found->second.title));
    // One level only: a related topic's own related topics are a link away, so loops in the file
    // cost nothing here.
    for (int32_t related : found->second.related)
        if (const auto other = g_topics.find(related); other != g_topics.end())
            AppendListEntry(out, related, other->second);
}

void BuildRecentTopicsPage(std::u16string& out)
{
    out.clear();
    // ShowHelpTopic records numbers without looking them up, so a number the table lacks can be in
    // the list; it is passed over here.
    for (int32_t number : g_recent)
        if (const auto found = g_topics.find(number); found != g_topics.end())
            AppendPlainLink(out, number, Cliloc(found->second.title));
}

void BuildSearchResultsPage(std::u16string& out)
{
    out.clear();
    if (g_results.empty()) {
        out = Cliloc(kNoResultsCliloc);
        return;
    }
    for (int32_t number : g_results)
        if (const auto found = g_topics.find(number); found != g_topics.end())
            AppendPlainLink(out, number, Cliloc(found->second.title));
}

int SearchHelpTopics(const char16_t* query)
{
    // This test comes before the clear, so that a null query leaves the earlier results standing.
    if (!query)
        return 0;
    g_results.clear();
    std::u16string lowered(query);
    for (char16_t& c : lowered)
        c = WideToLower(c);
    std::vector<std::u16string> words;
    size_t at = 0;
    while (at < lowered.size()) {
        const size_t end = std::min(lowered.find_first_of(u"\t ", at), lowered.size());
        // Two separators in a row, or one at either end, would give an empty word, and an empty
        // word is found in every text.
        if (end > at)
            words.push_back(lowered.substr(at, end - at));
        at = end + 1;
    }
    // Words are the outer loop, so the results are grouped by word. If "gold" occurs in topic 9
    // and "ship" in topics 5 and 9, the query "gold ship" gives 9, then 5. A query of blanks has
    // no words and finds nothing.
    for (const std::u16string& word : words)
        for (const auto& [number, topic] : g_topics) {
            // Both sides are in lower case and a match may lie inside a longer word, so "ship"
            // also finds "shipyard". The body text is fetched only when title and keywords both
            // fail.
            const bool found = LowerCliloc(topic.title).find(word) != std::u16string::npos
                || LowerCliloc(topic.keywords).find(word) != std::u16string::npos
                || LowerCliloc(topic.body).find(word) != std::u16string::npos;
            if (found && std::find(g_results.begin(), g_results.end(), number) == g_results.end())
                g_results.push_back(number);
        }
    return static_cast<int>(g_results.size());
}

void BuildHelpPage(const HelpHistoryEntry& entry, std::u16string& out)
{
    switch (entry.kind) {
    case HelpHistoryEntry::kIndex:
        BuildHelpIndexPage(out);
        break;
    case HelpHistoryEntry::kTopic:
        BuildHelpTopicPage(entry.value, out);
        break;
    case HelpHistoryEntry::kRelated:
        BuildRelatedTopicsPage(entry.value, out);
        break;
    case HelpHistoryEntry::kSearch:
        if (!entry.text.empty()) {
            SearchHelpTopics(entry.text.c_str());
            BuildSearchResultsPage(out);
        }
        break;
    // An unknown kind leaves the caller's string as it was, like a search entry without text.
    default:
        break;
    }
}

void BuildCurrentHelpPage(std::u16string& out)
{
    if (g_history.empty()) {
        BuildHelpIndexPage(out);
        return;
    }
    // A copy: building a search page does not change the history, but the entry is read whole first.
    const HelpHistoryEntry newest = g_history.front();
    BuildHelpPage(newest, out);
}

void ShowPreviousHelpPage(std::u16string& out)
{
    if (g_history.size() < 2) {
        BuildHelpIndexPage(out);
        return;
    }
    // Only the history steps back; the recent list keeps the topic. Nothing is pushed, so repeated
    // calls walk further back until one entry is left.
    g_history.pop_front();
    BuildCurrentHelpPage(out);
}

void StopHelpButtonFlash() { SetHelpButtonFlash(false); }

void ShowHelpTopic(int32_t topic, int create)
{
    if (topic == 0)
        return;
    // Recorded before the window is looked for: the page below is built from this entry, and
    // without a window it is what the player will find later.
    PushHelpHistory(HelpHistoryEntry::kTopic, topic, u"");
    std::u16string page;
    BuildCurrentHelpPage(page);
    CContextHelpGump* window = GetContextHelpGump();
    if (!window) {
        if (!create) {
            // The topic waits in the history until the player opens help.
            SetHelpButtonFlash(true);
            return;
        }
        window = new CContextHelpGump;
    }
    // An empty page, as for an unknown topic, does not wipe the text on display, though the window
    // is still brought to the front.
    if (!page.empty() && window->PageView())
        window->PageView()->SetText(page, 1);
    window->KeepOnScreen();
    window->BringToFront(0);
}

// kind byte: 1 show a topic (u32 topic, byte force), 2 stop the button's flashing, 3 place the window
// (byte 1 to 9 as on a numeric keypad), 4 lock its position (byte), 5 lock it against closing (byte).
// A field past the message's end reads as 0.
void HandleHelpCommand(CMessageReader& reader)
{
    const uint8_t kind = reader.Byte();
    switch (kind) {
    case 1: {
        // The topic has to be read before the force byte, since each read moves the reader on.
        const int32_t topic = static_cast<int32_t>(reader.UInt32());
        const uint8_t force = reader.Byte();
        ShowHelpTopic(topic, force != 0 ? 1 : 0);
        return;
    }
    case 2:
        StopHelpButtonFlash();
        return;
    case 3:
    case 4:
    case 5:
        break;
    default:
        return;
    }
    // Kinds 3 to 5 share one layout, a single byte, and need an open window; without one the
    // command is dropped and not kept for later.
    const uint8_t value = reader.Byte();
    CContextHelpGump* window = GetContextHelpGump();
    if (!window)
        return;
    if (kind == 3) {
        if (value >= 1 && value <= 9) {
            int screenWidth = 0, screenHeight = 0;
            GetGumpScreenSize(screenWidth, screenHeight);
            // Counting from 0 splits the value into a column and a row. For 6, 5 % 3 is 2 and 5 /
            // 3 is 1, so the window goes to the right edge at middle height.
            const int column = (value - 1) % 3;
            const int row = (value - 1) / 3;
            const int xs[]
                = { 0, (screenWidth - CContextHelpGump::kWidth) / 2, screenWidth - CContextHelpGump::kWidth };
            const int ys[]
                = { 0, (screenHeight - CContextHelpGump::kHeight) / 2, screenHeight - CContextHelpGump::kHeight };
            window->x = xs[column];
            window->y = ys[row];
        }
        // Also reached with a value outside 1 to 9, which leaves the position to KeepOnScreen but
        // still raises the window.
        window->KeepOnScreen();
        window->BringToFront(0);
    } else if (kind == 4) {
        // The byte says locked while the field says movable, hence the reversal.
        window->movable = value != 0 ? 0 : 1;
    } else {
        window->closeLock = value != 0 ? 1 : 0;
    }
}

void ResetHelpForTest()
{
    g_topics.clear();
    g_recent.clear();
    g_history.clear();
    g_results.clear();
}
