#pragma once
// The translation link as the language start-up and the speech display see it: started once, told
// the player's language, asked for translations, stopped at exit.

#include <cstdint>
#include <string>

class CWorldObject;

// Starts the link when it is enabled in the settings; it is off until the chat side provides it.
void StartTranslationLink();
void StopTranslationLink();
// The language code sent in outgoing speech and used as the translation target.
void SetSpeechLanguage(const char* code);
const std::string& GetSpeechLanguage();

// Names the language of the next text to translate. False for an empty language and for one whose
// first two letters are the player's own: such a text needs no translation.
bool SetSpeechSourceLanguage(const char* language);
// The answer: (user data, serial, speaker's name or null, translated text).
using TranslationCallback = void (*)(void* userData, uint32_t serial, const char* name, const char16_t* text);
// Queues a translation request; -1 when nothing was queued (no link), and the text stays as it came.
int TranslateText(
    const char* name, const char16_t* text, TranslationCallback callback, void* userData, uint32_t serial);
