#pragma once
// The obscenity filter: masks the words of the player's obscene-word list (app/word_lists.h) in
// text that others wrote. Every character of a matched word becomes one of "!@#$%&*", chosen by
// the character's own code modulo 7, so a masked word keeps its length.

// Masks, in the terminated UTF-16 text, every occurrence of every listed word, found without
// regard to case. Null does nothing.
void FilterObsceneWords(char16_t* text);
// The same for a terminated 8-bit text: each byte is taken as the code unit of the same value.
void FilterObsceneWordsA(char* text);
// The form for incoming Unicode speech: a first pass over an 8-bit copy in which every unit of
// 128 and above stands as a blank (so words between such characters are found), then the plain
// pass over the text itself (so words that contain them are found). Null does nothing.
void FilterObscenityInWideText(char16_t* text);
