#pragma once
// The least of the social windows that the paperdoll's scrolls call before those windows are built:
// the character profile request. The social windows replace this file with the same names.

#include <cstdint>

// Asks the server for the profile of a character (sent only while connected).
void SendProfileRequest(uint32_t serial);
