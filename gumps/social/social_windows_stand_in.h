#pragma once
// The least of the social windows that the paperdoll's scrolls call before those windows are built:
// the party manifest and the character profile request. The social windows replace this file with
// the same names.

#include <cstdint>

// Brings the party manifest to the front, or opens it.
void ShowPartyGump();
// Asks the server for the profile of a character (sent only while connected).
void SendProfileRequest(uint32_t serial);
