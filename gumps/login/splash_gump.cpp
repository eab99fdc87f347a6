#include "gumps/login/splash_gump.h"

#include "app/utilities.h"
#include "platform/clock.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/present.h"
#include "render/spans.h"

namespace {

CSplashGump* g_splash = nullptr;

} // namespace

CSplashGump::CSplashGump(int gumpArtId, uint32_t durationMs, Callback callback)
    : artId_(gumpArtId)
    , start_(platform::GetTickCount32())
    , duration_(durationMs)
    , callback_(callback)
{
    g_splash = this;
    DrawPicture();
}

CSplashGump::~CSplashGump()
{
    if (g_splash == this)
        g_splash = nullptr;
}

CSplashGump* GetSplashGump() { return g_splash; }

void CSplashGump::Update()
{
    if (TickDelta(platform::GetTickCount32(), start_) < duration_) {
        DrawPicture();
        return;
    }
    // The splash is gone before the callback runs, so what the callback shows is drawn alone.
    Callback callback = callback_;
    delete this;
    if (callback)
        callback();
}

void CSplashGump::DrawPicture() const
{
    int width = 0, height = 0;
    GetGumpArtSize(artId_, width, height);
    const BackBufferState& buffer = BackBuffer();
    // Centred in what the screen shows, which can be less than the buffer.
    const auto [shownWidth, shownHeight] = ShownPictureSize();
    const int x = (shownWidth - width) / 2;
    const int y = (shownHeight - height) / 2;
    for (const platform::SurfaceView& view : BackBufferScreenViews({ 0, 0, buffer.width, buffer.height }))
        ::DrawGumpArt(SpanCopyNonZero, artId_, x, y, view);
}
