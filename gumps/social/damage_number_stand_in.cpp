/*
 * Reads a serial and an amount from a damage message and writes them to the trace while tracing is
 * on.
 */
#include "gumps/social/damage_number_stand_in.h"

#include <string>

#include "app/hook_trace.h"
#include "net/message_reader.h"

void ShowDamageNumber(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t amount = reader.UInt16();
    if (IsHookTracing())
        TraceHook("ShowDamageNumber " + std::to_string(serial) + " " + std::to_string(amount));
}
