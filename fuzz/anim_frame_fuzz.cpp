// Draws hostile bytes as an animation frame's runs: plain, hued, partly hued and shading, mirrored
// or not, its shadow, into a small target with guard rows, and hit-tests points round the anchor.
// Input: one byte choosing the anchor and the hue, then the runs (the palette is fixed).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/anim_frame.h"
#include "render/render_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const int shift = static_cast<int8_t>(bytes[0]);
    // The runs get memory of their own, so that a read past them is caught.
    const std::vector<uint8_t> runs(bytes + 1, bytes + size);
    std::vector<uint16_t> palette(256);
    for (size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<uint16_t>(i * 0x0421);
    AnimFrameView frame;
    frame.palette = palette.data();
    frame.runs = runs.data();
    frame.runsLength = runs.size();

    constexpr int kW = 64, kH = 48;
    std::vector<uint16_t> memory(static_cast<size_t>(kW) * (kH + 2), 0x1234);
    const RenderTarget whole = MakeRenderTarget(memory.data() + kW, kW, kH);
    const uint16_t hues[]
        = { 0, 38, static_cast<uint16_t>(38 | kHuePartialBit), static_cast<uint16_t>(38 | kHueShadowBit), 0xFFFF };
    long sum = 0;
    for (bool mirrored : { false, true }) {
        for (uint16_t hue : hues)
            DrawAnimRuns(whole.Clipped({ 3, 2, 50, 40 }), frame, mirrored, hue, 32 + shift / 4, 24 + shift / 8);
        DrawAnimShadowRuns(whole, frame, mirrored, 32 - shift / 4, 30);
        for (int y = -12; y < 12; ++y)
            for (int x = -12; x < 12; ++x)
                sum += HitTestAnimFrame(x, y, mirrored, 0, shift / 16, frame);
    }
    // The guard rows above and below the target are never written.
    for (int x = 0; x < kW; ++x)
        if (memory[static_cast<size_t>(x)] != 0x1234 || memory[static_cast<size_t>((kH + 1) * kW + x)] != 0x1234)
            std::abort();
    return sum == -1;
}
