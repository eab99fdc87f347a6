/*
 * Keeps the list of top-level gumps and the state around it: keyboard focus, modal gump, screen
 * places for minimised windows and the windows a server opened. Gumps enter at the front through
 * AddToParent and leave through UnlinkFromSiblings, which first moves running walks along, so
 * close operations and the per-frame update may delete gumps while walking. The factory looks for
 * an open window before it makes a new one, then links the result. Clicks are resolved front to
 * back, with a modal gump asked first. ForgetManagerPointers has to see each dying gump, since the
 * focus aside, the manager's raw pointers are cleared there.
 */
#include "gump/gump_manager.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/utilities.h"
#include "comms/escalate_gump.h"
#include "comms/speech_entry_line.h"
#include "gump/button_gump.h"
#include "gump/child_panel.h"
#include "gump/cursor.h"
#include "gump/edit_list.h"
#include "gump/gump_art.h"
#include "gump/gump_redraw.h"
#include "gump/input_control.h"
#include "gump/mouse_input.h"
#include "gump/unicode_input_control.h"
#include "gumps/character/ability_book_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/character/container_gump.h"
#include "gumps/character/item_properties_gump.h"
#include "gumps/character/name_label_gump.h"
#include "gumps/character/options_gump.h"
#include "gumps/character/paperdoll_gump.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/shop_gump.h"
#include "gumps/character/skill_groups.h"
#include "gumps/character/skill_gump.h"
#include "gumps/character/stack_gump.h"
#include "gumps/character/status_gump.h"
#include "gumps/social/bark_gump.h"
#include "gumps/social/bb_message_gump.h"
#include "gumps/social/book_gump.h"
#include "gumps/social/damage_numbers.h"
#include "gumps/social/generic_gump.h"
#include "gumps/social/journal_gump.h"
#include "gumps/social/profile_gump.h"
#include "platform/input_messages.h"
#include "render/back_buffer.h"
#include "render/dirty_rects.h"
#include "render/view_state.h"
#include "world/effects/missile_gump.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"

namespace {

// One admitted window with the key it is looked up by and the function that closes it; a null
// close means plain deletion. The pointer does not own the window, and the entry is erased in
// ForgetManagerPointers when the window dies.
struct ServerWindow {
    CGump* window;
    uint64_t key;
    ServerWindowClose close;
};

// Bounds no real shard reaches: a player keeps a few gumps and at most one or two of the others open.
// The generic gumps' pictures are summed because a layout can ask for 2048 x 2048 pixels and HTML
// views beside them; the text picker's height grows with its entries. The error box is one: a new one
// takes the old one's place.
constexpr ServerWindowBound kServerWindowBounds[] = {
    { 64, 32u << 20 }, // generic gump
    { 8, 0 }, // tip or notice
    { 8, 0 }, // string query
    { 8, 8u << 20 }, // item list menu
    { 8, 0 }, // secure trade
    { 16, 0 }, // profile
    { 8, 0 }, // dye picker
    { 1, 0 }, // error box
    { 16, 0 }, // sign
};
// The table is indexed by the kind's number, so its rows must follow the enum's order. This check
// catches a missing row, but not two swapped ones.
static_assert(std::size(kServerWindowBounds) == static_cast<size_t>(ServerWindowKind::kCount));

// All the manager's state in one object, so that start-up can reset it by a single assignment. The
// gump pointers are links and do not own in the smart-pointer sense: a gump goes only by an
// explicit delete.
struct ManagerState {
    CGump* head = nullptr;
    CGump* tail = nullptr;
    CGump* focus = nullptr;
    CGump* modal = nullptr;
    CGump* helpTextPopup = nullptr;
    // While set, losing the focus neither notifies the former gump nor refreshes the speech line.
    // BulkDeletionScope sets and restores it.
    bool bulkDeletion = false;
    bool dcPending = true;
    int cascadeX = 16;
    int cascadeY = 16;
    // Holds the places in use, despite the name: FindFreeScreenPosition adds the place it hands
    // out and ReleaseScreenPosition removes it.
    std::vector<std::pair<int, int>> freePositions;
    // Per kind, oldest first.
    std::array<std::vector<ServerWindow>, static_cast<size_t>(ServerWindowKind::kCount)> serverWindows;
};

ManagerState g_manager;

bool IsStaticItemCorpse(const CWorldObject* object)
{
    const auto* item = dynamic_cast<const CStaticItem*>(object);
    return item && item->IsCorpse();
}

// Answers 0 for a null object and for one that is not a CDynamicItem, so 0 stands for "no serial"
// here.
uint32_t SerialOf(const CWorldObject* object)
{
    const auto* item = dynamic_cast<const CDynamicItem*>(object);
    return item ? item->GetSerial() : 0;
}

// Deletes every top-level gump the rule picks, front to back; a deletion may take others with it.
template <typename Rule> void CloseTopLevelGumps(Rule rule)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, rule);
}

