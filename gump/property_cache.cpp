/*
 * Keeps the property lists by serial, together with the requests that still wait for an answer.
 * QueuePropertyListRequest either defers a list or makes it pending, and ProcessPropertyRequests
 * sends what is pending. The answer runs through ClearPropertyList, StorePropertyEntry for each
 * line and PropertyListArrived, which ends the fill and refreshes the windows. The text builders
 * turn the stored entries into text at each call, so no finished text is cached. Everything shares
 * the one global CacheState, which has no lock.
 */
#include "gump/property_cache.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/options.h"
#include "app/report.h"
#include "app/wide_chars.h"
#include "data/cliloc.h"
#include "gump/html_document.h"
#include "gump/mouse_input.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/social/mahjong_board.h"
#include "gumps/social/mahjong_game.h"
#include "net/connection_registry.h"
#include "net/game_connection.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "world/object_updates.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr uint8_t kFilled = 0;
// A deferred list is empty: the serial is known but nothing was asked. StorePropertyEntry turns it
// back to filled.
constexpr uint8_t kDeferred = 4;
constexpr uint32_t kAmountAndNameCliloc = 1050039;
constexpr uint32_t kStrengthRequirementCliloc = 1061170;
constexpr uint8_t kPropertyRequestId = 0xD6;
constexpr uint16_t kPropertyRequestSubcommand = 0x10;
constexpr int kSingleClickMode = 3;
// How the cliloc table's text of a failed substitution begins.
constexpr std::u16string_view kTokenError = u"Error (TID)";

struct PropertyEntry {
    uint32_t cliloc = 0;
    std::u16string arguments;
};

// Order matters: the first entry is the title and the rest are the body, so BuildPropertyListText
// starts at index 1.
struct PropertyList {
    std::vector<PropertyEntry> entries;
    uint32_t revision = 0;
    uint8_t state = kFilled;
    // Set while one message fills the list (ClearPropertyList or a new revision up to its arrival):
    // its lines are all kept, since servers give several lines the same generic cliloc.
    bool filling = false;
    // One error line per fill for lines that are dropped.
    bool reportedDrop = false;
};

struct CacheState {
    // Serial order as signed 32-bit numbers.
    std::map<int32_t, PropertyList> lists;
    // Unsigned serial order; the time each was requested (0 while not yet).
    std::map<uint32_t, uint32_t> pending;
    int requestForm = 0;
};

CacheState g_cache;

// The cast puts serials from 0x80000000 up in front of the others: 0x80000001 becomes -2147483647
// and sorts before 5. Pruning walks the lists in this order.
int32_t Key(uint32_t serial) { return static_cast<int32_t>(serial); }

// The pointer stays good until this very list is erased, as map nodes do not move when others come
// or go. Do not hold it across a prune.
PropertyList* FindList(uint32_t serial)
{
    const auto it = g_cache.lists.find(Key(serial));
    return it == g_cache.lists.end() ? nullptr : &it->second;
}

// The item in hand keeps its list: the drop puts it back where the list is wanted again.
uint32_t DraggedSerial()
{
    // The condition is the whole of dragging || awaitingAnswer, since ?: binds more loosely than
    // ||. The result 0 stands for an empty hand.
    const DragRecord& drag = GetDragRecord();
    return drag.dragging || drag.awaitingAnswer ? drag.serial : 0;
}

// An unknown object counts as not in the world, so QueuePropertyListRequest makes its serial
// pending instead of deferring it.
bool LiesInWorld(const CDynamicItem* object) { return object && !object->m_parent; }

char16_t Capital(char16_t c)
{
    // Covers ASCII and the Latin-1 letters, whose capitals lie 0x20 lower: 0xE9 becomes 0xC9. 0xF7
    // is the division sign and no letter; 0xFF is left out because its capital is not at 0xDF.
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 0x20);
    return c;
}

void CapitaliseFirst(std::u16string& text)
{
    if (!text.empty())
        text[0] = Capital(text[0]);
}

// An empty field between two tabs is kept, so that later arguments hold their positions: a, tab,
// tab, b gives "a", "" and "b". A tab at the very end adds nothing, so a, tab gives only "a".
// Fields beyond kMaxClilocArguments are ignored.
std::vector<std::u16string> SplitArguments(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    if (text.empty())
        return arguments;
    size_t start = 0;
    while (arguments.size() < kMaxClilocArguments) {
        const size_t tab = text.find(u'\t', start);
        arguments.emplace_back(text.substr(start, tab == std::u16string_view::npos ? tab : tab - start));
        if (tab == std::u16string_view::npos || tab + 1 >= text.size())
            break;
        start = tab + 1;
    }
    return arguments;
}

