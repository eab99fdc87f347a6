/*
 * Turns a pointer position into a picked object, and the object into a server message, a window or
 * a target answer. Clicks pick first, then branch on target mode, modifier keys and the kind of
 * object. When a target or an attack needs confirming, the action stops there: the serial waits in
 * the shared action state and the dialog's yes button finishes the job later. Target answers run
 * through the installed target callback, so that callback has to stay set while a question is
 * open.
 */
#include "world/world_view_actions.h"

#include <array>
#include <vector>

#include "app/main_window.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "data/facets.h"
#include "data/map_view.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gump/yes_no_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/popup_menu_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/send_game_message.h"
#include "platform/input_messages.h"
#include "render/anim_index.h"
#include "render/draw_grid.h"
#include "render/equipment_order.h"
#include "render/picking.h"
#include "render/world_object.h"
#include "world/movement/path_search.h"
#include "world/object_updates.h"
#include "world/party.h"
#include "world/quick_actions.h"
#include "world/target_lists.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

constexpr const char* kCriminalQuestion = "This may flag you criminal!";

// Carries a serial from the moment a question is shown to the button press that answers it. Each
// kind of question has its own slot, so an attack question leaves a pending target question's
// serial alone.
struct ActionState {
    uint32_t targetQuestionSerial = 0;
    uint32_t attackQuestionSerial = 0;
    CLastTarget lastTarget;
};
ActionState g_actions;

void SendSerialMessage(bool (*build)(std::span<uint8_t>, uint32_t), uint32_t serial)
{
    // The buffer has room to spare; the message itself is 5 bytes, and nothing is sent when the
    // builder returns false.
    std::array<uint8_t, 8> buffer {};
    if (build(buffer, serial))
        SendGameMessage(std::span<uint8_t>(buffer.data(), 5));
}

CDynamicItem* AsServerObject(CWorldObject* object)
{
    // Null, map statics and land all come back as null, so callers need a single check before they
    // use a serial.
    if (!object || !object->IsDynamic() || !object->IsGameObject())
        return nullptr;
    return dynamic_cast<CDynamicItem*>(object);
}

CMobile* AsMobile(CWorldObject* object)
{
    return object && object->IsMobile() ? dynamic_cast<CMobile*>(object) : nullptr;
}

// An active cursor without a callback does not count, because there would be nobody to answer.
bool InTargetMode() { return GetTargetModeState().active && TargetCallback() != nullptr; }

} // namespace

CLastTarget& GetLastTarget() { return g_actions.lastTarget; }

void ResetWorldViewActionsForTest() { g_actions = {}; }

// ---- Clicks -------------------------------------------------------------------------------------

void ClickWorldObject(int x, int y)
{
    // Target mode is tested first, so a click that answers a cursor never toggles following or
    // asks for a name.
    if (InTargetMode()) {
        CWorldObject* object = nullptr;
        // The object recorded at the press wins over whatever is under the pointer now; picking by
        // position is the fallback when there was none or its serial no longer resolves.
        if (const uint32_t pressed = GetPressedObjectSerial())
            object = FindObjectBySerial(pressed);
        if (!object)
            object = PickWorldObjectAt(x, y, GetTargetModeState().type != 1, false);
        // The object may still be null here; the server's callback treats that as a cancel.
        SelectTargetObject(object);
        return;
    }
    CWorldObject* object = PickSelectableObjectAt(x, y, false);
    if (!object)
        return;
    const uint32_t modifiers = platform::CurrentKeyModifiers();
    // Alt together with Ctrl is not the follow gesture and falls through to an ordinary click.
    const bool alt = (modifiers & platform::kModAlt) && !(modifiers & platform::kModCtrl);
    CPlayerMobile* player = GetPlayer();
    if (alt && object->IsMobile() && player) {
        if (object == player) {
            // The text depends on the old value of m_following, so it has to be added before the
            // flag is cleared.
            player->AddOverheadText(player->m_following ? "Stopped following." : "Not following.", 0, 3, nullptr, 0);
            player->m_following = 0;
            // Stopping also abandons a path walk in progress: its lists are cleared first, then
            // its state is reset.
            if (GetPathWalkState().active) {
                ClearPathLists();
                GetPathWalkState() = {};
            }
        } else {
            player->AddOverheadText("Now following.", 0, 3, nullptr, 0);
            player->m_following = 1;
            // Following is kept as a serial, not a pointer, so it does not dangle if the mobile is
            // destroyed.
            player->m_followedSerial = static_cast<CMobile*>(object)->GetSerial();
        }
        return;
    }
    CDynamicItem* item = AsServerObject(object);
    // Without a server object there is no serial to ask about, so a static's name is shown
    // locally.
    if (!item) {
        if (auto* shown = dynamic_cast<CStaticItem*>(object))
            ShowStaticItemName(shown);
        return;
    }
    // The menu request does not replace the click request; both go out, the menu first.
    if (WantsContextMenu())
        RequestPopupMenu(item->GetSerial());
    SendSingleClickRequest(item);
}

