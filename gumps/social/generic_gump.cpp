// The generic gump window: construction from the layout, the bitmap rebuilt from the items of the
// shown page, every item kind's drawing, hit testing on items, dragging, the remembered places and
// the tooltip.
#include "gumps/social/generic_gump.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "data/def_table.h"
#include "data/hues.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"
#include "gump/tooltip_gump.h"
#include "gumps/social/bark_gump.h"
#include "render/art.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/unicode_fonts.h"

namespace {

// The text colour of a hue: colour 30 of the hue-table entry the number itself names.
constexpr int kTextColourIndex = 30;
constexpr uint16_t kOutlineColour = 1;
constexpr uint16_t kLabelFrameColour = 0x7FC0;
constexpr int kGenericTextFont = 1;

// A 15-bit picture laid onto the bitmap: its non-zero pixels copied, in the 5-6-5 form when the
// screen is.
void LayOnto(GumpImage& bitmap, const GumpImage& picture, int px, int py)
{
    const bool use565 = IsBackBuffer565();
    for (int row = 0; row < picture.height; ++row) {
        const int ty = py + row;
        if (ty < 0 || ty >= bitmap.height)
            continue;
        for (int col = 0; col < picture.width; ++col) {
            const int tx = px + col;
            if (tx < 0 || tx >= bitmap.width)
                continue;
            const uint16_t p = picture.pixels[static_cast<size_t>(row) * picture.width + static_cast<size_t>(col)];
            if (p)
                bitmap.pixels[static_cast<size_t>(ty) * bitmap.width + static_cast<size_t>(tx)]
                    = use565 ? Convert555To565(p) : p;
        }
    }
}

// Every pixel of the rectangle whose row and column (from its top left) have an even sum becomes 0,
// where it lies in the bitmap.
void ClearCheckerboard(GumpImage& bitmap, int px, int py, int w, int h)
{
    const int top = std::max(0, -py), bottom = std::min(h, bitmap.height - py);
    const int left = std::max(0, -px), right = std::min(w, bitmap.width - px);
    for (int row = top; row < bottom; ++row) {
        uint16_t* line = bitmap.pixels.data() + static_cast<ptrdiff_t>(py + row) * bitmap.width;
        for (int col = left + ((left + row) & 1); col < right; col += 2)
            line[px + col] = 0;
    }
}

// How many characters of a cropped text's line show before its "...": all of them, with no dots
// (nullopt), when the line fits the width; else the longest start that leaves the dots room inside
// it. Each a single pass over no more than the drawing holds: a longer line shows cut.
std::optional<size_t> CroppedTextLength(std::u16string_view line, int width)
{
    line = line.substr(0, std::min(line.find(u'\0'), line.size()));
    const bool longer = line.size() > CGenericGumpItem::kMaxDrawnText;
    line = line.substr(0, CGenericGumpItem::kMaxDrawnText);
    if (!longer && MeasureUnicodeTextWidth(line) <= width)
        return std::nullopt;
    // The characters that each still leave the dots room; when all of them do, the last goes.
    const int room = width - MeasureUnicodeTextWidth(u"...");
    if (room <= 0)
        return 0;
    const size_t fitting = static_cast<size_t>(CountUnicodeCharsFitting(line, room));
    return fitting < line.size() ? fitting : line.size() - 1;
}

// The HTML views of an item and its children are hidden while their page is not shown.
void HideViews(CGenericGumpItem& item)
{
    if (item.IsHtmlItem())
        static_cast<CGenericGumpHtmlItem&>(item).ShowView(false);
    for (auto& child : item.children)
        HideViews(*child);
}

// The bitmap's extent: every drawn item of the shown pages (HTML views draw themselves).
void GrowExtent(const CGenericGumpItem& item, int& w, int& h)
{
    if (item.IsHtmlItem())
        return;
    if (item.kind != kGenericGroup) {
        w = std::max(w, item.x + item.width);
        h = std::max(h, item.y + item.height);
    }
    for (const auto& child : item.children)
        if (child->OnShownPage(item.groupPage))
            GrowExtent(*child, w, h);
}

struct PositionMemory {
    std::unordered_map<uint32_t, int32_t> masters;
    std::unordered_map<uint32_t, std::pair<int16_t, int16_t>> places;
};
PositionMemory g_positions;

uint32_t PositionKey(uint32_t typeId)
{
    const auto master = g_positions.masters.find(typeId);
    return master == g_positions.masters.end() ? typeId : static_cast<uint32_t>(master->second);
}

} // namespace

