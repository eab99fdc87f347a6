#pragma once
// What localisation needs from the file manager and the settings: reading an install-folder file whole, and the
// user's language setting. One seam, replaceable in tests and by the real services.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads an install-folder file whole ('\' in the name is a folder separator, names match without regard to case).
// False when the file is missing, unreadable or empty.
bool ReadLocalisationFile(std::string_view name, std::vector<uint8_t>& out);
// The folder the default reader looks in ("." until set).
void SetLocalisationRoot(const std::string& folder);
using LocalisationFileReader = std::function<bool(std::string_view name, std::vector<uint8_t>& out)>;
// Replaces the reader (tests count reads or serve bytes from memory); an empty function restores the default.
void SetLocalisationFileReader(LocalisationFileReader reader);

// The value of the setting "UserLanguageCodeString"; false when it is absent or empty.
bool ReadUserLanguageSetting(std::string& out);
void SetUserLanguageSettingReader(std::function<bool(std::string& out)> reader);
