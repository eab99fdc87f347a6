/*
 * Runs the shop window for buying and selling: it draws a vendor's goods as lines, collects chosen
 * amounts in shoppingList and sends them as one order. When buying, the goods are read from the
 * vendor's containers at each use and remembered by serial; when selling, they are a copied list
 * addressed by index. RenderLines records the hit areas that LineAt reads, so it has to run after
 * a scroll or a change of goods. Changes to shoppingList are passed to the paired CBillGump, a
 * separate top-level window that the shop creates, moves and deletes.
 */
#include "gumps/character/shop_gump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <utility>

#include "app/main_window.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "data/language.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/html_document.h"
#include "gump/property_cache.h"
#include "gump/rich_text_gump.h"
#include "gump/thumb_gump.h"
#include "gumps/character/held_press.h"
#include "gumps/character/item_properties_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "render/spans.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

constexpr int kThumbArt = 2088;
constexpr int kSeparatorArt = 57;
// Where lines are drawn (the list rectangle less 2 pixels).
constexpr GumpRect kLineClip { 32, 60, 226, 234 };
constexpr int kFirstLineY = 66;
constexpr int kSeparatorHeight = 18;
// The least height of a line's content; taller art or text makes the line taller.
constexpr int kMinBand = 44;
constexpr int kTextX = 92;
constexpr int kTextWidth = 110;
constexpr int kArtX = 32;
constexpr int kSelectedAmountHue = 33;
// Shop rows show server text: they never follow a link and never take the mouse. The texts are
// markup (a property list's name comes as markup, with the server's text escaped in it).
constexpr int32_t kRowFlags
    = CRichTextGump::kNoFrame | CRichTextGump::kNoScrollBar | CRichTextGump::kReadOnly | kHtmlNoLinks;
constexpr int32_t kSelectedLineColour = 0x4800;

// Only the first two letters count, in either case. An empty code stops at its terminator, so the
// second character is not read.
bool IsEnglish()
{
    const char* code = GetLanguageCode();
    return code && std::tolower(static_cast<unsigned char>(code[0])) == 'e'
        && std::tolower(static_cast<unsigned char>(code[1])) == 'n';
}

// Each byte becomes the code unit of the same value. The unsigned cast matters from 128 up: byte
// 0xE9 gives U+00E9, where a signed char would be extended to U+FFE9.
std::u16string Widen(std::string_view text)
{
    std::u16string out;
    for (char c : text)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// A price of 25 gives " at 25gp" in English and " : 25" in other languages.
std::u16string PriceSuffix(uint32_t price)
{
    const std::u16string number = Widen(std::to_string(price));
    return IsEnglish() ? u" at " + number + u"gp" : u" : " + number;
}

// A name that is a cliloc number written exactly as it prints: no sign, no leading zero.
bool ClilocNumberOf(const std::string& name, uint32_t& number)
{
    // Ten digits are the most a 32-bit number prints, which also keeps the 64-bit sum from
    // overflowing. "0" passes and "01" does not; 4294967296 has ten digits but fails the range
    // test below.
    if (name.empty() || name.size() > 10 || (name.size() > 1 && name[0] == '0'))
        return false;
    uint64_t value = 0;
    for (char c : name) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    number = static_cast<uint32_t>(value);
    return true;
}

// Measures with the same flags as the shop rows, so the height found here fits the text a row will
// show at that width.
int TextHeight(const std::u16string& text, int width)
{
    CHtmlDocument document(text, kRowFlags, kShopLineColour);
    int widest = 0, height = 0;
    document.Measure(width, widest, height, 0, 0, false);
    return height;
}

ArtImage GoodsArt(int graphic)
{
    // The mask keeps the index within 16384 entries from the static base. Absent art and land art
    // both come back as an empty image, so callers need just one test.
    const ArtImage art = GetArtImage(kStaticArtBase + (graphic & 0x3FFF));
    return art && !art.land ? art : ArtImage {};
}

// The art pieces 57 to 59 as one bar from the line's left to the clip's right edge.
void DrawSeparator(int y, GumpImage& image)
{
    int w0 = 0, h0 = 0, w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    GetGumpArtSize(kSeparatorArt, w0, h0);
    GetGumpArtSize(kSeparatorArt + 1, w1, h1);
    GetGumpArtSize(kSeparatorArt + 2, w2, h2);
    // Without a positive width for the middle piece the loop below would not advance.
    if (w0 <= 0 || w1 <= 0 || w2 <= 0)
        return;
    uint16_t* pixels = image.pixels.data();
    const int pitch = image.width, rows = image.height;
    // The middle pieces are clipped where the end piece starts, so a last piece that does not fit
    // whole is cut there. With an end piece 10 wide, that is at 226 - 10 = 216.
    const int right = kLineClip.right - w2;
    const GumpRect middle { kLineClip.left, kLineClip.top, right, kLineClip.bottom };
    DrawGumpArtClipped(SpanCopyNonZero, kSeparatorArt, middle, kArtX, y, pixels, pitch, rows);
    for (int x = kArtX + w0; x < right; x += w1)
        DrawGumpArtClipped(SpanCopyNonZero, kSeparatorArt + 1, middle, x, y, pixels, pitch, rows);
    DrawGumpArtClipped(SpanCopyNonZero, kSeparatorArt + 2, kLineClip, right, y, pixels, pitch, rows);
}

CRichTextGump* LiveRow(CRichTextGump* row) { return row && IsValidGump(row) ? row : nullptr; }

// One line's data in a form common to both modes, so the drawing loop need not know where the
// goods came from.
struct ShopLine {
    uint32_t serial;
    ArtImage art;
    uint16_t hue;
    std::u16string text;
    // What is left to choose: the amount offered less the amount already on the shopping list.
    int available;
    bool selected;
};

} // namespace

