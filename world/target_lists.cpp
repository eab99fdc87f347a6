/*
 * Keeps one list of entries per target class, holding serials and distances rather than object
 * pointers, so an object is looked up again before it is used. AddToTargetLists files or refreshes
 * an object, and RemoveFromTargetList is the path by which single entries leave and by which a
 * selection on them ends. The select functions move a per-list current serial, check that its
 * object still qualifies, then set the shared selection that the status bar, reticle and auto-cast
 * answer use. The hostile and follower serial vectors decide an object's class, so a change to
 * them needs the matching Sync call to drop old entries.
 */
#include "world/target_lists.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/wide_string.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "data/skill_names.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/reticle_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/status_gump.h"
#include "render/item_draw.h"
#include "world/item_queries.h"
#include "world/party.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

// Fixed limits for GetScreenX and GetScreenY; both edge values still count as on screen.
constexpr int kScreenRight = 840;
constexpr int kScreenBottom = 650;
constexpr uint8_t kHiddenFlag = 0x80;
constexpr int kSystemHue = 995;
constexpr int kSystemFont = 3;

// Current entries are kept as serials, not indexes, so inserting or erasing other entries does not
// shift them.
struct TargetListState {
    std::array<std::vector<TargetListEntry>, kTargetClassCount> lists;
    // The serial of each list's current entry; 0 for none.
    std::array<uint32_t, kTargetClassCount> current {};
    // At most one serial is selected across all the lists. A dropped selection moves to remembered
    // only while the status bar is open, and AddToTargetLists can bring it back from there.
    uint32_t selected = 0;
    uint32_t remembered = 0;
    // Signed sum, in tenths of a percent, of the changes since the skill's last report.
    std::array<int32_t, kMaxSkills> skillChange {};
};

TargetListState g_state;
// These two sit outside g_state, so ClearTargetLists and RebuildTargetLists leave them as they
// are.
std::vector<uint32_t> g_hostileSerials;
std::vector<uint32_t> g_followerSerials;
bool g_autoTargetPending = false;

bool ValidClass(int targetClass) { return targetClass >= 0 && targetClass < kTargetClassCount; }

bool Contains(const std::vector<uint32_t>& serials, uint32_t serial)
{
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
}

// An empty party slot holds serial 0, so 0 is never a member.
bool IsPartyMember(uint32_t serial) { return serial != 0 && GetPartyMembers().Contains(serial); }

std::vector<TargetListEntry>::iterator FindEntry(std::vector<TargetListEntry>& list, uint32_t serial)
{
    return std::find_if(list.begin(), list.end(), [serial](const TargetListEntry& e) { return e.serial == serial; });
}

// Indexes the array without a range check, so callers test ValidClass first.
bool ListHolds(int targetClass, uint32_t serial)
{
    auto& list = g_state.lists[targetClass];
    return FindEntry(list, serial) != list.end();
}

// After every entry of the same or a smaller distance.
void InsertTargetEntrySorted(std::vector<TargetListEntry>& list, TargetListEntry entry)
{
    // Equal distances keep their order of arrival: with 2, 5, 5, 9 in the list, a new 5 goes in
    // before the 9.
    const auto at = std::find_if(
        list.begin(), list.end(), [&entry](const TargetListEntry& e) { return e.distance > entry.distance; });
    list.insert(at, entry);
}

void RefreshDistance(int targetClass, uint32_t serial, int32_t distance)
{
    auto& list = g_state.lists[targetClass];
    if (auto it = FindEntry(list, serial); it != list.end())
        it->distance = distance;
}

// On screen for its class, not hidden by the server and not part of a placement preview.
bool IsListable(const CDynamicItem* object, int targetClass)
{
    return IsTargetableOnScreen(object, targetClass) && !(object->m_flags & kHiddenFlag) && !object->IsMultiPreview();
}

CTargetStatusGump* LiveStatusGump()
{
    CTargetStatusGump* gump = GetTargetStatusGump();
    return gump && IsValidGump(gump) ? gump : nullptr;
}

