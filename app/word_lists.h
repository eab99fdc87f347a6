#pragma once
// The obscene-word list (vhobscene.lst) and the ignore list (ignore.lst). Both files can come
// from the server (server-stored settings), so every slot is filled by a bounded copy and is
// always terminated.
//
// vhobscene.lst: each word's UTF-16 little-endian units with a fixed shift added, then the
// shifted line feed. ignore.lst: 34-byte entries {30-byte NUL-terminated name, u32 serial LE}.

#include <cstdint>
#include <string>
#include <string_view>

constexpr int kMaxObsceneWords = 120;
constexpr int kObsceneWordUnits = 30; // 29 characters and the terminator
constexpr int kMaxIgnoreEntries = 20;
constexpr int kIgnoreNameBytes = 30; // 29 bytes and the terminator
constexpr size_t kIgnoreEntryBytes = kIgnoreNameBytes + 4;
// Added to every unit of vhobscene.lst, so the file is not plain text.
constexpr char16_t kObsceneWordShift = 0x1F;

struct IgnoreEntry {
    char name[kIgnoreNameBytes];
    uint32_t serial;
};

// Slots are numbered from 1; slot 0 is never used.
struct WordLists {
    char16_t obsceneWords[kMaxObsceneWords + 1][kObsceneWordUnits];
    int obsceneCount;
    IgnoreEntry ignore[kMaxIgnoreEntries + 1];
    int ignoreCount;
};
WordLists& GetWordLists();

// Empties both lists, then reads both files; a missing file leaves its list empty.
void LoadWordLists();
// 0 writes vhobscene.lst, 1 writes ignore.lst. False when the file could not be written.
bool SaveWordList(int which);
bool IsSerialIgnored(uint32_t serial);

// Appends a word or an entry (cut to its slot); false when the list is full.
bool AddObsceneWord(std::u16string_view word);
bool AddIgnoreEntry(std::string_view name, uint32_t serial);

// The lists from and to file images (the loaders' and writers' cores).
void ParseObsceneWordList(std::string_view bytes);
void ParseIgnoreList(std::string_view bytes);
std::string FormatObsceneWordList();
std::string FormatIgnoreList();