void DoubleClickWorldAt(int x, int y)
{
    CWorldObject* object = PickSelectableObjectAt(x, y, false);
    CPlayerMobile* player = GetPlayer();
    if (CMobile* mobile = AsMobile(object);
        mobile && player && !GetTargetModeState().active && !GetOptions().currentStatusGump) {
        bool select = true;
        // While the player is on foot, a mountable follower at distance 2 or less is meant to be
        // ridden, so it is activated without becoming the target. At distance 3 it is selected as
        // well.
        if (IsMountableBody(mobile->m_graphic) && !player->IsMounted()) {
            for (const uint32_t serial : FollowerSerialList())
                if (serial == mobile->GetSerial() && GetTargetDistance(mobile) <= 2)
                    select = false;
        }
        // A mounted player's double click on themselves goes straight to activation, which sends a
        // use request.
        if (mobile == player && player->IsMounted())
            select = false;
        if (select)
            MakeSelectedTarget(mobile);
    }
    ActivateWorldObject(object);
}

void ActivateWorldObject(CWorldObject* object)
{
    CDynamicItem* item = AsServerObject(object);
    CPlayerMobile* player = GetPlayer();
    if (!item || GetTargetModeState().active)
        return;
    const uint32_t serial = item->GetSerial();
    if (object->IsMobile()) {
        // An attack needs war mode and a mobile other than the player. With no player the use
        // request is sent; the paperdoll test below cannot dereference null, since object is not
        // null here.
        if (object == player || !player || !player->m_warMode) {
            if (object == player && !player->IsMounted())
                OpenOwnPaperdoll();
            else
                SendUseRequest(serial);
            return;
        }
        if (NeedsAttackConfirmation(static_cast<CMobile*>(object)))
            ShowAttackWarning(serial);
        else
            SendSerialMessage(BuildAttackRequestMessage, serial);
        return;
    }
    // Items carry bit 0x40000000 in their serial; 0x40000001 passes, 0x00000001 stops here.
    if (!(serial & 0x40000000u))
        return;
    if (item->IsCorpse()) {
        // Every corpse of the cell at the same x, y and z, first of the cell's list to last.
        std::vector<uint32_t> corpses;
        // The walk runs from the top of the cell down, and inserting at the front turns the order
        // round: found C, B, A, used A, B, C.
        for (CWorldObject* other = GetTopObjectInCell(item->m_x, item->m_y); other; other = other->m_prev) {
            auto* corpse = dynamic_cast<CDynamicItem*>(other);
            if (corpse && corpse->IsCorpse() && other->m_x == item->m_x && other->m_y == item->m_y
                && other->m_z == item->m_z)
                corpses.insert(corpses.begin(), corpse->GetSerial());
        }
        if (corpses.empty())
            corpses.push_back(serial);
        // Serials are collected first and looked up again one by one, so a corpse that vanishes
        // while an earlier one is used is skipped.
        for (const uint32_t corpse : corpses)
            if (CDynamicItem* live = FindObjectBySerial(corpse))
                UseWorldItem(live);
        return;
    }
    UseWorldItem(item);
}

void StartPathWalkTo(int x, int y) { WalkToClickedObject(x, y); }

// ---- Dragging -----------------------------------------------------------------------------------

void CMapGump::DragStatusBarOff(CWorldObject* object)
{
    CDynamicItem* item = AsServerObject(object);
    CPlayerMobile* player = GetPlayer();
    if (!item || !player)
        return;
    const bool alive = !player->IsDead();
    if (CMobile* mobile = AsMobile(object)) {
        // A dead player can pull bars only off party members, and can pick up no items at all.
        if (!alive && !GetPartyMembers().Contains(mobile->GetSerial()))
            return;
        // An open bar is reused before a new one is created, so repeated drags do not pile up
        // windows.
        CGump* bar = FindGumpForObject(mobile, false, false, TopLevelGumpList(), true);
        if (!bar)
            bar = CreateGumpByArtId(mobile, 8, nullptr, false, true);
        if (!bar || !IsValidGump(bar) || !bar->IsStatusGump())
            return;
        bar->BringToFront();
        int hx = 0, hy = 0;
        GetMouseHotSpot(hx, hy);
        // Centres the bar on the pointer before it takes the capture: with the hot spot at x 400
        // and a width of 150, its left edge goes to 325.
        bar->MoveTo(hx - bar->width / 2, hy - bar->height / 2, false);
        SetMouseCapture(bar);
        std::array<uint8_t, 16> buffer {};
        if (BuildStatusRequestMessage(buffer, 4, mobile->GetSerial()))
            SendGameMessage(std::span<uint8_t>(buffer.data(), 10));
        return;
    }
    // Only one drag can run at a time; the pick-up asks for the whole stack.
    if (alive && !GetDragRecord().dragging && item->IsMovable())
        PickUpWorldItem(item, item->m_amount);
}