// ---- Text font --------------------------------------------------------------------------------------------

GenericGumpTextScope::GenericGumpTextScope()
    : font_(GetUnicodeFontIndex())
{
    SelectUnicodeFont(kGenericTextFont);
}

GenericGumpTextScope::~GenericGumpTextScope() { SelectUnicodeFont(font_); }

// ---- Position memory --------------------------------------------------------------------------------------

void RememberGenericGumpMaster(uint32_t typeId, int32_t masterId) { g_positions.masters[typeId] = masterId; }

void RememberGenericGumpPosition(uint32_t typeId, int px, int py)
{
    g_positions.places[PositionKey(typeId)] = { static_cast<int16_t>(px), static_cast<int16_t>(py) };
}

GenericGumpPosition LookupGenericGumpPosition(uint32_t typeId)
{
    const auto place = g_positions.places.find(PositionKey(typeId));
    if (place == g_positions.places.end())
        return {};
    return { place->second.first, place->second.second };
}

void ClearGenericGumpPositions() { g_positions = PositionMemory {}; }

// ---- Items ------------------------------------------------------------------------------------------------

CGenericGumpItem::CGenericGumpItem(CGenericGump* gump, int32_t itemKind, int32_t itemPage, int32_t group)
    : page(itemPage)
    , groupPage(itemPage)
    , groupNumber(group)
    , kind(itemKind)
    , owner(gump)
{
}

CGenericGumpItem::~CGenericGumpItem() = default;

void GenericGumpText::push_back(char16_t c)
{
    if (!owned_) {
        own_.assign(shared_);
        shared_ = {};
        owned_ = true;
    }
    own_.push_back(c);
}

void GenericGumpText::pop_back()
{
    if (empty())
        return;
    if (owned_)
        own_.pop_back();
    else
        shared_.remove_suffix(1);
}

void GenericGumpText::cut(size_t count)
{
    if (count >= size())
        return;
    if (owned_)
        own_.resize(count);
    else
        shared_ = shared_.substr(0, count);
}

CGenericGumpItem* CGenericGumpItem::FindGroupItem(int32_t group)
{
    for (const auto& child : children) {
        if (child->kind == kGenericGroup && child->groupNumber == group)
            return child.get();
        if (CGenericGumpItem* found = child->FindGroupItem(group))
            return found;
    }
    return nullptr;
}

CGenericGumpItem* CGenericGumpItem::HitTest(int px, int py)
{
    CGenericGumpItem* hit = nullptr;
    for (const auto& child : children)
        if (child->OnShownPage(groupPage))
            if (CGenericGumpItem* found = child->HitTest(px, py))
                hit = found;
    if (hit)
        return hit;
    return kind != kGenericGroup && Contains(px, py) ? this : nullptr;
}

