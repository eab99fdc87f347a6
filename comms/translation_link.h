#pragma once
// The translation link as the language start-up sees it: started once, told the player's language, stopped at exit.

#include <string>

// Starts the link when it is enabled in the settings; it is off until the chat side provides it.
void StartTranslationLink();
void StopTranslationLink();
// The language code sent in outgoing speech and used as the translation target.
void SetSpeechLanguage(const char* code);
const std::string& GetSpeechLanguage();
