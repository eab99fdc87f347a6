/*
 * Places, draws, times and deletes short texts that stand over world objects, on a window, or on a
 * system line. A constructor fills in the text and calls Place, which links the bark into its
 * chain, measures it through the virtual MeasureText, draws it through RenderText and adds it to
 * the top-level gumps. Two positions are kept: the stacked one, free of clamping, which later
 * moves are added to, and x and y, which are held to the area. The destructor unlinks the bark
 * through its owner, so an owner's barks must be deleted before the owner is. Afterwards
 * CloseExpiredBarks removes old texts, and RelayoutBarks moves the rest when the view has moved.
 */
#include "gumps/social/bark_gump.h"

#include <algorithm>
#include <cstring>

#include "app/main_window.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/journal.h"
#include "comms/translation_link.h"
#include "data/facets.h"
#include "gump/control_drawing.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/ascii_fonts.h"
#include "render/draw_grid.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "render/view_state.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {
// The newest ownerless bark (the system line), chained like an owner's barks.
CBarkGump* g_systemLine = nullptr;
// Set while a chain is trimmed or torn down, so that the dying barks do not re-lay it again.
bool g_restacking = false;

constexpr int kOwnedWrapWidth = 200;
constexpr int kSystemLineWrapWidth = 320;
// An ownerless bark's bottom edge stands this far above the bottom of the game area: in an area
// 480 high, a text 15 high gets its bottom edge at 435 and its top at 420.
constexpr int kAsciiSystemLineRise = 45;
constexpr int kUnicodeSystemLineRise = 48;
constexpr int kHoverHue = 53;
constexpr int kTallBody = 47;
constexpr int kLinePixels = 15;
constexpr int kUnicodeTextColour = 30;
constexpr uint16_t kOutlineColour = 1;

// Restores the value it found instead of clearing the flag, so that an inner scope ending does not
// switch re-laying back on for an outer one.
class RestackingScope {
public:
    RestackingScope()
        : saved_(g_restacking)
    {
        g_restacking = true;
    }
    ~RestackingScope() { g_restacking = saved_; }
    RestackingScope(const RestackingScope&) = delete;
    RestackingScope& operator=(const RestackingScope&) = delete;

private:
    bool saved_;
};

int BarkFontNumber() { return GetOptions().barkFontNumber; }

// The limits are the last pixel inside the area, not its size: a window 800 wide gives maxX 799.
// Code that needs the exclusive edge adds one again.
void GameWindowLimits(bool worldAnchored, int& maxX, int& maxY)
{
    if (worldAnchored) {
        maxX = GetGameWindowWidth() - 1;
        maxY = GetGameWindowHeight() - 1;
    } else {
        GetGumpScreenSize(maxX, maxY);
        --maxX;
        --maxY;
    }
}

// The anchor over an object: the middle of its screen rectangle, just below its top edge (a tall
// body's from its bottom edge), in world-view pixels.
void OwnerAnchor(const CStaticItem* owner, int& ax, int& ay)
{
    const WorldRect& b = owner->m_bounds;
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    ax = (b.left + b.right) / 2 - grid.scrollX;
    if (owner->IsMobile() && owner->m_graphic == kTallBody)
        ay = b.bottom - grid.scrollY - 146;
    else
        ay = b.top - grid.scrollY + 4;
}

CGump* WorldViewGump()
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        // The walk ends at an invalid gump, so its next pointer is not followed.
        if (!IsValidGump(gump))
            break;
        if (gump->IsWorldViewGump())
            return gump;
    }
    return nullptr;
}

// A null object gives false, which is what makes ownerless barks ignore hovering, double clicks
// and targets.
bool IsMobileOrCorpse(const CStaticItem* object) { return object && (object->IsMobile() || object->IsCorpse()); }

} // namespace

// ---- Creation ----

CBarkGump::CBarkGump(ConstructBase)
    : m_language(GetSpeechLanguage().substr(0, 3))
{
    debugName = "bark gump";
    // Place allocates frame 0 and the drawing code reads it, so the slot has to exist before Place
    // runs.
    frames.resize(1);
}

