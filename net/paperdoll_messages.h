#pragma once
// The paperdoll's open message (0x88): the server shows a mobile's paperdoll with its title.

#include <cstdint>
#include <span>

// u32 serial; 60-byte title; byte flags (bit 0 war mode, bit 1 items may be lifted off the doll).
void HandleOpenPaperdollMessage(std::span<const uint8_t> message); // 0x88

void RegisterPaperdollHandlers();
