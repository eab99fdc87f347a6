/*
 * Saves the player's windows and the main window's geometry as a file of tagged little-endian
 * records, and rebuilds them from it. SaveDesktop writes what BuildDesktopImage collects;
 * LoadDesktop finds a file and passes its bytes to ReadDesktopRecords, which places the main
 * window first and then runs ReadRecord on one record after another. Windows that need a server
 * answer leave their place in g_pending, and containers and spellbooks also enter g_reopen.
 * ProcessReopenQueue sends the requests for that queue, and the ApplyRestored functions use up the
 * places once the windows exist. g_places holds positions that must outlast their windows.
 */
#include "gump/desktop_layout.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/character_data.h"
#include "app/file_manager.h"
#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/report.h"
#include "app/server_config_sync.h"
#include "app/session.h"
#include "app/settings_file.h"
#include "app/utilities.h"
#include "comms/messenger_messages.h"
#include "comms/gm_link_protocol.h"
#include "comms/gm_link_socket.h"
#include "comms/messenger_store.h"
#include "comms/messenger_web_page.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "data/skill_names.h"
#include "gump/gump.h"
#include "gump/gump_art.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/fighting_style_gump.h"
#include "gumps/character/game_area_edges.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/skill_groups.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/book_gump.h"
#include "net/login_confirm_messages.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/display.h"
#include "platform/input_messages.h"
#include "world/multi_components.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr const char* kDesktopFileName = "desktop.vhs";
constexpr const char* kDefaultDesktopName = "desktop.nwb";
// Far beyond any real layout (a few hundred records of at most 33 bytes); a larger file is not ours.
constexpr size_t kMaxDesktopFileSize = 1u << 20;
// The shortest time between two steps of the reopen queue; a step either sends one request or
// drops one entry.
constexpr uint32_t kReopenStepSeconds = 3;
// A container the server never opens is asked for this often, then given up.
constexpr int kReopenTries = 3;
constexpr int kBackpackLayer = 21;
// Set in the serial of a use request to ask for the paperdoll.
constexpr uint32_t kPaperdollRequestBit = 0x80000000u;

// The queue of containers and spellbooks to ask the server for, in file order. Its front entry is
// the one being worked on.
struct ReopenState {
    std::vector<uint32_t> serials;
    uint32_t lastStep = 0;
    // Requests sent so far for the front serial only, so it returns to 0 whenever the front entry
    // leaves.
    int tries = 0;
    // True at the start, which makes ProcessReopenQueue return at once until Enqueue has added
    // something.
    bool done = true;
    bool backpackOpened = false;
};

// Saved places waiting for their windows, found again by tag and serial.
std::vector<PendingRestore> g_pending;
// Follows whether g_pending holds anything: set by AddPending and cleared when the last entry is
// taken.
bool g_restoring = false;
ReopenState g_reopen;
DesktopSavedPlaces g_places;

// ---- Bytes --------------------------------------------------------------------------------------