// A line the cliloc table cannot show (its number is unknown, or its arguments do not fill its
// tokens) keeps what it has: its number, then its arguments.
std::u16string UnknownLineText(uint32_t cliloc, std::u16string_view argumentText, bool escape)
{
    // Empty arguments are skipped so that no double spaces appear: number 500 with x, an empty
    // field and y gives "500 x y".
    std::u16string line = WidenBytes(std::to_string(cliloc));
    for (const std::u16string& argument : SplitArguments(argumentText))
        if (!argument.empty())
            line += u' ' + (escape ? EscapeMarkup(argument) : argument);
    return line;
}

// The cliloc's text with the arguments put into its ~N~ tokens; escaped for markup when asked.
std::u16string LineText(uint32_t cliloc, std::u16string_view argumentText, bool escape, bool nameOnly)
{
    if (!GetClilocTable().Contains(cliloc))
        return UnknownLineText(cliloc, argumentText, escape);
    CWideString text;
    GetClilocString(text, cliloc);
    // A text that holds a tab is not empty, so the split gives at least one element and
    // arguments[0] exists below.
    std::vector<std::u16string> arguments = SplitArguments(argumentText);
    // The amount and the name: the amount is left out, so only the name remains.
    if (nameOnly && argumentText.find(u'\t') != std::u16string_view::npos)
        arguments[0].clear();
    // Escaping comes before the substitution, so it touches only the arguments and leaves any
    // markup in the table's own text working.
    if (escape)
        for (std::u16string& argument : arguments)
            argument = EscapeMarkup(argument);
    // Captures text by reference, so the same check reads the table's text before the substitution
    // and the result after it. A null buffer counts as empty.
    const auto isError
        = [&text] { return std::u16string_view(text.GetBuffer() ? text.GetBuffer() : u"").starts_with(kTokenError); };
    if (!arguments.empty()) {
        // A substitution that fails gives the table's error text in place of the line.
        const bool errorBefore = isError();
        // Only a change into the error text counts as a failure. A table text that already began
        // with those words is kept as it is.
        FormatCliloc(text, arguments, cliloc, false, false);
        if (!errorBefore && isError())
            return UnknownLineText(cliloc, argumentText, escape);
    }
    std::u16string line(text.GetBuffer() ? text.GetBuffer() : u"");
    // Clearing the amount can leave the space that stood behind it: "5 arrows" turns into "
    // arrows", which ends as "Arrows".
    if (nameOnly && !line.empty() && line[0] == u' ')
        line.erase(0, 1);
    CapitaliseFirst(line);
    return line;
}

void ReportDroppedLine(PropertyList& list, uint32_t serial, const char* why, uint32_t cliloc)
{
    if (list.reportedDrop)
        return;
    // Stays set until PropertyListArrived clears it or a new revision replaces the whole list.
    list.reportedDrop = true;
    ReportError("StorePropertyEntry - serial 0x%08X: %s (cliloc %u); the line is dropped", serial, why, cliloc);
}

// The connection's game phase is enough, so requests can go out before IsInGame() turns true.
bool LoggedInToGameServer()
{
    const CGameConnection* connection = CurrentGameConnection();
    return IsInGame() || (connection && connection->GamePhase());
}

void SendSingleRequest(uint32_t serial)
{
    std::array<uint8_t, 16> buffer {};
    if (BeginExtendedMessage(buffer, kPropertyRequestSubcommand) && AppendUInt32(buffer, serial))
        SendGameMessage(std::span<uint8_t>(buffer.data(), GetMessageWritePosition(buffer)));
}

void SendBatchRequest(const std::vector<uint32_t>& serials)
{
    // Three bytes in front and four per serial: a full batch of 15 serials takes 63 bytes.
    std::vector<uint8_t> buffer(3 + 4 * serials.size());
    if (!BeginMessage(buffer, kPropertyRequestId))
        return;
    for (const uint32_t serial : serials)
        AppendUInt32(buffer, serial);
    SendGameMessage(std::span<uint8_t>(buffer.data(), GetMessageWritePosition(buffer)));
}

} // namespace

// ---- What the server sends ----------------------------------------------------------------------------

