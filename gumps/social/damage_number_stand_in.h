#pragma once
// The least of the social windows' damage number: the floating number over a mobile that a damage
// message shows. Until it is built the number is only recorded. The social windows replace this
// file with the same names.

#include <cstdint>
#include <span>

// The whole damage message (0x0B): u32 serial, u16 amount.
void ShowDamageNumber(std::span<const uint8_t> message);