// The selection ends; an open status bar keeps the serial as the remembered one and shows no target.
void DropSelection(uint32_t serial)
{
    // The serial came in by value, so a caller may pass g_state.selected itself and it survives
    // this reset.
    g_state.selected = 0;
    DeleteReticle();
    // Without an open bar, or for serial 0, the earlier remembered serial stays unchanged.
    if (CTargetStatusGump* gump = LiveStatusGump(); gump && serial != 0) {
        g_state.remembered = serial;
        // Pointed at nothing without asking the server about serial 0.
        gump->serial = 0;
        gump->ownerSerial = 0;
        gump->hits = gump->hitsMax = 0;
        gump->name[0] = '\0';
        gump->Redraw();
    }
}

void ShowClilocSystemLine(uint32_t number, const char16_t* argument)
{
    CWideString text;
    GetClilocString(text, number);
    if (argument)
        FormatClilocWithArgs(text, argument, number, false, false);
    // The system line gets an empty string when the text has no buffer.
    ShowSystemMessageW(kSystemHue, kSystemFont, text.GetBuffer() ? text.GetBuffer() : u"");
}

bool Cycle(int targetClass, int step)
{
    if (!ValidClass(targetClass))
        return false;
    auto& list = g_state.lists[targetClass];
    uint32_t& current = g_state.current[targetClass];
    // A current serial of 0 means nothing has been cycled to yet, so it is not searched for.
    const auto at = current ? FindEntry(list, current) : list.end();
    if (at != list.end() && FindObjectBySerial(current)) {
        // A list of one has nowhere to move. False here does not mean empty, which is why
        // SelectFromTargetList checks the current entry as well.
        if (list.size() < 2)
            return false;
        const auto size = static_cast<ptrdiff_t>(list.size());
        // Adding the size keeps the remainder from going negative: stepping back from index 0 in a
        // list of 4 gives (0 - 1 + 4) % 4 = 3, the last entry.
        const ptrdiff_t index = ((at - list.begin()) + step + size) % size;
        current = list[static_cast<size_t>(index)].serial;
        return true;
    }
    // The current entry is unset, no longer listed or without an object, so cycling starts at the
    // front for both directions.
    current = 0;
    if (list.empty())
        return false;
    current = list.front().serial;
    return true;
}

// Answers the target cursor with the selected mobile, asking first where the answer may be a crime.
void AnswerCursorWithSelected()
{
    if (!GetTargetModeState().active)
        return;
    // The object is looked up at the moment of answering. A selected item, or a serial whose
    // object is gone, leaves the cursor unanswered.
    CDynamicItem* object = FindObjectBySerial(g_state.selected);
    if (!object || !object->IsMobile())
        return;
    auto* mobile = static_cast<CMobile*>(object);
    if (TargetAnswerNeedsQuestion(mobile)) {
        AskBeforeTargeting(mobile);
        return;
    }
    AnswerServerTarget(mobile);
}

} // namespace

const std::vector<TargetListEntry>& GetTargetList(int targetClass)
{
    // Static, so the returned reference stays valid after the call. For a valid class the
    // reference is to the live list, which later filing and removal change.
    static const std::vector<TargetListEntry> kNone;
    return ValidClass(targetClass) ? g_state.lists[targetClass] : kNone;
}

int ClassifyTargetCandidate(const CDynamicItem* object)
{
    if (!object)
        return -1;
    const uint32_t serial = object->GetSerial();
    if (object->IsMobile()) {
        // The order of these tests is the priority: a party member who is also in the hostile
        // serials counts as hostile.
        if (Contains(g_hostileSerials, serial))
            return kTargetHostile;
        if (IsPartyMember(serial))
            return kTargetParty;
        if (Contains(g_followerSerials, serial))
            return kTargetFollower;
        return kTargetOtherMobile;
    }
    if (object->IsGameObject() && !object->IsMultiComponent() && !IsOptionBlitGraphic(object)
        && !IsUntargetableGraphic(object) && !IsNoDrawGraphic(object->m_graphic))
        return kTargetItem;
    return -1;
}

