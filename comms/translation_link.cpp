#include "comms/translation_link.h"

namespace {
std::string g_speechLanguage;
}

void StartTranslationLink()
{
    // FIXME: the link to the local translation server is not built yet; until then it stays disabled.
}

void StopTranslationLink() { g_speechLanguage.clear(); }

void SetSpeechLanguage(const char* code) { g_speechLanguage = code ? std::string(code).substr(0, 3) : std::string(); }

const std::string& GetSpeechLanguage() { return g_speechLanguage; }
