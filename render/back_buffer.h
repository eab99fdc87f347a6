#pragma once
// The one 16-bit back buffer everything is drawn into.

#include "render/render_target.h"

// The back buffer as a target: (0, 0) is its current pixel pointer, the pitch its width.
RenderTarget BackBufferTarget();
