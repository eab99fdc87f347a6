// The generic gump's behaviour: buttons, page buttons, check boxes, radios, text entries, the
// virtue pictures' label and double click, the reply 0xB1, and the ways a generic gump closes.
#include <algorithm>
#include <functional>
#include <vector>

#include "app/main_window.h"
#include "app/wide_string.h"
#include "data/cliloc.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/social/generic_gump.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kReplyMessage = 0xB1;
// The virtue request is the reply message with this type id and the picture's art as its button.
constexpr uint32_t kVirtueRequestType = 461;
constexpr int kLabelCentreX = 155;
constexpr int kLabelCentreY = 165;
constexpr uint32_t kVirtueCliloc = 1051000;

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyEnd = 0xE023;
constexpr int kKeyDown = 0xE028;
constexpr int kKeyDelete = 0xE02E;

// The eight virtues: the picture's gump art and the three hues of its grades.
struct VirtueRow {
    int32_t art;
    int32_t hues[3];
};
constexpr VirtueRow kVirtues[] = {
    { 108, { 1153, 2403, 2405 } },
    { 110, { 1546, 1551, 42 } },
    { 105, { 2212, 2215, 52 } },
    { 111, { 2405, 2301, 1152 } },
    { 112, { 234, 2117, 32 } },
    { 107, { 17, 617, 317 } },
    { 109, { 2209, 2211, 66 } },
    { 106, { 1347, 1351, 97 } },
};

// The one point where the pointer was last seen over any generic gump.
struct HoverPoint {
    int x = -1;
    int y = -1;
    bool known = false;
};
HoverPoint g_hover;

bool IsCheckedSwitch(const CGenericGumpItem& item)
{
    return (item.kind == kGenericCheckbox || item.kind == kGenericRadio) && item.active;
}

// The checked switches in tree order: for each item its children first (each child's own children
// before it), then the item itself.
void CollectSwitches(const CGenericGumpItem& item, std::vector<uint32_t>& ids)
{
    for (const auto& child : item.children)
        CollectSwitches(*child, ids);
    if (IsCheckedSwitch(item))
        ids.push_back(static_cast<uint32_t>(item.id));
}

void CollectEntries(const CGenericGumpItem& item, std::vector<const CGenericGumpItem*>& entries)
{
    for (const auto& child : item.children)
        CollectEntries(*child, entries);
    if (item.kind == kGenericTextEntry)
        entries.push_back(&item);
}

} // namespace

// ---- Press and release ----------------------------------------------------------------------------------

void CGenericGump::OnLeftButtonDown(int px, int py)
{
    BringToFront(0);
    pressed = 1;
    pressX = px;
    pressY = py;
    HoldRenders();
    for (size_t i = 0; i < items.size(); ++i) {
        CGenericGumpItem& item = *items[i];
        if (!item.OnShownPage(currentPage))
            continue;
        if (CGenericGumpItem* hit = item.HitTest(px, py))
            if (!hit->OnPress(px, py, *this))
                break;
    }
    ReleaseRenders();
}

void CGenericGump::OnLeftButtonUp(int px, int py)
{
    pressed = 0;
    // The release goes to the page that took the press: a page button turning the page does not
    // hand it on to what lies at the same place on the next one.
    const int32_t page = currentPage;
    HoldRenders();
    for (size_t i = 0; i < items.size(); ++i) {
        CGenericGumpItem& item = *items[i];
        if (!item.OnShownPage(page))
            continue;
        // The items under the press point get the release, so a button pressed and released
        // elsewhere loses its pressed look without acting.
        if (CGenericGumpItem* hit = item.HitTest(pressX, pressY)) {
            if (!hit->OnRelease(px, py, *this)) {
                // A reply button may have deleted this gump; nothing of it is touched then.
                if (!IsValidGump(this))
                    return;
                break;
            }
        }
    }
    ReleaseRenders();
    SetMouseCapture(nullptr);
}

void CGenericGump::OnRightButtonUp(int, int)
{
    SetMouseCapture(nullptr);
    if (!closable)
        return;
    SendReply(0);
    delete this;
}

bool CGenericGumpItem::OnPress(int, int, CGenericGump& gump)
{
    switch (kind) {
    case kGenericButton:
    case kGenericTileArtButton:
        active = 1;
        gump.pressedItem = this;
        gump.Render();
        break;
    case kGenericCheckbox:
    case kGenericRadio:
        gump.pressedItem = this;
        break;
    case kGenericTextEntry:
        ReleaseKeyboardFocus();
        SetKeyboardFocus(&gump);
        active = 1;
        gump.focusedEntry = this;
        gump.Render();
        break;
    default:
        break;
    }
    return true;
}