class DesktopWriter {
public:
    // Keeps the low byte only. The wider writers build on this one, low byte first, so 450
    // (0x01C2) as U16 becomes C2 01.
    void U8(uint32_t v) { bytes_ += static_cast<char>(v & 0xFF); }
    void U16(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    // The eight bytes, x then y, with which the window records begin.
    void Place(const CGump* gump)
    {
        I32(gump->x);
        I32(gump->y);
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::string Take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads fields in order; once a field runs past the end every later read fails too.
class DesktopReader {
public:
    // The reader only views the bytes; they must outlive it.
    explicit DesktopReader(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool AtEnd() const { return at_ >= bytes_.size(); }
    bool Ok() const { return ok_; }
    uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
    uint32_t U32() { return Take(4); }
    int32_t I32() { return static_cast<int32_t>(Take(4)); }
    void Skip(size_t n)
    {
        // The test is on the bytes left rather than on at_ + n. As at_ never passes the size, the
        // subtraction cannot wrap, whatever n is.
        if (!ok_ || bytes_.size() - at_ < n) {
            ok_ = false;
            return;
        }
        at_ += n;
    }

private:
    uint32_t Take(size_t n)
    {
        // A failed read gives 0 and does not advance. Callers can thus read a whole record and ask
        // Ok() once before using it.
        if (!ok_ || bytes_.size() - at_ < n) {
            ok_ = false;
            return 0;
        }
        // The first byte is the lowest: C2 01 00 00 gives 0xC2 + (0x01 << 8) = 450.
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
        at_ += n;
        return v;
    }
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
    bool ok_ = true;
};

// ---- The world ----------------------------------------------------------------------------------

uint32_t PlayerSerial()
{
    // Before the player object exists, the serial kept in the session stands in for it.
    if (const CPlayerMobile* player = GetPlayer())
        return player->GetSerial();
    return GetSession().playerSerial;
}

CDynamicItem* Backpack()
{
    CPlayerMobile* player = GetPlayer();
    return player ? player->m_layers[kBackpackLayer] : nullptr;
}

bool PlayerIsDead()
{
    const CPlayerMobile* player = GetPlayer();
    return player && player->IsDead();
}

// The world object a window shows while it lives, or null.
CDynamicItem* OwnerItem(const CGump* gump) { return dynamic_cast<CDynamicItem*>(gump->LiveOwner()); }

// The serial a window belongs to: the one it keeps, else its live owner's.
uint32_t OwnerSerialOf(const CGump* gump)
{
    if (gump->ownerSerial != 0)
        return gump->ownerSerial;
    const CDynamicItem* item = OwnerItem(gump);
    return item ? item->GetSerial() : 0;
}

bool OwnedByPlayer(const CGump* gump)
{
    const uint32_t serial = OwnerSerialOf(gump);
    // The test against 0 matters: with no known owner and no known player both serials would be 0
    // and would match.
    return serial != 0 && serial == PlayerSerial();
}

// How many holders lie above the object (1 for the backpack the player wears).
int HolderDepth(const CDynamicItem* object)
{
    int depth = 0;
    // The limit ends the count at 65 should the parents form a loop. WriteCarriedWindows stops at
    // depth 64, so such an object is never written.
    for (const CDynamicItem* holder = object->m_parent; holder && depth <= 64; holder = holder->m_parent)
        ++depth;
    return depth;
}

bool CarriedByPlayer(const CDynamicItem* object)
{
    const CPlayerMobile* player = GetPlayer();
    return player && object && IsContainedIn(object, player);
}

void SendUseRequest(uint32_t serial)
{
    std::array<uint8_t, 5> message {};
    if (BuildUseObjectMessage(message, serial))
        SendGameMessage(message);
}

void SendStatusRequest(uint8_t type, uint32_t serial)
{
    std::array<uint8_t, 10> message {};
    if (BuildStatusRequestMessage(message, type, serial))
        SendGameMessage(message);
}

// Takes the kind as a pointer to one of CGump's Is... methods and returns the first match in list
// order, or null.
CGump* FindTopLevel(bool (CGump::*kind)() const)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (IsValidGump(gump) && (gump->*kind)())
            return gump;
    return nullptr;
}

// ---- Files --------------------------------------------------------------------------------------

bool NamesKnown()
{
    const SessionState& session = GetSession();
    return !session.acctId.empty() && !session.characterName.empty();
}

std::string WorkingFolderPath(const std::string& name)
{
    const std::string& dir = GetSession().currentDir;
    // The name is appended as it is, so currentDir has to end with its own separator.
    return (dir.empty() ? std::string("./") : dir) + name;
}

// Empty while the account or character name is unknown. DesktopSavePath then falls back to a slot
// file, and ReadDesktopFile refuses the empty path.
std::string CharacterDesktopPath()
{
    if (!NamesKnown())
        return {};
    if (CServerConfigSync::UsesServerFiles())
        return GetCommonFilePath(kDesktopFileName);
    return GetCharacterFilePath(kDesktopFileName);
}

bool ReadDesktopFile(const std::string& path, std::vector<uint8_t>& out)
{
    // With an error code the file system calls report failure here instead of throwing, so an
    // unreadable path merely counts as no file.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxDesktopFileSize) {
        ReportError("LoadDesktop - %s is not a desktop file; the default desktop is used\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.resize(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Cut down to what was really read, so no padding zeros are taken for records after a short
    // read.
    out.resize(static_cast<size_t>(in.gcount()));
    return true;
}

// ---- Pending places -----------------------------------------------------------------------------

void AddPending(const PendingRestore& entry)
{
    // A full table drops the entry, and the window it was meant for finds no saved place.
    if (static_cast<int>(g_pending.size()) >= kPendingRestoreCapacity)
        return;
    g_pending.push_back(entry);
    g_restoring = true;
}

void Enqueue(uint32_t serial)
{
    // One serial is queued once however many records name it. In a default desktop all container
    // records name the backpack, so this case is ordinary.
    if (std::find(g_reopen.serials.begin(), g_reopen.serials.end(), serial) == g_reopen.serials.end())
        g_reopen.serials.push_back(serial);
    g_reopen.done = false;
}

// The queue must not be empty here. The next serial starts with a fresh count of tries.
void DropFirstQueued()
{
    g_reopen.serials.erase(g_reopen.serials.begin());
    g_reopen.tries = 0;
    if (g_reopen.serials.empty())
        g_reopen.done = true;
}

// ---- Reading ------------------------------------------------------------------------------------

// The main window at a saved place and size (tags 11 and 16); false in full screen, where the game
// area stays at (0, 0).
bool ApplyWindowPlace(int32_t left, int32_t top, int32_t width, int32_t height, bool maximised)
{
    // Generous limits for when the display's size is unknown; the clamps below need some upper
    // bound.
    int screenW = 8192, screenH = 8192;
    if (const auto facts = platform::GetDisplayFacts()) {
        if (facts->desktopWidth > 0)
            screenW = facts->desktopWidth;
        if (facts->desktopHeight > 0)
            screenH = facts->desktopHeight;
    }
    // Kept at 1 or more so that both numbers pack into the halves of the size message: 800 x 600
    // becomes 0x02580320.
    width = std::clamp(width, 1, screenW);
    height = std::clamp(height, 1, screenH);
    // The window's own size rules (at least the game area, multiples of 4) and the back buffer.
    MainWindowProc(GetMainWindow(), platform::WM_SIZE, 0,
        static_cast<intptr_t>((static_cast<uint32_t>(height) << 16) | static_cast<uint32_t>(width)));
    if (GetMainWindowState().fullScreen)
        return false;
    // The size the window really took, which may differ from the one asked for, decides how far it
    // can move.
    const MainWindowState& state = GetMainWindowState();
    // With a 1920 wide screen and a 1024 wide client, a saved left of 1500 becomes 896. The inner
    // max keeps the range valid when the client is wider than the screen.
    left = std::clamp(left, 0, std::max(0, screenW - state.clientWidth));
    top = std::clamp(top, 0, std::max(0, screenH - state.clientHeight));
    SetMainWindowClientRect(left, top, state.clientWidth, state.clientHeight);
    if (maximised)
        GetMainWindow().Maximize();
    return true;
}

void RestoreJournal(int32_t x, int32_t y, bool minimised, int width, int height)
{
    CGump* journal = CreateGumpByArtId(7);
    if (!journal || !journal->IsJournalGump())
        return;
    // No taller than the screen: a window that cannot lie whole on it would be saved so again.
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    journal->Resize(width, std::min(height, screenH), 0);
    // PlaceWindowOnScreen clamps by the shown size, so size and form are settled before the window
    // is placed.
    if (minimised && !journal->minimised)
        journal->Minimise();
    PlaceWindowOnScreen(journal, x, y);
}

void RestoreStatusBar(int32_t x, int32_t y, bool compact)
{
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    CStatusGump* bar = OpenStatusGump(player, compact);
    if (!bar)
        return;
    PlaceWindowOnScreen(bar, x, y);
    // The bar keeps the place it starts at when it changes form.
    bar->savedX = bar->iconX = bar->x;
    bar->savedY = bar->iconY = bar->y;
    SendStatusRequest(4, player->GetSerial());
}

void RestoreArtWindow(int artId, int32_t x, int32_t y, bool minimised)
{
    CGump* gump = CreateGumpByArtId(artId);
    // An art id for which no window is made leaves the record without effect.
    if (!gump)
        return;
    if (minimised && !gump->minimised)
        gump->Minimise();
    PlaceWindowOnScreen(gump, x, y);
}

// The desktop is read at world entry, before the messenger link's first connection: the player's
// messenger id and the link object are what tell that the windows can come back (their requests
// wait in the link's queue until it connects).
bool MessengerSessionKnown() { return MessengerUserId() >= 0 && GetGmLink(); }

void ReadGmChatLike(DesktopReader& in, SavedWindowPlace& place)
{
    place.x = in.I32();
    place.y = in.I32();
    place.width = in.I32();
    place.height = in.I32();
    place.minimised = in.I32();
    place.open = in.I32();
    // False if the record was cut short, in which case the fields past the cut were read as 0.
    place.known = in.Ok();
}

void StoreGmChatLike(const CGump* gump, SavedWindowPlace& place)
{
    // Taken from a live window, hence open and known.
    place = { gump->x, gump->y, gump->width, gump->height, gump->minimised, 1, true };
}

void WriteGmChatLike(DesktopWriter& out, uint8_t tag, const SavedWindowPlace& place)
{
    out.U8(tag);
    out.I32(place.x);
    out.I32(place.y);
    out.I32(place.width);
    out.I32(place.height);
    out.I32(place.minimised);
    // Always marked open, because this is called only for a window met during the walk, right
    // after StoreGmChatLike.
    out.I32(1);
}

// The bytes after each tag (the end tag has none and ends the reading).
constexpr uint8_t kRecordSize[kDesktopFirstUnknownTag] = {
    9, 9, 13, 13, 13, 14, 9, 9, 9, 8, // tags 0 to 9
    32, 24, 24, 24, 24, 9, 25, 17, 0, 24, // tags 10 to 19
    9, 9, 10, 8, 12, 9, 9, 8, // tags 20 to 27
};

bool IsWindowPlaceTag(uint8_t tag) { return tag == kDesktopOldWindowPlace || tag == kDesktopWindowPlace; }

// The main window at the place and size the file ends with (tags 11 and 16). It is applied before
// any window is made, so that every window is placed on the client area the player had, not on
// the login screen's smaller one. Records are passed over as the reader would end: at the end
// tag, an unknown tag or a record cut short. True when it placed the window.
bool ApplyLastWindowPlace(std::span<const uint8_t> bytes)
{
    DesktopReader in(bytes);
    // Passes over the saved player serial, so the first record's tag lies at offset 4.
    in.U32();
    std::span<const uint8_t> last;
    for (size_t at = 4; in.Ok() && !in.AtEnd();) {
        const uint8_t tag = in.U8();
        if (!in.Ok() || tag == kDesktopEnd || tag >= kDesktopFirstUnknownTag)
            break;
        in.Skip(kRecordSize[tag]);
        if (!in.Ok())
            break;
        // A later window record replaces an earlier one. Tag and body are kept together so that
        // the tag can be read again below.
        if (IsWindowPlaceTag(tag))
            last = bytes.subspan(at, 1 + kRecordSize[tag]);
        // Keeps step with the reader, tag byte included: a record at 4 with 9 bytes after its tag
        // puts the next one at 14.
        at += 1 + kRecordSize[tag];
    }
    if (last.empty())
        return false;
    DesktopReader place(last);
    const uint8_t tag = place.U8();
    const int32_t viewX = place.I32(), viewY = place.I32();
    const int32_t left = place.I32(), top = place.I32(), width = place.I32(), height = place.I32();
    // Only the newer tag carries the maximised byte; the older record ends after its six numbers.
    const bool maximised = tag == kDesktopWindowPlace && place.U8() == 1;
    // In full screen the game area is not moved either, and the caller learns that nothing was
    // placed.
    if (!ApplyWindowPlace(left, top, width, height, maximised))
        return false;
    // Windowed: the game area goes back where it was moved to on the larger client area.
    MoveGameAreaTo(viewX, viewY);
    return true;
}

// A book window turns to a saved page (the window keeps the page within its book).
void ShowBookPage(CGump* window, int page)
{
    // The kind is checked first because the cast below does not check it.
    if (!window || !IsValidGump(window) || !window->IsBookGump())
        return;
    auto* book = static_cast<CBookGump*>(window);
    book->current = static_cast<uint16_t>(page);
    book->Render();
}

// A spell, skill or ability icon at its saved place. The id comes from the file, so one the icons do
// not know (a spell no book holds, a skill past the table, an ability slot other than the two) makes
// no icon.
void RestoreIcon(uint8_t tag, int32_t x, int32_t y, int32_t value)
{
    CGump* icon = nullptr;
    switch (tag) {
    case kDesktopOldSpellIcon:
    case kDesktopSpellIcon: {
        // The old record counts spells from 0 and the icons count from 1, so a stored 0 means
        // spell 1.
        const int32_t spell = tag == kDesktopOldSpellIcon ? value + 1 : value;
        if (IsValidSpellIconId(spell))
            icon = new CSpellIconGump(0, 0, spell);
        break;
    }
    case kDesktopSkillIcon:
        if (IsValidSkillIconId(value))
            icon = new CSkillIconGump(0, 0, value);
        break;
    case kDesktopAbilityIcon:
        if (IsValidAbilityIconSlot(value))
            icon = new CAbilityIconGump(0, 0, value);
        break;
    default:
        break;
    }
    if (!icon) {
        ReportError("LoadDesktop - an icon record (tag %d) names %d, which no icon shows; left out\n", tag, value);
        return;
    }
    icon->AddToParent(nullptr);
    // A layout saved on a larger client, or a damaged one, must not leave an icon where the player
    // can never reach it. The icon is made at the corner and moved: a move from a place as far off
    // as the file can name would not fit in the arithmetic.
    PlaceWindowOnScreen(icon, x, y);
    // Taken from the icon after the clamp, not from the file, so the remembered places are on the
    // screen as well.
    icon->savedX = icon->iconX = icon->x;
    icon->savedY = icon->iconY = icon->y;
}

// One record; false when the reading ends here (an end tag, an unknown tag or a record cut short).
bool ReadRecord(DesktopReader& in, bool defaultDesktop, bool& sawBuffBar)
{
    const uint8_t tag = in.U8();
    if (!in.Ok() || tag == kDesktopEnd || tag >= kDesktopFirstUnknownTag)
        return false;
    switch (tag) {
    case kDesktopPaperdoll: {
        // Braced initialisers are evaluated left to right, so the two reads take x and then y.
        // Ordinary call arguments would give no such order.
        PendingRestore e { tag, PlayerSerial(), 0, 0, 0, 0, in.I32(), in.I32() };
        e.minimised = in.U8();
        // Checked before anything is done, here and in the other records that make windows: one
        // cut short opens nothing and ends the reading.
        if (!in.Ok())
            return false;
        AddPending(e);
        // Asked for at once and not through the reopen queue. ApplyRestoredPaperdollPlace uses the
        // entry when the window comes.
        SendUseRequest(PlayerSerial() | kPaperdollRequestBit);
        break;
    }
    case kDesktopStatusBar: {
        const int32_t x = in.I32(), y = in.I32();
        const bool compact = in.U8() == 1;
        if (!in.Ok())
            return false;
        RestoreStatusBar(x, y, compact);
        break;
    }
    case kDesktopJournal: {
        const int32_t x = in.I32(), y = in.I32();
        const bool minimised = in.U8() == 1;
        const int width = in.U16(), height = in.U16();
        if (!in.Ok())
            return false;
        RestoreJournal(x, y, minimised, width, height);
        break;
    }
    case kDesktopContainer:
    case kDesktopSizedContainer: {
        // The serial is filled in afterwards from the record, and the sized form adds width and
        // height at the end.
        PendingRestore e { tag, 0, 0, 0, 0, 0, in.I32(), in.I32() };
        e.serial = in.U32();
        e.minimised = in.U8();
        if (tag == kDesktopSizedContainer) {
            e.width = in.U16();
            e.height = in.U16();
        }
        if (!in.Ok())
            return false;
        // A default desktop was not saved by this character, so its serials mean nothing here and
        // its container records stand for the player's own backpack. With no backpack the record
        // is passed over and the reading goes on.
        if (defaultDesktop) {
            const CDynamicItem* backpack = Backpack();
            if (!backpack)
                break;
            e.serial = backpack->GetSerial();
        }
        AddPending(e);
        // For a dead player nothing is queued, so no use request goes out.
        if (!PlayerIsDead())
            Enqueue(e.serial);
        break;
    }
    case kDesktopSkills: {
        PendingRestore e { tag, 0, 0, 0, 0, 0, in.I32(), in.I32() };
        e.minimised = in.U8();
        e.width = in.U16();
        e.height = in.U16();
        if (!in.Ok())
            return false;
        // No window is made here. The place waits under serial 0, the pending mark is set, and the
        // server is asked for the skills.
        AddPending(e);
        SetSkillGumpPending(true);
        SendStatusRequest(5, PlayerSerial());
        break;
    }
    case kDesktopSpellbook: {
        PendingRestore e { tag, 0, 0, 0, 0, 0, in.I32() & 0xFFFF, in.I32() & 0xFFFF };
        // The spellbook record has its serial last, after form and page, unlike the container
        // record; WriteCarriedWindows writes them in the same order.
        e.minimised = in.U8();
        e.page = in.U8();
        e.serial = in.U32();
        if (!in.Ok())
            return false;
        AddPending(e);
        if (!PlayerIsDead())
            Enqueue(e.serial);
        break;
    }
    case kDesktopOptions: {
        const int32_t x = in.I32(), y = in.I32();
        const bool minimised = in.U8() == 1;
        if (!in.Ok())
            return false;
        // Without its art the options window would end the program; a layout never does.
        if (GumpArtExists(5000) && GumpArtExists(5001))
            RestoreArtWindow(5000, x, y, minimised);
        break;
    }
    case kDesktopFightingStyle: {
        const int32_t x = in.I32(), y = in.I32();
        const bool minimised = in.U8() == 1;
        if (!in.Ok())
            return false;
        RestoreFightingStyleGump(x, y, minimised);
        break;
    }
    case kDesktopOldSpellIcon:
    case kDesktopSkillIcon:
    case kDesktopAbilityIcon:
    case kDesktopSpellIcon: {
        const int32_t x = in.I32(), y = in.I32();
        // The newer spell icon record holds a four-byte id; the other three icon records hold one
        // byte.
        const int32_t value = tag == kDesktopSpellIcon ? static_cast<int32_t>(in.U32()) : in.U8();
        if (!in.Ok())
            return false;
        RestoreIcon(tag, x, y, value);
        break;
    }
    case kDesktopHelpTextPlace:
        // No window belongs to these records, so the values go straight into g_places. The check
        // at the end of the function catches a short one.
        g_places.helpTextX = in.I32();
        g_places.helpTextY = in.I32();
        break;
    case kDesktopTargetStatusPlace:
        g_places.targetStatusX = in.I32();
        g_places.targetStatusY = in.I32();
        break;
    case kDesktopChat:
        for (int32_t& value : g_places.chat)
            value = in.I32();
        // A conversation that was open asks for the chat again; the server's answer opens it here.
        if (in.Ok() && g_places.chat[7] != 0 && !GetChatConversation())
            SendOpenChatMessage(u"");
        break;
    case kDesktopOldWindowPlace:
    case kDesktopWindowPlace:
        // Applied before the windows were made (ApplyLastWindowPlace).
        in.Skip(kRecordSize[tag]);
        break;
    case kDesktopGmChat:
        ReadGmChatLike(in, g_places.gmChat);
        break;
    case kDesktopMessengerWebPage:
        ReadGmChatLike(in, g_places.messengerWebPage);
        // Opened only when it is not up already and the messenger session is known; otherwise just
        // the place is remembered.
        if (g_places.messengerWebPage.open && !MessengerWebPageWindow() && MessengerSessionKnown())
            OpenMessengerWebPage();
        break;
    case kDesktopMessengerMessages:
        ReadGmChatLike(in, g_places.messengerMessages);
        if (g_places.messengerMessages.open && !MessengerMessagesWindow() && MessengerSessionKnown())
            OpenMessengerMessages();
        break;
    case kDesktopRadar: {
        const int32_t x = in.I32(), y = in.I32();
        const bool large = in.U8() == 1;
        if (!in.Ok())
            return false;
        // The byte chooses between two art ids, 5010 for large and 5011 for small;
        // WriteWindowRecord writes 1 for 5010.
        RestoreArtWindow(large ? 5010 : 5011, x, y, false);
        break;
    }
    case kDesktopSkipped:
        in.Skip(24);
        break;
    case kDesktopCombatBook: {
        const int32_t x = in.I32() & 0xFFFF, y = in.I32() & 0xFFFF;
        const bool minimised = in.U8() == 1;
        const uint8_t page = in.U8();
        if (!in.Ok())
            return false;
        CGump* book = CreateGumpByArtId(11010);
        if (book && book->IsCombatAbilityBookGump()) {
            // The page is set while the book is still open at full size, before it may be
            // minimised and then placed.
            ShowBookPage(book, page);
            if (minimised && !book->minimised)
                book->Minimise();
            PlaceWindowOnScreen(book, x, y);
            book->KeepOnScreen();
        }
        break;
    }
    case kDesktopPropertiesPlace: {
        const int32_t x = std::max(0, in.I32() & 0xFFFF), y = std::max(0, in.I32() & 0xFFFF);
        if (!in.Ok())
            return false;
        // An open pop-up moves there; otherwise it is the pop-up's home, where a collapsed one stands.
        CNewItemPropGump* properties = FindItemPropsGump();
        if (properties && !properties->minimised) {
            PlaceWindowOnScreen(properties, x, y);
        } else {
            g_places.propertiesX = x;
            g_places.propertiesY = y;
            g_places.propertiesKnown = true;
            SetItemPropsHome(x, y);
            if (properties)
                PlaceWindowOnScreen(properties, x, y);
        }
        break;
    }
    case kDesktopMenuBar: {
        const int32_t x = in.I32(), y = in.I32();
        in.U8(); // the bar's collapsed state is not kept
        if (!in.Ok())
            return false;
        CMenubarGump* bar = GetMenubarGump();
        // A bar that is already up is moved instead of a second one being made.
        if (!bar) {
            bar = new CMenubarGump;
            bar->AddToParent(nullptr);
        }
        PlaceWindowOnScreen(bar, x, y);
        break;
    }
    case kDesktopBuffBar: {
        const int32_t x = in.I32(), y = in.I32();
        const bool shown = in.U8() == 1;
        if (!in.Ok())
            return false;
        // Stored before the bar is shown, so the saved place is already in g_places when the
        // window is made.
        g_places.buffBarX = x;
        g_places.buffBarY = y;
        // Tells ReadDesktopRecords to leave the place alone instead of setting its default.
        sawBuffBar = true;
        if (shown)
            ShowBuffIconsGump();
        break;
    }
    default:
        break;
    }
    // Ends the reading for the cases above that did not test Ok() themselves.
    return in.Ok();
}

// ---- Writing ------------------------------------------------------------------------------------

// The record of a window met in the front-to-back walk, if its kind has one.
void WriteWindowRecord(DesktopWriter& out, CGump* gump, bool& chatOpen)
{
    if (gump->IsPaperdollGump()) {
        // Other characters' paperdolls are not part of the layout; the status bar is held to the
        // same rule.
        if (!OwnedByPlayer(gump))
            return;
        out.U8(kDesktopPaperdoll);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
    } else if (gump == GetMenubarGump()) {
        out.U8(kDesktopMenuBar);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
    } else if (gump->IsStatusGump()) {
        if (!OwnedByPlayer(gump))
            return;
        out.U8(kDesktopStatusBar);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
    } else if (gump->IsJournalGump()) {
        out.U8(kDesktopJournal);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
        out.U16(static_cast<uint32_t>(gump->width));
        out.U16(static_cast<uint32_t>(gump->height));
    } else if (gump->IsSpellIconGump()) {
        out.U8(kDesktopSpellIcon);
        out.Place(gump);
        // Four bytes, matching the U32 that ReadRecord takes for this tag.
        out.I32(static_cast<const CSpellIconGump*>(gump)->spellId);
    } else if (gump->IsAbilityIconGump()) {
        out.U8(kDesktopAbilityIcon);
        out.Place(gump);
        out.U8(static_cast<uint32_t>(static_cast<const CAbilityIconGump*>(gump)->slot));
    } else if (gump->IsSkillIconGump()) {
        out.U8(kDesktopSkillIcon);
        out.Place(gump);
        out.U8(static_cast<uint32_t>(static_cast<const CSkillIconGump*>(gump)->skillId));
    } else if (gump->IsSkillGump() && !static_cast<const CSkillGump*>(gump)->ShowsOwnCopy()) {
        out.U8(kDesktopSkills);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
        out.U16(static_cast<uint32_t>(gump->width));
        out.U16(static_cast<uint32_t>(gump->height));
    } else if (gump->IsOptionsGump() || gump->IsFightingStyleGump()) {
        out.U8(gump->IsOptionsGump() ? kDesktopOptions : kDesktopFightingStyle);
        out.Place(gump);
        out.U8(gump->minimised ? 1 : 0);
    } else if (gump->IsGmChatGump()) {
        StoreGmChatLike(gump, g_places.gmChat);
        WriteGmChatLike(out, kDesktopGmChat, g_places.gmChat);
    } else if (gump == MessengerWebPageWindow()) {
        // Of the messenger's windows only the page and the Messages window come back.
        StoreGmChatLike(gump, g_places.messengerWebPage);
        WriteGmChatLike(out, kDesktopMessengerWebPage, g_places.messengerWebPage);
    } else if (gump == MessengerMessagesWindow()) {
        StoreGmChatLike(gump, g_places.messengerMessages);
        WriteGmChatLike(out, kDesktopMessengerMessages, g_places.messengerMessages);
    } else if (gump->IsChatConversationGump()) {
        // Nothing is written here. The place is left in g_places.chat, and BuildDesktopImage
        // writes that record once after the walk, whether or not a conversation is open.
        int32_t* chat = g_places.chat;
        chat[0] = gump->x;
        chat[1] = gump->y;
        chat[2] = gump->width;
        chat[3] = gump->height;
        chat[6] = gump->minimised;
        chatOpen = true;
    } else if (gump->IsRadarGump()) {
        out.U8(kDesktopRadar);
        out.Place(gump);
        out.U8(gump->artId == 5010 ? 1 : 0);
    }
}

// Containers and spellbooks the player carries, parents first: pass k writes those k holders deep.
void WriteCarriedWindows(DesktopWriter& out)
{
    // True so that the first pass runs. The reopen queue works in file order and drops objects it
    // cannot find, so holders have to be written before their contents, and a pass that wrote no
    // container ends the search.
    bool wroteContainer = true;
    for (int depth = 1; wroteContainer && depth <= 64; ++depth) {
        wroteContainer = false;
        for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
            if (!IsValidGump(gump))
                break;
            // Neither this book nor the properties window is tied to a depth, so they are written
            // in the first pass only and are not repeated by later ones.
            if (depth == 1 && gump->IsCombatAbilityBookGump()) {
                out.U8(kDesktopCombatBook);
                out.Place(gump);
                out.U8(gump->minimised ? 1 : 0);
                out.U8(static_cast<const CBookGump*>(gump)->current);
                continue;
            }
            if (depth == 1 && gump->IsPropertyGump()) {
                int px = 0, py = 0;
                static_cast<CNewItemPropGump*>(gump)->GetDesktopPosition(px, py);
                out.U8(kDesktopPropertiesPlace);
                out.I32(px);
                out.I32(py);
                continue;
            }
            if (!gump->IsContainerGump() && !gump->IsSpellbookGump())
                continue;
            const CDynamicItem* item = OwnerItem(gump);
            // A chest on the ground or another character's pack is left out. The worn backpack is
            // written in pass 1 and a pouch inside it in pass 2.
            if (!item || !CarriedByPlayer(item) || HolderDepth(item) != depth)
                continue;
            if (gump->IsContainerGump()) {
                out.U8(kDesktopContainer);
                out.Place(gump);
                out.U32(item->GetSerial());
                out.U8(gump->minimised ? 1 : 0);
                // Spellbooks do not set this, since only containers call for a deeper pass.
                wroteContainer = true;
            } else {
                out.U8(kDesktopSpellbook);
                out.Place(gump);
                out.U8(gump->minimised ? 1 : 0);
                out.U8(static_cast<const CBookGump*>(gump)->current);
                out.U32(item->GetSerial());
            }
        }
    }
}

} // namespace

// Hands out the shared state itself, so a change made through it goes into the next saved image.
DesktopSavedPlaces& GetDesktopSavedPlaces() { return g_places; }

// ---- Files --------------------------------------------------------------------------------------

std::string DesktopSavePath()
{
    // The character's own file comes first. Without names the slot decides: slot 0 gives
    // desktop.vh1 and slot 5 gives desktop.vh6, while other slots give an empty path and no
    // desktop is saved.
    if (std::string path = CharacterDesktopPath(); !path.empty())
        return path;
    const int slot = GetSession().currentSlot;
    if (slot < 0 || slot > 5)
        return {};
    return WorkingFolderPath("desktop.vh" + std::to_string(slot + 1));
}

// An empty path here leads LoadDesktop to the default desktop.
std::string DesktopLoadPath() { return CharacterDesktopPath(); }

std::string BuildDesktopImage()
{
    DesktopWriter out;
    // The image starts with this serial, and no end tag follows the last record; the reader stops
    // at the end of the bytes.
    out.U32(PlayerSerial());
    bool chatOpen = false;
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            break;
        WriteWindowRecord(out, gump, chatOpen);
    }
    out.U8(kDesktopChat);
    // The last chat value says whether a conversation was met in the walk. ReadRecord asks for the
    // chat again when it is not 0.
    g_places.chat[7] = chatOpen ? 1 : 0;
    for (int32_t value : g_places.chat)
        out.I32(value);

    // The order must match ApplyLastWindowPlace: game area, window position, client size, then the
    // maximised byte, 6 * 4 + 1 = 25 bytes in all.
    out.U8(kDesktopWindowPlace);
    int viewX = 0, viewY = 0;
    GetWorldViewOffset(viewX, viewY);
    out.I32(viewX);
    out.I32(viewY);
    int left = 0, top = 0;
    GetMainWindowPosition(left, top);
    out.I32(left);
    out.I32(top);
    out.I32(GetMainWindowState().clientWidth);
    out.I32(GetMainWindowState().clientHeight);
    out.U8(GetMainWindow().IsMaximized() ? 1 : 0);

    WriteCarriedWindows(out);

    out.U8(kDesktopHelpTextPlace);
    out.I32(g_places.helpTextX);
    out.I32(g_places.helpTextY);
    out.U8(kDesktopTargetStatusPlace);
    out.I32(g_places.targetStatusX);
    out.I32(g_places.targetStatusY);
    out.U8(kDesktopBuffBar);
    out.I32(g_places.buffBarX);
    out.I32(g_places.buffBarY);
    // The buff bar's place is written either way; this byte only says whether it was showing.
    out.U8(FindTopLevel(&CGump::IsBuffIconsGump) ? 1 : 0);
    return out.Take();
}

void SaveDesktop()
{
    TraceHook("SaveDesktop");
    // The settings are saved whenever the window closes, at the login screen too; the character's
    // files only in the game.
    SaveConfigFiles();
    if (!IsInWorld() || !IsInGame())
        return;
    const std::string path = DesktopSavePath();
    // These saves stand before the test of the path, so they happen even when there is nowhere to
    // write the desktop.
    SaveMacros();
    SaveSkillGroups();
    GetMultiCache().Save();
    if (path.empty())
        return;
    // The whole image is built in memory first, so the file is replaced in one go.
    const std::string image = BuildDesktopImage();
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            ReportError("SaveDesktop - Could not create directory: %s\n", folder.c_str());
            return;
        }
    }
    // A failed write keeps the previous file whole; the game goes on.
    if (!FileManager::ReplacePathContent(path, image))
        ReportError("SaveDesktop - Could not open file for writing: %s\n", path.c_str());
    // The tables come again from the service at the next opening.
    ForgetMessengerAddresses();
    ForgetMessengerMessages();
}

