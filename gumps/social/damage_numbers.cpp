/*
 * Shows damage amounts as short-lived top-level gumps that drift upward from a world object and
 * delete themselves when drawn after their time. Each number keeps a base point in world
 * coordinates, which UpdatePosition refreshes from the object, and Rise turns it into a screen
 * position from the scroll, the view offset and the time elapsed. g_numbers lists the living ones
 * so that a new number can keep clear of the last one on the same object; constructor and
 * destructor keep that list in step.
 */
#include "gumps/social/damage_numbers.h"

#include <algorithm>
#include <vector>

#include "app/session.h"
#include "gump/gump_manager.h"
#include "gumps/social/bark_gump.h"
#include "net/message_reader.h"
#include "platform/clock.h"
#include "render/ascii_fonts.h"
#include "render/back_buffer.h"
#include "render/draw_grid.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint32_t kLifetimeMs = 1500;
// The last 500 ms of the lifetime are drawn half blended.
constexpr uint32_t kFadeAfterMs = 1000;
constexpr int kFont = 3;
constexpr int kWrapWidth = 200;
constexpr uint16_t kOwnHue = 52;
constexpr uint16_t kOtherHue = 33;
// Two numbers of one mobile keep at least this far apart; a gap wider than the cap is dropped.
constexpr int kStackGap = 20;
constexpr int kMaxExtraY = 100;
// A body this tall is measured from its feet.
constexpr int kTallBody = 47;
constexpr int kTallBodyHeight = 150;

// Every number alive, newest first.
std::vector<CDamageNumbersGump*> g_numbers;

// True once `now` has passed `moment` (ticks wrap).
bool Past(uint32_t now, uint32_t moment) { return static_cast<int32_t>(now - moment) > 0; }

void ShowNumber(uint32_t serial, int amount)
{
    // An amount of 0 shows nothing at all.
    if (amount == 0)
        return;
    const uint16_t hue = serial == GetSession().playerSerial ? kOwnHue : kOtherHue;
    // The pointer is not kept: the constructor links the gump at the top level and Draw deletes
    // it.
    new CDamageNumbersGump(serial, amount, hue);
}

} // namespace

CDamageNumbersGump::CDamageNumbersGump(uint32_t serial, int amount, uint16_t hue)
    : m_serial(serial)
    , m_startTime(platform::GetTickCount32())
    , m_endTime(m_startTime + kLifetimeMs)
    , m_fadeTime(m_startTime + kFadeAfterMs)
    , m_lastUpdate(m_startTime)
    , m_text(std::to_string(amount))
    , m_hue(hue)
{
    debugName = "DamageNumbers Gump";
    int w = 0, h = 0, baseline = 0;
    MeasureWrappedAsciiText(kFont, m_text, kWrapWidth, w, h, baseline, 0);
    width = std::max(w, 0);
    height = std::max(h, 0);
    rowPitch = width;
    frames.resize(1);
    if (GumpImage* frame = AllocateFrame(0, width, height))
        DrawAsciiTextWrapped(
            0, 0, kFont, m_hue, m_text, kWrapWidth, frame->View(), GumpRect { 0, 0, width, height }, 0, 0, false);
    AddToParent(nullptr);
    // Gives y a value before it is compared with the older number below.
    UpdatePosition();
    g_numbers.insert(g_numbers.begin(), this);
    // The newest older number of the same mobile: this one starts below it when they would overlap.
    for (size_t i = 1; i < g_numbers.size(); ++i) {
        const CDamageNumbersGump* older = g_numbers[i];
        if (older->m_serial != m_serial)
            continue;
        if (y < older->y + kStackGap) {
            // With the older number at y 200 and this one at 190, the gap is 200 - 190 + 20 = 30,
            // which puts this one at 220. At y 60 the gap would be 160, over the cap, so no shift
            // is made.
            const int gap = older->y - y + kStackGap;
            m_extraY = gap > kMaxExtraY ? 0 : gap;
            UpdatePosition();
        }
        // Only the newest older number counts.
        break;
    }
}

CDamageNumbersGump::~CDamageNumbersGump()
{
    g_numbers.erase(std::remove(g_numbers.begin(), g_numbers.end(), this), g_numbers.end());
}

// When the object is gone the last base point stays, so the number goes on rising where it was. An
// object that is not a mobile gets the fixed point 10, 400.
void CDamageNumbersGump::UpdatePosition()
{
    if (const CDynamicItem* object = FindObjectBySerial(m_serial)) {
        int centreX = 10, topY = 400;
        if (object->IsMobile()) {
            const auto* mobile = static_cast<const CMobile*>(object);
            const WorldRect& b = mobile->m_bounds;
            centreX = b.left + (b.right - b.left) / 2;
            topY = (mobile->m_graphic == kTallBody ? b.bottom - kTallBodyHeight : b.top) + mobile->m_widenY;
        }
        m_baseY = topY;
        // Centred, then moved 10 to the left: centre 300 and width 24 give 278.
        m_baseX = centreX - width / 2 - 10;
    }
    Rise();
}