bool IsPropertyListOutdated(uint32_t serial, uint32_t revision)
{
    // A deferred list has revision 0, so a notice with a positive revision finds it outdated. With
    // the signed comparison a stored 0xFFFFFFFF is -1 and therefore older than 0.
    const PropertyList* list = FindList(serial);
    return !list || static_cast<int32_t>(list->revision) < static_cast<int32_t>(revision);
}

void QueuePropertyListRequest(uint32_t serial)
{
    if (LiesInWorld(FindObjectBySerial(serial)))
        DeferPropertyList(serial);
    else
        AddPendingPropertyRequest(serial);
}

// emplace leaves an existing entry alone, with its time. A serial that was already requested is
// therefore not sent again by a second notice.
void AddPendingPropertyRequest(uint32_t serial) { g_cache.pending.emplace(serial, 0); }

void DeferPropertyList(uint32_t serial)
{
    // Replacing a list frees its own place, so pruning is considered only for a serial that is new
    // to the cache.
    if (const auto it = g_cache.lists.find(Key(serial)); it != g_cache.lists.end())
        g_cache.lists.erase(it);
    else if (g_cache.lists.size() > kPropertyCacheLimit)
        PrunePropertyCache(kPropertyPruneBatch);
    PropertyList list;
    list.state = kDeferred;
    g_cache.lists[Key(serial)] = std::move(list);
}

// With no list left, the next StorePropertyEntry creates one and starts a fill even when the
// revision is the same as before.
void ClearPropertyList(uint32_t serial) { g_cache.lists.erase(Key(serial)); }

void StorePropertyEntry(uint32_t serial, uint32_t revision, uint32_t cliloc, std::u16string_view arguments)
{
    // Pruning must come before try_emplace, or it could erase the list just made. The limit may be
    // passed by one: at 20001 lists, 2000 go and the new one makes 18002.
    if (!FindList(serial) && g_cache.lists.size() > kPropertyCacheLimit)
        PrunePropertyCache(kPropertyPruneBatch);
    auto [it, created] = g_cache.lists.try_emplace(Key(serial));
    PropertyList& list = it->second;
    // Another revision throws away the whole list, so lines of two revisions never mix.
    if (created || list.revision != revision) {
        list = PropertyList {};
        list.revision = revision;
        list.filling = true;
    }
    // Set on every path: a deferred list has revision 0, and an entry of revision 0 would not
    // replace it above.
    list.state = kFilled;
    // A line the cliloc table cannot show is kept too: it shows its number and arguments, and the
    // next line stays where it belongs.
    if (!list.filling)
        std::erase_if(list.entries, [cliloc](const PropertyEntry& e) { return e.cliloc == cliloc; });
    // Checked after the erase, so an update of a line in a full list still finds room.
    if (list.entries.size() >= kMaxPropertyLines) {
        ReportDroppedLine(list, serial, "the list is longer than the client keeps", cliloc);
        return;
    }
    list.entries.push_back({ cliloc, std::u16string(arguments) });
}

void PropertyListArrived(uint32_t serial)
{
    // Taking the serial out frees its place among the outstanding requests. The fill flags are
    // reset before the windows refresh. An answer without lines leaves no list, yet the windows
    // are still told.
    g_cache.pending.erase(serial);
    if (PropertyList* list = FindList(serial)) {
        list->filling = false;
        list->reportedDrop = false;
    }
    RefreshItemPropertiesOf(serial);
    RerenderShopLists();
    // The mahjong board shows what it knows of its players again.
    if (const CMahjongGame* game = GetMahjongGame(); game && game->FindPlayerBySerial(serial))
        RefreshMahjongBoard();
}

int& PropertyRequestForm() { return g_cache.requestForm; }

// ---- Queries --------------------------------------------------------------------------------------------

size_t HasPropertyList(uint32_t serial)
{
    // A deferred list gives 0 just as a missing one does; IsPropertyListDeferred tells them apart.
    const PropertyList* list = FindList(serial);
    return list ? list->entries.size() : 0;
}

bool IsPropertyListDeferred(uint32_t serial)
{
    const PropertyList* list = FindList(serial);
    return list && list->state == kDeferred;
}

uint32_t GetPropertyListRevision(uint32_t serial)
{
    const PropertyList* list = FindList(serial);
    return list ? list->revision : 0;
}

size_t PropertyListCount() { return g_cache.lists.size(); }
bool IsPropertyRequestPending(uint32_t serial) { return g_cache.pending.count(serial) != 0; }
size_t PendingPropertyRequestCount() { return g_cache.pending.size(); }

