#pragma once
// The obscene-word replacement applied to texts shown to the player (the word list is loaded by the chat side).

#include <string>
#include <vector>

// Overwrites, in the terminated text, every listed word found without regard to case with punctuation, one
// character per character, chosen by the character's value modulo 7 from "!@#$%&*". Null does nothing.
void ReplaceObsceneWords(char16_t* text);
// The word list; empty until one is loaded.
void SetObsceneWords(std::vector<std::u16string> words);