bool LoadDesktop()
{
    TraceHook("LoadDesktop");
    // Starts the waiting time now, so the first reopen request goes out at least three seconds
    // after loading.
    g_reopen.lastStep = GetFrameSeconds();
    // The macros and the settings' sound switches were applied by the world entry just before.
    LoadSkillGroups();
    LoadSkillNames();
    LoadCharacterDataFile();
    GetMultiCache().Load();
    if (GetSession().passwordNotRemembered) {
        WriteConfigKey(kCfgRememberAcctPW, "no", 0);
        WriteConfigKey(kCfgAcctPassword, "", 0);
        WriteConfigKey(kCfgNumPassTries, "-1", 0);
    }

    std::vector<uint8_t> bytes;
    const std::string path = DesktopLoadPath();
    bool defaultDesktop = false;
    // No usable character file: the default desktop in the working folder is tried, and without
    // that one the function returns with no window placed.
    if (!ReadDesktopFile(path, bytes)) {
        bytes.clear();
        if (!ReadDesktopFile(WorkingFolderPath(kDefaultDesktopName), bytes))
            return false;
        defaultDesktop = true;
    } else if (CServerConfigSync::UsesServerFiles() && CServerConfigSync::GetLoginConfigFlag()) {
        // Here even the character's own file counts as a default desktop, so its container records
        // are taken to mean the backpack.
        defaultDesktop = true;
    }
    if (defaultDesktop) {
        GetOptions().newbieDesktop = true;
        // ApplyWindowPlace does not place the window in full screen, so the switch has to come
        // before the records are read.
        if (GetMainWindowState().fullScreen)
            SwitchToWindowed();
    }
    const bool placed = ReadDesktopRecords(bytes, defaultDesktop);
    if (GetOptions().showBuffIconsGumpAtStartup > 0) {
        // Cleared before the bar is shown, so the request counts for one load only.
        GetOptions().showBuffIconsGumpAtStartup = 0;
        ShowBuffIconsGump();
    }
    return placed;
}

