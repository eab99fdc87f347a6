#include "comms/translation_link.h"

#include <cstring>

namespace {
std::string g_speechLanguage;
std::string g_sourceLanguage;
} // namespace

void StartTranslationLink()
{
    // FIXME: the link to the local translation server is not built yet; until then it stays disabled.
}

void StopTranslationLink() { g_speechLanguage.clear(); }

void SetSpeechLanguage(const char* code) { g_speechLanguage = code ? std::string(code).substr(0, 3) : std::string(); }

const std::string& GetSpeechLanguage() { return g_speechLanguage; }

bool SetSpeechSourceLanguage(const char* language)
{
    if (!language || !language[0])
        return false;
    const std::string source = std::string(language).substr(0, 3);
    if (g_speechLanguage.size() >= 2 && source.compare(0, 2, g_speechLanguage, 0, 2) == 0)
        return false;
    g_sourceLanguage = source;
    return true;
}

int TranslateText(const char*, const char16_t*, TranslationCallback, void*, uint32_t)
{
    // FIXME: requests go out once the translation link is built; while it is not connected none leaves.
    return -1;
}