void CGenericGumpItem::Draw(CGenericGump& gump)
{
    if (kind != kGenericGroup)
        gump.GrowBitmap(x + width, y + height);
    GumpImage* bitmap = gump.Bitmap();
    if (!bitmap)
        return;
    const platform::SurfaceView view = bitmap->View();
    switch (kind) {
    case kGenericPicture:
    case kGenericButton:
    case kGenericCheckbox:
    case kGenericRadio:
    case kGenericTileArtButton: {
        const int shown = active ? secondArt : art;
        if (hue != 0) {
            SetCurrentHue(hue);
            ::DrawGumpArt(SpanHueNonZero, shown, x, y, view);
        } else {
            ::DrawGumpArt(SpanCopyNonZero, shown, x, y, view);
        }
        if (kind == kGenericTileArtButton)
            DrawStaticArt(gump, tileId, tileHue, tileX, tileY, true);
        break;
    }
    case kGenericTilePicture:
        DrawStaticArt(gump, art, hue, 0, 0, false);
        break;
    case kGenericFrame:
        // Colour 0 of the pieces leaves what lies below, as a non-zero copy of a separate frame would.
        DrawGumpArtFrame(art, view.Subregion(x, y, width, height), true);
        break;
    case kGenericText:
    case kGenericTextEntry:
    case kGenericCroppedText:
        DrawText(gump);
        break;
    case kGenericCheckerTrans:
        ClearCheckerboard(*bitmap, x, y, width, height);
        break;
    case kGenericTiledPicture:
        TileGumpArtRect(x, y, width, height, art, view, false);
        break;
    default:
        break;
    }
    for (auto& child : children) {
        if (!child->OnShownPage(groupPage)) {
            HideViews(*child);
            continue;
        }
        if (child->IsHtmlItem())
            static_cast<CGenericGumpHtmlItem&>(*child).ShowView(true);
        else
            child->Draw(gump);
    }
}

// Static art in a zeroed buffer of the item's size, laid onto the bitmap at the item's place. The
// remap table may give another picture and its hue; a hue of 0 then takes the item's own.
void CGenericGumpItem::DrawStaticArt(CGenericGump& gump, int artId, int artHue, int drawX, int drawY, bool tileButton)
{
    if (width <= 0 || height <= 0)
        return;
    int imageId = artId + kStaticArtBase;
    int drawHue = 0;
    const CDefTable* table = GetDefTableSet().Get(CDefTableSet::kArt);
    if (table && table->IsRemapped(imageId)) {
        const DefEntry* entry = table->Find(imageId);
        imageId = table->PickAlternative(imageId, 0);
        drawHue = entry ? entry->value : 0;
    }
    if (drawHue == 0)
        drawHue = artHue;
    const ArtImage image = GetArtImage(imageId);
    if (!image)
        return;
    GumpImage buffer(width, height);
    const RenderTarget target = MakeRenderTarget(buffer.pixels.data(), buffer.width, buffer.height);
    if (drawHue == 0) {
        DrawArtInto(SpanCopy, image, drawX, drawY, target);
    } else {
        SetCurrentHue(tileButton && drawHue > 60000 ? 1 : drawHue - 1);
        DrawArtInto(SpanHue, image, drawX, drawY, target);
    }
    LayOnto(*gump.Bitmap(), buffer, x, y);
}