// ---- Mode changes, logins and the per-tick step ---------------------------------------------------------

void CancelPendingPropertyRequests()
{
    // Serials already requested become deferred too. An answer that still comes in is stored as
    // usual, because StorePropertyEntry does not look at the pending set.
    const std::map<uint32_t, uint32_t> pending = std::exchange(g_cache.pending, {});
    for (const auto& [serial, time] : pending)
        DeferPropertyList(serial);
}

// The lists themselves stay deferred until their lines arrive. Only the pending set grows here, so
// the walk over the lists is not disturbed.
void QueueDeferredPropertyLists()
{
    for (const auto& [key, list] : g_cache.lists)
        if (list.state == kDeferred)
            AddPendingPropertyRequest(static_cast<uint32_t>(key));
}

void ClearPropertyCaches()
{
    g_cache.pending.clear();
    // The prune spares the dragged item's list, so one list can remain.
    PrunePropertyCache(g_cache.lists.size());
}

void PrunePropertyCache(size_t n)
{
    const uint32_t dragged = DraggedSerial();
    const auto objectGone = [](uint32_t serial) { return FindObjectBySerial(serial) == nullptr; };
    const auto goneOrInWorld = [](uint32_t serial) {
        const CDynamicItem* object = FindObjectBySerial(serial);
        return !object || LiesInWorld(object);
    };
    const auto any = [](uint32_t) { return true; };
    // The count is shared by the three passes, so a later pass takes only what the earlier ones
    // left short. With n = 2000, 1500 lists of vanished objects and 700 of objects in the world,
    // the second pass stops after 500 and the third removes nothing.
    size_t removed = 0;
    const auto pass = [&](const auto& removable) {
        for (auto it = g_cache.lists.begin(); it != g_cache.lists.end() && removed < n;) {
            const auto serial = static_cast<uint32_t>(it->first);
            if (serial != dragged && removable(serial)) {
                // erase returns the next element, so the iterator must not be advanced as well.
                it = g_cache.lists.erase(it);
                ++removed;
            } else {
                ++it;
            }
        }
    };
    pass(objectGone);
    pass(goneOrInWorld);
    pass(any);
}

// Walks the pending set twice. The first walk drops expired and vanished serials and counts those
// sent and still unanswered; the second fills the free places in ascending serial order.
void ProcessPropertyRequests()
{
    TraceHook("ProcessPropertyRequests");
    // While the right button is down nothing is sent, and nothing expires either, since the expiry
    // check comes after this return.
    if (IsRightButtonDown() || !LoggedInToGameServer())
        return;
    // The unsigned difference now - time holds across the wrap of the 32-bit tick count: now 100
    // and time 0xFFFFFF9C give 200 ms.
    const uint32_t now = platform::GetTickCount32();
    const uint32_t dragged = DraggedSerial();
    size_t outstanding = 0;
    for (auto it = g_cache.pending.begin(); it != g_cache.pending.end();) {
        const auto [serial, time] = *it;
        // An unanswered request leaves; the next revision notice queues it again.
        const bool expired = time != 0 && now - time > kPropertyRequestTimeoutMs;
        // A serial a shop window lists stays while its object is unknown (a sell entry).
        const bool gone = serial != dragged && !FindObjectBySerial(serial) && !IsSerialListedByShop(serial);
        if (expired || gone) {
            it = g_cache.pending.erase(it);
            continue;
        }
        // Adds 1 for a request that was sent. Unsent ones do not use up a place.
        outstanding += time != 0;
        ++it;
    }
    if (outstanding >= kMaxOutstandingPropertyRequests)
        return;
    std::vector<uint32_t> batch;
    // With 12 outstanding and 5 unsent serials, 3 are asked for now and 2 wait for a later tick.
    // The reference lets the loop stamp the time in the map itself.
    for (auto& [serial, time] : g_cache.pending) {
        if (outstanding >= kMaxOutstandingPropertyRequests)
            break;
        if (time != 0)
            continue;
        // In batch form the serials are only gathered here and go out together after the loop, but
        // they are stamped and counted in the same way.
        if (g_cache.requestForm == 1)
            batch.push_back(serial);
        else
            SendSingleRequest(serial);
        // 0 means "not requested", so a request made at tick 0 is stamped 1.
        time = now != 0 ? now : 1;
        ++outstanding;
    }
    if (!batch.empty())
        SendBatchRequest(batch);
}

// ---- Objects and texts ----------------------------------------------------------------------------------

