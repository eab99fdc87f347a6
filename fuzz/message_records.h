#pragma once
// The input form of the message fuzz targets: a stream of records {selector, length, length
// bytes}. The selector picks the message id from the target's list (targets may give the selector
// further meaning); the bytes follow the id. Each message is handed over as the dispatcher delivers
// it, a variable length word in host order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/message_table.h"

template <typename OnMessage>
void ForEachMessageRecord(const uint8_t* data, size_t size, std::span<const uint8_t> ids, OnMessage&& onMessage)
{
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t selector = data[at];
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        std::vector<uint8_t> message;
        message.push_back(ids[selector % ids.size()]);
        message.insert(message.end(), data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (IsVariableLengthMessage(message[0]))
            LengthFieldToHostOrder(message);
        onMessage(selector, message);
    }
}