// The rows are made once and reused by each drawing. They start hidden with a blank text;
// RenderLines gives them their place, text and visibility.
void MakeShopRows(CGump* window, std::array<CRichTextGump*, CShopGump::kRows>& rows)
{
    for (CRichTextGump*& row : rows) {
        row = new CRichTextGump(window, 0, kRowFlags);
        row->SetRect(0, 0, 1, 1);
        row->SetText(u" ", 0x7FFF);
        row->visible = false;
        // The window under the text handles every press and hover.
        row->noHit = true;
    }
}

CButtonGump* AddArtlessButton(CGump* window, int l, int t, int r, int b, int mode, GumpCallback callback)
{
    CButtonGump* button = CButtonGump::CButtonGumpWithSize(l, t, r, b, mode, 0, callback, false);
    // There are no art pixels to test a press against, so the whole rectangle has to count as a
    // hit.
    button->pixelExactHit = false;
    button->AddToParent(window);
    return button;
}

// The step grows with the count: 1 up to 9, 2 from 10, 5 from 20 and 10 from 50. Counts 1 to 19
// together add 9 + 20 = 29.
int ShopRepeatStep(int counter)
{
    if (counter < 10)
        return 1;
    if (counter < 20)
        return 2;
    if (counter < 50)
        return 5;
    return 10;
}

// Tries the property list's title, then a cliloc number, then the plain name. The title is used as
// it is because it already is markup; the other two are escaped so that their characters show as
// text. The plain name takes the "gp" form in every language.
std::u16string ShopLineText(uint32_t serial, const std::string& name, uint32_t price)
{
    // The property list names the item (its first line) when the server sent one.
    if (serial != 0 && HasPropertyList(serial) > 0) {
        CWideString title;
        BuildPropertyTitleText(serial, title, false, false);
        // An empty title falls through to the name, so a line is not left with a price alone.
        if (title.GetBuffer() && title.Length() > 0)
            return std::u16string(title.GetBuffer(), static_cast<size_t>(title.Length())) + PriceSuffix(price);
    }
    uint32_t number = 0;
    if (ClilocNumberOf(name, number)) {
        CWideString text;
        GetClilocString(text, number);
        const std::u16string_view shown
            = text.GetBuffer() ? std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.Length())) : u"";
        return EscapeMarkup(shown) + PriceSuffix(price);
    }
    return EscapeMarkup(Widen(name)) + u" at " + Widen(std::to_string(price)) + u"gp";
}

// ---- Construction ---------------------------------------------------------------------------------------

CShopGump::CShopGump(int px, int py, CMobile* vendor)
    : CShopGump(px, py, vendor, false)
{
    // A buying shop can be built at once, since its goods hang on the vendor. A selling shop needs
    // its entries first, so CShopGumpFromSellList uses the other constructor and calls Build after
    // filling them.
    Build();
}

CShopGump::CShopGump(int px, int py, CMobile* vendor, bool sellShop)
    : CGump(px, py, nullptr, vendor, 1, 0, 0)
{
    debugName = "shop gump";
    sellMode = sellShop ? 1 : 0;
    artId = sellShop ? kSellArt : kBuyArt;
    MakeShopRows(this, rows);
    // The serial is kept instead of the pointer, so Vendor() looks the mobile up again at each use
    // and gives null once it is gone.
    ownerSerial = vendor ? vendor->GetSerial() : 0;
    // The shop takes the first free slot of the vendor; when none is free it stays unattached.
    if (vendor)
        for (CGump*& slot : vendor->m_attachedGumps)
            if (!slot) {
                slot = this;
                break;
            }
    SizeToArtFrame(*this, artId);
}

