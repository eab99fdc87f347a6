#include "gumps/login/splash_gump.h"

#include "app/login_steps.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "gump/gump_manager.h"
#include "platform/clock.h"
#include "render/art.h"
#include "render/dirty_rects.h"
#include "render/spans.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

CSplashGump* g_splash = nullptr;

} // namespace

CSplashGump::CSplashGump(int pictureArtId, uint32_t durationMs, Callback callback)
    : CGump(0, 0, nullptr, nullptr, 1, kScreenWidth, kScreenHeight)
    , duration_(durationMs)
    , start_(platform::GetTickCount32())
    , artId_(pictureArtId)
    , callback_(callback)
{
    debugName = "Splash gump";
    g_splash = this;
    // The display as the login screen has it: out of the game, everything drawn anew.
    SetInGameFlag(false);
    RequestFullRedraw();
    ClearGameArea();
    GumpImage* picture = AllocateFrame(0, kScreenWidth, kScreenHeight);
    ::DrawGumpArt(SpanCopy, pictureArtId, 0, 0, picture->View());
}

CSplashGump::~CSplashGump()
{
    if (g_splash == this)
        g_splash = nullptr;
}

CSplashGump* GetSplashGump() { return g_splash; }

void ShowSplash(int pictureArtId, uint32_t durationMs, CSplashGump::Callback callback)
{
    if (g_splash)
        return;
    auto* splash = new CSplashGump(pictureArtId, durationMs, callback);
    splash->AddToParent(nullptr, 0);
    ModalGump() = splash;
}

void CSplashGump::Update()
{
    if (TickDelta(platform::GetTickCount32(), start_) < duration_)
        return;
    if (ModalGump() == this)
        ModalGump() = nullptr;
    // The splash is gone before the callback's screen is drawn: the callback runs first, then the
    // splash goes.
    const Callback callback = callback_;
    const int picture = artId_;
    callback_ = nullptr;
    if (callback)
        callback(picture);
    if (IsValidGump(this))
        delete this;
}