// An open window asked for again comes to the front as it was left.
CGump* Reopen(CGump* gump)
{
    // The order matters for a minimised window: it is restored first and only then pushed back
    // onto the screen, so the check sees the full size and the restored place.
    gump->BringToFront(0);
    if (gump->minimised)
        gump->Restore();
    gump->KeepOnScreen();
    return gump;
}

CGump* FindTopLevel(bool (CGump::*kind)() const)
{
    // A plain loop is enough because the predicates only answer a question. Code that may delete
    // or move gumps on the way has to use ForEachGump instead.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        if ((gump->*kind)())
            return gump;
    }
    return nullptr;
}

// The kinds that edit text are told that their editing ended.
void NotifyEditingEnded(CGump* former)
{
    // The first matching kind is the only one told, so a gump answering several predicates is
    // handled by the earliest branch. The casts rely on the predicate matching the class, except
    // for the generic gump, which is checked with a dynamic_cast. Spellbooks and ability books are
    // kept out of the book branch.
    if (former->IsChildPanelGump())
        static_cast<CChildPanelGump*>(former)->OnFocusLost();
    else if (former->IsInputControl())
        static_cast<CInputControl*>(former)->OnEditingEnded();
    else if (former->IsUnicodeInputControl())
        static_cast<CUnicodeInputControl*>(former)->OnEditingEnded();
    else if (former->IsEditListGump())
        static_cast<CEditListGump*>(former)->OnFocusLost();
    else if (former->IsUnicodeEditListGump())
        static_cast<CUnicodeEditListGump*>(former)->OnFocusLost();
    else if (former->IsStackGump())
        static_cast<CStackGump*>(former)->Redraw();
    else if (auto* generic = former->IsGenericGump() ? dynamic_cast<CGenericGump*>(former) : nullptr)
        generic->EndTextEntry();
    else if (former->IsSkillGump())
        static_cast<CSkillGump*>(former)->RedrawList(-1);
    else if (former->IsEscalateGump())
        static_cast<CEscalateGump*>(former)->EndTextEntry();
    else if (former->IsProfileGump())
        static_cast<CProfileGump*>(former)->OnFocusLost();
    else if (former->IsBookGump() && !former->IsSpellbookGump() && !former->IsCombatAbilityBookGump())
        static_cast<CBookGump*>(former)->OnFocusLost();
    else if (former->IsBulletinBoardMessageGump())
        static_cast<CBBMsgGump*>(former)->OnFocusLost();
}

} // namespace

// ---- Start-up and shut-down ---------------------------------------------------------------------------

void GumpSystemStartup()
{
    // The assignment forgets the old list without deleting its gumps, so it must run when no gump
    // is linked, at the start or after GumpSystemShutdown.
    g_manager = ManagerState {};
    ResetMouseInputState();
    ResetSaveUnderState(640, 480);
    LoadSkillGroups();
}

void GumpSystemShutdown()
{
    // The head is read anew on each pass instead of following next, because one deletion can take
    // other gumps with it.
    while (CGump* gump = g_manager.head) {
        if (!IsValidGump(gump)) {
            // A dead head cannot be unlinked or followed, so the list is dropped; otherwise this
            // loop would never end.
            g_manager.head = g_manager.tail = nullptr;
            break;
        }
        delete gump;
    }
    g_manager.helpTextPopup = nullptr;
    ResetSaveUnderState(0, 0);
}

// ---- The top-level list -----------------------------------------------------------------------------------

CGump* TopLevelGumpList() { return g_manager.head; }
CGump* TopLevelGumpTail() { return g_manager.tail; }

void GetGumpScreenSize(int& width, int& height)
{
    const MainWindowState& window = GetMainWindowState();
    width = window.clientWidth;
    height = window.clientHeight;
}

void GetWorldViewOffset(int& x, int& y)
{
    // The offset stays (0, 0) while there is no game view, so anchored coordinates then equal
    // client coordinates.
    x = y = 0;
    if (const CMapGump* view = GetWorldViewGump(); view && IsValidGump(view)) {
        x = view->x;
        y = view->y;
    }
}

bool BulkDeletionFlag() { return g_manager.bulkDeletion; }

BulkDeletionScope::BulkDeletionScope()
    : saved_(g_manager.bulkDeletion)
{
    // The earlier value is saved and put back, so scopes can nest: leaving an inner one does not
    // end the outer one's effect.
    g_manager.bulkDeletion = true;
}

BulkDeletionScope::~BulkDeletionScope() { g_manager.bulkDeletion = saved_; }