void CShopGump::Build()
{
    thumb = new CThumbGump(236, 66, true, 188, this, kThumbArt);
    thumb->SetPosition(0, 1);
    thumb->AddToParent(this);
    AddArtlessButton(this, 232, 48, 251, 61, CButtonGump::kRepeat, GumpAction(&CShopGump::ScrollUp));
    AddArtlessButton(this, 234, 192, 252, 206, CButtonGump::kRepeat, GumpAction(&CShopGump::ScrollDown));
    if (!sellMode) {
        const std::vector<Goods> goods = ListGoods();
        for (const Goods& g : goods)
            if (g.layer == kShopStockLayer) {
                topItem = g.item->GetSerial();
                break;
            }
        selectedLayer = kShopStockLayer;
    }
    RenderList();
    // The bill is placed at the offset that HandleCapturedMouseMove also uses. It is a top-level
    // gump, not a child, so the shop has to move and delete it itself.
    bill = new CBillGump(x + 170, y + 214, this, sellMode != 0);
    bill->AddToParent(nullptr);
}

CShopGump* CShopGump::CShopGumpFromSellList(int px, int py, CMobile* vendor, std::span<const SellListEntry> entries)
{
    auto* shop = new CShopGump(px, py, vendor, true);
    // The entries are copied, so the caller's span need not outlive this call. They must be in
    // place before Build, which draws them.
    shop->sellEntries.assign(entries.begin(), entries.end());
    shop->Build();
    return shop;
}

CShopGump::~CShopGump()
{
    // Both links are cut before the delete: the shop's by the exchange, the bill's by the
    // assignment below. Neither destructor can then reach the other window through them.
    if (CBillGump* paired = std::exchange(bill, nullptr)) {
        if (IsValidGump(paired)) {
            paired->shop = nullptr;
            delete paired;
        }
    }
}

// ---- Goods ----------------------------------------------------------------------------------------------