bool ReadDesktopRecords(std::span<const uint8_t> bytes, bool defaultDesktop)
{
    const bool placedWindow = ApplyLastWindowPlace(bytes);
    DesktopReader in(bytes);
    in.U32(); // the serial of the player who saved it: the current player's is used
    bool sawBuffBar = false;
    // ReadRecord does all the work inside the condition; the loop ends at its first false or at
    // the end of the bytes.
    while (in.Ok() && !in.AtEnd() && ReadRecord(in, defaultDesktop, sawBuffBar)) { }
    if (g_pending.empty())
        g_restoring = false;
    if (!sawBuffBar) {
        // The bar's place when the file had no record for it.
        g_places.buffBarX = 10;
        g_places.buffBarY = 450;
    }
    return placedWindow;
}

// ---- The pending table and the reopen queue -------------------------------------------------------

bool IsRestoringDesktop() { return g_restoring; }
int PendingRestoreCount() { return static_cast<int>(g_pending.size()); }

// Takes the first match in file order and removes it, so one entry serves one window. Without a
// match, out is left unchanged.
bool TakePendingRestore(uint8_t tag, uint32_t serial, PendingRestore& out)
{
    for (auto it = g_pending.begin(); it != g_pending.end(); ++it) {
        if (it->tag != tag || it->serial != serial)
            continue;
        out = *it;
        g_pending.erase(it);
        if (g_pending.empty())
            g_restoring = false;
        return true;
    }
    return false;
}

