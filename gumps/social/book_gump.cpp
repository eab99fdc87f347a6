#include "gumps/social/book_gump.h"

#include "audio/sound_effects.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "render/ascii_fonts.h"

namespace {

constexpr int kLineHeightFont = 4;

} // namespace

CBookGump::CBookGump()
{
    debugName = "book gump";
    artId = -1;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kLineHeightFont, "Aq", w, h, baseline);
    lineHeight = static_cast<uint16_t>(h);
}

CBookGump::~CBookGump() { PlaySound(kBookSound, 0, 0, 0, 0, 0); }

void CBookGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    currentFrame = minimised ? 1 : 0;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        if (child->visible)
            child->Draw(clip);
    }
}

void CBookGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

// FIXME: the readable book's own pages (held whole, or asked for pair by pair) and their corner
// clicks come with the book window; the spellbook and the ability book draw and turn their own.
void CBookGump::Render() { }
void CBookGump::NextPage() { }
void CBookGump::PrevPage() { }
void CBookGump::OnSingleClick(int, int) { }
void CBookGump::OnDoubleClick(int, int) { }
