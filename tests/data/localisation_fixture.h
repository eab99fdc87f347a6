/*
 * Replaces two outside sources of the language code, the file reader and the reader of the user's
 * setting, with functions that answer from the test. Files are kept under normalised names, and a
 * second map counts the requests for each. Both functions and the language state are global, so
 * SetUp and TearDown reset them around each test.
 */
#pragma once
// A test fixture serving install-folder files from memory and leaving no language state behind.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/report.h"
#include "app/wide_string.h"
#include "data/language.h"
#include "data/localisation_io.h"

// The text of a string for comparisons; a missing string reads as "<null>".
inline std::u16string Text(const CWideString* s)
{
    if (!s)
        return u"<null>";
    return s->GetBuffer() ? std::u16string(s->GetBuffer()) : std::u16string();
}
inline std::u16string Text(const CWideString& s) { return Text(&s); }

class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShutdownLanguage();
        ResetReportFacilityForTest();
        SetReportEcho(false);
        SetLocalisationFileReader([this](std::string_view name, std::vector<uint8_t>& out) {
            std::string key = Normalise(name);
            // Counted before the lookup, so that requests for absent files show up as well.
            ++reads[key];
            auto it = files.find(key);
            // A file without bytes counts as missing, as it does when reading from the install
            // folder.
            if (it == files.end() || it->second.empty())
                return false;
            out = it->second;
            return true;
        });
        // No setting unless a test gives one.
        SetUserLanguageSettingReader([](std::string&) { return false; });
    }
    void TearDown() override
    {
        ShutdownLanguage();
        // The installed reader points to this fixture, so it has to be removed before the fixture
        // is destroyed.
        SetLocalisationFileReader({});
        SetUserLanguageSettingReader({});
        ResetReportFacilityForTest();
    }

    void AddFile(const std::string& name, std::vector<uint8_t> bytes) { files[Normalise(name)] = std::move(bytes); }
    int Reads(const std::string& name) { return reads[Normalise(name)]; }
    void SetUserLanguage(const std::string& code)
    {
        // The code is captured by value, since the caller's string may be gone when the function
        // runs.
        SetUserLanguageSettingReader([code](std::string& out) {
            out = code;
            return true;
        });
    }

    static std::string Normalise(std::string_view name)
    {
        std::string key;
        for (char c : name)
            key.push_back(c == '\\' ? '/' : (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c);
        return key;
    }

    std::map<std::string, std::vector<uint8_t>> files;
    std::map<std::string, int> reads;
};
