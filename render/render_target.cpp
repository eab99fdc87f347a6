/*
 * Builds clipped pixel targets from raw memory or a surface view and holds the one current target
 * that callers set and read; unusable input gives a default target whose Valid() is false.
 */
#include "render/render_target.h"

namespace {
RenderTarget g_renderTarget;
} // namespace

RenderTarget MakeRenderTarget(uint16_t* pixels, int pitch, int height)
{
    RenderTarget t;
    if (!pixels || pitch <= 0 || height <= 0)
        return t;
    t.memory = pixels;
    t.size = static_cast<ptrdiff_t>(pitch) * height;
    t.pitch = pitch;
    t.clip = { 0, 0, pitch, height };
    return t;
}

RenderTarget MakeRenderTarget(const platform::SurfaceView& view)
{
    RenderTarget t;
    const int pitch = view.PitchBytes() / 2;
    if (!view.Memory() || pitch <= 0 || view.MemoryWidth() <= 0 || view.MemoryHeight() <= 0)
        return t;
    t.memory = view.Memory();
    // The last row may end at the memory's width, without the padding of the others.
    t.size = static_cast<ptrdiff_t>(pitch) * (view.MemoryHeight() - 1) + view.MemoryWidth();
    // With the origin at (-2, 1) and a pitch of 648 this is 646. It may be negative, since Row
    // cuts to the memory.
    t.origin = static_cast<ptrdiff_t>(view.OriginY()) * pitch + view.OriginX();
    t.pitch = pitch;
    t.clip = view.Clip();
    return t;
}

void SetRenderTarget(const RenderTarget& target) { g_renderTarget = target; }
void SetRenderTarget(const platform::SurfaceView& view) { g_renderTarget = MakeRenderTarget(view); }
const RenderTarget& GetRenderTarget() { return g_renderTarget; }

void ForgetRenderTargetIn(const uint16_t* memory, ptrdiff_t size)
{
    // The start of the target's memory is tested, not its origin, which may lie outside the block.
    if (g_renderTarget.memory && memory && g_renderTarget.memory >= memory && g_renderTarget.memory < memory + size)
        g_renderTarget = {};
}
