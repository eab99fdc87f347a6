#pragma once
// What localisation reads from outside: install-folder files (through the file manager) and the user's language
// setting (through the settings file). One seam, so tests can serve both from memory.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads an install-folder file whole ('\' in the name is a folder separator, names match without regard to case).
// False when the file is missing, unreadable or empty.
bool ReadLocalisationFile(std::string_view name, std::vector<uint8_t>& out);
using LocalisationFileReader = std::function<bool(std::string_view name, std::vector<uint8_t>& out)>;
// Replaces the reader (tests count reads or serve bytes from memory); an empty function restores the file manager.
void SetLocalisationFileReader(LocalisationFileReader reader);

// The value of the setting "UserLanguageCodeString"; false when it is absent or empty.
bool ReadUserLanguageSetting(std::string& out);
// Replaces the settings lookup; an empty function restores the settings file.
void SetUserLanguageSettingReader(std::function<bool(std::string& out)> reader);
