#pragma once
// Libraries the client needs only now and then (the movie decoder's, the MIDI synthesiser) are
// opened through the system's loader when first used rather than linked: linked, they and the
// dozens of libraries they bring with them took most of every start before the window showed.
// A library is opened by the versioned name that the build's development package points at, and
// stays open until the process ends.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace platform {

// Opens the library; null with the reason, naming the library, in `error` when it cannot be loaded.
void* OpenSharedLibrary(const char* soname, std::string& error);
// The address of `symbol` in `library` (opened as `soname`); null with the reason, naming both, in
// `error` when the library lacks it.
void* FindLibrarySymbol(void* library, const char* soname, const char* symbol, std::string& error);

// Moves on whenever a test makes a library missing or gives it back, so that a loader which keeps
// what it found (or that it found nothing) looks again.
uint32_t SharedLibraryGeneration();

// Keeps the answer of a lookup of a library's functions: it runs once, and again only after a test
// made a library missing or gave it back. Thread-safe.
class LibraryLookup {
public:
    // True when `lookup` found everything, now or before; false with its reason in `error`.
    // `lookup` fills its caller's table (only the first time it succeeds, so that the table never
    // changes while something uses it) and gives false with the reason when something is missing.
    bool Run(const std::function<bool(std::string& error)>& lookup, std::string& error);

private:
    std::mutex lock_;
    bool answered_ = false;
    uint32_t generation_ = 0;
    bool ok_ = false;
    std::string error_;
};

// Test support: for the life of the scope, a library whose name begins with `prefix` cannot be
// opened, as though it were not installed.
class ScopedMissingLibrary {
public:
    explicit ScopedMissingLibrary(std::string prefix);
    ~ScopedMissingLibrary();
    ScopedMissingLibrary(const ScopedMissingLibrary&) = delete;
    ScopedMissingLibrary& operator=(const ScopedMissingLibrary&) = delete;

private:
    std::string prefix_;
};

} // namespace platform