CMobile* CShopGump::Vendor() const
{
    CDynamicItem* object = FindObjectBySerial(ownerSerial);
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

// This order defines the line numbers when buying: the stock layer first, then the other. With 3
// and 2 items the lines are 0 to 2 and 3 to 4. The pointers are meant for immediate use; what must
// last is kept as a serial.
std::vector<CShopGump::Goods> CShopGump::ListGoods() const
{
    std::vector<Goods> goods;
    CMobile* vendor = Vendor();
    if (!vendor)
        return goods;
    for (int layer : { kShopStockLayer, kShopOnceLayer }) {
        // The cast gives null for an empty layer as well as for an item that is no container, and
        // both are skipped.
        auto* container = dynamic_cast<CContainerItem*>(vendor->m_layers[layer]);
        if (!container)
            continue;
        for (CStaticItem* item = container->m_contents; item; item = item->m_placedNext)
            if (auto* dynamic = dynamic_cast<CDynamicItem*>(item))
                goods.push_back({ dynamic, layer });
    }
    return goods;
}

int CShopGump::LineCount() const
{
    return sellMode ? static_cast<int>(sellEntries.size()) : static_cast<int>(ListGoods().size());
}

int CShopGump::TopIndex() const
{
    if (sellMode)
        return topEntry;
    const std::vector<Goods> goods = ListGoods();
    for (size_t i = 0; i < goods.size(); ++i)
        if (goods[i].item->GetSerial() == topItem)
            return static_cast<int>(i);
    return 0;
}

void CShopGump::SetTopIndex(int index)
{
    const int count = LineCount();
    // The inner max keeps the upper bound at 0 for an empty list, because std::clamp requires
    // ordered bounds. Scrolling past either end stops at that end.
    index = std::clamp(index, 0, std::max(count - 1, 0));
    if (sellMode) {
        topEntry = static_cast<uint16_t>(index);
        return;
    }
    const std::vector<Goods> goods = ListGoods();
    if (goods.empty()) {
        topItem = 0;
        secondList = 0;
        return;
    }
    topItem = goods[static_cast<size_t>(index)].item->GetSerial();
    secondList = goods[static_cast<size_t>(index)].layer == kShopOnceLayer;
}

// Gives 0 for an index outside the list, including the -1 of LineAt, and the mouse methods take 0
// as no line.
uint32_t CShopGump::SerialOfLine(int index) const
{
    if (index < 0)
        return 0;
    if (sellMode)
        return static_cast<size_t>(index) < sellEntries.size() ? sellEntries[static_cast<size_t>(index)].serial : 0;
    const std::vector<Goods> goods = ListGoods();
    return static_cast<size_t>(index) < goods.size() ? goods[static_cast<size_t>(index)].item->GetSerial() : 0;
}

// When buying, only the stock layer has an amount to offer; an item of the other layer gives 0
// here although it can be bought once.
int CShopGump::GetOfferedAmount(uint32_t serial) const
{
    if (sellMode) {
        for (const SellListEntry& entry : sellEntries)
            if (entry.serial == serial)
                return entry.amount;
        return 0;
    }
    for (const Goods& g : ListGoods())
        if (g.layer == kShopStockLayer && g.item->GetSerial() == serial)
            return g.item->m_amount;
    return 0;
}

int CShopGump::GetListedAmount(uint32_t serial) const
{
    for (const ShoppingListEntry& entry : shoppingList)
        if (entry.serial == serial)
            return entry.amount;
    return 0;
}

// The shopping list is asked first, so a serial still counts while it is listed, even if its item
// has left the goods.
bool CShopGump::ListsSerial(uint32_t serial) const
{
    if (GetListedAmount(serial) > 0)
        return true;
    if (sellMode)
        return std::any_of(
            sellEntries.begin(), sellEntries.end(), [serial](const SellListEntry& e) { return e.serial == serial; });
    const std::vector<Goods> goods = ListGoods();
    return std::any_of(goods.begin(), goods.end(), [serial](const Goods& g) { return g.item->GetSerial() == serial; });
}

uint32_t CShopGump::PriceOf(const ShoppingListEntry& entry) const
{
    std::string name;
    uint32_t price = 0;
    DescribeLine(entry, name, price);
    return price;
}

// Selling finds the line by its stored index, buying by its serial. On false the outputs are
// untouched, which is why PriceOf then gives 0.
bool CShopGump::DescribeLine(const ShoppingListEntry& entry, std::string& name, uint32_t& price) const
{
    if (sellMode) {
        if (entry.sellIndex >= sellEntries.size())
            return false;
        name = sellEntries[entry.sellIndex].name;
        price = sellEntries[entry.sellIndex].price;
        return true;
    }
    for (const Goods& g : ListGoods())
        if (g.item->GetSerial() == entry.serial) {
            name = g.item->m_shopName;
            price = g.item->m_shopPrice;
            return true;
        }
    return false;
}

// ---- Drawing --------------------------------------------------------------------------------------------

void CShopGump::RenderList()
{
    if (sellMode) {
        RenderSellList();
        return;
    }
    RenderLines();
}

void CShopGump::RenderSellList() { RenderLines(); }

// Collects the lines from the top one down, then draws them until the list is full. Texts are
// child gumps that get moved into place, while art, amounts and separators are painted into the
// window's own frame.
void CShopGump::RenderLines()
{
    std::vector<ShopLine> lines;
    const int top = TopIndex();
    if (sellMode) {
        for (size_t i = static_cast<size_t>(top); i < sellEntries.size(); ++i) {
            const SellListEntry& e = sellEntries[i];
            const bool isSelected = selected && selectedEntry == i;
            lines.push_back({ e.serial, GoodsArt(e.graphic), e.hue, ShopLineText(e.serial, e.name, e.price),
                e.amount - GetListedAmount(e.serial), isSelected });
        }
    } else {
        const std::vector<Goods> goods = ListGoods();
        for (size_t i = static_cast<size_t>(top); i < goods.size(); ++i) {
            CDynamicItem* item = goods[i].item;
            // An item outside the stock layer can be taken once, whatever its amount says.
            const int limit = goods[i].layer == kShopStockLayer ? item->m_amount : 1;
            const bool isSelected = selected && selectedItem == item->GetSerial();
            lines.push_back({ item->GetSerial(), GoodsArt(item->GetArtImageId()), item->m_hue,
                ShopLineText(item->GetSerial(), item->m_shopName, item->m_shopPrice),
                limit - GetListedAmount(item->GetSerial()), isSelected });
        }
    }

    GumpImage* frame = AllocateFrame(0, width, height);
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, view);
    // All rows are hidden first and the needed ones shown again, so a row left over from a longer
    // list does not keep its old text on view.
    for (CRichTextGump* row : rows)
        if (CRichTextGump* live = LiveRow(row))
            live->visible = false;
    laid_.clear();

    // Static art is 5-5-5: in the 5-6-5 form the pictures are drawn apart and widened, as the
    // window art already is.
    const bool widen = IsBackBuffer565();
    GumpImage scratch;
    if (widen) {
        scratch.width = frame->width;
        scratch.height = frame->height;
        scratch.pixels.assign(frame->pixels.size(), 0);
    }
    const RenderTarget target = MakeRenderTarget(widen ? scratch.View() : view).Clipped(kLineClip);
    int y = kFirstLineY;
    size_t row = 0;
    // The first hit area begins at the list's top, so the gap above the first line belongs to that
    // line.
    int lineTop = listRect.top;
    for (size_t i = 0; i < lines.size() && y <= kLineClip.bottom; ++i) {
        const ShopLine& line = lines[i];
        if (i != 0) {
            if (y + kSeparatorHeight < kLineClip.bottom)
                DrawSeparator(y, *frame);
            y += kSeparatorHeight;
        }
        const int textHeight = TextHeight(line.text, kTextWidth);
        const int band = std::max({ kMinBand, line.art.height, textHeight });
        if (row < rows.size()) {
            // Text that would pass the list's bottom is cut: at y 200 at most 234 - 202 = 32
            // pixels are shown.
            const int shown = std::min(textHeight, kLineClip.bottom - (y + 2));
            if (CRichTextGump* text = LiveRow(rows[row]); text && shown > 0) {
                text->SetRect(kTextX, y + 2, kTextWidth, shown);
                text->SetText(line.text, line.selected ? kSelectedLineColour : kShopLineColour);
                text->visible = true;
            }
            // The row is used up even when its text is not shown. Lines beyond the last row would
            // still get art and an amount, but no text.
            ++row;
        }
        const std::string amount = std::to_string(line.available);
        int aw = 0, ah = 0, baseline = 0;
        MeasureAsciiText(kShopAmountFont, amount, aw, ah, baseline);
        // The measured width sets the amount flush with the right edge of the clip.
        DrawAsciiText(kLineClip.right - aw, y + band - 29 + baseline, kShopAmountFont,
            line.selected ? kSelectedAmountHue : kShopAmountHue, amount, view, kLineClip);
        if (line.art) {
            // Low art is centred in the least band: art 20 high starts (44 - 20) / 2 = 12 pixels
            // below y.
            const int ay = line.art.height < kMinBand ? y + (kMinBand - line.art.height) / 2 : y;
            SpanRoutine span = SpanCopyNonZero;
            if (line.hue != 0) {
                // Hue 0 means unhued, so hue n selects index n - 1; values above 60000 select
                // index 1. The hue has to be set before drawing because SpanHue takes no hue
                // argument here.
                SetCurrentHue(line.hue > 60000 ? 1 : line.hue - 1);
                span = SpanHue;
            }
            DrawArtInto(span, line.art, kArtX, ay, target);
        }
        // The index is the line's number in the whole list, not on the screen: with top at 4 the
        // third drawn line stores 6.
        laid_.push_back({ lineTop, y + band, top + static_cast<int>(i) });
        y += band;
        lineTop = y;
    }
    if (widen)
        for (size_t i = 0; i < scratch.pixels.size(); ++i)
            if (const uint16_t p = scratch.pixels[i])
                frame->pixels[i] = Convert555To565(p);
    if (!laid_.empty()) {
        // The space below the last line is given to it, so a press there selects that line.
        laid_.back().bottom = listRect.bottom;
        if (y + kSeparatorHeight < kLineClip.bottom)
            DrawSeparator(y, *frame);
    }
}