void CGump::AddToParent(CGump* newParent, int /*flag*/)
{
    // A refused call changes nothing: the gump keeps its present parent and place.
    if (newParent == this || (newParent && !IsValidGump(newParent)))
        return;
    // Linking twice would tie the list into a loop, so a linked gump leaves its place first.
    UnlinkFromSiblings();
    prev = nullptr;
    parent = newParent;
    // References to the right pair of end pointers let the same code serve a parent's children and
    // the top-level list.
    CGump*& head = newParent ? newParent->firstChild : g_manager.head;
    CGump*& tail = newParent ? newParent->lastChild : g_manager.tail;
    next = head;
    if (head)
        head->prev = this;
    head = this;
    if (!tail)
        tail = this;
    linked_ = true;
}

void CGump::PlaceInFrontOf(CGump* sibling)
{
    // The last test returns early when the gump already stands directly in front of the sibling,
    // so walks and links are not disturbed for nothing.
    if (!sibling || sibling == this || !sibling->linked_ || sibling->parent != parent || sibling->prev == this)
        return;
    UnlinkFromSiblings();
    // Only the head can change here. The gump always gets the sibling behind it, so it cannot
    // become the last one, and unlinking has already corrected the tail if it was.
    CGump*& head = parent ? parent->firstChild : g_manager.head;
    prev = sibling->prev;
    next = sibling;
    if (prev)
        prev->next = this;
    else
        head = this;
    sibling->prev = this;
    linked_ = true;
}

void CGump::UnlinkFromSiblings()
{
    // A walk standing on this gump goes on where the gump was, not where it goes.
    GumpWalkCursor::OnGumpLeaving(this);
    if (!linked_)
        return;
    // The parent field is left as it was, since it selects the list's ends here and PlaceInFrontOf
    // still needs it afterwards. The gump's own links are cleared last, after its neighbours have
    // been joined through them.
    linked_ = false;
    CGump*& head = parent ? parent->firstChild : g_manager.head;
    CGump*& tail = parent ? parent->lastChild : g_manager.tail;
    if (prev)
        prev->next = next;
    else if (head == this)
        head = next;
    if (next)
        next->prev = prev;
    else if (tail == this)
        tail = prev;
    prev = next = nullptr;
}

void CGump::BringToFront(int keepFocus)
{
    if (IsCharCreationGump())
        return;
    // Only a focused direct child of this gump keeps the focus. A focus elsewhere is released,
    // even one on the gump itself or on a deeper descendant, unless the caller passes keepFocus.
    if (!keepFocus) {
        if (CGump* focus = g_manager.focus; focus && focus->parent != this)
            ReleaseKeyboardFocus();
    }
    // A gump without prev is already in front, so relinking is skipped; the overhead texts and the
    // bill below are still raised.
    if (prev) {
        CGump* keepParent = parent;
        UnlinkFromSiblings();
        AddToParent(keepParent, 0);
    }
    if (!IsBarkGump() && !parent) {
        // Overhead texts hung on this window stay above it, in their order.
        GumpWalkCursor walk(g_manager.tail, GumpWalkCursor::kTowardFront);
        // Walking from the back and moving each text to the front keeps their order. With W in
        // front of A and A in front of B, B moves first and gives B, W, A; then A gives A, B, W.
        // The walk ends at this window, because texts in front of it are already right. The next
        // gump is taken before the move, which changes prev.
        while (CGump* gump = walk.Get()) {
            if (!IsValidGump(gump) || gump == this)
                break;
            walk.Set(gump->prev);
            if (gump->IsBarkGump() && gump->AttachedToGump() == this)
                gump->BringToFront(1);
        }
    }
    // A shop and its bill are one piece of work for the player: the bill is never left behind.
    if (auto* shop = IsShopGump() ? dynamic_cast<CShopGump*>(this) : nullptr) {
        CBillGump* bill = shop->bill;
        if (bill && IsValidGump(bill))
            bill->BringToFront(1);
    }
}

// ---- Per frame ----------------------------------------------------------------------------------------------

void CloseExpiredOverheadGumps() { CloseExpiredBarks(GetFrameMilliseconds()); }

void RelayoutOverheadGumps()
{
    RelayoutBarks();
    UpdateAllNamesLabels();
    RelayoutDamageNumbers();
}

void UpdateGumps()
{
    TraceHook("UpdateGumps");
    // Expired texts go before the walk, so they get no Update in this frame.
    CloseExpiredOverheadGumps();
    if (CRadarGump* radar = GetRadarGump()) {
        radar->Blink();
        radar->Tick();
    }
    {
        const EffectUpdatePass pass;
        // The walk only goes toward the back, so a gump that an Update links at the front waits
        // for the next frame, and one already updated is not run twice by being raised.
        ForEachGump(g_manager.head, GumpWalkCursor::kTowardBack, [](CGump* gump) { gump->Update(); });
    }
    RiseDamageNumbers();
    ItemPropsTick();
    UpdateAllNamesFromKeys();
}

// ---- Finding gumps ---------------------------------------------------------------------------------------------