bool IsPropertyListObject(const CWorldObject* object)
{
    if (!object)
        return false;
    if (object->IsDynamic() && object->HasCellShift())
        return true;
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    if (!item)
        return false;
    // Both ends of each range belong to it: 2979 and 3086 carry a list, 3087 does not.
    const int g = item->m_graphic;
    return (g >= 2979 && g <= 3086) || (g >= 3796 && g <= 3806) || (g >= 4453 && g <= 4484) || (g >= 4759 && g <= 4766)
        || g == 7976 || g == 7977 || (g >= 15946 && g <= 15957);
}

void SendSingleClickRequest(CWorldObject* object)
{
    auto* item = object && object->IsDynamic() ? dynamic_cast<CDynamicItem*>(object) : nullptr;
    if (!item)
        return;
    const uint32_t serial = item->GetSerial();
    // These objects never send the name request, even when no pop-up is shown because the mode
    // differs or no list is known.
    if (item->IsMovable() || item->IsMobile() || item->IsCorpse() || IsPropertyListObject(item)) {
        if (GetOptions().itemPropsModeIndex == kSingleClickMode
            && (HasPropertyList(serial) || IsPropertyListDeferred(serial)))
            ShowItemProperties(serial, 1, 0);
        return;
    }
    // The buffer is larger than the message; only its first 5 bytes are sent.
    std::array<uint8_t, 8> buffer {};
    if (BuildLookAtObjectMessage(buffer, serial))
        SendGameMessage(std::span<uint8_t>(buffer.data(), 5));
}

void BuildPropertyTitleText(uint32_t serial, CWideString& out, bool centred, bool raw)
{
    std::u16string text = centred ? u"<CENTER>" : u"";
    const PropertyList* list = FindList(serial);
    if (list && !list->entries.empty()) {
        const PropertyEntry& first = list->entries.front();
        // The arguments "5" and "arrows" can thus show as "Arrows" alone, while raw keeps the
        // amount in front.
        text += LineText(first.cliloc, first.arguments, true, !raw && first.cliloc == kAmountAndNameCliloc);
    } else if (const CDynamicItem* object = FindObjectBySerial(serial); object && !object->IsMobile()) {
        // Mobiles do not get here: without a list their title stays empty, apart from the centring
        // tags when those are asked for.
        const CWideString name = object->GetName();
        std::u16string plain = EscapeMarkup(name.GetBuffer() ? name.GetBuffer() : u"");
        CapitaliseFirst(plain);
        text += plain;
    }
    if (centred)
        text += u"</CENTER>";
    out.Assign(text.c_str());
}

void BuildPropertyListText(uint32_t serial, CWideString& out, bool centred, bool quiet)
{
    const PropertyList* list = FindList(serial);
    std::u16string text;
    // A list with only its first line has a title and no body, so it is treated like a missing
    // list.
    if (list && list->entries.size() >= 2) {
        if (centred)
            text += u"<CENTER>";
        const CPlayerMobile* player = GetPlayer();
        // Without a player the strength is 0, so any requirement above 0 shows in red.
        const int32_t strength = player ? player->m_lastStrength : 0;
        for (size_t i = 1; i < list->entries.size(); ++i) {
            const PropertyEntry& entry = list->entries[i];
            if (i > 1)
                text += u"<BR>";
            std::u16string line = LineText(entry.cliloc, entry.arguments, true, false);
            // The argument text is read as a number: 35 against a strength of 30 turns red, 30
            // against 30 does not. The closing tag sets white again, so the lines after it are not
            // red.
            if (entry.cliloc == kStrengthRequirementCliloc && WideToInt(entry.arguments.c_str()) > strength)
                line = u"<BASEFONT COLOR=#FF0000>" + line + u"<BASEFONT COLOR=#FFFFFF>";
            text += line;
        }
        if (centred)
            text += u"</CENTER>";
    } else if (!quiet) {
        text = centred ? u"<CENTER>No significant properties...</CENTER>" : u"No significant properties...";
    }
    out.Assign(text.c_str());
}

std::u16string PropertyTitlePlainText(uint32_t serial)
{
    const PropertyList* list = FindList(serial);
    if (!list || list->entries.empty())
        return {};
    const PropertyEntry& first = list->entries.front();
    // Unescaped, because this text is not parsed as markup. The amount is left out here without a
    // raw choice.
    return LineText(first.cliloc, first.arguments, false, first.cliloc == kAmountAndNameCliloc);
}

void ResetPropertyCacheForTest() { g_cache = CacheState {}; }
