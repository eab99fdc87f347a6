#include "render/back_buffer.h"

#include "render/view_state.h"

RenderTarget BackBufferTarget()
{
    BackBufferState& buffer = BackBuffer();
    if (buffer.pixels.empty() || buffer.width <= 0)
        return {};
    return MakeRenderTarget(buffer.pixels.data(), buffer.width, buffer.height);
}