int GetTargetDistance(const CDynamicItem* object)
{
    const CPlayerMobile* player = GetPlayer();
    if (!player || !object)
        return -1;
    if (object == player)
        return 0;
    const CDynamicItem* placed = GetOutermostParent(object);
    int x = placed->m_x;
    int y = placed->m_y;
    if (placed->IsMobile()) {
        const auto* mobile = static_cast<const CMobile*>(placed);
        // A count of 0 means no queued step, so the mobile's own cell is used. The upper bound
        // keeps the index within 0..kMoveQueueSize - 1.
        if (mobile->m_moveCount > 0 && mobile->m_moveCount <= kMoveQueueSize) {
            x = mobile->m_moveQueue[mobile->m_moveCount - 1].x;
            y = mobile->m_moveQueue[mobile->m_moveCount - 1].y;
        }
    }
    const double dx = std::abs(x - player->m_x);
    const double dy = std::abs(y - player->m_y);
    // The fraction is cut off: offsets 3 and 4 give 5, while a diagonal neighbour (1 and 1, about
    // 1.41) gives 1.
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

bool IsTargetableOnScreen(const CDynamicItem* object, int targetClass)
{
    if (!object)
        return false;
    const int sx = object->GetScreenX();
    const int sy = object->GetScreenY();
    if (sx < 0 || sx > kScreenRight || sy < 0 || sy > kScreenBottom)
        return false;
    return targetClass != kTargetItem || object->m_parent == nullptr;
}

void AddToTargetLists(CDynamicItem* object)
{
    // The player is never filed, so MakeSelectedTarget and RebuildTargetLists accept the player
    // without a list entry.
    if (!object || object->IsPlayer())
        return;
    if (!object->IsMovable() && !object->IsMobile() && !object->IsCorpse())
        return;
    const int targetClass = ClassifyTargetCandidate(object);
    if (!ValidClass(targetClass))
        return;
    // Relies on the enum order: classes 0 to 2 are the mobile kinds that are also entered among
    // the other mobiles.
    const bool alsoOther = targetClass <= kTargetFollower;
    const uint32_t serial = object->GetSerial();
    const int32_t distance = GetTargetDistance(object);
    const bool listable = IsListable(object, targetClass);

    if (ListHolds(targetClass, serial)) {
        if (listable) {
            // Refreshed in place: the order is kept until the next rebuild.
            RefreshDistance(targetClass, serial, distance);
            if (alsoOther)
                RefreshDistance(kTargetOtherMobile, serial, distance);
        } else {
            // The first removal ends the selection if this was the selected serial. The second
            // then finds nothing selected and only takes out the other entry.
            RemoveFromTargetList(serial, targetClass);
            if (alsoOther)
                RemoveFromTargetList(serial, kTargetOtherMobile);
        }
        return;
    }
    if (listable) {
        InsertTargetEntrySorted(g_state.lists[targetClass], { serial, distance });
        // A mobile that was in the other list before it became hostile, a party member or a
        // follower is already there, and the check prevents a second entry.
        if (alsoOther && !ListHolds(kTargetOtherMobile, serial))
            InsertTargetEntrySorted(g_state.lists[kTargetOtherMobile], { serial, distance });
    }
    // Comes after the insertion because MakeSelectedTarget accepts only objects already in their
    // list. An object that was not listable is therefore not selected again here.
    if (serial == g_state.remembered && g_state.selected == 0)
        MakeSelectedTarget(object);
}

void RemoveFromTargetList(uint32_t serial, int targetClass)
{
    if (!ValidClass(targetClass))
        return;
    if (serial == g_state.selected)
        DropSelection(serial);
    // Cycling then restarts at the front: with A, B, C and B current, removing B makes the next
    // step choose A.
    if (g_state.current[targetClass] == serial)
        g_state.current[targetClass] = 0;
    auto& list = g_state.lists[targetClass];
    if (auto it = FindEntry(list, serial); it != list.end())
        list.erase(it);
}

void RemoveObjectFromTargetLists(const CDynamicItem* object)
{
    // The class is worked out from the present serial lists and party, not from where the object
    // was filed. A null object gives -1 and returns before it is used.
    const int targetClass = ClassifyTargetCandidate(object);
    if (!ValidClass(targetClass))
        return;
    RemoveFromTargetList(object->GetSerial(), targetClass);
    if (targetClass <= kTargetFollower)
        RemoveFromTargetList(object->GetSerial(), kTargetOtherMobile);
}

bool IsInTargetList(const CDynamicItem* object, int targetClass)
{
    return object && ValidClass(targetClass) && ListHolds(targetClass, object->GetSerial());
}

std::optional<TargetListEntry> GetNearestInTargetList(int targetClass)
{
    if (!ValidClass(targetClass) || g_state.lists[targetClass].empty())
        return std::nullopt;
    auto& list = g_state.lists[targetClass];
    // Only the front entry's object is checked. If it is gone the call answers none even when
    // other entries remain, and a later call looks at the new front.
    if (!FindObjectBySerial(list.front().serial)) {
        RemoveFromTargetList(list.front().serial, targetClass);
        return std::nullopt;
    }
    // The front need not be nearest, because distances are refreshed without sorting: 2 and 5 can
    // become 7 and 5, and then the second entry wins.
    return *std::min_element(list.begin(), list.end(),
        [](const TargetListEntry& a, const TargetListEntry& b) { return a.distance < b.distance; });
}

uint32_t GetTargetListCursor(int targetClass) { return ValidClass(targetClass) ? g_state.current[targetClass] : 0; }

bool SelectNextInTargetList(int targetClass) { return Cycle(targetClass, 1); }
bool SelectPreviousInTargetList(int targetClass) { return Cycle(targetClass, -1); }

bool SelectFromTargetList(int targetClass, TargetListStep step)
{
    if (!ValidClass(targetClass))
        return false;
    uint32_t serial = 0;
    if (step == TargetListStep::Nearest) {
        if (const auto nearest = GetNearestInTargetList(targetClass))
            serial = nearest->serial;
    } else {
        const bool moved = step == TargetListStep::Next ? SelectNextInTargetList(targetClass)
                                                        : SelectPreviousInTargetList(targetClass);
        // A list of one keeps its entry: it is selected again rather than reported empty.
        if (moved || ListHolds(targetClass, g_state.current[targetClass]))
            serial = g_state.current[targetClass];
    }
    if (serial == 0) {
        // Tested after the lookup, which may itself have dropped the last entry. If others remain,
        // the call fails without a message.
        if (g_state.lists[targetClass].empty())
            ShowTargetSystemMessage(targetClass);
        return false;
    }
    CDynamicItem* object = FindObjectBySerial(serial);
    // Lists change only when something files or removes an object, so an entry may have left the
    // screen or been hidden since. It is checked again before it is selected.
    if (!object || !IsListable(object, targetClass)) {
        RemoveFromTargetList(serial, targetClass);
        return false;
    }
    SetSelectedTarget(object);
    ShowSelectedTargetGump(serial);
    ShowTargetStatus(serial);
    // Selecting through the keys also makes the object the last target; MakeSelectedTarget does
    // not do this.
    CLastTarget& last = GetLastTarget();
    last.kind = 1;
    last.serial = serial;
    return true;
}

void SetSelectedTarget(const CDynamicItem* object) { g_state.selected = object ? object->GetSerial() : 0; }

void MakeSelectedTarget(CDynamicItem* object)
{
    const int targetClass = ClassifyTargetCandidate(object);
    const CPlayerMobile* player = GetPlayer();
    if (!ValidClass(targetClass) || !player)
        return;
    // The list check keeps an off-screen or hidden object from being selected unless it is still
    // filed.
    if (!IsInTargetList(object, targetClass) && object != player)
        return;
    const uint32_t serial = object->GetSerial();
    ShowSelectedTargetGump(serial);
    ShowTargetStatus(serial);
    g_state.selected = serial;
}

uint32_t GetSelectedTargetSerial() { return g_state.selected; }
uint32_t GetRememberedTargetSerial() { return g_state.remembered; }

void ClearSelectedTarget()
{
    // Deleting null does nothing, so no test for an open bar is needed.
    delete LiveStatusGump();
    DeleteReticle();
    g_state.selected = 0;
    g_state.remembered = 0;
}

void ClearTargetLists()
{
    ClearSelectedTarget();
    g_state.current = {};
    for (auto& list : g_state.lists)
        list.clear();
}

void RebuildTargetLists()
{
    // The lists are cleared directly, not through RemoveFromTargetList, which would end the
    // selection before its mobile could be filed again.
    g_state.current = {};
    for (auto& list : g_state.lists)
        list.clear();
    // Only mobiles are walked. Items return to their list when AddToTargetLists is next called for
    // them.
    for (CMobile* mobile = GetWorldLists().mobileHead; mobile; mobile = mobile->m_mobileNext)
        AddToTargetLists(mobile);
    if (g_state.selected == 0)
        return;
    CDynamicItem* object = FindObjectBySerial(g_state.selected);
    const int targetClass = ClassifyTargetCandidate(object);
    // A selected object that no longer exists has class -1 and is dropped here as well.
    if (!ValidClass(targetClass) || (!IsInTargetList(object, targetClass) && object != GetPlayer()))
        DropSelection(g_state.selected);
}

std::vector<uint32_t>& HostileSerialList() { return g_hostileSerials; }
std::vector<uint32_t>& FollowerSerialList() { return g_followerSerials; }

namespace {
template <typename Keep> void DropEntriesNotKept(int targetClass, Keep keep)
{
    // Serials are gathered first because RemoveFromTargetList erases from the very list being
    // walked, which would invalidate the loop's iterators.
    std::vector<uint32_t> gone;
    for (const TargetListEntry& entry : g_state.lists[targetClass])
        if (!keep(entry.serial))
            gone.push_back(entry.serial);
    for (const uint32_t serial : gone)
        RemoveFromTargetList(serial, targetClass);
}
} // namespace

void SyncHostileList()
{
    // Only removes. Newly named hostiles enter the list when AddToTargetLists next sees them, and
    // those dropped here keep their entry among the other mobiles.
    DropEntriesNotKept(kTargetHostile, [](uint32_t serial) { return Contains(g_hostileSerials, serial); });
}

void SyncFollowerList()
{
    DropEntriesNotKept(kTargetFollower, [](uint32_t serial) { return Contains(g_followerSerials, serial); });
}

void SyncPartyList()
{
    TraceHook("SyncPartyList");
    DropEntriesNotKept(kTargetParty, IsPartyMember);
}

void ShowTargetStatus(uint32_t serial)
{
    if (CReticle* reticle = GetReticle())
        reticle->SetTarget(serial);
    else
        CreateReticle(serial);
}

void ShowSelectedTargetGump(uint32_t serial)
{
    if (CTargetStatusGump* gump = LiveStatusGump()) {
        gump->SetTarget(serial);
        return;
    }
    auto* gump = new CTargetStatusGump(serial);
    gump->AddToParent(nullptr);
}

void RefreshReticleIfSelected(uint32_t serial)
{
    // With nothing selected the stored serial is 0, so without the first test a call with 0 would
    // match and re-aim the reticle.
    if (serial != 0 && serial == g_state.selected)
        if (CReticle* reticle = GetReticle())
            reticle->SetTarget(serial);
}

void SetTargetGumpEnabled(bool close, bool announce)
{
    if (close)
        ClearSelectedTarget();
    if (announce)
        ShowClilocSystemLine(close ? 1075977 : 1075976, nullptr);
}

void ShowTargetSystemMessage(int targetClass)
{
    // In TargetClass order, since the class is the index; each entry is passed as the argument of
    // the message.
    static constexpr std::array<const char16_t*, kTargetClassCount> kListNames
        = { u"#1075669", u"#1075670", u"#1049682", u"#1075671", u"#1075672" };
    if (ValidClass(targetClass))
        ShowClilocSystemLine(1075673, kListNames[targetClass]);
}

void CloseTargetGumpOfKind(int kind)
{
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return;
        if (auto* target = dynamic_cast<CTargetGump*>(gump); target && target->kind == kind) {
            delete target;
            // Must leave at once, as the loop step would read next from the deleted gump.
            return;
        }
    }
}

