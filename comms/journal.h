#pragma once
// The journal: the running record of every overhead text and system message, at most 100 entries,
// oldest dropped first, each measured once when it is added; and the journal file, to which each
// line is appended while SaveJournal is on.

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kJournalCapacity = 100;

struct JournalEntry {
    // 8-bit text when `wide` is 0, UTF-16 text when it is 1.
    std::string text;
    std::u16string wideText;
    int32_t hue = 0;
    // Measured when the entry is added: one line in ASCII font 9 (8-bit) or in the Unicode font
    // selected then (UTF-16); ascent is the distance from the line's top to its baseline minus 1.
    int32_t lineHeight = 0;
    int32_t ascent = 0;
    int32_t wide = 0;
    JournalEntry* newer = nullptr;
    JournalEntry* older = nullptr;
};

// Start-up: an empty journal, the journal prefix at mode 1 with no name. JournalShutdown (its
// teardown) frees every entry.
void JournalStartup();
void JournalShutdown();

// Adds a line, writes it to the journal file and lets every journal window take it; nothing while
// the journal is suspended.
void AddJournalLine(std::u16string_view text, int hue);
void AddJournalLineA(std::string_view text, int hue);
// Adds one entry to the list, dropping the oldest first when it is full (windows that start at
// the oldest move on to the next one).
void AppendJournalEntry(std::u16string_view text, int hue);
void AppendJournalEntryA(std::string_view text, int hue);
// Appends one line to the journal file when SaveJournal is on and JournalSaveFile names one. The
// file is opened for appending at the first line and kept open; one that cannot be opened is
// tried again at the next line.
void WriteJournalFile(std::u16string_view text);
void WriteJournalFileA(std::string_view text);
// The final shut-down closes the file.
void CloseJournalFile();

// The journal windows' share: every window (and the mahjong log pane) whose first shown entry is
// the one about to be dropped moves on to the next newer one; after a new line each window re-lays
// its lines unless it is scrolled back, and redraws.
void MoveJournalViewsOffEntry(const JournalEntry* oldest);
void RelayJournalViews();

const JournalEntry* GetOldestJournalEntry();
const JournalEntry* GetNewestJournalEntry();
int GetJournalEntryCount();

// Set only around the re-creation of saved overhead texts, so they are not journaled twice.
bool& JournalSuspended();
class JournalSuspension {
public:
    JournalSuspension()
        : previous_(JournalSuspended())
    {
        JournalSuspended() = true;
    }
    ~JournalSuspension() { JournalSuspended() = previous_; }
    JournalSuspension(const JournalSuspension&) = delete;
    JournalSuspension& operator=(const JournalSuspension&) = delete;

private:
    bool previous_;
};

// The one-shot journal prefix that the speech display sets just before it creates an overhead
// text, and that every overhead text reads and resets: mode 1 no prefix, 2 the speaker's name and
// ": ", 3 "You see: ".
constexpr int kJournalPrefixNone = 1;
constexpr int kJournalPrefixSpeaker = 2;
constexpr int kJournalPrefixYouSee = 3;
constexpr size_t kJournalSpeakerNameChars = 29;
struct JournalPrefix {
    int mode = kJournalPrefixNone;
    std::string speakerName;
};
JournalPrefix& GetJournalPrefix();
// Sets the mode and the speaker's name (at most 29 characters, up to its first NUL).
void SetJournalPrefix(int mode, std::string_view speakerName);
// Builds the journal line for a text from the prefix, then resets the prefix to mode 1.
std::string TakeJournalPrefixedLine(std::string_view text);
std::u16string TakeJournalPrefixedLine(std::u16string_view text);
