#include "app/utilities.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/text_utf.h"
#include "platform/exit_handlers.h"
#include "platform/message_box.h"

namespace {
std::unique_ptr<CObjectRegistry> g_registry;
uint32_t g_frameMilliseconds = 0;
uint32_t g_frameSeconds = 0;
}

void CObjectRegistry::OnObjectCreated(const void* object) { live_.insert(object); }
void CObjectRegistry::OnObjectDestroyed(const void* object) { live_.erase(object); }
bool CObjectRegistry::IsLive(const void* object) const { return live_.count(object) != 0; }

CObjectRegistry* GetObjectRegistry() { return g_registry.get(); }
void CreateObjectRegistry()
{
    if (!g_registry)
        g_registry = std::make_unique<CObjectRegistry>();
}
void DestroyObjectRegistry() { g_registry.reset(); }

void RegisterLiveObject(const void* object)
{
    if (g_registry)
        g_registry->OnObjectCreated(object);
}

void UnregisterLiveObject(const void* object)
{
    if (g_registry)
        g_registry->OnObjectDestroyed(object);
}

bool IsValidPointer(const void* pointer) { return pointer != nullptr && pointer != kFreedMemoryFill; }

bool IsValidObject(const void* pointer, uint32_t guardWord, const char* /*sourceFile*/, int /*sourceLine*/)
{
    if (!IsValidPointer(pointer) || guardWord != kLivenessGuard)
        return false;
    return !g_registry || g_registry->IsLive(pointer);
}

void* MemAlloc(size_t size) { return std::malloc(size); }

void MemFree(void* pointer)
{
    if (IsValidPointer(pointer))
        std::free(pointer);
}

uint32_t GetFrameMilliseconds() { return g_frameMilliseconds; }
uint32_t GetFrameSeconds() { return g_frameSeconds; }

void SetFrameClocks(uint32_t milliseconds, uint32_t seconds)
{
    g_frameMilliseconds = milliseconds;
    g_frameSeconds = seconds;
}

const char* GetClientVersionString()
{
    static char buffer[40];
    static bool formatted = false;
    if (!formatted) {
        std::snprintf(buffer, sizeof buffer, "%d.%d.%d%s", 5, 0, 2, "d");
        formatted = true;
    }
    return buffer;
}

void ShowMessageBoxAndExit(const char* text, const char* caption, int exitFlag)
{
    platform::ShowPlainMessageBox(text ? text : "", caption ? caption : "");
    if (exitFlag != 0)
        platform::ExitProcess(1);
}

void ShowWideMessageBoxAndExit(std::u16string_view text, std::u16string_view caption, int exitFlag)
{
    platform::ShowPlainMessageBox(Utf16ToUtf8(text), Utf16ToUtf8(caption));
    if (exitFlag != 0)
        platform::ExitProcess(1);
}