bool CGenericGumpItem::OnRelease(int px, int py, CGenericGump& gump)
{
    gump.pressedItem = nullptr;
    const bool inside = Contains(px, py);
    switch (kind) {
    case kGenericButton:
    case kGenericTileArtButton:
        if (inside && (buttonFlags & kReplyButton)) {
            // The gump goes with its items, this one included: nothing of it is used afterwards.
            const uint32_t buttonId = static_cast<uint32_t>(id);
            gump.SendReply(buttonId);
            delete &gump;
            return false;
        }
        if (inside && (buttonFlags & kPageButton)) {
            if (parent)
                parent->groupPage = state;
            else
                gump.currentPage = state;
        }
        active = 0;
        gump.Render();
        return true;
    case kGenericCheckbox:
        if (inside) {
            active = !active;
            gump.Render();
        }
        return true;
    case kGenericRadio:
        if (inside) {
            if (!active) {
                // Radios exclude each other within one list: a group's children, or the top level.
                auto& list = parent ? parent->children : gump.items;
                for (auto& other : list)
                    if (other->kind == kGenericRadio)
                        other->active = 0;
                active = 1;
            }
            gump.Render();
        }
        return true;
    default:
        return true;
    }
}

// ---- Hover ----------------------------------------------------------------------------------------------

void CGenericGump::OnMouseMove(int px, int py)
{
    if (g_hover.known && g_hover.x == px && g_hover.y == py)
        return;
    g_hover = { px, py, true };
    SetCursorForKind(0);
    HoldRenders();
    std::vector<const CGenericGumpItem*> hits;
    // Index loop: a hover label may be appended to the list meanwhile.
    for (size_t i = 0; i < items.size(); ++i) {
        CGenericGumpItem& item = *items[i];
        if (!item.OnShownPage(currentPage))
            continue;
        if (CGenericGumpItem* hit = item.HitTest(px, py)) {
            hit->TrackHover(px, py);
            hits.push_back(hit);
        }
    }
    // Sorted, so that many items under one point are each looked up in it quickly.
    std::sort(hits.begin(), hits.end(), std::less<>());
    for (size_t i = 0; i < items.size(); ++i)
        if (!std::binary_search(hits.begin(), hits.end(), items[i].get(), std::less<>()))
            items[i]->TrackHover(-1, -1);
    ReleaseRenders();
}

void CGenericGumpItem::TrackHover(int px, int py)
{
    const bool off = px == -1 && py == -1;
    if (off && !(hoverX == -1 && hoverY == -1))
        OnMouseLeave(-1, -1);
    else if (!off && hoverX == -1 && hoverY == -1)
        OnMouseEnter(px, py);
    hoverX = px;
    hoverY = py;
}

void CGenericGumpItem::OnMouseEnter(int, int) { }
void CGenericGumpItem::OnMouseLeave(int, int) { }

// ---- Text entries ---------------------------------------------------------------------------------------

void CGenericGump::OnKey(int code)
{
    if (focusedEntry)
        focusedEntry->OnKey(code, *this);
}

void CGenericGumpItem::OnKey(int key, CGenericGump& gump)
{
    switch (key) {
    case kKeyBackspace:
    case kKeyDelete:
        if (!text.empty()) {
            text.pop_back();
            gump.Render();
        }
        return;
    case kKeyTab:
        return;
    case kKeyEnter:
    case kKeyEscape:
        // Editing ends; no reply goes out.
        ReleaseKeyboardFocus();
        return;
    default:
        break;
    }
    if (key >= kKeyEnd && key <= kKeyDown)
        return;
    if (key <= 0 || key > 0xFFFF || text.size() >= static_cast<size_t>(kMaxEntryText))
        return;
    const char16_t unit = static_cast<char16_t>(key);
    bool drawable = false;
    {
        GenericGumpTextScope font;
        drawable = HasUnicodeGlyph(unit);
    }
    if (!drawable)
        return;
    text.push_back(unit);
    gump.Render();
}

void CGenericGump::EndTextEntry()
{
    if (focusedEntry && focusedEntry->kind == kGenericTextEntry) {
        focusedEntry->active = 0;
        Render();
    }
    focusedEntry = nullptr;
}

// ---- The reply and closing --------------------------------------------------------------------------------

