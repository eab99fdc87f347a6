// The bill: the shopping list of a shop window with amounts, line texts and the running total,
// changed line by line with repeat buttons and sent as the order once the player has signed it.

#include <algorithm>
#include <utility>
#include <string>

#include "app/main_window.h"
#include "app/session.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/rich_text_gump.h"
#include "gump/thumb_gump.h"
#include "gumps/character/held_press.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/shop_gump.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/spans.h"

namespace {

// Positions here are in the bill's own pixels. A line's text starts at 68 and its buttons at 76,
// both advancing by kLineHeight per line, and nothing of a line may show at or below 154. Changing
// one of the start values alone pulls the buttons away from their texts.
constexpr int kThumbArt = 2088;
constexpr int kIncreaseArt = 55;
constexpr int kDecreaseArt = 56;
constexpr int kFirstLineY = 68;
constexpr int kLinesEnd = 154;
constexpr int kFirstButtonY = 76;
constexpr int kButtonHeight = 17;
constexpr int kTotalHue = 902;
constexpr int kSignatureFont = 5;
constexpr int kSignatureHue = 902;
constexpr int kSignatureX = 74;
constexpr int kSignatureY = 194;
constexpr int kSignatureMaxWidth = 124;
// Columns of the signature that each Update uncovers. A larger step sends the order sooner,
// because the order waits for the last column.
constexpr int kSignatureStep = 6;

// Takes y as the top of the number, while the text call wants the baseline, so the text is
// measured first and its baseline added. The clip is the whole view.
void DrawNumber(int64_t value, int x, int y, int hue, const platform::SurfaceView& view)
{
    const std::string text = std::to_string(value);
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kShopAmountFont, text, w, h, baseline);
    DrawAsciiText(x, y + baseline, kShopAmountFont, hue, text, view, { 0, 0, view.Width(), view.Height() });
}

} // namespace

// The order of the steps matters: the owner and sell mode choose the art and the line keys,
// MakeShopRows supplies the text rows, and ComputeTotal fills the sum. RenderList comes last
// because it reads all of these.
CBillGump::CBillGump(int px, int py, CShopGump* owner, bool sell)
    : CGump(px, py, nullptr, nullptr, 1, 0, 0)
{
    debugName = "bill gump";
    sellMode = sell ? 1 : 0;
    shop = owner;
    artId = sell ? kSellArt : kBuyArt;
    SizeToArtFrame(*this, artId);
    MakeShopRows(this, rows);
    ComputeTotal();
    thumb = new CThumbGump(236, 66, true, 154, this, kThumbArt);
    thumb->SetPosition(0, 1);
    thumb->AddToParent(this);
    AddArtlessButton(this, 232, 50, 251, 62, CButtonGump::kRepeat, GumpAction(&CBillGump::ScrollUp));
    AddArtlessButton(this, 232, 156, 251, 171, CButtonGump::kRepeat, GumpAction(&CBillGump::ScrollDown));
    AddArtlessButton(this, 34, 196, 54, 218, CButtonGump::kPush, GumpAction(&CBillGump::Sign));
    AddArtlessButton(this, 207, 200, 223, 215, CButtonGump::kPush, GumpAction(&CBillGump::Clear));
    RenderList();
}

// Closing the bill closes its shop window too. Both links are cut before the delete, so the shop
// no longer points at a bill that is half destroyed, and this bill no longer points at the shop.
CBillGump::~CBillGump()
{
    if (CShopGump* paired = std::exchange(shop, nullptr)) {
        if (IsValidGump(paired)) {
            paired->bill = nullptr;
            delete paired;
        }
    }
}

// Adds up amount times price over the list and keeps the sum in total, which RenderList draws
// without recomputing. The amount is widened before the multiplication, so 60000 pieces at 100000
// give 6000000000 instead of wrapping at 32 bits. Without a valid shop the total is 0.
int64_t CBillGump::ComputeTotal()
{
    total = 0;
    if (shop && IsValidGump(shop))
        for (const ShoppingListEntry& entry : shop->ShoppingList())
            total += static_cast<int64_t>(entry.amount) * shop->PriceOf(entry);
    return total;
}

