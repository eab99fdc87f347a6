/*
 * Keeps journal lines in memory as a doubly linked list and, when the options ask for it, appends
 * them to a file. AddJournalLine and AddJournalLineA run the whole path: link an entry, write the
 * file, then tell the views. The Append and Write functions are the single steps and do not look
 * at the suspended flag. The speaker's prefix is set separately and used up by the next
 * TakeJournalPrefixedLine. The file opens with the first line to be saved and stays open until
 * CloseJournalFile.
 */
#include "comms/journal.h"

#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/wide_chars.h"
#include "platform/path_resolve.h"
#include "render/ascii_fonts.h"
#include "render/unicode_fonts.h"

namespace {

constexpr int kJournalAsciiFont = 9;

// The two ends are both null when the list is empty and both set otherwise; DropOldestEntry and
// LinkNewest keep it so.
JournalEntry* g_oldest = nullptr;
JournalEntry* g_newest = nullptr;
int g_count = 0;
bool g_suspended = false;
FILE* g_file = nullptr;
JournalPrefix g_prefix;

// Texts end at their first NUL, as the journal keeps terminated copies.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }
std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

void DropOldestEntry()
{
    JournalEntry* oldest = g_oldest;
    if (!oldest)
        return;
    // Has to come before the unlinking and the delete, while the entry and its newer neighbour can
    // still be reached.
    MoveJournalViewsOffEntry(oldest);
    g_oldest = oldest->newer;
    if (g_oldest)
        g_oldest->older = nullptr;
    else
        g_newest = nullptr;
    delete oldest;
    --g_count;
}

void LinkNewest(JournalEntry* entry)
{
    entry->older = g_newest;
    if (g_newest)
        g_newest->newer = entry;
    else
        g_oldest = entry;
    g_newest = entry;
    ++g_count;
}

FILE* JournalFile()
{
    // The options are read for each line, so switching saving off takes effect at once. A changed
    // file name waits until CloseJournalFile, as an open file is used again.
    const ConfigOptions& options = GetOptions();
    if (!options.saveJournal || options.journalSaveFile.empty())
        return nullptr;
    // Appending only: the lines of earlier sessions are never rewritten.
    if (!g_file) {
        // The journal holds private tells: a new file is readable by the player alone.
        const std::string path = platform::ResolvePathNoCase(options.journalSaveFile);
        // The file is created here first because the mode counts only at creation; the open below
        // then finds it already there. A file that existed before keeps its own permissions.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        g_file = FileManager::OpenPath(options.journalSaveFile.c_str(), "a+");
    }
    return g_file;
}

void WriteUnits(FILE* file, std::u16string_view units)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(2 * units.size() + 4);
    // Low byte first, whatever the machine's byte order: "A" is written as 41 00, and the line end
    // as 0A 00 0D 00.
    auto put = [&](char16_t unit) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (char16_t unit : units)
        put(unit);
    // Line feed before carriage return, in this order, as the file has always had it.
    put(u'\n');
    put(u'\r');
    FileManager::Write(bytes.data(), 1, bytes.size(), file);
    // Each line reaches the disk as it is said, so a crash loses none of them.
    std::fflush(file);
}

void WriteNarrow(FILE* file, std::string_view text)
{
    std::string line(text);
    line.push_back('\n');
    FileManager::Write(line.data(), 1, line.size(), file);
    std::fflush(file);
}

} // namespace

void JournalStartup()
{
    JournalShutdown();
    g_prefix = JournalPrefix {};
}

// Frees the entries only; the file, the prefix and the suspended flag stay as they are.
void JournalShutdown()
{
    while (g_oldest) {
        JournalEntry* next = g_oldest->newer;
        delete g_oldest;
        g_oldest = next;
    }
    g_newest = nullptr;
    g_count = 0;
}

void AddJournalLine(std::u16string_view text, int hue)
{
    // While suspended, a line is lost to the list, the file and the views alike; it is not held
    // back for later.
    if (g_suspended)
        return;
    text = UpToNul(text);
    AppendJournalEntry(text, hue);
    WriteJournalFile(text);
    // Told last, so that the views find the new entry already linked.
    RelayJournalViews();
}