int CGenericGump::SendReply(uint32_t buttonId)
{
    if (serial == 0 || !CanSendGameMessages())
        return 0;
    std::vector<uint32_t> switches;
    std::vector<const CGenericGumpItem*> entries;
    for (const auto& item : items) {
        CollectSwitches(*item, switches);
        CollectEntries(*item, entries);
    }
    size_t size = 3 + 12 + 4 + 4 * switches.size() + 4;
    for (const CGenericGumpItem* entry : entries)
        size += 4 + 2 * std::min(entry->text.size(), static_cast<size_t>(CGenericGumpItem::kMaxEntryText));
    std::vector<uint8_t> buffer(std::min<size_t>(size, 0xFFFF + 1));
    const std::span<uint8_t> b(buffer);
    BeginMessage(b, kReplyMessage);
    AppendUInt32(b, serial);
    AppendUInt32(b, typeId);
    AppendUInt32(b, buttonId);
    AppendUInt32(b, static_cast<uint32_t>(switches.size()));
    for (uint32_t id : switches)
        AppendUInt32(b, id);
    AppendUInt32(b, static_cast<uint32_t>(entries.size()));
    for (const CGenericGumpItem* entry : entries) {
        const size_t n = std::min(entry->text.size(), static_cast<size_t>(CGenericGumpItem::kMaxEntryText));
        AppendUInt16(b, static_cast<uint16_t>(entry->id));
        AppendUInt16(b, static_cast<uint16_t>(n));
        AppendWideCharsBigEndian(b, entry->text.data(), n);
    }
    // A reply too long for one message is marked by the writer and dropped by the send.
    const bool whole = GetMessageWritePosition(b) != 0;
    SendGameMessage(b);
    return whole ? 1 : 0;
}

void CGenericGump::CloseIfType(uint32_t type, uint32_t)
{
    if (type == typeId)
        delete this;
}

CGenericGumpItem* CGenericGump::AddHoverLabelItem(std::u16string_view labelText)
{
    int w = 0, h = 0, third = 0;
    {
        GenericGumpTextScope font;
        MeasureUnicodeText(labelText, w, h, third);
    }
    auto label = std::make_unique<CGenericGumpItem>(this, kGenericText, 0, 0);
    label->text = labelText;
    label->art = -1;
    label->x = kLabelCentreX - (w + 8) / 2;
    label->y = kLabelCentreY - (h + 4) / 2;
    label->width = w + 8;
    label->height = h + 4;
    CGenericGumpItem* added = label.get();
    items.push_back(std::move(label));
    return added;
}

// ---- Virtue pictures --------------------------------------------------------------------------------------

void VirtueGumpItem::OnMouseEnter(int, int)
{
    std::u16string labelText = u"INVALID";
    for (size_t row = 0; row < std::size(kVirtues); ++row) {
        if (kVirtues[row].art != art)
            continue;
        uint32_t number = kVirtueCliloc + static_cast<uint32_t>(row);
        if (hue == kVirtues[row].hues[0])
            number += 8;
        if (hue == kVirtues[row].hues[1])
            number += 16;
        if (hue == kVirtues[row].hues[2])
            number += 24;
        CWideString name;
        GetClilocString(name, number);
        labelText = u" " + std::u16string(name.GetBuffer() ? name.GetBuffer() : u"");
        break;
    }
    if (!owner)
        return;
    if (!label) {
        label = owner->AddHoverLabelItem(labelText);
        label->labelStyle = 1;
    } else {
        int w = 0, h = 0, third = 0;
        {
            GenericGumpTextScope font;
            MeasureUnicodeText(labelText, w, h, third);
        }
        label->text = labelText;
        label->x = kLabelCentreX - (w + 8) / 2;
        label->y = kLabelCentreY - (h + 4) / 2;
        label->width = w + 8;
        label->height = h + 4;
    }
    label->art = hue;
    owner->Render();
}

void VirtueGumpItem::OnMouseLeave(int, int)
{
    if (!label || label->text.empty())
        return;
    label->text.clear();
    label->width = label->height = 0;
    if (owner)
        owner->Render();
}

bool VirtueGumpItem::OnPress(int, int, CGenericGump&)
{
    const uint32_t now = platform::GetTickCount32();
    if (now - lastClick > platform::GetDoubleClickTime()) {
        lastClick = now;
        return false;
    }
    lastClick = 0;
    const CPlayerMobile* player = GetPlayer();
    if (!player || !CanSendGameMessages())
        return false;
    std::array<uint8_t, 15> buffer {};
    const std::span<uint8_t> b(buffer);
    BeginMessage(b, kReplyMessage);
    AppendUInt32(b, player->GetSerial());
    AppendUInt32(b, kVirtueRequestType);
    AppendUInt32(b, static_cast<uint32_t>(art));
    SendGameMessage(b);
    return false;
}

bool VirtueGumpItem::OnRelease(int, int, CGenericGump&) { return false; }
