#pragma once
// The least of the social windows that the paperdoll's scrolls call before those windows are built:
// the party manifest. The social windows replace this file with the same names.

#include <cstdint>

// Brings the party manifest to the front, or opens it.
void ShowPartyGump();
