/*
 * Builds and runs the context menu, of which g_popup tracks one at a time. RequestPopupMenu notes
 * the object and press position and asks the server; DecodePopupMenuMessage fills the shared
 * record from the reply and shows the menu, whose constructor renders its lines in normal and
 * highlighted form. Pointer moves copy rows between those pictures, and a release on a line passes
 * on its tag and closes the menu. RunTextPopupMenu uses the same record and menu for local texts
 * and waits for the choice. The record outlives each menu, so the full form can replace the short
 * one.
 */
#include "gumps/character/popup_menu_gump.h"

#include <algorithm>
#include <array>

#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gumps/character/world_view_gump.h"
#include "net/message_builders.h"
#include "net/message_reader.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "render/art.h"
#include "render/unicode_fonts.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr int kFrameArt = 2620;
constexpr int kMoreArt = 5602;
constexpr int kMorePressedArt = 5606;
constexpr uint16_t kRequestSubcommand = 0x13;
constexpr uint16_t kChoiceSubcommand = 0x15;
// MenuColour drops the top bit of this word, leaving 0x4A52.
constexpr uint16_t kDimmedColour = 0xCA52;
constexpr uint16_t kNormalColour = 0xFFFF;
constexpr uint16_t kHighlightFill = 0xB18C;

// The menu pointer can outlast the gump it names, so it is read through LiveMenu wherever the gump
// may have gone meanwhile.
struct PopupMenuState {
    PopupMenuRecord record;
    CPopupMenuGump* menu = nullptr;
    bool open = false;
};

PopupMenuState g_popup;

// The menu's colours are 16-bit words; the back buffer keeps 15 bits, and a drawn pixel is never 0.
uint16_t MenuColour(uint16_t colour)
{
    const uint16_t rgb = colour & 0x7FFF;
    return ScreenColour(rgb != 0 ? rgb : 1);
}

// An entry's own text wins over its number, so an empty text means a lookup in the string table.
std::u16string EntryText(const PopupMenuEntry& entry)
{
    if (!entry.text.empty())
        return entry.text;
    // A text this install lacks: the entry shows its number and stays choosable.
    if (!GetClilocTable().Contains(entry.cliloc)) {
        const std::string number = std::to_string(entry.cliloc);
        return std::u16string(number.begin(), number.end());
    }
    CWideString text;
    GetClilocString(text, entry.cliloc);
    return text.GetBuffer() ? std::u16string(text.GetBuffer()) : std::u16string();
}

// Forgets a pointer that no longer names a live gump, so callers get either a usable menu or null.
CPopupMenuGump* LiveMenu()
{
    if (g_popup.menu && !IsValidGump(g_popup.menu))
        g_popup.menu = nullptr;
    return g_popup.menu;
}

// The old menu is closed first, because ClosePopupMenu clears the open flag and the pointer that
// are set below. The new menu reads the shared record only while it is being constructed.
void ShowMenu(int form)
{
    ClosePopupMenu();
    auto* menu = new CPopupMenuGump(form, g_popup.record);
    menu->AddToParent(nullptr);
    g_popup.menu = menu;
    g_popup.open = true;
    menu->BringToFront();
}

void SendChoice(uint32_t serial, uint16_t tag)
{
    std::array<uint8_t, 16> buffer {};
    // The chain stops at the first part that does not fit, and then nothing is sent. The span
    // covers just the bytes written, not the whole buffer.
    if (BeginExtendedMessage(buffer, kChoiceSubcommand) && AppendUInt32(buffer, serial) && AppendUInt16(buffer, tag))
        SendGameMessage(std::span<uint8_t>(buffer.data(), GetMessageWritePosition(buffer)));
}

// The world view shows which object the menu belongs to while the pointer is on the menu.
void HighlightInWorldView(uint32_t serial)
{
    CMapGump* view = GetWorldViewGump();
    // Serial 0 stands for a menu without an object, which highlights nothing.
    CDynamicItem* object = serial ? FindObjectBySerial(serial) : nullptr;
    if (view && IsValidGump(view) && object)
        view->HighlightObject(object);
}

} // namespace

PopupMenuRecord& GetPopupMenuRecord() { return g_popup.record; }

// ---- The menu --------------------------------------------------------------------------------------------