CBarkGump::CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag, CGump* anchor)
    : CBarkGump(ConstructBase {})
{
    m_owner = owner;
    // Only the windows that close their barks as they go can carry one.
    if (anchor && IsValidGump(anchor) && (anchor->IsContainerGump() || anchor->IsPaperdollGump()))
        m_anchorGump = anchor;
    ownerObject = owner;
    m_text.Assign(text ? text : "");
    m_hue = hue;
    m_font = static_cast<uint16_t>(font);
    m_keep = keepFlag;
    m_youSee = GetJournalPrefix().mode == kJournalPrefixYouSee;
    const std::string line = TakeJournalPrefixedLine(std::string_view(m_text.GetBuffer()));
    // With font 8 the prefixed line is still taken, but nothing is added to the journal.
    if (font != 8)
        AddJournalLineA(line, hue);
    Place(owner ? kOwnedWrapWidth : kSystemLineWrapWidth, kAsciiSystemLineRise);
}

void CBarkGump::Place(int wrapWidth, int systemLineRise)
{
    int posX = 0, posY = 0;
    // The refusal comes before linking: m_shown is still false, so the destructor leaves the chain
    // alone when the creator deletes the bark.
    if (!m_anchorGump && InContainer()) {
        m_anchorGump = GetGumpForObject(m_owner);
        if (!m_anchorGump)
            return; // no place to show it; the journal has the line
    }
    if (m_anchorGump) {
        // The press point is in the window's own pixels, so it is converted to the screen before
        // it becomes the anchor.
        int sx = m_anchorGump->pressX, sy = m_anchorGump->pressY;
        m_anchorGump->LocalToScreen(sx, sy);
        posX = m_anchorX = sx;
        posY = m_anchorY = sy;
        m_onGump = true;
    } else if (m_owner) {
        OwnerAnchor(m_owner, m_anchorX, m_anchorY);
        posX = m_anchorX;
        posY = m_anchorY;
        // Only the position moves to the press point; the anchor stays over the item. FollowOwner
        // adds anchor differences, so the text keeps its offset from the item when the view
        // scrolls.
        if (!m_owner->IsMobile() && m_youSee && !m_owner->IsCorpse()) {
            if (CGump* view = WorldViewGump()) {
                posX = view->pressX;
                posY = view->pressY;
            }
        }
    } else {
        int screenW = 0, screenH = 0;
        GetGumpScreenSize(screenW, screenH);
        posY = m_anchorY = std::min(GetGameWindowHeight(), screenH) - systemLineRise;
    }

    // Link at the head of the chain.
    CBarkGump*& head = m_owner ? m_owner->m_firstOverheadText : g_systemLine;
    // From here the bark is reachable from its chain, and m_shown tells the destructor to unlink
    // it. The pushing and re-laying below walk these links, so linking must come first.
    m_older = head;
    if (head)
        head->m_newer = this;
    head = this;
    m_shown = true;

    int w = 0, h = 0;
    MeasureText(wrapWidth, w, h);
    w = std::max(w, 0);
    h = std::max(h, 0);
    m_wrapWidth = wrapWidth;
    int maxX = 0, maxY = 0;
    GameWindowLimits(!m_onGump, maxX, maxY);

    if (m_owner)
        posX -= w / 2;
    // Stored before clamping, so that later shifts start from where the text would stand in an
    // unlimited area.
    m_stackedX = posX;
    if (posX + w > maxX)
        posX = maxX - w;
    // The left edge is tested last, so a text wider than the area loses its right end and not its
    // beginning.
    if (posX < 0)
        posX = 0;
    posY -= h;
    // The text stands on its anchor. With the anchor at 20 and a height of 30 the stacked top is
    // -10, while y is clamped to 0.
    m_stackedY = posY;
    if (m_anchorY > maxY)
        posY = maxY - h;
    if (posY < 0)
        posY = 0;
    x = savedX = posX;
    y = savedY = posY;
    width = w;
    height = h;
    rowPitch = w;

    AllocateFrame(0, w, h);
    RenderText(m_hue, GumpRect { 0, 0, w, h });

    // The older barks stand on this one.
    for (CBarkGump* older = m_older; older; older = older->m_older) {
        // The unclamped position is what moves up by the new text's height: an older bark stacked
        // at 70 goes to 40 under a new one 30 high. Its y is then derived from that, so clamping
        // does not add up over several pushes.
        older->m_stackedY -= h;
        older->y = std::max(older->m_stackedY, 0);
        if (older->y + older->height > maxY + 1)
            older->y = maxY + 1 - older->height;
    }
    RestackBarks(this);

    m_startTime = GetFrameMilliseconds();
    const ConfigOptions& options = GetOptions();
    // A text less than a line high still gets one line's time: a bark that lived no time at all
    // would never be seen.
    const int lines = std::max(h / kLinePixels, 1);
    // The modifier is a percentage of 4000 ms: 100 gives 4000, 50 gives 2000. With scaling on,
    // that is multiplied by whole lines, so at 100 a height of 30 lasts 8000 ms and so does 44.
    // The 64-bit product is clamped before it is narrowed.
    const int64_t base = static_cast<int64_t>(options.barkTimeModifier) * 4000 / 100;
    m_lifetime = static_cast<int32_t>(std::clamp<int64_t>(options.scaleBarkTimes ? lines * base : base, 0, INT32_MAX));
    AddToParent(nullptr);
}

