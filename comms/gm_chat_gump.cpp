#include "comms/gm_chat_gump.h"

// FIXME: the window itself comes in the next commit; until then no GM chat window opens.

namespace {
CGmChatGump* g_gmChat = nullptr;
} // namespace

CGmChatGump* GetGmChatGump() { return g_gmChat; }
void OpenGmChatGump() { }
void CGmChatGump::AddTypedLine(const char16_t*, int, int, int, const char*) { }
