/*
 * Tracks which gump and world-object addresses are alive, and holds the frame clocks, heap
 * wrappers and message boxes that can end the process. The registry is an open-addressed table:
 * registering finds an address's slot by linear probing, and unregistering closes the gap it
 * leaves. The free functions forward to one global registry and skip it while it does not exist,
 * so a validity test then rests on the pointer and guard word alone. No lock guards this shared
 * state.
 */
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

// The first slot an address probes. Objects lie at least 16 bytes apart, so the low bits are
// dropped before the address is spread over the table.
size_t HomeSlot(const void* object, size_t mask)
{
    // The multiplier is odd, so neighbouring 16-byte blocks get different homes: in a table of
    // 1024 slots they land 21 apart.
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
}
}

// The slot where the object's address sits, or the empty slot where its probe ends.
size_t CObjectRegistry::SlotOf(const void* object) const
{
    const size_t mask = slots_.size() - 1;
    size_t i = HomeSlot(object, mask);
    // The probe ends because at least half the slots are empty. The table must not have size zero;
    // callers check that or grow it first.
    while (slots_[i].object && slots_[i].object != object)
        i = (i + 1) & mask;
    return i;
}

void CObjectRegistry::Grow()
{
    // The old table is moved aside because SlotOf probes slots_, and each entry needs a new slot
    // under the wider mask.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot {});
    for (const Slot& slot : old)
        if (slot.object)
            slots_[SlotOf(slot.object)] = slot;
}

void CObjectRegistry::OnObjectCreated(const void* object, LiveKind kind)
{
    if (!object)
        return;
    // Growing comes before the probe, so a table of size zero gets its slots first. With 1024
    // slots the 513th object triggers it, since 513 * 2 exceeds 1024.
    if ((count_ + 1) * 2 > slots_.size())
        Grow();
    Slot& slot = slots_[SlotOf(object)];
    // An address registered twice keeps one entry, which takes the newer kind.
    if (!slot.object)
        ++count_;
    slot = { object, kind };
}

void CObjectRegistry::OnObjectDestroyed(const void* object)
{
    if (!object || slots_.empty())
        return;
    const size_t mask = slots_.size() - 1;
    size_t hole = SlotOf(object);
    if (!slots_[hole].object)
        return;
    slots_[hole] = Slot {};
    --count_;
    // Entries after the hole that probed past it move back into it, so that every probe still
    // reaches its entry before an empty slot.
    for (size_t j = (hole + 1) & mask; slots_[j].object; j = (j + 1) & mask) {
        // With the hole at 5 and j at 6, a home of 6 stays and a home of 5 moves. Across the end
        // of 1024 slots, with the hole at 1022 and j at 1, homes 1023, 0 and 1 stay.
        const size_t home = HomeSlot(slots_[j].object, mask);
        // The entry stays where it is when its home lies cyclically in (hole, j].
        const bool stays = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (stays)
            continue;
        slots_[hole] = slots_[j];
        slots_[j] = Slot {};
        hole = j;
    }
}

bool CObjectRegistry::IsLive(const void* object) const
{
    return object && !slots_.empty() && slots_[SlotOf(object)].object == object;
}

bool CObjectRegistry::IsLive(const void* object, LiveKind kind) const
{
    if (!object || slots_.empty())
        return false;
    const Slot& slot = slots_[SlotOf(object)];
    return slot.object == object && slot.kind == kind;
}

CObjectRegistry* GetObjectRegistry() { return g_registry.get(); }
void CreateObjectRegistry()
{
    if (!g_registry)
        g_registry = std::make_unique<CObjectRegistry>();
}
void DestroyObjectRegistry() { g_registry.reset(); }

void RegisterLiveObject(const void* object, LiveKind kind)
{
    if (g_registry)
        g_registry->OnObjectCreated(object, kind);
}

void UnregisterLiveObject(const void* object)
{
    if (g_registry)
        g_registry->OnObjectDestroyed(object);
}

bool IsValidPointer(const void* pointer) { return pointer != nullptr && pointer != kFreedMemoryFill; }

bool IsValidObject(const void* pointer, uint32_t guardWord, const char* /*sourceFile*/, int /*sourceLine*/)
{
    // The guard word arrives by value, so nothing here reads through the pointer.
    if (!IsValidPointer(pointer) || guardWord != kLivenessGuard)
        return false;
    return !g_registry || g_registry->IsLive(pointer);
}

void* MemAlloc(size_t size) { return std::malloc(size); }

void MemFree(void* pointer)
{
    // Null and the freed fill are passed over; any other value must have come from malloc.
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