bool IsInteractiveBarkGump(const CGump* gump)
{
    if (!IsValidGump(gump))
        return false;
    // Only speech over a mobile or a corpse takes clicks. Once the owner is gone LiveOwner answers
    // null, and the text counts as not interactive.
    const CWorldObject* owner = gump->LiveOwner();
    return owner && (owner->IsMobile() || IsStaticItemCorpse(owner));
}

namespace {

// The gump under the point among the top-level gumps, front to back, modal or not.
CGump* TopLevelGumpAtPoint(int x, int y, CGump* excluded, bool passThrough)
{
    for (CGump* gump = g_manager.head; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        if (gump == excluded || !gump->visible)
            continue;
        // The conversion overwrites its arguments, so each gump starts from a fresh copy of the
        // screen point.
        int lx = x, ly = y;
        gump->ScreenToLocal(lx, ly);
        if (!gump->ContainsPoint(lx, ly))
            continue;
        // Overhead speech over items and statics lets the click through to what lies behind.
        if (!gump->IsBarkGump() || !passThrough || IsInteractiveBarkGump(gump))
            return gump->HitTest(lx, ly, excluded);
    }
    return nullptr;
}

} // namespace

CGump* GumpAtPoint(int x, int y, CGump* excluded, bool passThrough)
{
    // The modal gump is asked before the list. Outside its shape the normal search still runs, but
    // its result counts only if it is a button marked reachableUnderModal; otherwise the answer is
    // null and the click reaches nothing.
    if (CGump* modal = ModalGump()) {
        int lx = x, ly = y;
        modal->ScreenToLocal(lx, ly);
        if (modal->ContainsPoint(lx, ly))
            return modal->HitTest(lx, ly, excluded);
        // A box that waits on the server must not keep the player from leaving: the login
        // screens' quit button stays within reach of the mouse.
        CGump* under = TopLevelGumpAtPoint(x, y, excluded, passThrough);
        const bool reachable
            = under && under->IsButtonGump() && static_cast<const CButtonGump*>(under)->reachableUnderModal;
        return reachable ? under : nullptr;
    }
    return TopLevelGumpAtPoint(x, y, excluded, passThrough);
}

CGump* GumpAtPointForRightClick(int x, int y)
{
    // While a modal gump is up nothing else takes a press, of either button.
    if (CGump* modal = ModalGump()) {
        int lx = x, ly = y;
        modal->ScreenToLocal(lx, ly);
        return modal->ContainsPoint(lx, ly) ? modal->HitTest(lx, ly, nullptr) : nullptr;
    }
    for (CGump* gump = g_manager.head; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        // Unlike GumpAtPoint, this skips overhead texts altogether, even the interactive ones, so
        // a right press reaches the window behind the speech.
        if (!gump->visible || gump->IsBarkGump())
            continue;
        int lx = x, ly = y;
        gump->ScreenToLocal(lx, ly);
        if (gump->ContainsPoint(lx, ly))
            return gump->HitTest(lx, ly, nullptr);
    }
    return nullptr;
}

// Searches depth first: a gump is tested, then its children, then its next sibling, so the
// front-most match wins. The flags narrow the kinds accepted for a mobile. With no flag set, a
// mobile matches a window that is neither paperdoll, shop nor status bar, and an object with a
// cell shift matches its container.
CGump* FindGumpForObject(const CWorldObject* object, bool wantPaperdoll, bool wantShop, CGump* list, bool wantStatus)
{
    if (!IsLiveObject(object))
        return nullptr;
    const bool noWant = !wantPaperdoll && !wantShop && !wantStatus;
    const bool mobile = object->IsMobile();
    for (CGump* gump = list; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        // A window whose owner died does not belong to whatever object took its address.
        const CWorldObject* owner = gump->LiveOwner();
        if (owner == object) {
            // These two kinds match their owner whatever the flags say, so a caller that asked for
            // one kind must still check what it got.
            if (gump->IsCourseGump() || gump->IsStackGump())
                return gump;
            if (object->HasCellShift() && noWant && gump->IsContainerGump())
                return gump;
            if (mobile) {
                const bool paperdoll = gump->IsPaperdollGump(), shop = gump->IsShopGump();
                const bool status = gump->IsStatusGump();
                if ((wantPaperdoll && paperdoll) || (wantShop && shop) || (wantStatus && status)
                    || (noWant && !paperdoll && !shop && !status))
                    return gump;
            }
        } else if (!owner && mobile && wantStatus && gump->IsStatusGump()
            && gump->ownerSerial == SerialOf(object)) {
            // A status bar whose object is gone is still found by the serial it kept, so a mobile
            // that comes back under the same serial gets its old bar.
            return gump;
        }
        if (CGump* found = FindGumpForObject(object, wantPaperdoll, wantShop, gump->firstChild, wantStatus))
            return found;
    }
    return nullptr;
}