void ProcessReopenQueue()
{
    TraceHook("ProcessReopenQueue");
    if (g_reopen.done)
        return;
    const uint32_t now = GetFrameSeconds();
    // Unsigned subtraction gives the right elapsed time even if the seconds counter wraps.
    if (now - g_reopen.lastStep < kReopenStepSeconds)
        return;
    g_reopen.lastStep = now;
    if (!IsInGame()) {
        // Outside the game no request could be answered usefully, so the rest of the queue is
        // given up.
        ClearReopenQueue();
        return;
    }
    if (g_reopen.serials.empty()) {
        g_reopen.done = true;
        return;
    }
    const uint32_t serial = g_reopen.serials.front();
    CDynamicItem* object = FindObjectBySerial(serial);
    // Dropping takes a step of its own. Counting from loading, an unanswered container is asked
    // for at 3, 6 and 9 seconds and dropped at 12; the next one is asked for at 15.
    if (!object || !CarriedByPlayer(object) || g_reopen.tries >= kReopenTries) {
        DropFirstQueued();
        return;
    }
    ++g_reopen.tries;
    SendUseRequest(serial);
}

// Finishes the reopening of one container or spellbook. True means the serial was in the queue,
// even if no place was found for it; false means it was opened for some other reason and stays
// where it is.
bool ApplyRestoredContainerPlace(uint32_t serial, CGump* container, CGump* spellbook)
{
    const auto queued = std::find(g_reopen.serials.begin(), g_reopen.serials.end(), serial);
    const bool wasQueued = queued != g_reopen.serials.end();
    if (wasQueued) {
        // The tries belong to the front entry, so removing one further back must leave them as
        // they are.
        if (queued == g_reopen.serials.begin())
            g_reopen.tries = 0;
        g_reopen.serials.erase(queued);
    }
    // Noted for the backpack whether or not it was queued.
    if (const CDynamicItem* backpack = Backpack(); backpack && backpack->GetSerial() == serial)
        g_reopen.backpackOpened = true;
    if (g_reopen.serials.empty())
        g_reopen.done = true;
    if (!wasQueued)
        return false;
    CGump* window = spellbook ? spellbook : container;
    const uint8_t tags[] = { kDesktopContainer, kDesktopSizedContainer, kDesktopSpellbook };
    PendingRestore place;
    bool found = false;
    // Stops taking after the first hit, so a second record for the same serial stays in the table.
    for (uint8_t tag : tags)
        if (!found)
            found = TakePendingRestore(tag, serial, place);
    // The queue and the pending table are already up to date here, so a window that is gone leaves
    // no request behind.
    if (!found || !window || !IsValidGump(window))
        return true;
    // The page is set first, then the form, then the place, because the clamp depends on the form
    // the window has by then.
    if (spellbook)
        ShowBookPage(window, place.page);
    if (place.minimised == 1 && !window->minimised)
        window->Minimise();
    PlaceWindowOnScreen(window, place.x, place.y);
    if (spellbook)
        window->KeepOnScreen();
    return true;
}