void CBarkGump::MeasureText(int wrapWidth, int& w, int& h)
{
    const char* text = m_text.GetBuffer();
    int baseline = 0;
    MeasureWrappedAsciiText(
        m_font, *text ? std::string_view(text) : std::string_view(" "), wrapWidth, w, h, baseline, 0);
}

void CBarkGump::RenderText(int hue, const GumpRect& rect)
{
    GumpImage* frame = GetFrame(0);
    if (!frame || frame->width == 0 || frame->height == 0)
        return;
    DrawAsciiTextWrapped(0, 0, m_font, hue, m_text.GetBuffer(), m_wrapWidth, frame->View(), rect, 0, 0, false);
}

CUnicodeBarkGump::CUnicodeBarkGump(
    CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language)
    : CBarkGump(ConstructBase {})
    , m_wideText(text ? text : u"")
{
    m_owner = owner;
    ownerObject = owner;
    m_hue = hue;
    m_font = static_cast<uint16_t>(font);
    debugName = "unicode bark gump";
    m_language = language && *language ? std::string(language).substr(0, 3) : std::string("enu");
    m_youSee = GetJournalPrefix().mode == kJournalPrefixYouSee;
    const std::u16string_view shown(m_wideText.GetBuffer());
    AddJournalLine(TakeJournalPrefixedLine(shown), hue);
    Place(owner ? kOwnedWrapWidth : kSystemLineWrapWidth, kUnicodeSystemLineRise);
}

void CUnicodeBarkGump::MeasureText(int wrapWidth, int& w, int& h)
{
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(BarkFontNumber());
    const char16_t* text = m_wideText.GetBuffer();
    int third = 0;
    MeasureWrappedUnicodeText(*text ? std::u16string_view(text) : std::u16string_view(u" "), wrapWidth, w, h, third);
    // One pixel on each side for the outline: a 40 by 14 text gets a 42 by 16 bitmap. RenderText
    // draws at 1, 1 to match.
    w += 2;
    h += 2;
}

void CUnicodeBarkGump::RenderText(int hue, const GumpRect& rect)
{
    GumpImage* frame = GetFrame(0);
    if (!frame || frame->width == 0 || frame->height == 0)
        return;
    const UnicodeTextStateScope keep;
    SelectUnicodeFont(BarkFontNumber());
    DrawWrappedUnicodeText(
        frame->View(), m_wrapWidth, m_wideText.GetBuffer(), 1, 1, HueColour(hue - 1, kUnicodeTextColour), rect, false);
    // The outline goes on after the text because it is built from the text's non-zero pixels. A
    // hover redraw runs this again without thickening it, since outline pixels are not outlined
    // themselves.
    OutlineTextBitmap(frame->pixels.data(), frame->width, frame->height, kOutlineColour);
}