// ---- Targets and questions ----------------------------------------------------------------------

bool TargetAnswerNeedsQuestion(const CMobile* mobile)
{
    const TargetModeState& target = GetTargetModeState();
    if (!mobile)
        return false;
    // With no player the question is still asked for an innocent mobile. Flags other than 1 and 2
    // never ask.
    if (target.flags == 1) {
        const CPlayerMobile* player = GetPlayer();
        return !(player && player->GetNotoriety() == 4) && !mobile->IsNotInnocent();
    }
    return target.flags == 2 && !mobile->CanBeHelpedFreely();
}

void AskBeforeTargeting(CMobile* mobile)
{
    // Target mode ends, but the callback is left set because the yes button still calls it. Clicks
    // made while the dialog is open are therefore ordinary clicks.
    TargetModeState& target = GetTargetModeState();
    target.active = false;
    target.flags = 0;
    SetCursorForKind(0);
    InvalidateWorldObject(mobile);
    ShowCriminalActionWarning(mobile->GetSerial());
}

void SelectTargetObject(CWorldObject* object)
{
    // The yes button calls the callback directly and does not come back through here, so the
    // question is not asked twice.
    if (CMobile* mobile = AsMobile(object);
        mobile && GetOptions().notorietyQuery && TargetAnswerNeedsQuestion(mobile)) {
        AskBeforeTargeting(mobile);
        return;
    }
    if (TargetCallbackFunction answer = TargetCallback())
        answer(object);
    // The callback may have destroyed the object, so the pointer is checked before the redraw.
    if (IsLiveObject(object))
        InvalidateWorldObject(object);
}

void AnswerServerTarget(CWorldObject* object)
{
    TargetModeState& target = GetTargetModeState();
    // Copies out what the message needs. The kind becomes Dynamic only for objects with a serial
    // and Static for other game objects; anything else keeps the default kind.
    CTargetObject picked;
    if (object) {
        picked.x = static_cast<uint16_t>(object->m_x);
        picked.y = static_cast<uint16_t>(object->m_y);
        picked.z = static_cast<int16_t>(object->m_z);
        picked.isMobile = object->IsMobile();
        picked.isPlayer = object == GetPlayer();
        if (const auto* item = dynamic_cast<const CStaticItem*>(object))
            picked.graphic = item->m_graphic;
        if (CDynamicItem* item = AsServerObject(object)) {
            picked.kind = TargetObjectKind::Dynamic;
            picked.serial = item->GetSerial();
        } else if (object->IsGameObject()) {
            picked.kind = TargetObjectKind::Static;
        }
    } else {
        SendTargetCancel(target);
        TargetCallback() = nullptr;
        LeaveTargetMode();
        return;
    }
    // The message is built from the target state, so it has to go out before LeaveTargetMode. The
    // callback is dropped as well, so one cursor gets one answer.
    const bool showCurrent = SendTargetObject(target, picked, g_actions.lastTarget);
    TargetCallback() = nullptr;
    LeaveTargetMode();
    if (showCurrent)
        ShowCurrentTargetGump(AsMobile(object));
}

bool NeedsAttackConfirmation(const CMobile* mobile)
{
    // All of the conditions must hold: a mobile, the facet's rule flag, the player's query option
    // and notoriety hue 89.
    return mobile && GetCurrentFacetRuleFlag() && GetOptions().notorietyQuery && GetNotorietyHue(mobile) == 89;
}

void ShowAttackWarning(uint32_t serial)
{
    // The button lambda captures nothing and reads the serial from here, so it must be stored
    // before the dialog is shown.
    g_actions.attackQuestionSerial = serial;
    auto yes = [](CGump& dialog) {
        SendSerialMessage(BuildAttackRequestMessage, g_actions.attackQuestionSerial);
        DeleteGumpCallback(dialog);
    };
    (new CYesNoGump(kCriminalQuestion, yes, DeleteGumpCallback, nullptr))->AddToParent(nullptr);
}

void ShowCriminalActionWarning(uint32_t serial)
{
    g_actions.targetQuestionSerial = serial;
    auto yes = [](CGump& dialog) {
        // The mobile may have left the world while the dialog was open, so it is looked up again
        // by serial instead of being kept as a pointer.
        if (CDynamicItem* object = FindObjectBySerial(g_actions.targetQuestionSerial))
            if (TargetCallbackFunction answer = TargetCallback())
                answer(object);
        DeleteGumpCallback(dialog);
    };
    // Refusing cancels the server's cursor and clears the callback that was kept for the yes
    // button.
    auto no = [](CGump& dialog) {
        SendTargetCancel(GetTargetModeState());
        TargetCallback() = nullptr;
        DeleteGumpCallback(dialog);
    };
    (new CYesNoGump(kCriminalQuestion, yes, no, nullptr))->AddToParent(nullptr);
}
