/*
 * Loads shared libraries and looks up their symbols, with error texts for the caller, and lets
 * chosen libraries be treated as absent. LibraryLookup caches an answer together with a generation
 * number; a ScopedMissingLibrary raises that number when it comes and goes, so cached answers are
 * worked out anew.
 */
#include "platform/shared_library.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace platform {

namespace {

    struct MissingLibraries {
        std::mutex lock;
        std::vector<std::string> prefixes;
    };

    MissingLibraries& Missing()
    {
        static MissingLibraries missing;
        return missing;
    }

    std::atomic<uint32_t> g_generation { 0 };

    // Matches by the start of the name, so the prefix "libfoo" covers both "libfoo.so.1" and
    // "libfoo.so.2".
    bool MadeMissing(const char* soname)
    {
        MissingLibraries& missing = Missing();
        std::lock_guard<std::mutex> guard(missing.lock);
        const std::string name = soname;
        return std::any_of(missing.prefixes.begin(), missing.prefixes.end(),
            [&](const std::string& prefix) { return name.compare(0, prefix.size(), prefix) == 0; });
    }

} // namespace

void* OpenSharedLibrary(const char* soname, std::string& error)
{
    if (MadeMissing(soname)) {
        error = std::string(soname) + ": cannot open shared object file: No such file or directory";
        return nullptr;
    }
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = ::dlerror();
        // The loader's own text names the library; without one, the name alone says which.
        error = why ? why : std::string(soname) + " cannot be loaded";
    }
    return library;
}

void* FindLibrarySymbol(void* library, const char* soname, const char* symbol, std::string& error)
{
    void* address = library ? ::dlsym(library, symbol) : nullptr;
    if (!address)
        error = std::string(soname) + " lacks " + symbol;
    return address;
}

uint32_t SharedLibraryGeneration() { return g_generation.load(); }

// Runs lookup under the lock, so lookup must not call Run on the same object. A failure is cached
// too, and error is written only on failure.
bool LibraryLookup::Run(const std::function<bool(std::string& error)>& lookup, std::string& error)
{
    std::lock_guard<std::mutex> guard(lock_);
    // Read before the lookup: if the number rises meanwhile, the older one is stored and the next
    // Run asks again.
    const uint32_t generation = SharedLibraryGeneration();
    if (!answered_ || generation_ != generation) {
        error_.clear();
        ok_ = lookup(error_);
        answered_ = true;
        generation_ = generation;
    }
    if (!ok_)
        error = error_;
    return ok_;
}

ScopedMissingLibrary::ScopedMissingLibrary(std::string prefix)
    : prefix_(std::move(prefix))
{
    MissingLibraries& missing = Missing();
    {
        std::lock_guard<std::mutex> guard(missing.lock);
        missing.prefixes.push_back(prefix_);
    }
    // Raised after the list has changed, so whoever sees the new number also finds the new list.
    ++g_generation;
}

ScopedMissingLibrary::~ScopedMissingLibrary()
{
    MissingLibraries& missing = Missing();
    {
        std::lock_guard<std::mutex> guard(missing.lock);
        // Erases a single match, so another live object with the same prefix keeps its entry.
        auto found = std::find(missing.prefixes.begin(), missing.prefixes.end(), prefix_);
        if (found != missing.prefixes.end())
            missing.prefixes.erase(found);
    }
    ++g_generation;
}

} // namespace platform