CBarkGump* CreateBark(CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag, CGump* anchor)
{
    auto* bark = new CBarkGump(owner, text, hue, font, keepFlag, anchor);
    if (bark->Shown())
        return bark;
    delete bark;
    return nullptr;
}

CBarkGump* ShowCentredBark(const char* text, int font, int hue)
{
    CBarkGump* bark = CreateBark(nullptr, text, static_cast<uint16_t>(hue), font, 0);
    // The size is known only once the bark has been placed, so it starts as an ordinary system
    // line and is then moved. In a view 800 wide, a text 100 wide lands at x 350.
    if (bark)
        bark->MoveTo(GetGameWindowWidth() / 2 - bark->width / 2, GetGameWindowHeight() / 2 - bark->height / 2, false);
    return bark;
}

CUnicodeBarkGump* CreateUnicodeBark(
    CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language)
{
    auto* bark = new CUnicodeBarkGump(owner, text, hue, font, language);
    if (bark->Shown())
        return bark;
    delete bark;
    return nullptr;
}

// ---- Lifetime ----

CBarkGump::~CBarkGump()
{
    if (!m_shown)
        return;
    // This reads through m_owner, so the owner must still be alive whenever one of its shown barks
    // is deleted.
    CBarkGump*& head = m_owner ? m_owner->m_firstOverheadText : g_systemLine;
    if (m_newer)
        m_newer->m_older = m_older;
    else if (head == this)
        head = m_older;
    if (m_older)
        m_older->m_newer = m_newer;
    m_older = m_newer = nullptr;
    // The bark is already unlinked here, so a re-lay would see a sound chain. It is skipped during
    // trimming or teardown, for ownerless barks and when the chain is now empty.
    if (g_restacking || BulkDeletionFlag() || !m_owner || !m_owner->m_firstOverheadText)
        return;
    // FollowOwner puts the remaining barks it moves back to their stacked positions first, undoing
    // earlier shifts in y; RestackBarks then decides afresh whether the chain must hang or stand.
    for (CBarkGump* bark = m_owner->m_firstOverheadText; bark; bark = bark->m_older)
        bark->FollowOwner();
    RestackBarks(m_owner->m_firstOverheadText);
}

void CBarkGump::SetTimes(uint32_t startTime, uint32_t lifetime)
{
    m_startTime = startTime;
    // The lifetime is stored signed, so a larger value is capped instead of turning negative,
    // which HasExpired would treat as zero.
    m_lifetime = static_cast<int32_t>(std::min<uint32_t>(lifetime, INT32_MAX));
}

bool CBarkGump::HasExpired(uint32_t now) const
{
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 is 512 ms. A
    // bark whose age equals its lifetime is still kept.
    return now - m_startTime > static_cast<uint32_t>(std::max(m_lifetime, 0));
}

bool CBarkGump::InContainer() const
{
    return m_owner && m_owner->IsDynamic() && static_cast<const CDynamicItem*>(m_owner)->m_parent;
}

bool CBarkGump::Interactive() const { return IsMobileOrCorpse(m_owner); }

bool CBarkGump::IsWorldAnchored() const { return !m_onGump && !InContainer(); }

// Compared, never followed: the window is already leaving the gump lists when its destructor looks
// for the barks standing on it, and it deletes them there, so the pointer never outlives it.
CGump* CBarkGump::AttachedToGump() const { return m_anchorGump; }

// ---- Placement ----

