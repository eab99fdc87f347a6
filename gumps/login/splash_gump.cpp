#include "gumps/login/splash_gump.h"

#include <algorithm>

#include "app/utilities.h"
#include "data/art_access.h"
#include "platform/clock.h"
#include "render/view_state.h"

namespace {

CSplashGump* g_splash = nullptr;

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | (static_cast<uint32_t>(bytes[at + 1]) << 8)
        | (static_cast<uint32_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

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
    const ArtEntry* entry = GetArtCache()->GetGumpArtEntry(artId_);
    BackBufferState& buffer = BackBuffer();
    if (!entry || !entry->data || entry->length <= 0 || buffer.pixels.empty())
        return;
    const int width = static_cast<int>((static_cast<uint32_t>(entry->extra) >> 16) & 0xFFFF);
    const int height = static_cast<int>(static_cast<uint32_t>(entry->extra) & 0xFFFF);
    const int x = (buffer.width - width) / 2;
    const int y = (buffer.height - height) / 2;
    ::DrawGumpArt({ entry->data, static_cast<size_t>(entry->length) }, width, height, buffer.pixels.data(),
        buffer.width, buffer.height, x, y);
}

bool DrawGumpArt(std::span<const uint8_t> record, int width, int height, uint16_t* pixels, int bufferWidth,
    int bufferHeight, int x, int y)
{
    if (width <= 0 || height <= 0 || !pixels || bufferWidth <= 0 || bufferHeight <= 0)
        return false;
    const size_t words = record.size() / 4;
    if (words < static_cast<size_t>(height))
        return false;
    for (int row = 0; row < height; ++row) {
        const size_t first = ReadU32(record, static_cast<size_t>(row) * 4);
        const size_t end = row + 1 < height ? ReadU32(record, static_cast<size_t>(row + 1) * 4) : words;
        if (first < static_cast<size_t>(height) || first > end || end > words)
            return false;
        const int py = y + row;
        int column = 0;
        for (size_t w = first; w < end && column < width; ++w) {
            const uint32_t run = ReadU32(record, w * 4);
            const uint16_t colour = static_cast<uint16_t>(run & 0xFFFF);
            const int count = std::min(static_cast<int>(run >> 16), width - column);
            if (colour != 0 && py >= 0 && py < bufferHeight) {
                const int from = std::max(x + column, 0);
                const int to = std::min(x + column + count, bufferWidth);
                uint16_t* line = pixels + static_cast<size_t>(py) * static_cast<size_t>(bufferWidth);
                for (int px = from; px < to; ++px)
                    line[px] = colour;
            }
            column += count;
        }
    }
    return true;
}