CPopupMenuGump::CPopupMenuGump(int menuForm, const PopupMenuRecord& record)
    : form(menuForm)
    , objectSerial(record.objectSerial)
{
    debugName = "popup menu gump";
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    UnicodeTextStateScope keep;
    int unused = 0;
    MeasureUnicodeText(u"jL", unused, lineHeight, unused);
    // Kept at 1 or more because the line limit below and LineAt both divide by it.
    lineHeight = std::max(lineHeight, 1);
    // A menu never outgrows the screen: lines that would not fit on it are left out.
    const int maxLines = std::max((screenH - 2 * kMargin - GumpArtSize(kMoreArt).height - kMargin) / lineHeight, 1);
    const int maxTextWidth = std::max(screenW - 2 * kMargin, 1);

    std::vector<std::u16string> texts;
    std::vector<const PopupMenuEntry*> shown;
    bool anyHidden = false;
    for (const PopupMenuEntry& entry : record.entries) {
        const bool hidden = (entry.flags & kPopupEntryHiddenInShortForm) != 0;
        // Noted before the entry is skipped, since a skipped entry is what calls for the button
        // that opens the full form.
        anyHidden = anyHidden || hidden;
        if (form == kShortForm && hidden)
            continue;
        if (static_cast<int>(shown.size()) >= maxLines) {
            ReportError("CPopupMenuGump::CPopupMenuGump - %zu entries do not fit on the screen; the rest are left "
                        "out",
                shown.size());
            break;
        }
        // The texts, tags and shown entries grow together, so one line number indexes all three.
        // Only the tags are kept for later clicks; the pointers in shown serve this constructor
        // alone.
        texts.push_back(EntryText(entry));
        widest = std::max(widest, std::min(MeasureUnicodeTextWidth(texts.back()), maxTextWidth));
        totalHeight += lineHeight;
        tags.push_back(entry.tag);
        shown.push_back(&entry);
    }
    shownCount = static_cast<int32_t>(shown.size());

    width = widest + 2 * kMargin;
    height = totalHeight + 2 * kMargin;
    CButtonGump* more = nullptr;
    // The full form never gets this button, as it leaves no entry out for being hidden.
    if (form == kShortForm && anyHidden) {
        more = new CButtonGump(22, totalHeight + 19, CButtonGump::kPush, 0, GumpAction(&CPopupMenuGump::ShowFull),
            kMoreArt, kMorePressedArt, false);
        more->hoverArt = kMorePressedArt;
        height += more->height + kMargin;
        // Narrow entries (or none in the short form) would leave the button sticking out of the menu,
        // where a press closes the menu instead of pressing it.
        width = std::max(width, more->x + more->width + kMargin);
    }
    rowPitch = width;

    normalImage = GumpImage(width, height);
    const platform::SurfaceView normal = normalImage.View();
    DrawGumpArtFrame(kFrameArt, normal, true);
    // Clears one pixel in each block of two by two, such as (1,1), (3,1) and (1,3). The text is
    // drawn afterwards, so the pattern does not punch holes in the letters.
    for (int py = 1; py < height; py += 2)
        for (int px = 1; px < width; px += 2)
            normalImage.pixels[static_cast<size_t>(py) * width + static_cast<size_t>(px)] = 0;
    highlightImage = GumpImage(width, height, ScreenColour(kHighlightFill & 0x7FFF));
    // A text wider than the screen allows is cut at the right margin, because widest was capped
    // above.
    const platform::SurfaceRect textClip { kMargin, kMargin, kMargin + widest, kMargin + totalHeight };
    for (size_t i = 0; i < shown.size(); ++i) {
        const PopupMenuEntry& entry = *shown[i];
        const int ty = kMargin + static_cast<int>(i) * lineHeight;
        const bool dimmed = (entry.flags & kPopupEntryDimmed) != 0;
        // Dimming wins over an entry's own colour. The highlighted picture ignores the own colour
        // and uses the normal one for lines that are not dimmed.
        const uint16_t colour = dimmed             ? MenuColour(kDimmedColour)
            : (entry.flags & kPopupEntryOwnColour) ? MenuColour(entry.colour)
                                                   : MenuColour(kNormalColour);
        DrawUnicodeText(normal, texts[i], kMargin, ty, colour, textClip);
        DrawUnicodeText(highlightImage.View(), texts[i], kMargin, ty,
            dimmed ? MenuColour(kDimmedColour) : MenuColour(kNormalColour), textClip);
    }
    // The shown picture starts as a copy of the normal one (made as the copy, not cleared first).
    frames.clear();
    frames.push_back(std::make_unique<GumpImage>(normalImage));

    // At the click, moved in from the right and bottom edges, never above or left of the corner.
    x = record.x + width >= screenW ? screenW - width - 10 : record.x;
    // With a screen 600 high, a menu 200 high and a click at 450, the bottom would be at 650, so
    // the menu moves up to 600 - 200 - 10 = 390.
    y = record.y + height >= screenH ? screenH - height - 10 : record.y;
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (more)
        more->AddToParent(this);
}

// Clears the shared state only if it still names this menu. ClosePopupMenu has reset the pointer
// before its delete, so this matters when the menu is destroyed by other means.
CPopupMenuGump::~CPopupMenuGump()
{
    if (g_popup.menu == this) {
        g_popup.menu = nullptr;
        g_popup.open = false;
    }
}