void CBarkGump::RestackBarks(CBarkGump* bark)
{
    if (!bark || !IsValidGump(bark))
        return;
    // The argument may be anywhere in the chain, so the newest bark is found first; the pass after
    // it sums the heights and ends on the oldest.
    CBarkGump* newest = bark;
    while (newest->m_newer)
        newest = newest->m_newer;
    CBarkGump* oldest = bark;
    int64_t total = 0;
    for (CBarkGump* b = newest; b; b = b->m_older) {
        total += b->height;
        oldest = b;
    }
    int maxX = 0, limit = 0;
    GameWindowLimits(bark->IsWorldAnchored(), maxX, limit);
    // Trimming starts at the oldest and stops at the given bark, which survives even if it is
    // taller than the area. With a limit of 599, 41 barks of 15 pixels total 615, so two are
    // deleted and 585 remains.
    while (total > limit && oldest != bark) {
        total -= oldest->height;
        // Read before the delete, because the destructor clears the links.
        CBarkGump* newer = oldest->m_newer;
        {
            const RestackingScope restacking;
            delete oldest;
        }
        oldest = newer;
    }
    if (oldest->m_stackedY < 0) {
        // The chain hangs from the top of the area.
        oldest->y = 0;
        // Goes from old to new because each y depends on the older neighbour's, just set: heights
        // of 20 give 0, 20, 40.
        for (CBarkGump* b = oldest->m_newer; b; b = b->m_newer)
            b->y = b->m_older->y + b->m_older->height;
    } else if (newest->m_stackedY + newest->height > limit + 1) {
        // The chain stands on the bottom edge.
        newest->y = limit + 1 - newest->height;
        for (CBarkGump* b = newest->m_older; b; b = b->m_older)
            b->y = b->m_newer->y - b->height;
    }
}

void CBarkGump::FollowOwner()
{
    // A bark on a window moves with the window, not with its owner.
    if (!m_owner || m_owner->IsPlayer() || m_onGump || InContainer())
        return;
    int ax = 0, ay = 0;
    OwnerAnchor(m_owner, ax, ay);
    // Shifts by the anchor's change instead of recomputing the place, which keeps the pushes from
    // newer barks. An anchor going from 300, 200 to 310, 195 moves the text by 10 and -5.
    m_stackedX += ax - m_anchorX;
    m_stackedY += ay - m_anchorY;
    m_anchorX = ax;
    m_anchorY = ay;
    // Clamping below changes only x and y, so a text held at the edge returns to its proper place
    // once its owner is back in view.
    x = m_stackedX;
    y = m_stackedY;
    int maxX = 0, maxY = 0;
    GameWindowLimits(IsWorldAnchored(), maxX, maxY);
    if (x + width > maxX)
        x = maxX - width;
    if (x < 0)
        x = 0;
    if (m_anchorY > maxY)
        y = maxY - height;
    if (y < 0)
        y = 0;
}

// ---- Drawing ----

bool CBarkGump::OverlapsOtherBark() const
{
    const GumpRect mine = ScreenRect();
    // Following prev leads toward the front, so of two overlapping barks only the one behind
    // reports the overlap.
    for (const CGump* gump = prev; gump; gump = gump->prev) {
        if (!IsValidGump(gump))
            break;
        if (gump->IsBarkGump() && RectsIntersect(mine, gump->ScreenRect()))
            return true;
    }
    return false;
}

void CBarkGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpImage* frame = GetFrame(0);
    if (!frame || frame->width == 0 || frame->height == 0)
        return;
    // An uncovered bark is drawn the ordinary way; one with another bark in front is blended at
    // half strength, so the front text stays readable.
    if (!OverlapsOtherBark()) {
        CGump::Draw(clip);
        return;
    }
    const GumpRect rect = ScreenRect();
    BackBufferState& buffer = BackBuffer();
    const GumpRect bufferRect { 0, 0, buffer.width, buffer.height };
    const GumpRect frameRect { rect.left, rect.top, rect.left + frame->width, rect.top + frame->height };
    GumpRect area;
    // BlendRows50 checks no bounds, so the area is cut to the bitmap, the clip and the back buffer
    // beforehand. An empty result draws nothing.
    if (!IntersectRects(frameRect, clip, area) || !IntersectRects(area, bufferRect, area))
        return;
    const int w = area.right - area.left;
    const int rows = area.bottom - area.top;
    // Both pointers start at the cut area's corner: if the bark's left is 4 and the area's is 10,
    // reading starts at column 6 of the bitmap.
    BlendRows50(rows, w, buffer.pixels.data() + static_cast<size_t>(area.top) * buffer.width + area.left,
        frame->pixels.data() + static_cast<size_t>(area.top - rect.top) * frame->width + (area.left - rect.left),
        buffer.width, frame->width);
}