CGump* FindGumpForObject(const CWorldObject* object)
{
    // Null must be refused here: LiveOwner answers null for a gump without a live owner, and the
    // comparison below would then match the first such gump. This form looks at top-level gumps
    // only and accepts any kind.
    if (!object)
        return nullptr;
    for (CGump* gump = g_manager.head; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        if (gump->LiveOwner() == object)
            return gump;
    }
    return nullptr;
}

// Finds the window an item is shown in, not a window about the item: the paperdoll when a mobile
// holds it, the container window when an object with a cell shift does. An item without a live
// holder has none.
CGump* GetGumpForObject(const CWorldObject* object)
{
    if (!IsLiveObject(object))
        return nullptr;
    const auto* item = dynamic_cast<const CDynamicItem*>(object);
    const CWorldObject* holder = item ? item->m_parent : nullptr;
    if (!IsLiveObject(holder))
        return nullptr;
    // The predicates are virtual, so calling through the member pointer still reaches the
    // subclass's answer.
    bool (CGump::*kind)() const = nullptr;
    if (holder->IsMobile())
        kind = &CGump::IsPaperdollGump;
    else if (holder->HasCellShift())
        kind = &CGump::IsContainerGump;
    else
        return nullptr;
    for (CGump* gump = g_manager.head; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        if (gump->LiveOwner() == holder && (gump->*kind)())
            return gump;
    }
    return nullptr;
}

// ---- Focus and the modal gump -------------------------------------------------------------------------------

CGump* KeyboardFocusGump() { return g_manager.focus; }

// Climbs from the focused gump through its parents, so a window counts as focused when a control
// at any depth inside it has the focus. Without a focus the answer is false, also for a null
// argument.
bool KeyboardFocusWithin(const CGump* gump)
{
    for (const CGump* focus = g_manager.focus; focus; focus = focus->parent)
        if (focus == gump)
            return true;
    return false;
}

// Null is accepted and clears the focus. Setting the focus where it already is does nothing, so
// the gump is not told that its editing ended.
void SetKeyboardFocus(CGump* gump)
{
    if (gump == g_manager.focus || (gump && !IsValidGump(gump)))
        return;
    // The former gump is told while no gump has the focus; the new one is recorded only after
    // that.
    ReleaseKeyboardFocus();
    g_manager.focus = gump;
    if (CSpeechEntryLine* line = GetSpeechEntryLine())
        line->Refresh();
}

void ReleaseKeyboardFocus()
{
    // The focus is cleared before the former gump is notified, so a handler that releases the
    // focus again finds none and returns instead of recursing.
    CGump* former = std::exchange(g_manager.focus, nullptr);
    if (!former || g_manager.bulkDeletion)
        return;
    if (IsValidGump(former))
        NotifyEditingEnded(former);
    // The speech line takes the typing back.
    if (IsInGame())
        if (CSpeechEntryLine* line = GetSpeechEntryLine())
            line->Refresh();
}

// Drops the focus only if this gump holds it and does not notify the gump, unlike
// ReleaseKeyboardFocus. The speech line is still refreshed in the game, outside bulk deletion.
void ReleaseKeyboardFocusOf(const CGump* gump)
{
    if (g_manager.focus != gump)
        return;
    g_manager.focus = nullptr;
    if (!g_manager.bulkDeletion && IsInGame())
        if (CSpeechEntryLine* line = GetSpeechEntryLine())
            line->Refresh();
}

// Returns the variable itself, so callers set or clear the modal gump by assigning to the call.
CGump*& ModalGump() { return g_manager.modal; }
CGump*& HelpTextPopupGump() { return g_manager.helpTextPopup; }

void ForgetManagerPointers(const CGump* gump)
{
    if (g_manager.modal == gump)
        g_manager.modal = nullptr;
    if (g_manager.helpTextPopup == gump)
        g_manager.helpTextPopup = nullptr;
    // Every gump that goes passes here; most kinds have no window open.
    for (std::vector<ServerWindow>& windows : g_manager.serverWindows)
        if (!windows.empty())
            std::erase_if(windows, [gump](const ServerWindow& entry) { return entry.window == gump; });
}

// ---- Factory ------------------------------------------------------------------------------------------------------

CGump* CreateGumpByArtId(int artId) { return CreateGumpByArtId(nullptr, artId, nullptr, false, false); }