void CPopupMenuGump::Draw(const GumpRect& clip) { CGump::Draw(clip); }

bool CPopupMenuGump::ContainsPoint(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

int CPopupMenuGump::LineAt(int px, int py) const
{
    if (py < kMargin || py >= kMargin + totalHeight || px < kMargin || px >= kMargin + widest)
        return -1;
    const int line = (py - kMargin) / lineHeight;
    return line < shownCount ? line : -1;
}

// Restores the whole normal picture, then copies the line's rows from the highlighted one, so the
// line marked before needs no separate undoing. Both pictures and the frame must share one width,
// as the same offset is used in each.
void CPopupMenuGump::ShowLine(int line)
{
    if (line == hoveredLine)
        return;
    hoveredLine = line;
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->pixels = normalImage.pixels;
    if (line < 0)
        return;
    const int top = kMargin + line * lineHeight;
    for (int py = top; py < top + lineHeight && py < height; ++py)
        std::copy_n(highlightImage.pixels.begin() + static_cast<ptrdiff_t>(py) * width + kMargin, widest,
            frame->pixels.begin() + static_cast<ptrdiff_t>(py) * width + kMargin);
}

void CPopupMenuGump::OnMouseMove(int px, int py)
{
    HighlightInWorldView(objectSerial);
    SetCursorForKind(0);
    ShowLine(LineAt(px, py));
}

void CPopupMenuGump::OnMouseLeave()
{
    // Has the object drawn again, since the pointer has left the menu and its highlight should go.
    if (CDynamicItem* object = objectSerial ? FindObjectBySerial(objectSerial) : nullptr)
        InvalidateWorldObject(object);
    ShowLine(-1);
}

// A release off the lines only closes the menu, and so does one whose object has left the world,
// without sending. Dimmed lines pass on their tag like the others.
void CPopupMenuGump::OnLeftButtonUp(int px, int py)
{
    const int line = LineAt(px, py);
    if (line >= 0) {
        // Copied out before the chooser runs, because the chooser may delete this menu and its
        // tags with it.
        const uint16_t tag = tags[static_cast<size_t>(line)];
        if (onChoose) {
            // The chooser may run anything; it is taken out first, as the menu goes below.
            const std::function<void(uint16_t)> choose = std::move(onChoose);
            choose(tag);
        } else if (FindObjectBySerial(objectSerial)) {
            SendChoice(objectSerial, tag);
        }
    }
    // This deletes the menu if it is still open, so no member may be used after it.
    ClosePopupMenu();
}

void CPopupMenuGump::OnRightButtonUp(int, int) { ClosePopupMenu(); }

void CPopupMenuGump::ShowFull() { ShowFullPopupMenu(); }

// ---- Requests and answers ----------------------------------------------------------------------------

void RequestPopupMenu(uint32_t serial)
{
    ClosePopupMenu();
    GetLastPressPosition(g_popup.record.x, g_popup.record.y);
    g_popup.record.objectSerial = serial;
    std::array<uint8_t, 16> buffer {};
    if (BeginExtendedMessage(buffer, kRequestSubcommand) && AppendUInt32(buffer, serial))
        SendGameMessage(std::span<uint8_t>(buffer.data(), GetMessageWritePosition(buffer)));
}

// u16 (not used); u32 serial; byte count; count x {u16 tag; u16 text number (cliloc 3000000 + n);
// u16 flags; u16 when flags & 0x84; u16 when flags & 0x40; u16 colour when flags & 0x20}.
void DecodePopupMenuMessage(CMessageReader& reader)
{
    reader.UInt16();
    const uint32_t serial = reader.UInt32();
    const uint8_t count = reader.Byte();
    if (reader.HasOverrun()) {
        ReportError("DecodePopupMenuMessage - the menu's header is cut short; dropped");
        return;
    }
    // Only the last requested object's menu is shown; a late one for another object is not.
    if (serial != g_popup.record.objectSerial || !FindObjectBySerial(serial))
        return;
    // Entries are gathered apart from the record, so a message that yields none leaves the record
    // and an open menu as they were.
    std::vector<PopupMenuEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        PopupMenuEntry entry;
        entry.tag = reader.UInt16();
        entry.cliloc = kPopupFirstCliloc + reader.UInt16();
        entry.flags = reader.UInt16();
        // These words are not used but must be read to keep the reader in step. Flags of 0x24 skip
        // one word here and then read a colour; with both bits of 0x84 set there is still only one
        // word.
        if (entry.flags & 0x84)
            reader.UInt16();
        if (entry.flags & 0x40)
            reader.UInt16();
        if (entry.flags & kPopupEntryOwnColour)
            entry.colour = reader.UInt16();
        // Checked after the whole entry is read, so a half-read entry is not kept while the
        // complete ones before it are.
        if (reader.HasOverrun()) {
            ReportError("DecodePopupMenuMessage - entry %d of %u runs past the end of the message; the menu keeps "
                        "%zu",
                i + 1, count, entries.size());
            break;
        }
        entries.push_back(entry);
    }
    if (entries.empty()) {
        // With a count above 0, an empty list means the first entry was cut short, which has been
        // reported already.
        if (count == 0)
            ReportError("DecodePopupMenuMessage - the menu of 0x%08X has no entries; dropped", serial);
        return;
    }
    // The record must be filled before the menu is shown, because its constructor takes the lines
    // from there.
    g_popup.record.entries = std::move(entries);
    ClosePopupMenu();
    ShowShortPopupMenu();
}