// The identity of a line for its buttons: the sell index when selling, the serial when buying.
// RenderList and ChangeLine must both use it, or a button would change the wrong line.
uint32_t CBillGump::LineKey(const ShoppingListEntry& entry) const { return sellMode ? entry.sellIndex : entry.serial; }

// The scroll position is kept as the serial of the top line, not as an index, so it stays on the
// same goods when lines above it come or go. A serial that is not in the list counts as index 0.
int CBillGump::TopIndex() const
{
    if (!shop || !IsValidGump(shop))
        return 0;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].serial == topEntry)
            return static_cast<int>(i);
    return 0;
}

// Has to run while the line is still in the list, since the new top is chosen from its neighbours.
// With lines A, B, C and B on top, removing B makes C the top; with C on top, B takes over; a lone
// line leaves 0. Removing a line other than the top one changes nothing.
void CBillGump::OnLineRemoved(uint32_t serial)
{
    if (!shop || !IsValidGump(shop) || serial != topEntry)
        return;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    const int index = TopIndex();
    if (static_cast<size_t>(index + 1) < list.size())
        topEntry = list[static_cast<size_t>(index + 1)].serial;
    else if (index > 0)
        topEntry = list[static_cast<size_t>(index - 1)].serial;
    else
        topEntry = 0;
}

// Rebuilds frame 0 from the art up, then matches buttons, amounts and texts to the shop's list as
// seen from the top line. It must run after each change to the list, the top entry or the total.
// Without a valid shop only the bare bill remains.
void CBillGump::RenderList()
{
    GumpImage* frame = AllocateFrame(0, width, height);
    const platform::SurfaceView view = frame->View();
    ::DrawGumpArt(SpanCopyNonZero, artId, 0, 0, view);
    // Hides each text row first; the loop below shows again just those it fills, so no old text
    // stays behind when the list gets shorter.
    for (CRichTextGump* row : rows)
        if (row && IsValidGump(row))
            row->visible = false;
    if (!shop || !IsValidGump(shop))
        return;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();

    // Buttons of lines that left the list go with them.
    std::erase_if(buttons_, [&](const LineButtons& pair) {
        if (std::any_of(list.begin(), list.end(), [&](const ShoppingListEntry& e) { return LineKey(e) == pair.key; }))
            return false;
        for (CGump* button : { pair.increase, pair.decrease })
            if (IsValidGump(button))
                delete button;
        return true;
    });

    const int top = TopIndex();
    size_t row = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const ShoppingListEntry& entry = list[i];
        const uint32_t key = LineKey(entry);
        // Button pairs are kept per key and reused, so redrawing during a held press does not
        // replace the button being pressed.
        auto pair = std::find_if(buttons_.begin(), buttons_.end(), [&](const LineButtons& p) { return p.key == key; });
        if (pair == buttons_.end()) {
            auto* increase = new CButtonGump(201, 0, CButtonGump::kRepeat, 0, GumpAction(&CBillGump::IncreaseLine),
                kIncreaseArt, kIncreaseArt, false);
            auto* decrease = new CButtonGump(221, 0, CButtonGump::kRepeat, 0, GumpAction(&CBillGump::DecreaseLine),
                kDecreaseArt, kDecreaseArt, false);
            for (CButtonGump* button : { increase, decrease }) {
                // The whole key, bit 31 too: ChangeLine reads it back as unsigned.
                button->SetCommand(static_cast<int32_t>(key));
                button->pixelExactHit = false;
                button->AddToParent(this);
            }
            buttons_.push_back({ key, increase, decrease });
            // Adding to the vector may move its elements, so the iterator is taken afresh.
            pair = buttons_.end() - 1;
        }
        // Negative for lines scrolled off above the top one. With index 3 on top, entry 1 gets -2
        // and is hidden, and entry 4 gets 1.
        const int line = static_cast<int>(i) - top;
        const int buttonY = kFirstButtonY + kLineHeight * line;
        for (CGump* button : { pair->increase, pair->decrease }) {
            if (!IsValidGump(button))
                continue;
            button->y = buttonY;
            button->visible = line >= 0 && buttonY < kLinesEnd;
            if (button->visible) {
                int w = 0, h = 0;
                GetGumpArtSize(button->artId, w, h);
                // Cuts the button's hit height at the end of the list: one starting at 144 keeps
                // 10 of its 17 pixels.
                button->height = std::min(kLinesEnd - buttonY, kButtonHeight);
            }
        }
        const int y = kFirstLineY + kLineHeight * line;
        // This test stands after the button loop on purpose: lines outside the window still need
        // their buttons moved and hidden, but get no amount or text.
        if (line < 0 || y >= kLinesEnd)
            continue;
        std::string name;
        uint32_t price = 0;
        shop->DescribeLine(entry, name, price);
        const std::string amount = std::to_string(entry.amount);
        int aw = 0, ah = 0, baseline = 0;
        MeasureAsciiText(kShopAmountFont, amount, aw, ah, baseline);
        // Right-aligns the amount to x = 44. A width of 12 starts at 32 and a width of 25 at 19;
        // anything wider also starts at 19 and runs on past 44.
        const int ax = aw > 25 ? 19 : 44 - aw;
        DrawAsciiText(
            ax, y + 4 + baseline, kShopAmountFont, kShopAmountHue, amount, view, { 0, 0, width, listRect.bottom });
        // The counter advances only for lines inside the window, so the first visible line takes
        // the first text row however far the list is scrolled. A visible line beyond the last row
        // would get its amount but no text.
        if (row < rows.size()) {
            if (CRichTextGump* text = rows[row]; text && IsValidGump(text)) {
                text->SetRect(54, y, 130, std::min(kLineHeight, listRect.bottom - y));
                text->SetText(ShopLineText(entry.serial, name, price), kShopLineColour);
                text->visible = true;
            }
            ++row;
        }
    }
    // A sell bill shows one number, the total; a buy bill shows the total on the left and the
    // player's gold on the right.
    if (sellMode) {
        DrawNumber(total, 188, 172, kTotalHue, view);
    } else {
        DrawNumber(total, 70, 171, kTotalHue, view);
        DrawNumber(shop->playerGold, 188, 171, kTotalHue, view);
    }
}

void CBillGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    // The lines' texts and buttons show only inside the list; the thumb anywhere on the bill.
    const GumpRect list { rect.left + listRect.left, rect.top + listRect.top, rect.left + listRect.right,
        rect.top + listRect.bottom };
    // Children are drawn from the last to the first. An invalid one ends the walk, because its
    // link to the next cannot be read either.
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        GumpRect area;
        if (IntersectRects(clip, child == thumb ? rect : list, area))
            child->Draw(area);
    }
}

// ---- Lines ----------------------------------------------------------------------------------------------

void CBillGump::ChangeLine(int sign)
{
    // Shared by both line buttons, with the sign giving the direction. Once the bill is being
    // signed the list is frozen, so the order matches what was signed.
    if (signing || !shop || !IsValidGump(shop))
        return;
    // The command set on the pressed button in RenderList, turned back into the line's key. A line
    // that has left the list meanwhile is simply not found.
    const uint32_t key = static_cast<uint32_t>(commandId);
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    auto entry = std::find_if(list.begin(), list.end(), [&](const ShoppingListEntry& e) { return LineKey(e) == key; });
    if (entry == list.end())
        return;
    const uint32_t serial = entry->serial;
    // Counts the repeats of a held button, up to 100, and ShopRepeatStep turns the count into the
    // size of the step.
    pressRepeat = std::min(pressRepeat + 1, 100);
    const int step = sign * ShopRepeatStep(pressRepeat);
    // Kept in a local, so the check and the redraw after the list call need nothing from this
    // bill.
    CShopGump* owner = shop;
    if (sellMode)
        owner->AddToSellList(entry->sellIndex, step);
    else
        owner->AddToBuyList(entry->layer, serial, step);
    if (IsValidGump(owner))
        owner->RenderList();
}

