#pragma once
// The known languages (langcode.iff plus built-in English), the player's language, and the start-up that loads the
// cliloc files, the language string tables and the wide skill names.

#include <cstdint>
#include <string>

#include "app/wide_string.h"

struct LanguageInfo {
    char code[4] = {}; // three lower-case letters and a NUL
    uint8_t charset = 0; // '?' in the file is stored as 0
    std::string name;
    std::string region;
};

// Builds the language list, selects the language and loads the localised texts; a second call does nothing.
void InitLanguage();
// Frees every cliloc text, string table and language entry, and stops the translation link.
void ShutdownLanguage();
// Starts the translation link and tells it the current language.
void InitTranslationLanguage();

// Reads language\langcode.iff (or langcode.iff) and adds its CODE entries in front of the list.
void LoadLanguageCodes();
// Parses a langcode.iff already in memory; returns the number of entries added.
int LoadLanguageCodesFromBytes(const uint8_t* data, size_t size);
// Selects the language whose code equals the first three characters of code; an empty code asks the system.
// A code no entry has selects "enu".
void SelectLanguage(const char* code);
// The system language as a three-letter code from LC_ALL, LC_MESSAGES or LANG; "def" when none is known.
std::string GetSystemLanguageCode();

const LanguageInfo* GetCurrentLanguage();
const char* GetLanguageCode();
const char* GetDefaultLanguageCode();
const char* GetLanguageName();
// With null: the current language's charset (0 when there is none); with a code: that entry's charset,
// else the built-in entry's.
uint8_t GetLanguageCharset(const char* code);
// 0 ENU, 1 KOR, 2 JPN, 3 DEU, 4 FRA, 5 ESP; any other code gives 0.
int GetLanguageIndex();
void UpdateLanguageIndex();

// Wide skill names from cliloc 1044060 + i, cut to 79 units; empty for an index outside 0..54.
constexpr int kWideSkillNameCount = 55;
const CWideString& GetWideSkillName(int index);