void CGenericGumpItem::DrawText(CGenericGump& gump)
{
    if (width <= 2 || height <= 2)
        return;
    GenericGumpTextScope font;
    const uint16_t colour = GetHueEntry(art).colours[kTextColourIndex];
    if (kind == kGenericTextEntry && active && state >= 0)
        text.cut(static_cast<size_t>(state));
    const std::u16string_view drawn = text.view().substr(0, kMaxDrawnText);
    // The text as drawn: the line itself, or a cut line with its dots, or an entry with its caret.
    std::u16string_view shown = drawn;
    std::u16string composed;
    const bool wrapped = kind != kGenericCroppedText;
    if (kind == kGenericCroppedText) {
        if (const std::optional<size_t> kept = CroppedTextLength(text, width)) {
            composed.assign(drawn.substr(0, *kept)).append(u"...");
            shown = composed;
        }
    } else if (kind == kGenericTextEntry && active) {
        composed.assign(drawn).push_back(u'_');
        shown = composed;
    }
    if (shown.empty() && labelStyle == 0)
        return;
    // The buffer need only reach as far down as the text does (its outline included).
    int bufferHeight = height;
    if (labelStyle == 0) {
        int widest = 0, textHeight = 0, third = 0;
        if (wrapped)
            MeasureWrappedUnicodeText(shown, width, widest, textHeight, third);
        else
            MeasureUnicodeText(shown, widest, textHeight, third);
        bufferHeight = std::min(height, textHeight + 3);
    }
    GumpImage buffer(width, bufferHeight);
    const platform::SurfaceRect clip { 0, 0, width, bufferHeight };
    if (wrapped)
        DrawWrappedUnicodeText(buffer.View(), width, shown, 1, 1, colour, clip, false);
    else
        DrawUnicodeText(buffer.View(), shown, 1, 1, colour, clip);
    OutlineTextBitmap(buffer.pixels.data(), buffer.width, buffer.height, kOutlineColour);

    GumpImage& bitmap = *gump.Bitmap();
    if (labelStyle != 1 || IsBackBuffer565()) {
        LayOnto(bitmap, buffer, x, y);
        return;
    }
    // The virtue label: a yellow frame, and the picture below halved where no glyph is.
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= bitmap.height)
            continue;
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= bitmap.width)
                continue;
            uint16_t& p = bitmap.pixels[static_cast<size_t>(ty) * bitmap.width + static_cast<size_t>(tx)];
            if (row == 0 || row == height - 1 || col == 0 || col == width - 1)
                p = kLabelFrameColour;
            const uint16_t glyph = row < buffer.height
                ? buffer.pixels[static_cast<size_t>(row) * buffer.width + static_cast<size_t>(col)]
                : 0;
            p = glyph ? glyph : static_cast<uint16_t>((p >> 1) & 0x7DEF);
        }
    }
}

// ---- HTML items -------------------------------------------------------------------------------------------

CGenericGumpHtmlItem::CGenericGumpHtmlItem(CGenericGump* gump, int32_t itemPage, int32_t group, int px, int py, int w,
    int h, GenericGumpText html, bool background, bool scrollBar, int32_t colour)
    : CGenericGumpItem(gump, kGenericHtml, itemPage, group)
{
    x = px;
    y = py;
    width = w;
    height = h;
    text = std::move(html);
    int32_t viewFlags = CRichTextGump::kReadOnly | CRichTextGump::kFieldFrame;
    if (!background)
        viewFlags |= CRichTextGump::kNoFrame;
    if (!scrollBar)
        viewFlags |= CRichTextGump::kNoScrollBar;
    if (colour == 0)
        colour = (scrollBar && !background) ? 0x7BDE : 1;
    view = new CRichTextGump(gump, 0, viewFlags);
    view->SetText(text, colour);
    view->SetRect(px, py, w, h);
    view->visible = false;
}

CGenericGumpHtmlItem::~CGenericGumpHtmlItem()
{
    if (view && IsValidGump(view))
        delete view;
}

void CGenericGumpHtmlItem::ShowView(bool shown)
{
    if (view && IsValidGump(view))
        view->visible = shown;
}

CGenericGumpItem* CGenericGumpHtmlItem::HitTest(int px, int py)
{
    if (!Contains(px, py) || !view || !IsValidGump(view) || !view->visible || !view->ContainsPoint(px - x, py - y))
        return nullptr;
    return CGenericGumpItem::HitTest(px, py);
}

// ---- The window -------------------------------------------------------------------------------------------

CGenericGump::CGenericGump(int px, int py, std::string_view layout, std::span<const std::u16string> lines,
    uint32_t gumpSerial, uint32_t gumpType)
    : CGump(px, py, nullptr, nullptr, 0, 1, 1)
    , serial(gumpSerial)
    , typeId(gumpType)
{
    debugName = "generic gump";
    ParseLayout(layout, lines);
    lastItem_ = nullptr;
    if (firstEntry_) {
        ReleaseKeyboardFocus();
        SetKeyboardFocus(this);
        firstEntry_->active = 1;
        focusedEntry = firstEntry_;
    }
    const GenericGumpPosition place = LookupGenericGumpPosition(typeId);
    if (place.x != -1) {
        x = place.x;
        y = place.y;
    }
    AllocateFrame(0, 1, 1);
    Render();
    AddToParent(nullptr, 0);
}

