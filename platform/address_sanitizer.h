#pragma once
// Whether the program is built with AddressSanitizer: memory it hands out from mappings of its own
// is then taken from the heap instead, where the sanitizer sees every read and write past its end.

namespace platform {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

} // namespace platform