void BlendRows50(
    int rows, int width, uint16_t* destination, const uint16_t* source, int destinationStep, int sourceStep)
{
    const bool use565 = IsBackBuffer565();
    for (int row = 0; row < rows; ++row) {
        uint16_t* d = destination + static_cast<ptrdiff_t>(row) * destinationStep;
        const uint16_t* s = source + static_cast<ptrdiff_t>(row) * sourceStep;
        for (int i = 0; i < width; ++i) {
            if (!s[i])
                continue;
            // Halving before adding keeps the sum within 16 bits; the mask removes the bit each
            // channel would shift into its neighbour. 0xFFFF over 0 gives 0x7BEF.
            if (use565)
                d[i] = static_cast<uint16_t>((((d[i] >> 1) & 0x7BEF) + ((s[i] >> 1) & 0x7BEF)) | 1);
            else
                d[i] = static_cast<uint16_t>((((d[i] & 0x7BDE) + (s[i] & 0x7BDE)) >> 1) | 1);
        }
    }
}

void OutlineTextBitmap(uint16_t* pixels, int width, int height, uint16_t colour)
{
    if (!pixels || width <= 2 || height <= 2)
        return;
    // The eight neighbours as steps in the row-by-row array; at width 10, the pixel above is -10
    // and the one below right is 11. The loops leave out the border pixels as centres, so these
    // steps stay inside the bitmap.
    const int offsets[8] = { -width, -width + 1, 1, width + 1, width, width - 1, -1, -width - 1 };
    for (int py = 1; py < height - 1; ++py) {
        for (int px = 1; px < width - 1; ++px) {
            const int at = py * width + px;
            // Pixels already in the outline colour are not used as centres; otherwise the outline
            // would spread from its own pixels during the scan.
            if (pixels[at] == 0 || pixels[at] == colour)
                continue;
            for (int offset : offsets)
                if (pixels[at + offset] == 0)
                    pixels[at + offset] = colour;
        }
    }
}

// ---- Mouse ----

void CBarkGump::OnMouseMove(int, int)
{
    // In front, the hovered bark has no other bark over it and is drawn unblended.
    if (TopLevelGumpList() != this)
        BringToFront();
    if (Interactive())
        RenderText(kHoverHue, GumpRect { 0, 0, width, height });
}

void CBarkGump::OnMouseLeave()
{
    // Leaving drops a click still waiting for its time to run out, so no single click fires
    // afterwards.
    m_clickStage = 0;
    if (Interactive())
        RenderText(m_hue, GumpRect { 0, 0, width, height });
}

void CBarkGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    m_buttonDown = 1;
    // The stage is 0 when idle, 1 after a first press and 2 when a second press comes before
    // OnMouseTick has ended the wait.
    if (m_clickStage == 1) {
        m_clickStage = 2;
    } else {
        m_clickStage = 1;
        m_pressTime = platform::GetTickCount32();
    }
}

void CBarkGump::OnMouseTick()
{
    // A single click must wait until a second press can no longer make it a double click. With a
    // 500 ms limit, a press at 1000 is settled by a tick at 1501, not at 1500.
    if (m_clickStage != 1 || platform::GetTickCount32() - m_pressTime <= platform::GetDoubleClickTime())
        return;
    m_clickStage = 0;
    if (m_buttonDown)
        m_held = 1;
    else
        OnSingleClick();
}

void CBarkGump::OnLeftButtonUp(int, int)
{
    m_buttonDown = 0;
    if (m_held) {
        m_held = 0;
        m_clickStage = 0;
    } else if (m_clickStage == 2) {
        // The double click acts on the second release, not on the second press.
        m_clickStage = 0;
        if (Interactive())
            ActivateWorldObject(m_owner);
    }
    SetMouseCapture(nullptr);
}

