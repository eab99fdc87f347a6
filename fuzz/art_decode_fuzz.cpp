// Decodes hostile bytes as a static art record and as a land image: draws them plainly, clipped,
// greyed and turned into a small target with guard rows, and asks for pixels around them. Input:
// one byte choosing the position, then the record.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "render/art.h"
#include "render/art_transform.h"
#include "render/spans.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const int shift = static_cast<int8_t>(bytes[0]);
    // The record gets memory of its own, so that a read past it is caught.
    const std::vector<uint8_t> record(bytes + 1, bytes + size);
    const std::span<const uint8_t> span(record.data(), record.size());
    constexpr int kW = 64, kH = 48;
    std::vector<uint16_t> memory(static_cast<size_t>(kW) * (kH + 2), 0x1234);
    const RenderTarget whole = MakeRenderTarget(memory.data() + kW, kW, kH);
    const platform::SurfaceRect clips[] = { { 0, 0, kW, kH }, { 3, 2, 20, 17 } };

    const ArtImage image = MakeStaticArtImage(span);
    for (const auto& clip : clips) {
        DrawArtInto(SpanCopyNonZero, image, shift, shift / 2, whole.Clipped(clip));
        DrawArtInto(SpanTranslucent, image, -shift, 5, whole.Clipped(clip));
    }
    SetRenderTarget(whole);
    DrawRotatedArt(image, { 0, 0, 24, 24 }, 4, 4, shift, { 0, 0, kW, kH });
    SetRenderTarget(RenderTarget {});
    long sum = 0;
    for (int y = -1; y < 10; ++y)
        for (int x = -1; x < 10; ++x)
            sum += GetArtPixel(image, x, y) + GetArtPixel(MakeLandArtImage(span), x * 4, y * 4);
    DrawLandImage(MakeLandArtImage(span), shift, 3, whole, false);
    DrawLandImage(MakeLandArtImage(span), 1, shift, whole.Clipped(clips[1]), true);

    // The guard rows above and below the target are never written.
    for (int x = 0; x < kW; ++x)
        if (memory[static_cast<size_t>(x)] != 0x1234 || memory[static_cast<size_t>((kH + 1) * kW + x)] != 0x1234)
            std::abort();
    return sum == -1;
}