void CShopGump::Draw(const GumpRect& clip) { CGump::Draw(clip); }

// The qualified call runs the base test. A virtual call would come back here without end from
// CShopGump::ContainsPoint. The visible children are asked too, in their own coordinates, so a
// button counts even where the window art has no pixel.
bool ShopWindowContainsPoint(CGump& window, int px, int py)
{
    if (window.CGump::ContainsPoint(px, py))
        return true;
    for (CGump* child = window.firstChild; child; child = child->next)
        if (IsValidGump(child) && child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    return false;
}

bool CShopGump::ContainsPoint(int px, int py) { return ShopWindowContainsPoint(*this, px, py); }

// The drawn lines are the hit areas: a click always lands on the line it is drawn over.
int CShopGump::LineAt(int px, int py) const
{
    // Right and bottom edges are outside. Gives -1 outside the list and also when no line was laid
    // out, as with an empty list.
    if (px < listRect.left || px >= listRect.right || py < listRect.top || py >= listRect.bottom)
        return -1;
    for (const LaidLine& line : laid_)
        if (py >= line.top && py < line.bottom)
            return line.index;
    return -1;
}

void CShopGump::PlaceThumb()
{
    // The range is at least 1, so an empty list does not give the thumb a range of 0.
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(TopIndex(), std::max(LineCount(), 1));
}

// ---- The shopping list ----------------------------------------------------------------------------------

void CShopGump::AfterListChange()
{
    if (bill && IsValidGump(bill)) {
        // The total is worked out before the bill is drawn, so the new drawing does not use the
        // old sum.
        bill->ComputeTotal();
        bill->RenderList();
    }
}

// A negative change takes units off, and a line that reaches 0 leaves the list. With 5 in stock
// and 4 listed, a change of 10 gives min(14, 5) = 5. The item may be gone: an existing line can
// still be lowered, but no new one is made.
void CShopGump::AddToBuyList(int layer, uint32_t serial, int change)
{
    if (sellMode || (layer != kShopStockLayer && layer != kShopOnceLayer))
        return;
    CDynamicItem* item = nullptr;
    for (const Goods& g : ListGoods())
        if (g.item->GetSerial() == serial && g.layer == layer)
            item = g.item;
    auto it = std::find_if(
        shoppingList.begin(), shoppingList.end(), [serial](const ShoppingListEntry& e) { return e.serial == serial; });
    if (it != shoppingList.end()) {
        int amount = it->amount + change;
        if (layer == kShopStockLayer && item)
            amount = std::min(amount, static_cast<int>(item->m_amount));
        // A second unit of a single item is refused without touching the line.
        if (layer == kShopOnceLayer && amount > 1)
            return;
        amount = std::min(amount, kShopMaxAmount);
        if (amount <= 0) {
            // The bill is told while the entry is still in the list; the erase follows.
            if (bill && IsValidGump(bill))
                bill->OnLineRemoved(serial);
            shoppingList.erase(it);
        } else {
            it->amount = static_cast<uint16_t>(amount);
        }
    } else {
        if (change <= 0 || !item || (layer == kShopStockLayer && item->m_amount == 0))
            return;
        // A new line obeys the same limits as an old one: the stock and the order maximum, or 1
        // outside the stock layer.
        const int limit = layer == kShopStockLayer ? std::min<int>(item->m_amount, kShopMaxAmount) : 1;
        shoppingList.push_back({ static_cast<uint8_t>(layer), serial, 0, static_cast<uint16_t>(std::min(change, limit)) });
    }
    AfterListChange();
}

void CShopGump::AddToSellList(int entryIndex, int change)
{
    if (!sellMode || entryIndex < 0 || static_cast<size_t>(entryIndex) >= sellEntries.size())
        return;
    const SellListEntry& entry = sellEntries[static_cast<size_t>(entryIndex)];
    const int limit = std::min<int>(entry.amount, kShopMaxAmount);
    // Index and serial must both match, so two entries with one serial keep separate lines.
    auto it = std::find_if(shoppingList.begin(), shoppingList.end(),
        [&](const ShoppingListEntry& e) { return e.sellIndex == entryIndex && e.serial == entry.serial; });
    if (it != shoppingList.end()) {
        const int amount = std::min(it->amount + change, limit);
        if (amount <= 0) {
            if (bill && IsValidGump(bill))
                bill->OnLineRemoved(entry.serial);
            shoppingList.erase(it);
        } else {
            it->amount = static_cast<uint16_t>(amount);
        }
    } else {
        if (change <= 0 || limit <= 0)
            return;
        shoppingList.push_back({ 0, entry.serial, static_cast<uint16_t>(entryIndex),
            static_cast<uint16_t>(std::min(change, limit)) });
    }
    AfterListChange();
}

void CShopGump::AddSelected()
{
    // While the bill is being signed the list is frozen; scrolling is held back by the same test.
    if (bill && IsValidGump(bill) && bill->signing)
        return;
    // The count stops at 100. ShopRepeatStep is constant from 50 on, so the cap only bounds the
    // counter.
    pressRepeat = std::min(pressRepeat + 1, 100);
    int step = ShopRepeatStep(pressRepeat);
    if (sellMode) {
        if (!sellEntries.empty() && selected)
            AddToSellList(selectedEntry, step);
    } else if (selected && selectedItem != 0) {
        // With Shift held, the step is the item's whole amount; AddToBuyList still cuts it to what
        // is left and allowed.
        if (platform::CurrentKeyModifiers() & platform::kModShift)
            if (CDynamicItem* item = FindObjectBySerial(selectedItem))
                step = item->m_amount;
        AddToBuyList(selectedLayer, selectedItem, step);
    }
    // The calls above reach into the bill, so the shop checks that it still exists before drawing.
    if (IsValidGump(this))
        RenderList();
}

// Brings the shopping list in line with one changed item of the vendor. Nothing happens once an
// order is out, or for an item that is not listed. The caller draws the shop's own lines
// afterwards.
void CShopGump::OnItemChanged(uint32_t serial)
{
    if (sellMode || orderSent)
        return;
    auto it = std::find_if(
        shoppingList.begin(), shoppingList.end(), [serial](const ShoppingListEntry& e) { return e.serial == serial; });
    if (it == shoppingList.end())
        return;
    CDynamicItem* found = nullptr;
    for (const Goods& g : ListGoods())
        if (g.item->GetSerial() == serial && g.layer == it->layer)
            found = g.item;
    if (found) {
        // Only a drop below the chosen amount matters: 8 listed with 5 left becomes 5, with a
        // message. A larger stock leaves the line as it is.
        if (it->layer == kShopStockLayer && found->m_amount < it->amount) {
            it->amount = found->m_amount;
            const CNarrowString name = found->GetNameWithArticle();
            char line[256];
            std::snprintf(line, sizeof line, "%s dropped to quantity (%d).", name.GetBuffer() ? name.GetBuffer() : "",
                static_cast<int>(found->m_amount));
            ShowSystemMessage(0, 3, line);
            if (it->amount == 0) {
                if (bill && IsValidGump(bill))
                    bill->OnLineRemoved(serial);
                shoppingList.erase(it);
            }
            AfterListChange();
        }
        return;
    }
    // The item is no longer in the layer it was listed from, so its line goes entirely.
    if (bill && IsValidGump(bill))
        bill->OnLineRemoved(serial);
    shoppingList.erase(it);
    ShowSystemMessage(0, 3, "Item removed from shopping list.");
    AfterListChange();
}

void CShopGump::SendOrder()
{
    uint8_t buffer[0x10000];
    if (sellMode) {
        std::vector<CSellEntry> entries;
        for (const ShoppingListEntry& e : shoppingList)
            entries.push_back({ e.serial, e.amount });
        if (BuildSellItemsMessage(buffer, ownerSerial, entries))
            SendGameMessage(buffer);
    } else {
        std::vector<CBuyEntry> entries;
        for (const ShoppingListEntry& e : shoppingList)
            entries.push_back({ e.layer, e.serial, e.amount });
        if (BuildBuyItemsMessage(buffer, ownerSerial, 2, entries))
            SendGameMessage(buffer);
    }
    // From here until OrderAnswered the vendor's item changes are ignored, so goods leaving
    // because of the order do not produce messages or alter the list.
    orderSent = 1;
}

// The bill goes back to its first entry because the list is now empty. The shop is drawn too,
// since its lines subtract the listed amounts.
void CShopGump::OrderAnswered()
{
    orderSent = 0;
    shoppingList.clear();
    if (bill && IsValidGump(bill)) {
        bill->topEntry = 0;
        bill->ComputeTotal();
        bill->RenderList();
    }
    RenderList();
}

void CShopGump::SetPlayerGold(uint32_t gold)
{
    // The shop's own lines do not show the gold, so only the bill is drawn again.
    playerGold = gold;
    if (bill && IsValidGump(bill))
        bill->RenderList();
}

// ---- Scrolling ------------------------------------------------------------------------------------------

void CShopGump::ScrollUp()
{
    if (bill && IsValidGump(bill) && bill->signing)
        return;
    // At the first line this asks for -1, which SetTopIndex turns back into 0. The thumb is placed
    // last, from the new top line.
    SetTopIndex(TopIndex() - 1);
    RenderList();
    PlaceThumb();
}

void CShopGump::ScrollDown()
{
    if (bill && IsValidGump(bill) && bill->signing)
        return;
    SetTopIndex(TopIndex() + 1);
    RenderList();
    PlaceThumb();
}

void CShopGump::OnMouseWheel(int, int, int notches)
{
    // The wheel uses the same two actions as the buttons, so it is held back during signing as
    // well.
    StepByWheel(*this, notches, GumpAction(&CShopGump::ScrollUp), GumpAction(&CShopGump::ScrollDown));
}

int LineAtThumb(int position, int range, int count)
{
    return std::clamp(static_cast<int>(static_cast<int64_t>(position) * count / range), 0, count - 1);
}

void CShopGump::OnThumbMoved(int position, int range, CGump*)
{
    const int count = LineCount();
    if (range <= 0 || count <= 0)
        return;
    // PlaceThumb is not called here, so the thumb stays where it was moved instead of jumping to
    // the line's exact place.
    SetTopIndex(LineAtThumb(position, range, count));
    RenderList();
}

// ---- Mouse ----------------------------------------------------------------------------------------------

void CShopGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    // Cleared first, so a press beside the lines drops the selection. HandleCapturedMouseMove
    // relies on this: with nothing selected, the drag moves the window.
    selected = 0;
    TakeHeldPress(*this, px, py);
    const int line = LineAt(px, py);
    if (line >= 0) {
        selected = 1;
        if (sellMode) {
            selectedEntry = static_cast<uint16_t>(line);
        } else {
            const std::vector<Goods> goods = ListGoods();
            // The line number comes from the last drawing, while the goods are read now. If the
            // list has shrunk since, the number may lie past its end and nothing is selected.
            if (static_cast<size_t>(line) < goods.size()) {
                selectedItem = goods[static_cast<size_t>(line)].item->GetSerial();
                selectedLayer = static_cast<uint8_t>(goods[static_cast<size_t>(line)].layer);
            } else {
                selected = 0;
            }
        }
    }
    RenderList();
}