// Works in three stages: bring back a window already open for the owner or of a single-instance
// kind, else build the window the art id stands for, then link it. Null comes back for a dead
// owner, for a paperdoll or shop without a mobile, and when the options window cannot be made.
CGump* CreateGumpByArtId(CWorldObject* owner, int artId, CGump* parent, bool container, bool status)
{
    TraceHook("CreateGumpByArtId " + std::to_string(artId));
    if (owner && !IsLiveObject(owner))
        return nullptr;
    if (owner) {
        // The art id sets what is looked for: 10 asks for the paperdoll and 48 for the shop, while
        // the caller's flag asks for the status bar.
        if (CGump* open = FindGumpForObject(owner, artId == 10, artId == 48, g_manager.head, status))
            return Reopen(open);
    }
    switch (artId) {
    case 5000:
        if (CGump* options = FindTopLevel(&CGump::IsOptionsGump))
            return Reopen(options);
        break;
    case 7:
        if (CGump* journal = FindTopLevel(&CGump::IsJournalGump))
            return Reopen(journal);
        break;
    case 48:
        // The owner's own shop was already brought back above, so what is closed here are shops
        // that search did not find, such as another mobile's. This leaves one shop at a time.
        CloseTopLevelGumps([](CGump* gump) {
            if (gump->IsShopGump())
                delete gump;
        });
        break;
    case 11010:
        if (CGump* book = FindTopLevel(&CGump::IsCombatAbilityBookGump))
            return Reopen(book);
        break;
    default:
        break;
    }
    // Requesting the radar while it is open switches its size in place.
    if ((artId == kLargeRadarArt || artId == kSmallRadarArt) && GetRadarGump()) {
        // AddToParent takes a linked radar out of its place first, so switching the size also
        // brings it to the front.
        CGump* radar = NewOrSwitchedRadarGump(artId);
        radar->AddToParent(parent && IsValidGump(parent) ? parent : nullptr, 0);
        return radar;
    }

    int width = 0, height = 0;
    GetGumpArtSize(artId, width, height);
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);

    CGump* gump = nullptr;
    switch (artId) {
    case 8: {
        // The mobile's open bar serves again, whatever flag the caller passed: a repeated request
        // never stacks a second bar.
        if (owner) {
            // The kind is checked again because the search can also return a course or stack
            // window of this owner, which must not be cast to a status bar.
            if (CGump* open = FindGumpForObject(owner, false, false, g_manager.head, true); open && open->IsStatusGump()) {
                static_cast<CStatusGump*>(open)->PromoteToPartySlot();
                open->visible = true;
                open->KeepOnScreen();
                return open;
            }
        }
        // An owner that is not a mobile gives a bar with a null mobile; the bar then has only the
        // serial to go by.
        CMobile* mobile = owner && owner->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
        gump = new CStatusGump(mobile, SerialOf(owner), mobile && !mobile->IsPlayer());
        break;
    }
    case 10: {
        // The desktop restore's doll: the server sends the title with its own open message.
        CMobile* mobile = owner && owner->IsMobile() ? static_cast<CMobile*>(owner) : nullptr;
        if (!mobile)
            return nullptr;
        gump = new CPaperdollGump(screenW - width, 0, nullptr, mobile, "", mobile->m_warMode != 0);
        ApplyRestoredPaperdollPlace(gump);
        break;
    }
    case 48:
        if (!owner || !owner->IsMobile())
            return nullptr;
        gump = new CShopGump(150, 5, static_cast<CMobile*>(owner));
        break;
    case 49: {
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        // The corner goes 50 left of and 37 above the hot spot, so (300, 200) places the window at
        // (250, 163).
        gump = new CStackGump(hx - 50, hy - 37, owner);
        break;
    }
    case 7: {
        auto* journal = new CTextGump(0, 0);
        // The width is known only once the journal is built, so it is placed afterwards, flush
        // right, or at 0 when it is wider than the screen. savedX gets the same value, so the two
        // agree from the start.
        journal->x = journal->savedX = std::max(screenW - journal->width, 0);
        gump = journal;
        break;
    }
    case 5000:
        if (!GumpArtExists(5000) || !GumpArtExists(5001)) {
            ShowMessageBoxAndExit("Missing ClientCfg GUMP art!", "Error", 0);
            return nullptr;
        }
        gump = ShowOptionsGump();
        if (!gump)
            return nullptr;
        break;
    case kLargeRadarArt:
    case kSmallRadarArt:
        gump = NewOrSwitchedRadarGump(artId);
        break;
    case 11010:
        gump = new CCombatAbilityBookGump(-1, -1);
        break;
    default:
        if (container) {
            int cx = screenW - width - 10, cy = 10;
            if (GetOptions().offsetGumps) {
                // Each container moves 16 pixels right and down, so after start-up the first
                // stands at (32, 32). The axes wrap separately: 200 wide on an 800 wide screen, x
                // 576 still fits (776 is below 784), while 592 reaches 792 and goes back to 16.
                g_manager.cascadeX += 16;
                g_manager.cascadeY += 16;
                if (g_manager.cascadeX + width >= screenW - 16)
                    g_manager.cascadeX = 16;
                if (g_manager.cascadeY + height >= screenH - 16)
                    g_manager.cascadeY = 16;
                cx = g_manager.cascadeX;
                cy = g_manager.cascadeY;
            }
            gump = new CContainerGump(cx, cy, nullptr, owner, 1, width, height, artId, false);
        } else {
            gump = NewArtGump(owner, artId, screenW - width, 0);
        }
        break;
    }
    // A dead parent is treated like none, and the gump becomes a top-level one.
    gump->AddToParent(parent && IsValidGump(parent) ? parent : nullptr, 0);
    return gump;
}

