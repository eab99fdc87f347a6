#pragma once
// The registry store: named string values under keys. Until the per-user store is built every
// value reads as missing; tests set values through the override below.

#include <optional>
#include <string>

namespace platform {

enum class RegistryRoot { LocalMachine, CurrentUser };

// The value's text, or nothing when the key or the value is missing.
std::optional<std::string> QueryRegistryString(RegistryRoot root, const std::string& key, const std::string& value);

// Test support: while set, answers every query (nothing = missing); an empty function restores
// the store.
using RegistryStringSource = std::optional<std::string> (*)(RegistryRoot root, const std::string& key, const std::string& value);
void SetRegistryStringSourceForTest(RegistryStringSource source);

} // namespace platform
