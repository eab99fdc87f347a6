/*
 * Both calls only report themselves to TraceHook; no style or font is kept.
 */
#include "render/unicode_text_stand_in.h"

#include <string>

#include "app/hook_trace.h"

void ResetUnicodeTextStyle() { TraceHook("ResetUnicodeTextStyle"); }
void SelectUnicodeFont(int font) { TraceHook("SelectUnicodeFont " + std::to_string(font)); }
