/*
 * Shows a scrolling text with music in a loop of its own. Loading turns the file into measured
 * lines and a list of song numbers; Run then starts the first song and repeats Step until
 * finished_ is set. Step keeps the pace through balance_, takes window messages, scrolls, draws
 * and presents. finished_ is set when the last line has left the screen or when a key or mouse
 * button is used. It is not cleared again and the scroll position is not reset, so a fresh object
 * is needed for each showing.
 */
#include "gumps/login/credits.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/file_manager.h"
#include "app/main_window.h"
#include "app/text_utf.h"
#include "app/utilities.h"
#include "audio/music_requests.h"
#include "gumps/login/hue_control.h"
#include "platform/clock.h"
#include "platform/exit_handlers.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/art.h"
#include "render/back_buffer.h"
#include "render/present.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "render/view_state.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
// These two outlive a CCredits object: a second showing starts with the defaults the previous file
// left behind.
uint16_t g_defaultColour = 0x7777;
int g_defaultFont = 0;

// Neighbouring separators count as one and no empty token is produced, so "a  b" split at blanks
// gives "a" and "b".
std::vector<std::string> Tokens(std::string_view line, std::string_view separators)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separators.find(line[i]) != std::string_view::npos)
            ++i;
        size_t j = i;
        while (j < line.size() && separators.find(line[j]) == std::string_view::npos)
            ++j;
        if (j > i)
            out.emplace_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Text that does not begin with a number gives the fallback, while anything after the digits is
// ignored: "12px" gives 12. The clamp makes the narrowing to int lossless.
int ParseNumber(const std::string& text, int fallback)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str())
        return fallback;
    return static_cast<int>(std::clamp(value, -100000L, 100000L));
}

// The credits' 640 x 480 screen as views of the back buffer's pieces (the ring's), screen coordinates.
std::vector<platform::SurfaceView> ScreenViews()
{
    const BackBufferState& buffer = BackBuffer();
    // Without pixels the list is empty and Draw paints nothing, but the scrolling still advances.
    if (!buffer.HasPixels())
        return {};
    return BackBufferScreenViews(
        { 0, 0, std::min(buffer.width, kScreenWidth), std::min(buffer.height, kScreenHeight) });
}

} // namespace

void ResetCreditsDefaultsForTest()
{
    g_defaultColour = 0x7777;
    g_defaultFont = 0;
}

void CCredits::LoadFromText(std::string_view text)
{
    lines_.clear();
    songs_.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A file that ends in a newline leaves an empty remainder, which is not a line: "a\nb\n"
        // gives two records. An empty line in the middle is kept as a blank line.
        const bool last = end >= text.size();
        if (!(last && line.empty())) {
            CCreditsLine record;
            record.colour = g_defaultColour;
            record.font = g_defaultFont;
            const std::vector<std::string> first = Tokens(line, " \t\n\r\f=");
            // Only a "!" standing alone as the first word makes a settings line; "!color" is shown
            // as text. A settings line still adds a record with empty text, so it takes up the
            // height of a blank line.
            if (!first.empty() && first[0] == "!") {
                // The character that ended the "!" (which may be "=") is used up with it.
                std::string_view rest = line.substr(line.find('!') + 1);
                if (!rest.empty())
                    rest.remove_prefix(1);
                const std::vector<std::string> words = Tokens(rest, " \t\n\r\f");
                // The words are read as key and value pairs, and a last key without a value is
                // ignored. "! font 2 song 5" gives this line font 2 and appends song 5.
                for (size_t i = 0; i < words.size(); i += 2) {
                    if (i + 1 >= words.size())
                        break;
                    const std::string& key = words[i];
                    const std::string& value = words[i + 1];
                    if (key == "color" || key == "defaultcolor") {
                        // A colour text as the settings write them ("#rrggbb" or a decimal 0xRRGGBB);
                        // a negative value names no colour and leaves the line's.
                        const int32_t colour = ParseColorText(value);
                        if (colour >= 0) {
                            record.colour = static_cast<uint16_t>(colour & 0x7FFF);
                            if (key == "defaultcolor")
                                g_defaultColour = record.colour;
                        }
                    } else if (key == "font" || key == "defaultfont") {
                        record.font = std::clamp(ParseNumber(value, record.font), 0, 6);
                        if (key == "defaultfont")
                            g_defaultFont = record.font;
                    } else if (key == "song") {
                        songs_.push_back(ParseNumber(value, 0));
                    }
                }
            } else {
                record.text = Utf8ToUtf16(line);
            }
            SelectUnicodeFont(record.font);
            int w = 0, h = 0, third = 0;
            // An empty line is measured as one blank to get the height of its font, while its
            // width is recorded as 0. The height is at least 1.
            MeasureUnicodeText(
                record.text.empty() ? std::u16string_view(u" ") : std::u16string_view(record.text), w, h, third);
            record.width = record.text.empty() ? 0 : w;
            record.height = std::max(h, 1);
            lines_.push_back(std::move(record));
        }
        if (last)
            break;
        start = end + 1;
    }
    // The selected font is shared state, so it is put back to 0 for other text drawing.
    SelectUnicodeFont(0);
}