namespace {
void OpenTargetGump(uint32_t serial, int kind)
{
    // Closing the old gump first keeps to one target gump of each kind opened through here.
    CloseTargetGumpOfKind(kind);
    auto* gump = new CTargetGump(serial);
    gump->kind = kind;
    gump->AddToParent(nullptr);
}
} // namespace

void ShowCurrentTargetGump(CMobile* mobile)
{
    if (!mobile)
        return;
    OpenTargetGump(mobile->GetSerial(), 1);
    CLastTarget& last = GetLastTarget();
    last.kind = 1;
    last.serial = mobile->GetSerial();
}

void ShowLastAttackerGump(CDynamicItem* object)
{
    // Unlike the current-target gump, this leaves the last target unchanged.
    if (object)
        OpenTargetGump(object->GetSerial(), 2);
}

bool& AutoTargetPending() { return g_autoTargetPending; }

void ProcessAutoCastTarget()
{
    TraceHook("ProcessAutoCastTarget");
    int& wait = MacroWaitCounter();
    // While the wait runs, this call only decides whether to end it. A cursor that appears at 37
    // sets the wait to 0 and returns, and the next call gives the answer. At 100 the wait ends
    // even without a cursor.
    if (wait > 0) {
        if (g_state.selected == 0)
            g_autoTargetPending = false;
        else if (GetTargetModeState().active || wait >= 100)
            wait = 0;
        return;
    }
    // With nothing selected there is nothing to answer with; a later selection must not answer a
    // later cursor by surprise.
    if (g_state.selected != 0)
        AnswerCursorWithSelected();
    // Cleared whether or not an answer was given, so one cast gets one attempt.
    g_autoTargetPending = false;
}

