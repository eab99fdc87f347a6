// Decodes hostile bytes as gump art: draws them plainly, clipped and in the four orientations into
// a small target with guard rows, and asks for pixels and rows. Input: u16 width, u16 height (the
// index's extra word), one byte choosing the position, then the record.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "render/art.h"
#include "render/spans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 5)
        return 0;
    // Sizes stay small enough that one input runs quickly; the decoder must hold for any.
    const int width = (bytes[0] | (bytes[1] << 8)) % 1200;
    const int height = (bytes[2] | (bytes[3] << 8)) % 300;
    const int shift = static_cast<int8_t>(bytes[4]);
    const std::vector<uint8_t> data(bytes + 5, bytes + size);
    const GumpArtRecord record
        = MakeGumpArtRecord(std::span<const uint8_t>(data.data(), data.size()), (width << 16) | height);
    constexpr int kW = 64, kH = 48;
    std::vector<uint16_t> memory(static_cast<size_t>(kW) * (kH + 2), 0x1234);
    const RenderTarget whole = MakeRenderTarget(memory.data() + kW, kW, kH);

    DrawGumpArtRecord(SpanCopy, record, shift, shift / 3, whole);
    DrawGumpArtRecord(SpanTranslucentNonZero, record, -shift, 2, whole.Clipped({ 5, 5, 30, 30 }));
    for (int orientation = 0; orientation < 4; ++orientation)
        DrawGumpArtRecordOriented(SpanCopyNonZero, record, shift, -shift, whole, orientation);
    long sum = 0;
    for (int y = -1; y < 8; ++y)
        for (int x = -1; x < 8; ++x)
            sum += GetGumpArtRecordPixel(record, x * 3, y);
    std::vector<uint16_t> row(kGumpRowBufferPixels);
    sum += DecodeGumpArtRow(record, height - 1, row.data());

    for (int x = 0; x < kW; ++x)
        if (memory[static_cast<size_t>(x)] != 0x1234 || memory[static_cast<size_t>((kH + 1) * kW + x)] != 0x1234)
            std::abort();
    return sum == -1;
}
