#pragma once
// The container and drag messages: a container window opening (0x24), one object (0x25) or a whole
// contents list (0x3C) put into containers, and the server's answers to a lift: refused (0x27),
// cancelled (0x28) and the drop accepted (0x29).

#include <cstdint>
#include <span>

void HandleOpenContainerMessage(std::span<const uint8_t> message); // 0x24
void HandleContainerItemMessage(std::span<const uint8_t> message); // 0x25
void HandleContainerContentsMessage(std::span<const uint8_t> message); // 0x3C
void HandleLiftRejectMessage(std::span<const uint8_t> message); // 0x27
void HandleDragCancelMessage(std::span<const uint8_t> message); // 0x28
void HandleDropAcceptedMessage(std::span<const uint8_t> message); // 0x29

// Set while a contents message is applied: container windows then skip redrawing single items.
bool IsContainerBatchActive();

void RegisterContainerHandlers();
