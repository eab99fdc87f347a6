#pragma once
// The help system's topics and pages. Start-up reads the topic list from "helpindx.dat": each topic
// names a title, a keyword text and a body by cliloc number, may be hidden from the index, and lists
// related topics. Pages are built on demand as markup for the rich-text view (links between pages
// are addresses that begin with "?") and shown in the Context Help window (context_help_gump.h). The
// module keeps the recently shown topics and a history of shown pages, searches the topics, and
// answers the server's help command (message 0xBF sub-command 0x17). Main thread only.
//
// helpindx.dat: text lines; "#" starts a comment, "@" a hidden topic. Fields are separated by tabs:
// topic number, title, keywords and body clilocs, then related topic numbers. A line whose first four
// fields are all non-zero defines the topic anew; any line with a fourth field appends its further
// fields to the related topics of the topic its first field names.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CMessageReader;

struct HelpTopic {
    int32_t title = 0;
    int32_t keywords = 0;
    int32_t body = 0;
    uint8_t listed = 1;
    std::vector<int32_t> related;
};

struct HelpHistoryEntry {
    enum Kind : int32_t { kIndex = 0, kTopic = 1, kRelated = 2, kSearch = 3 };
    int32_t kind = kIndex;
    int32_t value = 0;
    std::u16string text;
};

// The recent list holds at most 16 numbers, the history at most 31 entries.
inline constexpr size_t kHelpRecentLimit = 16;
inline constexpr size_t kHelpHistoryLimit = 31;

const std::map<int32_t, HelpTopic>& GetHelpTopics();
// Newest first.
const std::deque<int32_t>& GetRecentHelpTopics();
const std::deque<HelpHistoryEntry>& GetHelpHistory();
const std::vector<int32_t>& GetHelpSearchResults();

// Start-up: reads the topic list, then starts the history with the index page.
void LoadHelpIndex();
// Fills the topic table from "helpindx.dat" (a missing file leaves it empty).
void ReadHelpIndexFile();
// The same from the file's text (tests, and the reader above).
void ReadHelpIndexText(std::string_view text);
// Kind 1 also moves the topic to the front of the recent list.
void PushHelpHistory(int32_t kind, int32_t value, std::u16string_view text);

void BuildHelpIndexPage(std::u16string& out);
void BuildHelpTopicPage(int32_t topic, std::u16string& out);
void BuildRelatedTopicsPage(int32_t topic, std::u16string& out);
void BuildRecentTopicsPage(std::u16string& out);
void BuildSearchResultsPage(std::u16string& out);
// The page of a history entry (a search entry runs its search first; an empty search text leaves
// `out` as it was).
void BuildHelpPage(const HelpHistoryEntry& entry, std::u16string& out);
// The page of the newest history entry, or the index page when the history is empty.
void BuildCurrentHelpPage(std::u16string& out);
// The back button: drops the newest entry when two or more are held and builds the page of the
// new newest; otherwise the index page, the history left alone.
void ShowPreviousHelpPage(std::u16string& out);
// The topics in which any word of the query occurs (title, then keywords, then body), in the order
// they first matched; the number found. A null query answers 0 and keeps the last results.
int SearchHelpTopics(const char16_t* query);

// The one way for any window to show a help topic: the topic's page in the Context Help window
// (created when `create` is set); without a window and without `create` the menu bar's help button
// flashes and the topic waits in the history.
void ShowHelpTopic(int32_t topic, int create);
// Stops the menu bar's help button flashing.
void StopHelpButtonFlash();
// Message 0xBF sub-command 0x17, the reader just after the sub-command number.
void HandleHelpCommand(CMessageReader& reader);

// ---- For tests ----
void ResetHelpForTest();