bool CCredits::Load()
{
    void* data = nullptr;
    const uint32_t size = FileManager::ReadWholeFile("credits.dat", &data);
    if (size == 0 || !data)
        return false;
    LoadFromText(std::string_view(static_cast<const char*>(data), size));
    // The lines hold their own copies of the text, so the file's buffer can be released here.
    MemFree(data);
    return !lines_.empty();
}

void CCredits::Scroll()
{
    if (finished_ || lines_.empty())
        return;
    ++offset_;
    const int topHeight = lines_[static_cast<size_t>(top_)].height;
    if (offset_ < topHeight + kScreenHeight)
        return;
    if (static_cast<size_t>(top_) + 1 >= lines_.size()) {
        finished_ = true;
        return;
    }
    ++top_;
    // The offset is restated for the new top line. With two lines of height 20, offset 500 becomes
    // 480, which draws the second line at y 0, where it already stood.
    offset_ = kScreenHeight + topHeight - lines_[static_cast<size_t>(top_)].height;
}

void CCredits::Draw()
{
    const std::vector<platform::SurfaceView> views = ScreenViews();
    const platform::SurfaceRect clip { 0, 0, kScreenWidth, kScreenHeight };
    // The back buffer can consist of several pieces. Everything is drawn into each of them in the
    // same screen coordinates.
    for (const platform::SurfaceView& view : views) {
        view.FillRect(clip, 0);
        DrawGumpArt(SpanCopyNonZero, 1280, 0, 0, view);
    }
    int y = kScreenHeight - offset_;
    // Drawing starts at the top line, since the ones before it have scrolled out, and stops at the
    // first line that begins below row 479.
    for (size_t i = static_cast<size_t>(top_); i < lines_.size() && y <= kScreenHeight - 1; ++i) {
        const CCreditsLine& line = lines_[i];
        if (!line.text.empty()) {
            SelectUnicodeFont(line.font);
            for (const platform::SurfaceView& view : views)
                DrawUnicodeText(view, line.text, (kScreenWidth - line.width) / 2, y, line.colour, clip);
            SelectUnicodeFont(0);
        }
        y += line.height;
    }
}

void CCredits::PumpOneMessage()
{
    platform::WindowMessage message {};
    // Takes at most one message and returns at once if none is waiting, so the frame pacing is not
    // held up.
    if (!platform::MainMessageQueue().Take(message))
        return;
    switch (message.id) {
    case platform::WM_DESTROY:
    case platform::WM_CLOSE:
    case platform::WM_QUIT:
        platform::ExitProcess(1);
    case platform::WM_KEYDOWN:
    case platform::WM_LBUTTONDOWN:
    case platform::WM_LBUTTONUP:
    case platform::WM_RBUTTONDOWN:
    case platform::WM_RBUTTONUP:
        finished_ = true;
        break;
    case platform::MM_MCINOTIFY:
        // The test also keeps the modulo below from dividing by zero. After the last song the
        // first one follows, so a single song repeats.
        if (!songs_.empty()) {
            song_ = (song_ + 1) % songs_.size();
            PlayMusic(songs_[song_], 1, 0);
        }
        break;
    default:
        break;
    }
}

// A positive balance_ is time left over from the last frame and is waited out; a negative one is
// lateness and is made up with extra scroll steps.
void CCredits::Step()
{
    int steps = 1;
    if (balance_ < 0) {
        // At -70 with a period of 33 this gives 1 + 2 = 3 steps and carries -4 over, so the
        // lateness is not lost to rounding.
        steps = 1 + (-balance_) / static_cast<int32_t>(kFramePeriodMs);
        balance_ = -((-balance_) % static_cast<int32_t>(kFramePeriodMs));
    } else {
        while (balance_ > 0 && !finished_) {
            // Waiting in slices of at most 20 ms with a message check after each lets a key end
            // the credits quickly. A balance of 28 is waited as 20 and 8.
            const int slice = std::min<int32_t>(balance_, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(slice));
            balance_ -= slice;
            PumpOneMessage();
        }
        balance_ = 0;
    }
    // A late frame skips the waiting loop, so this call makes sure that input is still taken.
    PumpOneMessage();
    if (finished_)
        return;
    const uint32_t start = platform::GetTickCount32();
    for (int i = 0; i < steps && !finished_; ++i)
        Scroll();
    Draw();
    PresentFrame();
    const uint32_t end = platform::GetTickCount32();
    // A frame that took 10 ms leaves 23 to wait, one that took 100 ms leaves -67. The unsigned
    // difference stays right when the tick counter wraps.
    balance_ += static_cast<int32_t>(kFramePeriodMs) - static_cast<int32_t>(end - start);
}

bool CCredits::Run()
{
    // A failed load returns before the music is touched, so the current song plays on.
    if (!Load())
        return false;
    StopMusic();
    if (!songs_.empty())
        PlayMusic(songs_[song_], 1, 0);
    while (!finished_)
        Step();
    StopMusic();
    // Replaces the last credits picture in the back buffer; it is not presented here.
    for (const platform::SurfaceView& view : ScreenViews()) {
        view.FillRect({ 0, 0, kScreenWidth, kScreenHeight }, 0);
        DrawGumpArt(SpanCopyNonZero, 5500, 0, 0, view);
    }
    return true;
}

void ShowCredits()
{
    CCredits credits;
    credits.Run();
}
