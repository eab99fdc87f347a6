#pragma once
// Small helpers every subsystem uses: liveness tests, memory wrappers, the object registry,
// the tick difference, the frame clocks, the version text and the message-box exits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The word every gump and world object stores right after its table of virtual operations.
constexpr uint32_t kLivenessGuard = 0xFEEDBEEF;
// The debug heap's fill of freed memory; kept so the pointer tests answer as callers expect.
inline const void* const kFreedMemoryFill = reinterpret_cast<const void*>(static_cast<uintptr_t>(0xDDDDDDDDu));

// What a registered address holds. The heap hands the block of a freed gump to a world object and
// the other way round, and both keep their guard word at the same offset, so an address alone
// does not tell a live world object from a live gump that took a dead object's place.
enum class LiveKind : uint8_t { kGump = 1, kWorldObject = 2 };

// Knows every live gump and world object: constructors register, destructors unregister. The
// liveness tests consult it so that a stale pointer is refused without reading freed memory.
// The addresses sit in one open table probed in line: a view built anew after a jump makes and
// destroys over a thousand land tiles, and a table of nodes would allocate and free one for each.
class CObjectRegistry {
public:
    void OnObjectCreated(const void* object, LiveKind kind);
    void OnObjectDestroyed(const void* object);
    // Registered, of any kind.
    bool IsLive(const void* object) const;
    // Registered as an object of that kind.
    bool IsLive(const void* object, LiveKind kind) const;
    size_t LiveCount() const { return count_; }

private:
    struct Slot {
        const void* object = nullptr;
        LiveKind kind = LiveKind::kGump;
    };
    size_t SlotOf(const void* object) const;
    void Grow();

    // A power of two in size, never more than half full; an empty slot holds null.
    std::vector<Slot> slots_;
    size_t count_ = 0;
};

// Created by start-up before any gump or world object exists; null before and after.
CObjectRegistry* GetObjectRegistry();
void CreateObjectRegistry();
void DestroyObjectRegistry();
// Constructors and destructors call these; they do nothing while there is no registry.
void RegisterLiveObject(const void* object, LiveKind kind);
void UnregisterLiveObject(const void* object);

bool IsValidPointer(const void* pointer);
// True when the pointer is not null, not the freed fill, the guard word is right and (when the
// registry exists) the object is still registered.
bool IsValidObject(const void* pointer, uint32_t guardWord, const char* sourceFile, int sourceLine);

// Checks a world object (anything that carries `m_guard` and registers as LiveKind::kWorldObject;
// gumps have IsValidGump): the registry is asked before the guard word is read, so a destroyed
// object's memory is never touched, and a gump living at a dead object's address does not count.
template <typename T>
bool IsLiveObject(const T* object)
{
    if (!IsValidPointer(object))
        return false;
    if (const CObjectRegistry* registry = GetObjectRegistry();
        registry && !registry->IsLive(object, LiveKind::kWorldObject))
        return false;
    return IsValidObject(object, object->m_guard, __FILE__, __LINE__);
}

void* MemAlloc(size_t size);
void MemFree(void* pointer);

// now - before modulo 2^32, so a wrap of the tick counter still gives the elapsed time.
constexpr uint32_t TickDelta(uint32_t now, uint32_t before) { return now - before; }

// The clocks sampled at the start of the current frame tick.
uint32_t GetFrameMilliseconds();
uint32_t GetFrameSeconds();
// Called by the frame tick when it samples its clocks.
void SetFrameClocks(uint32_t milliseconds, uint32_t seconds);

// "5.0.2d", formatted once into a static buffer; the same pointer on every call.
const char* GetClientVersionString();

// Shows a plain OK box; a non-zero exit flag then ends the process with code 1.
void ShowMessageBoxAndExit(const char* text, const char* caption, int exitFlag);
void ShowWideMessageBoxAndExit(std::u16string_view text, std::u16string_view caption, int exitFlag);