void CDamageNumbersGump::Rise()
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    int px = m_baseX - grid.scrollX + viewX;
    int py = m_baseY - grid.scrollY + m_extraY + viewY;
    const uint32_t now = platform::GetTickCount32();
    // A rate of 1/24 pixel per ms, times m_speed: at speed 1, 24 ms lift the number by one pixel.
    // The sum is a float because a 16 ms frame adds only 0.67, which whole pixels would lose.
    // Since only the time since the last call counts, extra calls do not speed it up.
    m_rise += static_cast<float>(now - m_lastUpdate) * 0.041666668f * m_speed;
    m_lastUpdate = now;
    py -= static_cast<int>(m_rise);
    const int gameWidth = GetGameWindowWidth(), gameHeight = GetGameWindowHeight();
    if (px + width > gameWidth - 1)
        px = gameWidth - 1 - width;
    // Tested after the right edge, so a number wider than the window starts at its left edge.
    if (px < 0)
        px = 0;
    // The base point marks the bottom of the text, not its top.
    py -= height;
    if (py + height > gameHeight - 1)
        py = gameHeight - 1 - height;
    if (py < 0)
        py = 0;
    x = px;
    y = py;
}

void CDamageNumbersGump::Draw(const GumpRect& clip)
{
    const uint32_t now = platform::GetTickCount32();
    if (Past(now, m_endTime)) {
        // The gump is gone after this, so the caller must not use it once Draw returns.
        delete this;
        return;
    }
    if (!m_fading && Past(now, m_fadeTime))
        m_fading = 1;
    if (!m_fading) {
        CGump::Draw(clip);
        return;
    }
    const GumpImage* frame = GetFrame(0);
    if (!visible || !frame || frame->width == 0 || frame->height == 0)
        return;
    const GumpRect rect = ScreenRect();
    const GumpRect frameRect { rect.left, rect.top, rect.left + frame->width, rect.top + frame->height };
    // Through the ring's pieces, so the blend lands where presentation shows it.
    for (const platform::SurfaceView& view : BackBufferScreenViews(frameRect.Intersect(clip))) {
        const GumpRect area = view.Clip();
        uint16_t* destination = view.PixelPtr(area.left, area.top);
        if (!destination || area.Empty())
            continue;
        // The source starts at the part of the frame this piece covers: cut by 3 rows and 5
        // columns at width 24, it begins at pixel 3 * 24 + 5 = 77. The pitch is halved to count
        // 16-bit pixels instead of bytes.
        BlendRows50(area.Height(), area.Width(), destination,
            frame->pixels.data() + static_cast<size_t>(area.top - rect.top) * frame->width + (area.left - rect.left),
            view.PitchBytes() / 2, frame->width);
    }
}

void ShowDamageNumber(std::span<const uint8_t> message)
{
    CMessageReader reader(message);
    const uint32_t serial = reader.UInt32();
    const uint16_t amount = reader.UInt16();
    ShowNumber(serial, amount);
}

// This form has one leading byte to skip and a one-byte amount, so it shows at most 255.
void ShowDamageNumberFromInfo(CMessageReader& reader)
{
    reader.Byte();
    const uint32_t serial = reader.UInt32();
    const uint8_t amount = reader.Byte();
    ShowNumber(serial, amount);
}

// Moves the numbers by time and scroll only; their base points are not read again from the
// objects, which RelayoutDamageNumbers does.
void RiseDamageNumbers()
{
    ForEachGump(TopLevelGumpTail(), GumpWalkCursor::kTowardFront, [](CGump* gump) {
        if (auto* number = gump->IsDamageNumbersGump() ? dynamic_cast<CDamageNumbersGump*>(gump) : nullptr)
            number->Rise();
    });
}

void RelayoutDamageNumbers()
{
    // A copy is walked, so a change to g_numbers cannot upset the loop, and numbers no longer
    // valid are skipped.
    const std::vector<CDamageNumbersGump*> numbers = g_numbers;
    for (CDamageNumbersGump* number : numbers)
        if (IsValidGump(number))
            number->UpdatePosition();
}

int CountDamageNumbers() { return static_cast<int>(g_numbers.size()); }

CDamageNumbersGump* NewestDamageNumber() { return g_numbers.empty() ? nullptr : g_numbers.front(); }