CGenericGump::~CGenericGump()
{
    pressedItem = focusedEntry = nullptr;
    // The items go first: the HTML items delete their views, children of this gump.
    items.clear();
}

void CGenericGump::GrowBitmap(int w, int h)
{
    GumpImage* bitmap = Bitmap();
    w = std::min(w, kMaxExtent);
    h = std::min(h, kMaxExtent);
    if (bitmap && bitmap->width >= w && bitmap->height >= h)
        return;
    const int newWidth = std::max(bitmap ? static_cast<int>(bitmap->width) : 1, w);
    const int newHeight = std::max(bitmap ? static_cast<int>(bitmap->height) : 1, h);
    GumpImage grown(newWidth, newHeight);
    if (bitmap)
        for (int row = 0; row < bitmap->height; ++row)
            std::copy_n(bitmap->pixels.begin() + static_cast<ptrdiff_t>(row) * bitmap->width, bitmap->width,
                grown.pixels.begin() + static_cast<ptrdiff_t>(row) * newWidth);
    *AllocateFrame(0, newWidth, newHeight) = std::move(grown);
    width = newWidth;
    height = newHeight;
    rowPitch = newWidth;
}

void CGenericGump::ReleaseRenders()
{
    holdRenders_ = false;
    if (std::exchange(renderHeld_, false))
        Render();
}

void CGenericGump::Render()
{
    if (holdRenders_) {
        renderHeld_ = true;
        return;
    }
    // The bitmap is sized once for the shown items (their bounding box from (0, 0)), so no drawing
    // has to copy what came before.
    int w = 1, h = 1;
    for (const auto& item : items)
        if (item->OnShownPage(currentPage))
            GrowExtent(*item, w, h);
    w = std::clamp(w, 1, kMaxExtent);
    h = std::clamp(h, 1, kMaxExtent);
    AllocateFrame(0, w, h);
    width = w;
    height = h;
    rowPitch = w;
    for (size_t i = 0; i < items.size(); ++i) {
        CGenericGumpItem& item = *items[i];
        if (!item.OnShownPage(currentPage))
            HideViews(item);
        else if (item.IsHtmlItem())
            static_cast<CGenericGumpHtmlItem&>(item).ShowView(true);
        else
            item.Draw(*this);
    }
}

bool CGenericGump::ContainsPoint(int px, int py)
{
    if (noHit)
        return false;
    for (const auto& item : items)
        if (item->OnShownPage(currentPage) && item->HitTest(px, py))
            return true;
    return false;
}

CGump* CGenericGump::HitTest(int px, int py, CGump* excluded)
{
    // The base gives an HTML view under the point, or this gump where an item is.
    return CGump::HitTest(px, py, excluded);
}

void CGenericGump::HandleCapturedMouseMove(int px, int py)
{
    if (!movable || !pressed || pressedItem)
        return;
    MoveBy(px - pressX, py - pressY, true);
    RememberGenericGumpPosition(typeId, x, y);
}

CWideString& CGenericGump::GetToolTipString(CWideString& out, int px, int py)
{
    int32_t number = tooltipCliloc;
    for (const auto& item : items) {
        if (!item->OnShownPage(currentPage))
            continue;
        const CGenericGumpItem* hit = item->HitTest(px, py);
        if (hit && hit->tooltip != CGenericGumpItem::kNoTooltip) {
            number = hit->tooltip;
            break;
        }
    }
    out.Assign(u"");
    if (number != kNoTooltip && number != -1)
        out.Assign(GetGumpArtTooltipText(number).c_str());
    return out;
}
