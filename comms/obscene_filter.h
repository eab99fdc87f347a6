#pragma once
// The obscene-word replacement applied to texts shown to the player (the word list is loaded by the chat side).

#include <string>
#include <vector>

// Overwrites every listed word found in text (without regard to ASCII case) with punctuation, one character per
// character, chosen by the character's value modulo 7 from "!@#$%&*".
void ReplaceObsceneWords(std::u16string& text);
// The word list; empty until one is loaded.
void SetObsceneWords(std::vector<std::u16string> words);