void ReportSkillChange(int skill, int newValue, int oldValue)
{
    TraceHook("ReportSkillChange");
    if (skill < 0 || skill >= kMaxSkills)
        return;
    const int32_t change = newValue - oldValue;
    if (change == 0)
        return;
    int32_t& total = g_state.skillChange[skill];
    // Opposite changes cancel out. With a threshold of 10, changes of +4, +4 and +3 reach 11 and
    // report on the third, which then shows only its own 0.3%.
    total += change;
    if (std::abs(total) < GetOptions().skillReportDiff)
        return;
    total = 0;
    const SkillNameTable& names = GetSkillNames();
    // The name table may hold fewer than kMaxSkills names; a skill beyond it is reported with an
    // empty name.
    const char* name = skill < names.count ? names.names[skill] : "";
    char line[200];
    // The wording carries the sign, so the amount is printed as an absolute value. Limiting the
    // name to 79 characters keeps a long one from crowding out the numbers.
    std::snprintf(line, sizeof line,
        change > 0 ? "Your skill in %.79s has increased by %.1f%%.  It is now %.1f%%."
                   : "Your skill in %.79s has decreased by %.1f%%.  It is now %.1f%%.",
        name, std::abs(change) / 10.0, newValue / 10.0);
    ShowSystemMessage(88, 3, line);
}

void ResetTargetListsForTest()
{
    // Runs before the state is replaced because it also closes the status bar and reticle, which
    // resetting g_state alone would leave open.
    ClearTargetLists();
    g_state = {};
    g_hostileSerials.clear();
    g_followerSerials.clear();
    g_autoTargetPending = false;
    MacroWaitCounter() = 0;
}
