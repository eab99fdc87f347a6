#include "comms/gm_chat_gump.h"

// FIXME: the window itself comes in the next commit; until then no GM chat window opens.

namespace {
CGmChatGump* g_gmChat = nullptr;
GmChatPlacement g_kept;
} // namespace

CGmChatGump* GetGmChatGump() { return g_gmChat; }
void OpenGmChatGump() { }
GmChatPlacement& GmChatKeptPlacement() { return g_kept; }
void CGmChatGump::AddTypedLine(const char16_t*, int, int, int, const char*) { }