void AddJournalLineA(std::string_view text, int hue)
{
    if (g_suspended)
        return;
    text = UpToNul(text);
    AppendJournalEntryA(text, hue);
    WriteJournalFileA(text);
    RelayJournalViews();
}

void AppendJournalEntry(std::u16string_view text, int hue)
{
    // Room is made before linking, so the count does not pass the capacity.
    if (g_count >= kJournalCapacity)
        DropOldestEntry();
    auto* entry = new JournalEntry;
    entry->wideText.assign(UpToNul(text));
    int width = 0;
    MeasureUnicodeText(entry->wideText, width, entry->lineHeight, entry->ascent);
    entry->wide = 1;
    entry->hue = hue;
    LinkNewest(entry);
}

void AppendJournalEntryA(std::string_view text, int hue)
{
    if (g_count >= kJournalCapacity)
        DropOldestEntry();
    auto* entry = new JournalEntry;
    entry->text.assign(UpToNul(text));
    int width = 0;
    MeasureAsciiText(kJournalAsciiFont, entry->text, width, entry->lineHeight, entry->ascent);
    entry->wide = 0;
    entry->hue = hue;
    LinkNewest(entry);
}

void WriteJournalFile(std::u16string_view text)
{
    FILE* file = JournalFile();
    if (!file)
        return;
    text = UpToNul(text);
    if (GetOptions().journalSaveUnicode) {
        WriteUnits(file, text);
        return;
    }
    // Only the units below 128 have an 8-bit form that means the same.
    std::string narrow;
    // Other units are left out without a mark in their place: "café" is saved as "caf".
    for (char16_t unit : text)
        if (unit < 0x80)
            narrow.push_back(static_cast<char>(unit));
    WriteNarrow(file, narrow);
}

void WriteJournalFileA(std::string_view text)
{
    FILE* file = JournalFile();
    if (!file)
        return;
    text = UpToNul(text);
    if (GetOptions().journalSaveUnicode) {
        WriteUnits(file, WidenBytes(text));
        return;
    }
    WriteNarrow(file, text);
}

void CloseJournalFile()
{
    if (g_file)
        FileManager::Close(g_file);
    g_file = nullptr;
}

const JournalEntry* GetOldestJournalEntry() { return g_oldest; }
const JournalEntry* GetNewestJournalEntry() { return g_newest; }
int GetJournalEntryCount() { return g_count; }

// Handed out by reference, so callers switch the flag by assigning to it.
bool& JournalSuspended() { return g_suspended; }

JournalPrefix& GetJournalPrefix() { return g_prefix; }

void SetJournalPrefix(int mode, std::string_view speakerName)
{
    g_prefix.mode = mode;
    speakerName = UpToNul(speakerName);
    g_prefix.speakerName.assign(speakerName.substr(0, kJournalSpeakerNameChars));
}

// The prefix serves one line. With the speaker "Ann" set, "hi" becomes "Ann: hi", and the next
// line has no name unless the prefix is set again.
std::string TakeJournalPrefixedLine(std::string_view text)
{
    std::string line;
    if (g_prefix.mode == kJournalPrefixSpeaker)
        line = g_prefix.speakerName + ": ";
    else if (g_prefix.mode == kJournalPrefixYouSee)
        line = "You see: ";
    line.append(UpToNul(text));
    g_prefix = JournalPrefix {};
    return line;
}

std::u16string TakeJournalPrefixedLine(std::u16string_view text)
{
    std::u16string line;
    if (g_prefix.mode == kJournalPrefixSpeaker) {
        line = WidenBytes(g_prefix.speakerName) + u": ";
    } else if (g_prefix.mode == kJournalPrefixYouSee) {
        line = u"You see: ";
    }
    line.append(UpToNul(text));
    g_prefix = JournalPrefix {};
    return line;
}
