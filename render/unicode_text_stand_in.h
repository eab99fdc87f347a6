#pragma once
// The least of the Unicode text style that the login steps call before the Unicode fonts are
// built. The Unicode fonts replace this file with the same names.

// The Unicode text style back to its defaults, and the Unicode font selection.
void ResetUnicodeTextStyle();
void SelectUnicodeFont(int font);
