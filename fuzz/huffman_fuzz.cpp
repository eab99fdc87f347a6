// Feeds arbitrary bit streams to the Huffman decoder, whole and split, with a small output, and
// checks that both ways agree and nothing is written past the output.
//
// Input: byte 0 sets the output size, byte 1 the split step; the rest is the compressed stream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/huffman.h"

namespace {

struct Result {
    std::vector<std::vector<uint8_t>> messages;
    HuffmanStatus last;
};

// Decodes messages until the stream stops; the input is offered `step` bytes more at a time,
// with consumed bytes dropped from the front as the receive path does.
Result Decode(const uint8_t* data, size_t size, size_t room, size_t step)
{
    Result r;
    std::vector<uint8_t> raw;
    std::vector<uint8_t> out(room); // exact size: a write past it is caught by the sanitizer
    size_t bitOffset = 0, length = 0, given = 0;
    for (;;) {
        const size_t more = std::min(step, size - given);
        raw.insert(raw.end(), data + given, data + given + more);
        given += more;
        for (;;) {
            r.last = DecodeHuffmanMessage(raw, bitOffset, out, length);
            if (length > out.size() || bitOffset > raw.size() * 8)
                std::abort();
            if (r.last != HuffmanStatus::MessageEnd)
                break;
            r.messages.emplace_back(out.begin(), out.begin() + length);
            length = 0;
        }
        if (r.last == HuffmanStatus::OutputFull || given == size)
            return r;
        raw.erase(raw.begin(), raw.begin() + bitOffset / 8);
        bitOffset %= 8;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t room = data[0];
    const size_t step = 1 + data[1] % 16;
    data += 2;
    size -= 2;
    const Result whole = Decode(data, size, room, size ? size : 1);
    const Result split = Decode(data, size, room, step);
    if (whole.messages != split.messages || whole.last != split.last)
        std::abort();
    return 0;
}
