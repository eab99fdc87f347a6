#pragma once
// Per-user data protection for stored secrets: authenticated encryption (AES-256-GCM) under a
// random 32-byte key kept in a per-user file of mode 0600, created on first use. There is no
// built-in key; what one user protects, another user (another key file) cannot read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The protected bytes, or nothing when the key file cannot be read or created.
std::optional<std::vector<uint8_t>> ProtectData(std::string_view plain);
// The plain bytes, or nothing when the data was not protected with this user's key or was altered.
std::optional<std::string> UnprotectData(const std::vector<uint8_t>& protectedBytes);

// The smallest protected form (version byte, nonce and tag around an empty text).
constexpr size_t kProtectedOverhead = 1 + 12 + 16;

// The key file: $VH_PROTECT_KEY_FILE, else $XDG_CONFIG_HOME/varnhold/protect.key, else
// ~/.config/varnhold/protect.key. Tests name their own file; an empty path restores the default.
std::string GetProtectKeyFilePath();
void SetProtectKeyFilePathForTest(const std::string& path);

} // namespace platform