void CShopGump::OnLeftButtonUp(int, int)
{
    if (ReleaseHeldPress(*this) && selected)
        AddSelected();
    if (IsValidGump(this))
        ReleaseMouseCaptureOf(this);
}

void CShopGump::HandleCapturedMouseMove(int px, int py)
{
    if (!MoveHeldPress(*this, px, py))
        return;
    // A press on a line does not drag the window. Both points are in window coordinates, so their
    // difference is the step still to go, and the bill is then set at its fixed offset again.
    if (!selected && (px != pressX || py != pressY)) {
        MoveBy(px - pressX, py - pressY, true);
        if (bill && IsValidGump(bill))
            bill->MoveTo(x + 170, y + 214, false);
    }
}

void CShopGump::PerformSingleClick()
{
    // During targeting the selected line stands for its item. If no object with that serial
    // exists, the click falls through and shows the properties as usual.
    if (GetTargetModeState().active && selected && TargetCallback()) {
        const uint32_t serial = sellMode ? SerialOfLine(selectedEntry) : selectedItem;
        if (CDynamicItem* item = FindObjectBySerial(serial)) {
            SelectTargetObject(item);
            return;
        }
    }
    // The line is taken from where the press began, not from where the pointer is now.
    if (const uint32_t serial = SerialOfLine(LineAt(pressX, pressY)))
        ShowItemProperties(serial, 1, 0);
}