// Gives the place the latest cascaded container took, not the next one; before the first it is
// (16, 16).
void GetContainerCascadePoint(int& x, int& y)
{
    x = g_manager.cascadeX;
    y = g_manager.cascadeY;
}

// ---- Close families -------------------------------------------------------------------------------------------

void CloseEffectGumps()
{
    CloseTopLevelGumps([](CGump* gump) {
        if (gump->IsMissileGump())
            delete gump;
    });
}

void CloseAllClosableGumps()
{
    CloseTopLevelGumps([](CGump* gump) {
        if (!gump->IsClosable())
            return;
        // These kinds stay open although they answer IsClosable. Chat conversations are minimised
        // instead of deleted below.
        if (gump->IsPartyGump() || gump->IsJournalGump() || gump->IsSkillGump() || gump->IsRadarGump()
            || gump->IsPaperdollGump() || gump->IsStatusGump() || gump->IsPropertyGump())
            return;
        if (gump->IsChatConversationGump()) {
            gump->Minimise();
            return;
        }
        // A server-described gump tells its server it was closed without a button. (The cast checks
        // what the kind predicate says: a window may answer a kind it only stands in for.)
        if (auto* generic = gump->IsGenericGump() ? dynamic_cast<CGenericGump*>(gump) : nullptr)
            generic->SendReply(0);
        delete gump;
    });
}

void CloseClosableGumps()
{
    CloseTopLevelGumps([](CGump* gump) {
        // Makes no exceptions beyond IsClosable: the journal, status bars and conversations go
        // too, and no reply is sent from here for generic gumps.
        if (gump->IsClosable())
            delete gump;
    });
}

void CloseWorldGumps()
{
    CloseTopLevelGumps([](CGump* gump) {
        // Both tests must hold, so a window of a listed kind that answers false to IsClosable
        // stays open.
        if (gump->IsClosable()
            && (gump->IsContainerGump() || gump->IsBookGump() || gump->IsShopGump() || gump->IsBillGump()
                || gump->IsPaperdollGump() || gump->IsSkillGump() || gump->IsStatusGump() || gump->IsTradeGump()
                || gump->IsGenericGump()))
            delete gump;
    });
}

void CloseAllGumpsExceptView()
{
    TraceHook("CloseAllGumpsExceptView");
    CloseTopLevelGumps([](CGump* gump) {
        // IsClosable is not asked, so windows that refuse the other close operations go as well.
        // Only the four kinds named here survive.
        if (!gump->IsWorldViewGump() && !gump->IsSystemMessageOverlayGump() && !gump->IsGameAreaEdgeGump()
            && !gump->IsPointerGump())
            delete gump;
    });
    // Forced even while a full redraw is pending: what the closed gumps covered must not survive.
    ClearBackgroundAndRedraw();
}

void CloseGenericGumpsByType(uint32_t typeId, int button)
{
    CloseTopLevelGumps([&](CGump* gump) {
        if (auto* generic = gump->IsGenericGump() ? dynamic_cast<CGenericGump*>(gump) : nullptr)
            generic->CloseIfType(typeId, static_cast<uint32_t>(button));
    });
}

void MoveEffectGumps(int dx, int dy)
{
    // This loop has no cursor, so it relies on ShiftScreenPoints leaving the top-level list as it
    // is.
    for (CGump* gump = g_manager.head; gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return;
        if (auto* effect = gump->IsMissileGump() ? dynamic_cast<CMissileGump*>(gump) : nullptr)
            effect->ShiftScreenPoints(dx, dy);
    }
}

// ---- Back buffer and screen places -------------------------------------------------------------------------

void RecreateBackBufferDC()
{
    TraceHook("RecreateBackBufferDC");
    const MainWindowState& window = GetMainWindowState();
    BackBufferState& buffer = BackBuffer();
    // The window code (a resize, a mode switch) has set the size the buffer covers; the buffer is made
    // anew at it, raised to the game view.
    CreateBackBuffer();
    // Must follow CreateBackBuffer, which may raise the buffer's size: the save-under plane has to
    // cover the final width and height.
    GrowSaveUnderPlane(buffer.width, buffer.height);
    g_manager.dcPending = false;

    // The game view stays inside the client area.
    CMapGump* view = GetWorldViewGump();
    if (!view || !IsValidGump(view))
        return;
    const int oldX = view->x, oldY = view->y;
    // The outer max decides when the view is larger than the client area. With a client width of
    // 800 and a view of 640, x 200 becomes 160; with a client width of 600 the limit is -40 and x
    // becomes 0.
    view->x = std::max(std::min(view->x, window.clientWidth - GetGameWindowWidth()), 0);
    view->y = std::max(std::min(view->y, window.clientHeight - GetGameWindowHeight()), 0);
    // The world's picture lies where the gumps anchored to the game area do.
    buffer.viewOffsetX = view->x;
    buffer.viewOffsetY = view->y;
    if (view->x != oldX || view->y != oldY)
        RequestFullRedraw();
}

