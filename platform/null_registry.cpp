// Stand-in registry until the per-user store exists: every value is missing.
#include "platform/registry.h"

namespace platform {

namespace {
    RegistryStringSource g_testSource = nullptr;
}

std::optional<std::string> QueryRegistryString(RegistryRoot root, const std::string& key, const std::string& value)
{
    if (g_testSource)
        return g_testSource(root, key, value);
    return std::nullopt;
}

void SetRegistryStringSourceForTest(RegistryStringSource source) { g_testSource = source; }

} // namespace platform