void CShopGump::OnMouseTick()
{
    if (LonePressEnded(*this) && !held)
        PerformSingleClick();
}

void CShopGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    if (const uint32_t serial = SerialOfLine(LineAt(px, py)))
        ShowItemProperties(serial, 0, 0);
    else
        HideItemProperties();
}

// ---- Services -------------------------------------------------------------------------------------------

namespace {
// The serial whose changes are not passed on to the shops; 0 when none is paused.
uint32_t g_pausedSerial = 0;
} // namespace

ShopNoticePause::ShopNoticePause(uint32_t serial)
    : previous_(std::exchange(g_pausedSerial, serial))
{
}

// Putting the earlier serial back lets pauses nest: when an inner one ends, the outer one applies
// again.
ShopNoticePause::~ShopNoticePause() { g_pausedSerial = previous_; }

// Passes a change in a vendor's container to the buying shops open for that vendor. Selling shops
// are left out, as they work on their own copied list.
void NotifyShopsOfVendorItem(const CContainerItem* container, uint32_t serial)
{
    if ((serial != 0 && serial == g_pausedSerial) || !container || container->m_graphic != 11000 || !container->m_parent || !container->m_parent->IsMobile())
        return;
    const uint32_t vendor = container->m_parent->GetSerial();
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (!gump->IsShopGump())
            return;
        auto* shop = static_cast<CShopGump*>(gump);
        if (shop->sellMode || shop->ownerSerial != vendor || shop->orderSent)
            return;
        // The list is corrected before drawing because the amounts shown are what remains after
        // subtracting it.
        shop->OnItemChanged(serial);
        if (IsValidGump(shop))
            shop->RenderList();
    });
}

void DeleteShopGumpOf(CMobile* vendor)
{
    if (!IsLiveObject(vendor))
        return;
    CGump* first = vendor->m_attachedGumps[0];
    // The shop's destructor takes the bill along, so both windows close.
    if (first && IsValidGump(first) && first->IsShopGump())
        delete first;
}

// Looks through the open shops of both modes; goods on offer count as well as chosen lines.
bool IsSerialListedByShop(uint32_t serial)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (IsValidGump(gump) && gump->IsShopGump() && static_cast<CShopGump*>(gump)->ListsSerial(serial))
            return true;
    return false;
}

// Bills are matched separately because they stand in the top-level list beside their shops, and
// drawing a shop does not draw its bill.
void RerenderShopLists()
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsShopGump())
            static_cast<CShopGump*>(gump)->RenderList();
        else if (gump->IsBillGump())
            static_cast<CBillGump*>(gump)->RenderList();
    });
}