bool ApplyRestoredPaperdollPlace(CGump* paperdoll)
{
    PendingRestore place;
    // The entry is taken last in this condition, so it is not used up by another character's
    // paperdoll.
    if (!paperdoll || !IsValidGump(paperdoll) || !OwnedByPlayer(paperdoll)
        || !TakePendingRestore(kDesktopPaperdoll, OwnerSerialOf(paperdoll), place))
        return false;
    if (place.minimised == 1 && !paperdoll->minimised)
        paperdoll->Minimise();
    PlaceWindowOnScreen(paperdoll, place.x, place.y);
    return true;
}

// Gives up the outstanding requests only; the saved places stay in g_pending.
void ClearReopenQueue()
{
    g_reopen.serials.clear();
    g_reopen.tries = 0;
    g_reopen.done = true;
}

bool IsReopenQueueDone() { return g_reopen.done; }
// A view into the queue itself, which no longer holds once an entry is added or removed.
std::span<const uint32_t> ReopenQueue() { return g_reopen.serials; }

void PlaceWindowOnScreen(CGump* gump, int x, int y)
{
    if (!gump || !IsValidGump(gump))
        return;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    // On a 1024 wide screen a window shown 200 wide may start at 0 to 824. One wider than the
    // screen is set at 0, as the max keeps the upper bound from falling below the lower.
    x = std::clamp(x, 0, std::max(0, screenW - gump->ShownWidth()));
    y = std::clamp(y, 0, std::max(0, screenH - gump->ShownHeight()));
    gump->MoveTo(x, y, false);
}

void ResetDesktopLayoutForTest()
{
    // Puts all four shared variables back to their starting values, so no layout carries over into
    // the next test.
    g_pending.clear();
    g_restoring = false;
    g_reopen = ReopenState {};
    g_places = DesktopSavedPlaces {};
}
