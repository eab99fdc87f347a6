#include "app/movie_gump.h"

#include <algorithm>
#include <vector>

#include "app/movie_player.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/startup.h"
#include "audio/music_requests.h"
#include "data/language.h"
#include "data/string_table.h"
#include "gump/gump_manager.h"
#include "net/stream_connection.h"
#include "render/back_buffer.h"
#include "render/unicode_fonts.h"

namespace {

CMovieGump* g_movieGump = nullptr;

} // namespace

CMovieGump* GetMovieGump() { return g_movieGump; }

CMovieGump::CMovieGump(const std::string& fileName)
    : CGump(0, 0, nullptr, nullptr, 1, std::max(BackBuffer().width, kAreaWidth),
          std::max(BackBuffer().height, kAreaY + kAreaHeight))
    , savedMusic_(GetOptions().music)
    , fileName_(fileName)
{
    debugName = "movie gump";
    // Both movies of the client begin with "intro" and share the one area.
    areaX_ = kAreaX;
    areaY_ = kAreaY;
    areaWidth_ = kAreaWidth;
    areaHeight_ = kAreaHeight;
    g_movieGump = this;
    AddToParent(nullptr, 0);

    InitMovieSound();
    const int opened = OpenMovie(MakeInstallPath("music/" + fileName), 320, 160, true);
    ReleaseKeyboardFocus();
    SetKeyboardFocus(this);
    if (opened == 0) {
        playing_ = true;
        finished_ = false;
        SetBoolOption(u"Music", false);
    } else {
        playing_ = false;
        finished_ = true;
    }
}

CMovieGump::~CMovieGump()
{
    if (g_movieGump == this)
        g_movieGump = nullptr;
    if (IsQuittingFlagSet())
        return;
    if (playing_)
        CloseMovie();
    SetBoolOption(u"Music", savedMusic_);
    StopMusic();
    PlayMusic(1, 1, 0);
    ReleaseKeyboardFocusOf(this);
    ShowLoginScreen();
    TraceStartup("intro movie ended");
}

void CMovieGump::Update()
{
    // In front of every other window, with the keys; done here rather than while the windows are
    // drawn, since moving a window in the list during the drawing pass makes the pass meet it again.
    if (TopLevelGumpList() != this)
        BringToFront();
    if (KeyboardFocusGump() != this)
        SetKeyboardFocus(this);
}

void CMovieGump::Draw(const GumpRect& clip)
{
    const BackBufferState& buffer = BackBuffer();
    if (areaX_ + areaWidth_ > buffer.width || areaY_ + areaHeight_ > buffer.height)
        finished_ = true;
    if (!playing_ || finished_) {
        delete this;
        return;
    }
    // The whole screen shows the movie on black: the gump covers the buffer with one opaque picture,
    // drawn and shown as every window is.
    width = buffer.width;
    height = buffer.height;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    if (CopyMovieFrame(frame->pixels.data(), static_cast<size_t>(width) * 2, height, areaX_, areaY_) == 3)
        finished_ = true;
    DrawOverFrame(frame->pixels.data(), width, height);
    CGump::Draw(clip);
}

void CMovieGump::DrawOverFrame(uint16_t*, int, int) { }

void CMovieGump::OnLeftButtonDown(int, int) { finished_ = true; }
void CMovieGump::OnRightButtonDown(int, int) { finished_ = true; }
void CMovieGump::OnKey(int) { finished_ = true; }

CIntroMovieGump::CIntroMovieGump()
    : CMovieGump("intro.bik")
    , subtitles_(LoadStringTable("intro", GetLanguageCode(), "", false, false, false))
{
}

void CIntroMovieGump::DrawOverFrame(uint16_t* frame, int width, int height)
{
    const uint32_t number = GetMovieFrameNumber();
    if (!subtitles_ || number < kFirstSubtitleFrame)
        return;
    int32_t index = -1;
    const CWideString* text = subtitles_->FindByTime(static_cast<int32_t>(number) + kSubtitleTimeOffset, index);
    if (!text || !text->GetBuffer())
        return;
    const platform::SurfaceView view(frame, width, height, width * 2);
    const int savedFont = GetUnicodeFontIndex();
    SelectUnicodeFont(0);
    DrawWrappedUnicodeText(view, width - 80, std::u16string_view(text->GetBuffer(), static_cast<size_t>(text->Length())), 40, 400,
        0xFFFF, { 0, 0, 640, 480 }, true);
    SelectUnicodeFont(savedFont);
}
