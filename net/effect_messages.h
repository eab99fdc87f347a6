#pragma once
// The effect, weather and animation messages: graphical effects (0x70, 0xC0, 0xC7), the picture of
// an item someone else moved (0x23), the recording of effect sequences (0x7B), the weather (0x65),
// server-ordered mobile animations (0x6E) and deaths (0xAF). None answers the server.

#include <cstdint>
#include <span>

void HandleDragEffectMessage(std::span<const uint8_t> message); // 0x23
void HandleWeatherMessage(std::span<const uint8_t> message); // 0x65
void HandleAnimationMessage(std::span<const uint8_t> message); // 0x6E
void HandleGraphicEffectMessage(std::span<const uint8_t> message); // 0x70
void HandleSequenceMessage(std::span<const uint8_t> message); // 0x7B
void HandleDeathAnimationMessage(std::span<const uint8_t> message); // 0xAF
void HandleHuedEffectMessage(std::span<const uint8_t> message); // 0xC0
void HandleParticleEffectMessage(std::span<const uint8_t> message); // 0xC7

void RegisterEffectMessageHandlers();