bool IsBackBufferDCPending() { return g_manager.dcPending; }

// Hands out places on a grid of 96 by 64 pixels from (16, 16), each column top to bottom before
// the next. A 640 x 480 screen has 6 columns and 6 rows, so 36 places. When all are taken it
// answers false and leaves x and y alone; a place stays taken until ReleaseScreenPosition.
bool FindFreeScreenPosition(int& x, int& y)
{
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    for (int px = 16; px < screenW - 112; px += 96) {
        for (int py = 16; py < screenH - 80; py += 64) {
            const std::pair<int, int> place { px, py };
            if (std::find(g_manager.freePositions.begin(), g_manager.freePositions.end(), place)
                != g_manager.freePositions.end())
                continue;
            g_manager.freePositions.push_back(place);
            x = px;
            y = py;
            return true;
        }
    }
    return false;
}

void ReleaseScreenPosition(int x, int y)
{
    auto& places = g_manager.freePositions;
    // A place that is not held is ignored, so releasing twice does no harm unless the place has
    // been handed out again in between.
    const auto it = std::find(places.begin(), places.end(), std::pair<int, int> { x, y });
    if (it != places.end())
        places.erase(it);
}

// ---- Windows a server opens -------------------------------------------------------------------------------

namespace {

std::vector<ServerWindow>& ServerWindowsOf(ServerWindowKind kind)
{
    return g_manager.serverWindows[static_cast<size_t>(kind)];
}

// The limits are inclusive. A 2048 x 2048 picture takes 8 MiB, so four such generic gumps just
// fill the 32 MiB and only a further one passes it. A pictureBytes of 0 means that only the number
// of windows counts.
bool PastBound(const std::vector<ServerWindow>& windows, const ServerWindowBound& bound)
{
    if (windows.size() > bound.windows)
        return true;
    if (bound.pictureBytes == 0)
        return false;
    size_t bytes = 0;
    for (const ServerWindow& entry : windows)
        bytes += GumpPictureBytes(entry.window);
    return bytes > bound.pictureBytes;
}

} // namespace

ServerWindowBound GetServerWindowBound(ServerWindowKind kind) { return kServerWindowBounds[static_cast<size_t>(kind)]; }

CGump* FindServerWindow(ServerWindowKind kind, uint64_t key)
{
    // Entries are kept oldest first, so if a key was admitted twice the older window is found.
    for (const ServerWindow& entry : ServerWindowsOf(kind))
        if (entry.key == key)
            return entry.window;
    return nullptr;
}

// Records the new window, then closes the oldest ones of its kind until the bounds hold. The new
// window is never closed here, even if it alone is past the picture bound. The key is not checked
// for duplicates; a caller that wants one window per key asks FindServerWindow first.
void AdmitServerWindow(ServerWindowKind kind, uint64_t key, CGump* window, ServerWindowClose close)
{
    if (!window || !IsValidGump(window))
        return;
    std::vector<ServerWindow>& windows = ServerWindowsOf(kind);
    windows.push_back({ window, key, close });
    const ServerWindowBound bound = GetServerWindowBound(kind);
    // The entries go as their windows die, so each pass looks at the list afresh.
    while (windows.size() > 1 && windows.front().window != window && PastBound(windows, bound)) {
        // The entry is copied because closing the window erases it from the vector, which would
        // leave a reference pointing at another entry.
        const ServerWindow oldest = windows.front();
        if (oldest.close)
            oldest.close(oldest.window);
        // A close function may only have told the server and left the window open. If the entry is
        // still in front, the window is deleted here, which removes the entry and lets the loop
        // move on; if it is gone, deleting again would hit a freed gump.
        if (!windows.empty() && windows.front().window == oldest.window)
            delete oldest.window;
    }
}

// Adds up the whole subtree, children at any depth included, at two bytes a pixel: a 100 x 50
// frame counts 10,000 bytes. Empty frame slots are null and count nothing.
size_t GumpPictureBytes(const CGump* gump)
{
    size_t bytes = 0;
    for (const std::unique_ptr<GumpImage>& frame : gump->frames)
        if (frame)
            bytes += frame->pixels.size() * sizeof(uint16_t);
    for (const CGump* child = gump->firstChild; child; child = child->next)
        bytes += GumpPictureBytes(child);
    return bytes;
}
