#pragma once
// Named single-instance markers: what this system has in place of named kernel objects (file mappings, the
// "report" mutex, the main window's class). A marker is per user, and it vanishes when its
// holder closes it or dies, so a crashed copy never blocks a later start.

#include <string>

namespace platform {

enum class MarkerResult {
    Created,        // this process now holds the marker
    AlreadyExisted, // another holder has it; nothing is held here
    Failed,
};

class NamedMarker {
public:
    NamedMarker() = default;
    ~NamedMarker() { Release(); }
    NamedMarker(NamedMarker&& other) noexcept;
    NamedMarker& operator=(NamedMarker&& other) noexcept;
    NamedMarker(const NamedMarker&) = delete;
    NamedMarker& operator=(const NamedMarker&) = delete;

    MarkerResult Create(const std::string& name);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // True while some process (this one included) holds the marker.
    static bool Exists(const std::string& name);

private:
    int fd_ = -1;
};

// Test isolation: a prefix added to every marker name of this process. It starts as the value of
// the environment variable VH_TEST_MARKER_NAMESPACE (a test seam, so that client processes a test
// starts see only that test's markers; empty when unset).
void SetMarkerNamespace(const std::string& prefix);
std::string GetMarkerNamespace();

} // namespace platform