void CBillGump::IncreaseLine() { ChangeLine(1); }
void CBillGump::DecreaseLine() { ChangeLine(-1); }

// Takes lines off the front until none is left, handing each one's full amount back through the
// shop.
void CBillGump::Clear()
{
    if (signing || !shop || !IsValidGump(shop))
        return;
    while (!shop->ShoppingList().empty()) {
        // A copy, not a reference: the calls below may remove this line from the list, and its
        // serial is still compared afterwards. The erase that follows keeps a stuck front line
        // from holding the loop forever.
        const ShoppingListEntry entry = shop->ShoppingList().front();
        if (sellMode)
            shop->AddToSellList(entry.sellIndex, -static_cast<int>(entry.amount));
        else
            shop->AddToBuyList(entry.layer, entry.serial, -static_cast<int>(entry.amount));
        // A line the shop could not remove (its goods gone) leaves by hand.
        if (!shop->ShoppingList().empty() && shop->ShoppingList().front().serial == entry.serial)
            shop->shoppingList.erase(shop->shoppingList.begin());
    }
    topEntry = 0;
    // The total has to be brought to 0 before RenderList, which draws the stored value.
    ComputeTotal();
    RenderList();
    shop->RenderList();
    if (thumb && IsValidGump(thumb))
        thumb->SetPosition(0, 1);
}

// Sets the thumb to the top line's index out of the number of lines. The range is at least 1, so
// an empty list gives 0 of 1.
void CBillGump::PlaceThumb()
{
    if (thumb && IsValidGump(thumb) && shop && IsValidGump(shop))
        thumb->SetPosition(TopIndex(), std::max<int>(static_cast<int>(shop->ShoppingList().size()), 1));
}

void CBillGump::ScrollUp()
{
    if (signing || !shop || !IsValidGump(shop))
        return;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    const int index = TopIndex();
    if (index > 0)
        topEntry = list[static_cast<size_t>(index - 1)].serial;
    RenderList();
    PlaceThumb();
}

// Stops when the last line is on top, so with five lines the top index goes no further than 4.
void CBillGump::ScrollDown()
{
    if (signing || !shop || !IsValidGump(shop))
        return;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    const int index = TopIndex();
    if (static_cast<size_t>(index + 1) < list.size())
        topEntry = list[static_cast<size_t>(index + 1)].serial;
    RenderList();
    PlaceThumb();
}

void CBillGump::OnMouseWheel(int, int, int notches)
{
    StepByWheel(*this, notches, GumpAction(&CBillGump::ScrollUp), GumpAction(&CBillGump::ScrollDown));
}

// Follows a drag of the thumb, so it redraws the list without calling PlaceThumb, which would move
// the thumb under the pointer. An empty list has to return early, as there is no line to index.
void CBillGump::OnThumbMoved(int position, int range, CGump*)
{
    if (signing || !shop || !IsValidGump(shop) || range <= 0)
        return;
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    if (list.empty())
        return;
    const int index = LineAtThumb(position, range, static_cast<int>(list.size()));
    topEntry = list[static_cast<size_t>(index)].serial;
    RenderList();
}

// ---- Signing --------------------------------------------------------------------------------------------

void CBillGump::Sign()
{
    // Starts the signature and sends nothing yet; Update draws it and then sends the order.
    // Pressing again during the signing does not restart it.
    if (signing)
        return;
    signing = 1;
    revealed = 0;
}