void CBarkGump::OnRightButtonUp(int, int)
{
    // Capture is released before the bark goes, and nothing may use its members after the delete.
    SetMouseCapture(nullptr);
    delete this;
}

void CBarkGump::OnSingleClick()
{
    TargetModeState& targetMode = GetTargetModeState();
    if (Interactive() && targetMode.active) {
        // A harmful target on an innocent, or help for one who may not be helped freely, asks first.
        const auto* mobile = dynamic_cast<const CMobile*>(m_owner);
        if (mobile && GetOptions().notorietyQuery && GetCurrentFacetRuleFlag()
            && ((targetMode.flags == 1 && !mobile->IsNotInnocent())
                || (targetMode.flags == 2 && !mobile->CanBeHelpedFreely()))) {
            // Target mode is ended before the warning appears, and the callback is not called on
            // this path.
            LeaveTargetMode();
            targetMode.flags = 0;
            SetCursorForKind(0);
            ShowCriminalActionWarning(mobile->GetSerial());
            return;
        }
        if (TargetCallbackFunction target = TargetCallback())
            target(m_owner);
        return;
    }
    // The source language is set only when automatic translation is off; if setting it fails, no
    // request is sent.
    if (GetOptions().translationServerAutomatic || !SetSpeechSourceLanguage(m_language.c_str()))
        return;
    std::u16string wide;
    if (IsAsciiBark()) {
        for (const char* c = m_text.GetBuffer(); *c; ++c)
            wide.push_back(static_cast<unsigned char>(*c));
    } else {
        wide = static_cast<const CUnicodeBarkGump*>(this)->GetWideText().GetBuffer();
    }
    // Stays 0 for an ownerless bark or a static owner, and OnBarkTranslated ignores an answer with
    // serial 0.
    uint32_t serial = 0;
    if (m_owner && m_owner->IsDynamic())
        serial = static_cast<const CDynamicItem*>(m_owner)->GetSerial();
    TranslateText(nullptr, wide.c_str(), OnBarkTranslated, m_owner, serial);
}

void OnBarkTranslated(void*, uint32_t serial, const char16_t*, const char16_t* text)
{
    if (serial == 0)
        return;
    // Looked up again by serial, because the object may have gone by the time the answer arrives.
    CDynamicItem* object = FindObjectBySerial(serial);
    if (!object)
        return;
    CreateUnicodeBark(object, text, kHoverHue, BarkFontNumber(), GetSpeechLanguage().substr(0, 3).c_str());
}

// ---- Chains ----

void DeleteOverheadTexts(CStaticItem* owner)
{
    const RestackingScope restacking;
    // The destructor moves the head on to the next bark, which is what ends this loop.
    while (CBarkGump* bark = owner->m_firstOverheadText)
        delete bark;
}

CBarkGump* SystemLineTexts() { return g_systemLine; }

void DeleteSystemLineTexts()
{
    const RestackingScope restacking;
    while (g_systemLine)
        delete g_systemLine;
}

void CloseExpiredBarks(uint32_t now)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [now](CGump* gump) {
        if (gump->IsBarkGump()) {
            auto* bark = static_cast<CBarkGump*>(gump);
            // The destructor can re-lay the chain, and that can trim further barks, so the walk
            // has to cope with other gumps vanishing besides the current one.
            if (bark->HasExpired(now))
                delete bark;
        }
    });
}

void RelayoutBarks()
{
    // Two passes, because a chain can be laid out only when all its barks have their new
    // positions.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsBarkGump())
            static_cast<CBarkGump*>(gump)->FollowOwner();
    });
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (!gump->IsBarkGump())
            return;
        auto* bark = static_cast<CBarkGump*>(gump);
        // Only a chain's newest bark passes, so each owned chain is re-laid once, and trimming can
        // go as far as leaving that bark alone.
        if (bark->GetOwner() && !bark->GetNewerBark())
            CBarkGump::RestackBarks(bark);
    });
}