void ShowShortPopupMenu() { ShowMenu(CPopupMenuGump::kShortForm); }
void ShowFullPopupMenu() { ShowMenu(CPopupMenuGump::kFullForm); }

// The object is looked up and redrawn while the menu still holds its serial. The shared pointer is
// cleared before the delete, so nothing reaches the dying menu through it.
void ClosePopupMenu()
{
    g_popup.open = false;
    if (CPopupMenuGump* menu = LiveMenu()) {
        if (CDynamicItem* object = menu->objectSerial ? FindObjectBySerial(menu->objectSerial) : nullptr)
            InvalidateWorldObject(object);
        g_popup.menu = nullptr;
        delete menu;
    }
}

// The flag alone is not enough, as the gump may have been destroyed elsewhere; LiveMenu checks
// that.
bool IsPopupMenuOpen() { return g_popup.open && LiveMenu(); }

CPopupMenuGump* GetOpenPopupMenu() { return IsPopupMenuOpen() ? g_popup.menu : nullptr; }

bool PopupMenuContainsPoint(int x, int y)
{
    CPopupMenuGump* menu = GetOpenPopupMenu();
    if (!menu)
        return false;
    // Changes x and y in place, so the test below gets them relative to the menu.
    menu->ScreenToLocal(x, y);
    return menu->ContainsPoint(x, y);
}

void ClosePopupMenuUnlessAt(int x, int y)
{
    if (IsPopupMenuOpen() && !PopupMenuContainsPoint(x, y))
        ClosePopupMenu();
}

// With the option on, Shift must have been held at the release; with it off, Shift must not have
// been held.
bool WantsContextMenu() { return WasShiftHeldAtLeftRelease() == GetOptions().shiftForContext; }

// Returns the index of the chosen enabled item, or -1 for no choice. The tags are the item indices
// in 16 bits, which is why longer lists are refused.
int RunTextPopupMenu(const std::vector<PopupMenuText>& items, const std::function<bool()>& pump)
{
    if (items.empty() || items.size() > 0xFFFF)
        return -1;
    ClosePopupMenu();
    PopupMenuRecord& record = g_popup.record;
    // Drops the object and entries of the last server menu, so none of them show up among the
    // local items.
    record = PopupMenuRecord {};
    for (size_t i = 0; i < items.size(); ++i) {
        PopupMenuEntry entry;
        entry.tag = static_cast<uint16_t>(i);
        entry.flags = items[i].enabled ? 0 : kPopupEntryDimmed;
        // An empty text would send EntryText to the string table, so a blank takes its place.
        entry.text = items[i].text.empty() ? u" " : items[i].text;
        record.entries.push_back(std::move(entry));
    }
    GetMouseHotSpot(record.x, record.y);
    ShowFullPopupMenu();
    CPopupMenuGump* menu = g_popup.menu;
    int chosen = -1;
    bool answered = false;
    // The lambda refers to locals of this function, so it must not outlive the call; the cleanup
    // after the loop removes it from a menu that is still live.
    menu->onChoose = [&chosen, &answered](uint16_t tag) {
        chosen = tag;
        answered = true;
    };
    // The menu is answered through the program's own input: it runs until a choice, or until the menu
    // goes (a click off it, another menu, the windows closed) or the program must stop.
    while (!answered && IsValidGump(menu) && g_popup.menu == menu) {
        if (!pump())
            break;
    }
    // After a choice the menu has normally closed itself. It is still live here when the pump
    // asked to stop, and is then closed without an answer.
    if (IsValidGump(menu)) {
        menu->onChoose = nullptr;
        ClosePopupMenu();
    }
    // A click on a dimmed item ends the loop as well, but counts as no choice.
    return answered && chosen >= 0 && static_cast<size_t>(chosen) < items.size() && items[chosen].enabled ? chosen : -1;
}

void ResetPopupMenuForTest()
{
    // Closing comes first, because resetting the state would lose the pointer that ClosePopupMenu
    // needs to delete the menu.
    ClosePopupMenu();
    g_popup = PopupMenuState {};
}