// One step of the signature per call. A name 40 pixels wide gives a width of 42, uncovered in
// seven calls of 6 pixels, and the eighth sends the order. Wider names are cut at 124.
void CBillGump::Update()
{
    if (!signing)
        return;
    // A reference to the session's own name, so an empty name becomes "NoName" for the session and
    // not just on the bill.
    std::string& name = GetSession().characterName;
    if (name.empty())
        name = "NoName";
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kSignatureFont, name, w, h, baseline);
    const int signatureWidth = std::min(w + 2, kSignatureMaxWidth);
    if (revealed >= signatureWidth) {
        // Signing ends before the order goes out, and the method returns right after it, so
        // nothing of the bill is read once SendOrder has run.
        signing = 0;
        if (shop && IsValidGump(shop))
            shop->SendOrder();
        return;
    }
    // Advances before the checks below, so a missing frame or a text without height delays
    // nothing: the order still goes out.
    revealed = std::min(revealed + kSignatureStep, signatureWidth);
    GumpImage* frame = GetFrame(0);
    if (!frame || h <= 0)
        return;
    // The whole name is drawn into a zeroed scratch image and only its first revealed columns are
    // copied, which makes it appear from left to right. Zero pixels are skipped to keep the paper
    // visible. Copying from column 0 each time also restores the part already written if the frame
    // was redrawn in between.
    GumpImage scratch;
    scratch.width = static_cast<uint16_t>(signatureWidth);
    scratch.height = static_cast<uint16_t>(h);
    scratch.pixels.assign(static_cast<size_t>(signatureWidth) * static_cast<size_t>(h), 0);
    DrawAsciiText(0, baseline, kSignatureFont, kSignatureHue, name, scratch.View(), { 0, 0, signatureWidth, h });
    for (int row = 0; row < h && kSignatureY + row < frame->height; ++row)
        for (int col = 0; col < revealed && kSignatureX + col < frame->width; ++col)
            if (const uint16_t pixel = scratch.pixels[static_cast<size_t>(row * signatureWidth + col)])
                frame->pixels[static_cast<size_t>((kSignatureY + row) * frame->width + kSignatureX + col)] = pixel;
}

// ---- Mouse ----------------------------------------------------------------------------------------------

bool CBillGump::ContainsPoint(int px, int py) { return ShopWindowContainsPoint(*this, px, py); }

// Takes a point local to the bill and returns the serial of the line there, or 0 outside the list
// or below its last line. Points above 68 are refused first, as the subtraction would go negative.
uint32_t CBillGump::SerialAt(int px, int py) const
{
    if (!shop || !IsValidGump(shop) || px < listRect.left || px >= listRect.right || py < kFirstLineY
        || py >= listRect.bottom)
        return 0;
    const size_t index = static_cast<size_t>(TopIndex() + (py - kFirstLineY) / kLineHeight);
    const std::vector<ShoppingListEntry>& list = shop->ShoppingList();
    return index < list.size() ? list[index].serial : 0;
}

void CBillGump::OnLeftButtonDown(int px, int py)
{
    // The shop is raised first and the bill second, so the bill ends up above it.
    if (shop && IsValidGump(shop))
        shop->BringToFront();
    BringToFront();
    TakeHeldPress(*this, px, py);
}

void CBillGump::OnLeftButtonUp(int, int)
{
    // A double click on the bill does nothing.
    DropHeldPress(*this);
    ReleaseMouseCaptureOf(this);
}

void CBillGump::HandleCapturedMouseMove(int px, int py)
{
    if (!MoveHeldPress(*this, px, py))
        return;
    // The press point is local to the bill, so the difference is how far the bill must move to
    // stay under the pointer. The shop is then placed from the bill's new position: a bill at
    // (370, 414) puts it at (200, 200).
    if (dragging && (px != pressX || py != pressY)) {
        MoveBy(px - pressX, py - pressY, true);
        if (shop && IsValidGump(shop))
            shop->MoveTo(x - 170, y - 214, false);
    }
}

void CBillGump::OnMouseTick()
{
    if (!LonePressEnded(*this) || held)
        return;
    // Uses the point of the press, not where the pointer is now.
    if (const uint32_t serial = SerialAt(pressX, pressY))
        ShowItemProperties(serial, 1, 0);
}

void CBillGump::OnMouseMove(int px, int py)
{
    SetCursorForKind(0);
    if (const uint32_t serial = SerialAt(px, py))
        ShowItemProperties(serial, 0, 0);
    else
        HideItemProperties();
}
