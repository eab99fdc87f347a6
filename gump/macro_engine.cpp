// The running macro: the world tick's step with its delays, waits and failure count, and the actions.
#include <array>
#include <string>

#include "app/hook_trace.h"
#include "app/login_steps.h"
#include "app/main_window.h"
#include "app/options.h"
#include "app/session_commands.h"
#include "app/wide_chars.h"
#include "comms/chat_protocol.h"
#include "comms/chat_windows.h"
#include "comms/messenger_messages.h"
#include "comms/outgoing_speech.h"
#include "comms/system_messages.h"
#include "data/cliloc.h"
#include "gump/desktop_layout.h"
#include "gump/gump.h"
#include "gump/gump_manager.h"
#include "gump/macros.h"
#include "gump/yes_no_gump.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/menubar_gump.h"
#include "gumps/character/radar_gump.h"
#include "gumps/character/spellbook_gump.h"
#include "gumps/character/world_view_gump.h"
#include "gumps/login/login_flow.h"
#include "gumps/social/party_gump.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "render/dirty_rects.h"
#include "world/movement/walk_queue.h"
#include "world/object_updates.h"
#include "world/quick_actions.h"
#include "world/spells/spell_casting.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"
#include "world/target_lists.h"
#include "world/update_range.h"
#include "world/world_helpers.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

// A wait for a target cursor is given up on the tick that counts one more than this.
constexpr int kTargetWaitTicks = 100;
// A step that fails this many times more stops its macro.
constexpr int kFailureLimit = 10;
// ArmDisarm loads this into the shared ActionDelay countdown. While that countdown is above zero,
// a further arm or disarm is refused with a message.
constexpr int kArmDisarmDelay = 22;
// The layer under which a mobile carries its backpack. ArmDisarm drops a put-away weapon into it,
// and FindMacroWindowGump uses it to tell the player's own backpack window from other containers.
constexpr int kBackpackLayer = 21;
constexpr int kEquipLastWeaponCommand = 30;
constexpr uint8_t kUseSkillCommand = 0x24;
constexpr int kOpenDoorCommand = 88;
constexpr int kGestureCommand = 199;
constexpr int kVirtueCommand = 244;
// Hue of the messages looked up by cliloc number. ShowBark uses the same font but passes hue 0.
constexpr int kSystemHue = 995;
constexpr int kSystemFont = 3;
constexpr const char* kQuitQuestion = "Quit         Varnhold Online?";

// Everything the running macro needs between two ticks. MacroTick advances it, StartMacro and
// BeginWaitForTarget arm it, and assigning a fresh EngineState puts back every default at once.
struct EngineState {
    bool running = false;
    // A copy of the running macro: the editor may replace the list while it runs.
    Macro macro;
    // Index into macro.steps of the step to run next. It moves on as soon as a step reports
    // success, so after a Delay step it already points past that step.
    int step = 0;
    // A delay and a wait for a target are separate: a delay counts delayCount up to delayLength, a
    // wait counts waitCounter up from 1. MacroTick settles the delay first.
    bool delaying = false;
    int delayLength = 0;
    int delayCount = 0;
    int waitCounter = 0;
    // Failures in a row of the current step; a step that succeeds sets the count back to 0.
    int failures = 0;
    // The weapon each hand (1 left, 2 right) last put away, to take up again.
    uint32_t rememberedWeapon[3] = {};
    // The mobile TargetNext chose last.
    uint32_t lastChosenMobile = 0;
};

EngineState g_engine;

// Both tests are needed: the actions guarded by this go on to use the player object, so a session
// without a player counts as not being in the game.
bool InGame() { return IsInGame() && GetPlayer() != nullptr; }

// Builds a message in a zeroed buffer of N bytes and sends it. N has to hold the message the
// builder writes; when the builder returns false nothing is sent and the caller is not told.
template <size_t N, typename Build, typename... Args> void Send(Build build, Args... args)
{
    std::array<uint8_t, N> buffer {};
    if (build(buffer, args...))
        SendGameMessage(buffer);
}

// True while an item is being dragged on the cursor. A weapon the player wields does not count;
// ArmDisarm looks that up by layer.
bool ItemInHand() { return GetDragRecord().dragging; }

// The mode sets the kind of speech: the step switch passes 0 for Say, 2 for Emote, 8 for Whisper
// and 9 for Yell. A step without text says nothing but still counts as done.
void Speak(const MacroStep& step, int mode)
{
    if (step.text.empty())
        return;
    SpeakText(step.text.c_str(), static_cast<int>(step.text.size()), mode);
}

void UseSkill(int skill)
{
    // The command text is the skill number, a blank and a zero, so skill 21 is sent as "21 0". The
    // number is then remembered so that the LastSkill action can repeat it.
    Send<64>(BuildTextCommandMessage, kUseSkillCommand, std::to_string(skill) + " 0");
    LastUsedSkill() = skill;
}

void ShowBark(const char* text) { ShowSystemMessage(0, kSystemFont, text); }

// The server's cursor answered with an object, a place, or a place with a graphic.
void AnswerCursor(const CLastTarget& last)
{
    // An object that still exists is answered as itself and the function ends here. If it is gone,
    // the code below sends its remembered serial and place instead.
    if (last.kind == 1) {
        if (CDynamicItem* object = FindObjectBySerial(last.serial)) {
            AnswerServerTarget(object);
            return;
        }
    }
    // Kind 2, a bare place, matches neither branch below and keeps the default kind with only its
    // coordinates; kind 1 adds the serial and kind 3 the graphic.
    CTargetObject picked;
    picked.x = last.x;
    picked.y = last.y;
    if (last.kind == 1) {
        picked.kind = TargetObjectKind::Dynamic;
        picked.serial = last.serial;
    } else if (last.kind == 3) {
        picked.kind = TargetObjectKind::Static;
        picked.graphic = last.graphic;
    }
    // When LastTargetStep calls, "last" and "remembered" are the same record. So "picked" has to
    // be filled before the send, which is handed the record to write to, and a real copy rather
    // than a reference is kept to put back.
    CLastTarget& remembered = GetLastTarget();
    const CLastTarget kept = remembered;
    SendTargetObject(GetTargetModeState(), picked, remembered);
    // The answer names the same target again: it stays the last one as it was.
    remembered = kept;
    TargetCallback() = nullptr;
    LeaveTargetMode();
}

// The one action that can report failure. Without a target cursor it returns false, so MacroTick
// tries it again on the next tick: the first try and ten more, after which the macro stops. This
// lets the step follow a spell whose cursor is a few ticks late.
bool LastTargetStep()
{
    if (!GetTargetModeState().active)
        return false;
    const CLastTarget& last = GetLastTarget();
    if (last.kind >= 1 && last.kind <= 3) {
        AnswerCursor(last);
        return true;
    }
    // A cursor is up but there is no last target of a usable kind. The cursor is dropped and the
    // step counts as done, because trying again would not help.
    LeaveTargetMode();
    return true;
}

// Goes round the world's mobiles in list order, leaving out the player. With A, B, C in the list
// and B chosen last, "after" becomes C; with C chosen last "after" stays null and "first", A, is
// taken. A last choice that has left the list also starts again at A.
void TargetNextMobile()
{
    const CPlayerMobile* player = GetPlayer();
    CMobile* first = nullptr;
    CMobile* after = nullptr;
    bool passedLast = false;
    for (CMobile* m = GetWorldLists().mobileHead; m; m = m->m_mobileNext) {
        if (m == player)
            continue;
        if (!first)
            first = m;
        // This test must stand before the one that sets passedLast. The other way round, the
        // mobile chosen last would be taken as its own successor and the choice would never move
        // on.
        if (passedLast && !after)
            after = m;
        if (m->GetSerial() == g_engine.lastChosenMobile)
            passedLast = true;
    }
    CMobile* chosen = after ? after : first;
    if (!chosen) {
        ShowBark("There are no mobiles on screen to select.");
        return;
    }
    g_engine.lastChosenMobile = chosen->GetSerial();
    ShowCurrentTargetGump(chosen);
}

void AttackLastTarget()
{
    const CLastTarget& last = GetLastTarget();
    // Only a last target of kind 1 carries an object to attack; a place or a static gets the
    // message instead.
    if (last.kind != 1 || last.serial == 0) {
        ShowBark("You have no last target set.");
        return;
    }
    Send<8>(BuildAttackRequestMessage, last.serial);
}

// The selection is kept as a serial, so it can outlive its object. Null means either that nothing
// is selected or that the object is no longer known, and callers treat both alike.
CDynamicItem* SelectedObject()
{
    const uint32_t serial = GetSelectedTargetSerial();
    return serial ? FindObjectBySerial(serial) : nullptr;
}

// The option reads the other way round: the selection actions work while currentStatusGump is
// false. The TargetSystem action flips that same option.
bool TargetSystemOn() { return !GetOptions().currentStatusGump; }

void SelectStep(int action, int kind)
{
    if (ItemInHand()) {
        // The three messages are numbered in the order of the actions: Next gives 1075980,
        // Previous 1075981 and Nearest 1075982. The action constants must therefore stay next to
        // each other in this order.
        ShowClilocSystemMessage(1075980 + static_cast<uint32_t>(action - kMacroSelectNext));
        return;
    }
    const TargetListStep step = action == kMacroSelectNext ? TargetListStep::Next
        : action == kMacroSelectPrevious                   ? TargetListStep::Previous
                                                           : TargetListStep::Nearest;
    // Macro arguments number the target kinds from 1, the target list from 0, so Hostile goes from
    // 1 to 0 and Mobile from 5 to 4.
    SelectFromTargetList(kind - 1, step);
}

// The refusals are tested in turn: a dragged item, no selection, the player, then an item as
// target. Each gives its own message except the player, who is passed over silently. What remains
// is attacked at once or after the warning dialog has been answered.
void AttackSelected()
{
    if (ItemInHand()) {
        ShowClilocSystemMessage(1075983);
        return;
    }
    CDynamicItem* object = SelectedObject();
    if (!object) {
        ShowClilocSystemMessage(1075979);
        return;
    }
    if (object == GetPlayer())
        return;
    if (ClassifyTargetCandidate(object) == kTargetItem) {
        ShowClilocSystemMessage(1075978);
        return;
    }
    // The cast is made only after IsMobile has confirmed the type; for another object the
    // confirmation test is handed null.
    const CMobile* mobile = object->IsMobile() ? static_cast<const CMobile*>(object) : nullptr;
    if (NeedsAttackConfirmation(mobile))
        ShowAttackWarning(object->GetSerial());
    else
        Send<8>(BuildAttackRequestMessage, object->GetSerial());
}

void UseSelected()
{
    if (ItemInHand()) {
        ShowClilocSystemMessage(1075984);
        return;
    }
    CDynamicItem* object = SelectedObject();
    if (!object) {
        ShowClilocSystemMessage(1075979);
        return;
    }
    // Using an object goes through the world view, so nothing happens while there is none.
    if (GetWorldViewGump())
        ActivateWorldObject(object);
}

void AskToQuit()
{
    // An invalid gump ends the walk, since its next pointer cannot be followed. A waiting gump
    // anywhere before that point means no question is asked, which also keeps the quit dialog from
    // being stacked on it.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            break;
        if (gump->IsWaitingGump())
            return;
    }
    // The dialog deletes itself before quitting starts, so nothing after the delete may touch it.
    // The lambda captures nothing and does not depend on it.
    auto yes = [](CGump& dialog) {
        delete &dialog;
        QuitGame();
    };
    (new CYesNoGump(kQuitQuestion, yes, DeleteGumpCallback, nullptr))->AddToParent(nullptr);
}

void MinimiseOrRestore(int window, bool minimise)
{
    // These two windows are closed and opened instead of being minimised: Minimize deletes the
    // gump and Maximize opens the window anew.
    if (window == kMacroWindowConfiguration || window == kMacroWindowPartyManifest) {
        if (minimise) {
            if (CGump* gump = FindMacroWindowGump(window))
                delete gump;
        } else {
            OpenMacroWindow(window);
        }
        return;
    }
    // FindMacroWindowGump has no case for the party chat, so it is fetched directly.
    CGump* gump = nullptr;
    if (window == kMacroWindowPartyChat)
        gump = GetPartyChatGump();
    else if (window == kMacroWindowMail)
        gump = MessengerMessagesWindow(); // the Messages window, not the address book's list
    else
        gump = FindMacroWindowGump(window);
    if (!gump)
        return;
    // The present state is compared with the one asked for, so repeating the step on a window
    // already in that state leaves it alone.
    if (minimise && !gump->minimised)
        gump->Minimise();
    else if (!minimise && gump->minimised)
        gump->Restore();
}

void EquipLastWeapon()
{
    // The active ability is cleared and the current weapon record updated before the request
    // leaves. The player is used without a null test, which holds because the one call is made
    // behind the inGame check.
    ClearActiveAbility();
    UpdateCurrentWeapon();
    const CPlayerMobile* player = GetPlayer();
    std::array<uint8_t, 16> buffer {};
    if (BuildEncodedCommandMessage(buffer, player->GetSerial(), kEquipLastWeaponCommand, {}))
        SendGameMessage(buffer);
}

// Delay and the update range actions keep their number as text in the step; it is turned into an
// integer each time the step runs.
int TextNumber(const MacroStep& step) { return WideToInt(step.text.c_str()); }

} // namespace

// ---- The engine ----

int& MacroWaitCounter() { return g_engine.waitCounter; }

// The counter doubles as the flag: 0 means no wait and a positive value means one is being
// counted, so a wait has to begin at 1 for MacroTick to notice it.
void BeginWaitForTarget() { g_engine.waitCounter = 1; }

bool IsMacroRunning() { return g_engine.running; }

// The index of the step to run next, or -1 when no macro runs, so that step 0 can be told from
// idle.
int RunningMacroStep() { return g_engine.running ? g_engine.step : -1; }

void StartMacro(int index)
{
    TraceHook("StartMacro " + std::to_string(index));
    // While a macro runs, the index is not looked at: a start request for a different macro also
    // just shortens the present delay or wait and starts nothing.
    if (g_engine.running) {
        // Pressing the key again cuts a delay or a wait short.
        g_engine.delaying = false;
        g_engine.waitCounter = 0;
        return;
    }
    const std::vector<Macro>& list = MacroList();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    g_engine.macro = list[static_cast<size_t>(index)];
    g_engine.step = 0;
    g_engine.running = true;
    // Failures of an earlier macro do not count against this one.
    g_engine.failures = 0;
}

// Runs at most one step a tick. A delay is served first, then a wait for a target, and only then a
// step; the macro ends on the tick its last step succeeds.
void MacroTick()
{
    TraceHook("MacroTick");
    if (g_engine.delaying) {
        // With "Delay 3" run on tick 0, the count reaches 1 and 2 on ticks 1 and 2 and returns; on
        // tick 3 it is no longer below 3, so the delay ends and the next step runs on that same
        // tick. A length of 0 or less behaves like 1.
        if (++g_engine.delayCount < g_engine.delayLength)
            return;
        g_engine.delaying = false;
    }
    if (int& wait = g_engine.waitCounter; wait > 0) {
        ++wait;
        // A spell's own wait (no macro runs) is ended by the auto-target step.
        if (!g_engine.running)
            return;
        // The counter began at 1, so it has counted wait - 1 ticks. The tick that ends the wait
        // runs no step: the next step runs on the tick after it.
        if (wait - 1 > kTargetWaitTicks || GetTargetModeState().active)
            wait = 0;
        return;
    }
    if (!g_engine.running)
        return;
    if (static_cast<size_t>(g_engine.step) < g_engine.macro.steps.size()) {
        // The step runs on a copy: an action may replace the list or start another macro.
        const Macro macro = g_engine.macro;
        // The step index moves on only after success, so a failed step is the one tried on the
        // next tick. The first success clears the count, which makes the limit one for failures in
        // a row.
        if (ExecuteMacroStep(macro, g_engine.step)) {
            ++g_engine.step;
            g_engine.failures = 0;
        } else if (++g_engine.failures > kFailureLimit) {
            g_engine.running = false;
            g_engine.failures = 0;
        }
    }
    // Tested after the step as well as for a macro with no steps, which ends here on its first
    // tick.
    if (g_engine.running && static_cast<size_t>(g_engine.step) >= g_engine.macro.steps.size())
        g_engine.running = false;
}

// True means the macro may move on, whether or not the action had an effect; false asks for
// another try. Except for LastTarget, an action that cannot be carried out now is simply passed
// over.
bool ExecuteMacroStep(const Macro& macro, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= macro.steps.size())
        return true;
    const MacroStep& step = macro.steps[static_cast<size_t>(index)];
    // A skill, spell, direction or window another install knows is nothing to run here.
    if (IsUnknownMacroArgument(step))
        return true;
    const int argument = step.argument;
    const bool inGame = InGame();
    switch (step.action) {
    case kMacroSay:
        Speak(step, 0);
        break;
    case kMacroEmote:
        Speak(step, 2);
        break;
    case kMacroWhisper:
        Speak(step, 8);
        break;
    case kMacroYell:
        Speak(step, 9);
        break;
    // The argument is the index of the direction word in the macro vocabulary, 0 for NW round to 7
    // for W.
    case kMacroWalk:
        if (inGame)
            WalkTowardCell(argument, -1);
        break;
    case kMacroWarPeace:
        if (inGame)
            SetWarMode(-1);
        break;
    case kMacroPaste:
        PasteFromClipboard();
        break;
    case kMacroOpen:
        if (inGame)
            OpenMacroWindow(argument);
        break;
    case kMacroClose:
        if (inGame)
            if (CGump* gump = FindMacroWindowGump(argument))
                delete gump;
        break;
    case kMacroMinimize:
    case kMacroMaximize:
        if (inGame)
            MinimiseOrRestore(argument, step.action == kMacroMinimize);
        break;
    case kMacroOpenDoor:
        if (inGame)
            SendTextCommand(kOpenDoorCommand, "");
        break;
    case kMacroUseSkill:
        if (inGame)
            UseSkill(argument);
        break;
    // Skill 0 is a real skill, so "none used yet" must be negative here, whereas LastSpell below
    // treats 0 as no spell.
    case kMacroLastSkill:
        if (inGame && LastUsedSkill() >= 0)
            UseSkill(LastUsedSkill());
        break;
    case kMacroCastSpell:
        if (inGame)
            CastSpell(argument, 0, true);
        break;
    case kMacroLastSpell:
        if (inGame && LastSpell() > 0)
            CastSpell(LastSpell(), 0, true);
        break;
    // Only the serial is remembered; the object is looked up afresh, and one that has gone makes
    // the step do nothing.
    case kMacroLastObject:
        if (inGame)
            if (CDynamicItem* object = FindObjectBySerial(GetLastUsedObject().serial))
                UseWorldItem(object);
        break;
    case kMacroBow:
    case kMacroSalute:
        if (inGame)
            SendTextCommand(kGestureCommand, step.action == kMacroBow ? "bow" : "salute");
        break;
    case kMacroQuitGame:
        if (inGame)
            AskToQuit();
        break;
    case kMacroAllNames:
        if (inGame)
            ShowAllNames();
        break;
    case kMacroLastTarget:
        return LastTargetStep();
    // Unlike LastTarget, this step is not tried again when no cursor is up. A macro that has to
    // wait for the cursor needs a WaitForTarg step before it.
    case kMacroTargetSelf:
        if (GetTargetModeState().active && GetPlayer())
            AnswerServerTarget(GetPlayer());
        break;
    case kMacroArmDisarm:
        if (inGame && !ItemInHand())
            ArmDisarm(argument);
        break;
    // The step is done at once; the waiting takes place in MacroTick, which holds back the next
    // step until a cursor appears or the time runs out.
    case kMacroWaitForTarget:
        BeginWaitForTarget();
        break;
    case kMacroTargetNext:
        TargetNextMobile();
        break;
    case kMacroAttackLast:
        AttackLastTarget();
        break;
    // Only arms the delay that MacroTick counts from the next tick. The count is reset here
    // because StartMacro leaves the old value in place.
    case kMacroDelay:
        g_engine.delaying = true;
        g_engine.delayLength = TextNumber(step);
        g_engine.delayCount = 0;
        break;
    case kMacroCircleTrans:
        GetOptions().useCircleTrans = !GetOptions().useCircleTrans;
        RequestFullRedraw();
        break;
    case kMacroCommand:
        break;
    case kMacroCloseGumps:
        CloseClosableGumps();
        break;
    case kMacroAlwaysRun:
        GetOptions().alwaysRun = !GetOptions().alwaysRun;
        ShowBark(GetOptions().alwaysRun ? "Always Run is now on." : "Always Run is now off.");
        break;
    case kMacroSaveDesktop:
        SaveDesktop();
        ShowBark("Done saving desktop.");
        break;
    case kMacroKillGumpOpen:
        ClearReopenQueue();
        ShowBark("Cancelled opening containers.");
        break;
    case kMacroPrimaryAbility:
        SetActiveAbility(GetPrimaryAbility());
        break;
    case kMacroSecondaryAbility:
        SetActiveAbility(GetSecondaryAbility());
        break;
    case kMacroEquipLastWeapon:
        if (inGame)
            EquipLastWeapon();
        break;
    case kMacroSetUpdateRange:
        if (inGame)
            SetUpdateRangeAction(TextNumber(step));
        break;
    case kMacroModifyUpdateRange:
        if (inGame)
            ModifyUpdateRange(TextNumber(step));
        break;
    case kMacroIncreaseUpdateRange:
        if (inGame)
            IncreaseUpdateRange();
        break;
    case kMacroDecreaseUpdateRange:
        if (inGame)
            DecreaseUpdateRange();
        break;
    case kMacroMaxUpdateRange:
        if (inGame)
            MaxUpdateRange();
        break;
    case kMacroMinUpdateRange:
        if (inGame)
            MinUpdateRange();
        break;
    case kMacroDefaultUpdateRange:
        if (inGame)
            SetUpdateRangeAction(kDefaultUpdateRange);
        break;
    case kMacroUpdateRangeInfo:
        if (inGame)
            UpdateRangeInfo();
        break;
    case kMacroEnableRangeColor:
        if (inGame)
            EnableRangeColor();
        break;
    case kMacroDisableRangeColor:
        if (inGame)
            DisableRangeColor();
        break;
    case kMacroToggleRangeColor:
        if (inGame)
            ToggleRangeColor();
        break;
    // The virtue's number is sent as text, counted from 1: Mercy, the second name in the
    // vocabulary, goes out as "2".
    case kMacroInvokeVirtue:
        if (inGame)
            SendTextCommand(kVirtueCommand, std::to_string(argument));
        break;
    case kMacroSelectNext:
    case kMacroSelectPrevious:
    case kMacroSelectNearest:
        if (inGame && TargetSystemOn())
            SelectStep(step.action, argument);
        break;
    case kMacroAttackSelectedTarget:
        if (inGame && TargetSystemOn())
            AttackSelected();
        break;
    case kMacroUseSelectedTarget:
        if (inGame && TargetSystemOn())
            UseSelected();
        break;
    case kMacroCurrentTarget:
        if (inGame && TargetSystemOn()) {
            if (ItemInHand())
                ShowClilocSystemMessage(1075985);
            else
                TargetCurrent();
        }
        break;
    case kMacroTargetSystem:
        if (inGame) {
            GetOptions().currentStatusGump = !GetOptions().currentStatusGump;
            SetTargetGumpEnabled(GetOptions().currentStatusGump, true);
        }
        break;
    case kMacroToggleBuffIconWindow:
        if (inGame)
            ToggleBuffIconsGump();
        break;
    default:
        break;
    }
    return true;
}

// ---- Helpers ----

void OpenMacroWindow(int window)
{
    // May be null. Of the cases below only Status uses the pointer, and it tests it first.
    CPlayerMobile* player = GetPlayer();
    switch (window) {
    case kMacroWindowConfiguration:
        CreateGumpByArtId(5000);
        break;
    case kMacroWindowPaperdoll:
        OpenOwnPaperdoll();
        break;
    case kMacroWindowStatus:
        if (player) {
            CreateGumpByArtId(player, 8, nullptr, false, true);
            Send<16>(BuildStatusRequestMessage, uint8_t { 4 }, player->GetSerial());
        }
        break;
    case kMacroWindowJournal:
        CreateGumpByArtId(7);
        break;
    case kMacroWindowSkills:
        RequestSkillsWindow();
        break;
    // The book numbers here and in FindMacroWindowGump must agree, or a book opened by one action
    // would not be found by Close or Minimize. They run 1, 2, 3, 5, 6, 7, leaving out 4.
    case kMacroWindowMageSpellbook:
        RequestOpenSpellbook(1);
        break;
    case kMacroWindowNecroSpellbook:
        RequestOpenSpellbook(2);
        break;
    case kMacroWindowPaladinSpellbook:
        RequestOpenSpellbook(3);
        break;
    case kMacroWindowBushidoSpellbook:
        RequestOpenSpellbook(5);
        break;
    case kMacroWindowNinjitsuSpellbook:
        RequestOpenSpellbook(6);
        break;
    case kMacroWindowSpellWeavingSpellbook:
        RequestOpenSpellbook(7);
        break;
    case kMacroWindowChat:
        // The open conversation comes to the front, and the chat is asked for either way.
        if (CChatConversationGump* chat = GetChatConversation())
            chat->BringToFront();
        SendOpenChatMessage(PlayerChatName());
        break;
    case kMacroWindowBackpack:
        OpenBackpackFromMenubar(nullptr);
        break;
    case kMacroWindowOverview:
        CreateGumpByArtId(kLargeRadarArt);
        break;
    case kMacroWindowMail:
        OpenMessengerMessages();
        break;
    case kMacroWindowPartyManifest:
        ShowPartyGump();
        break;
    case kMacroWindowPartyChat:
        ShowPartyChat();
        break;
    case kMacroWindowCombatBook:
        CreateGumpByArtId(11010);
        break;
    case kMacroWindowGuild:
        SendGuildButtonRequest();
        break;
    case kMacroWindowQuestLog:
        SendQuestLogButtonRequest();
        break;
    default:
        break;
    }
}

namespace {

// Looks at direct children only; a list nested deeper would not be found.
bool HoldsMessengerList(const CGump* gump)
{
    for (const CGump* child = gump->firstChild; child; child = child->next)
        if (child->IsMessengerListGump())
            return true;
    return false;
}

} // namespace

// Returns the first matching top-level gump, or null. Close deletes what it returns, so a looser
// match here could close the wrong window.
CGump* FindMacroWindowGump(int window)
{
    CPlayerMobile* player = GetPlayer();
    const CDynamicItem* backpack = player ? player->GetLayer(kBackpackLayer) : nullptr;
    // Worked out once before the walk. It stays 0 for windows that are not spellbooks, and the
    // default case below then matches nothing.
    int spellbookKind = 0;
    switch (window) {
    case kMacroWindowMageSpellbook:
        spellbookKind = 1;
        break;
    case kMacroWindowNecroSpellbook:
        spellbookKind = 2;
        break;
    case kMacroWindowPaladinSpellbook:
        spellbookKind = 3;
        break;
    case kMacroWindowBushidoSpellbook:
        spellbookKind = 5;
        break;
    case kMacroWindowNinjitsuSpellbook:
        spellbookKind = 6;
        break;
    case kMacroWindowSpellWeavingSpellbook:
        spellbookKind = 7;
        break;
    default:
        break;
    }
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (!IsValidGump(gump))
            return nullptr;
        // Paperdolls and status windows of other mobiles may be open too, so those two must belong
        // to the player.
        const bool ownedByPlayer = player && gump->ownerObject == player;
        bool match = false;
        switch (window) {
        case kMacroWindowConfiguration:
            match = gump->IsOptionsGump();
            break;
        case kMacroWindowPaperdoll:
            match = gump->IsPaperdollGump() && ownedByPlayer;
            break;
        case kMacroWindowStatus:
            match = gump->IsStatusGump() && ownedByPlayer;
            break;
        case kMacroWindowJournal:
            match = gump->IsJournalGump();
            break;
        case kMacroWindowSkills:
            match = gump->IsSkillGump();
            break;
        case kMacroWindowChat:
            match = gump->IsChatConversationGump();
            break;
        case kMacroWindowBackpack:
            match = gump->IsContainerGump() && backpack && gump->ownerObject == backpack;
            break;
        case kMacroWindowOverview:
            match = gump->IsRadarGump();
            break;
        case kMacroWindowMail:
            // The messenger's list views live inside its windows (Messages, the address book): the
            // window that holds one is the one found.
            match = gump->IsMessengerListGump() || HoldsMessengerList(gump);
            break;
        case kMacroWindowPartyManifest:
            match = gump->IsPartyGump();
            break;
        case kMacroWindowCombatBook:
            match = gump->IsCombatAbilityBookGump();
            break;
        default:
            match = spellbookKind != 0 && gump->IsSpellbookGump()
                && static_cast<const CSpellbookGump*>(gump)->GetBookType() == spellbookKind;
            break;
        }
        if (match)
            return gump;
    }
    return nullptr;
}

// Sends a look request for each mobile and corpse whose bounds overlap the game window; the names
// come from the answers.
void ShowAllNames()
{
    const CPlayerMobile* player = GetPlayer();
    const WorldRect view { 0, 0, GetGameWindowWidth(), GetGameWindowHeight() };
    const auto onView = [&view](const CWorldObject* object) {
        const WorldRect& b = object->m_bounds;
        // Rectangles that merely touch do not overlap. In a window 800 wide, bounds from 790 to
        // 830 count, while bounds starting at 800 do not.
        return b.left < view.right && view.left < b.right && b.top < view.bottom && view.top < b.bottom;
    };
    constexpr uint8_t kHiddenFlag = 0x80;
    for (CMobile* m = GetWorldLists().mobileHead; m; m = m->m_mobileNext) {
        if (m == player || m->IsHidden() || (m->m_flags & kHiddenFlag) || m->m_graphic == 0 || !onView(m))
            continue;
        Send<8>(BuildLookAtObjectMessage, m->GetSerial());
    }
    for (CDynamicItem* item = GetWorldLists().worldHead; item; item = item->m_worldNext)
        if (item->IsCorpse() && onView(item))
            Send<8>(BuildLookAtObjectMessage, item->GetSerial());
}

void ArmDisarm(int hand)
{
    int& countdown = ActionDelay();
    if (countdown > 0) {
        ShowBark("You must wait to perform another action.");
        return;
    }
    // The countdown starts before the checks that follow, so an attempt that ends in one of their
    // messages uses up the delay too.
    countdown = kArmDisarmDelay;
    if (hand != 1 && hand != 2) {
        ShowBark("You must select the right or left arm in the macro options.");
        return;
    }
    CPlayerMobile* player = GetPlayer();
    if (!player)
        return;
    // Left hand, 1, is layer 2 and right hand, 2, is layer 1. The remembered weapons are indexed
    // by hand, not by layer, so the two numbers must not be mixed.
    const int layer = hand == 1 ? 2 : 1;
    CDynamicItem* held = player->GetLayer(layer);
    // An empty layer means arming: the weapon this hand put away last is taken up, provided its
    // serial is remembered and still names a known object.
    if (!held) {
        const uint32_t remembered = g_engine.rememberedWeapon[hand];
        if (remembered == 0 || !FindObjectBySerial(remembered)) {
            ShowBark("You must first disarm a weapon in order to arm one.");
            return;
        }
        // The item has to be picked up before it can be worn, so the order of the two messages
        // matters; disarming below likewise picks up before it drops.
        Send<8>(BuildPickUpItemMessage, remembered, uint16_t { 1 });
        Send<16>(BuildWearItemMessage, remembered, static_cast<uint8_t>(layer), player->GetSerial());
        return;
    }
    const CDynamicItem* backpack = player->GetLayer(kBackpackLayer);
    Send<8>(BuildPickUpItemMessage, held->GetSerial(), uint16_t { 1 });
    Send<16>(BuildDropItemMessage, held->GetSerial(), uint16_t { 0xFFFF }, uint16_t { 0xFFFF }, uint8_t { 0 },
        backpack ? backpack->GetSerial() : 0u);
    // Remembered under the hand it came from, so that the next use of the action for this hand
    // takes it up again.
    g_engine.rememberedWeapon[hand] = held->GetSerial();
}

void TargetCurrent()
{
    TargetModeState& target = GetTargetModeState();
    CDynamicItem* object = SelectedObject();
    if (!target.active || !object || !object->IsMobile())
        return;
    auto* mobile = static_cast<CMobile*>(object);
    // A cursor with other flags is neither harmful nor beneficial and is answered without these
    // checks.
    const bool harmful = target.flags == 1, beneficial = target.flags == 2;
    // A harmful cursor on an innocent mobile, or a beneficial one on a mobile that cannot be
    // freely helped, is cancelled instead of answered, and the selected target's gump is shown.
    if ((harmful && !mobile->IsNotInnocent()) || (beneficial && !mobile->CanBeHelpedFreely())) {
        LeaveTargetMode();
        ShowSelectedTargetGump(mobile->GetSerial());
        return;
    }
    AnswerServerTarget(mobile);
}

void ShowClilocSystemMessage(uint32_t cliloc)
{
    CWideString text;
    GetClilocString(text, cliloc);
    ShowSystemMessageW(kSystemHue, kSystemFont, text.GetBuffer() ? text.GetBuffer() : u"");
}

// Stops the running macro and empties the list and key names. Save before calling this: the saved
// image is kept, so a later SaveMacros would see the emptied list as a change and write it out.
void FreeMacros()
{
    MacroList().clear();
    for (std::string& name : MacroKeyNames())
        name.clear();
    g_engine.running = false;
    g_engine.macro = Macro {};
}

void ResetMacrosForTest()
{
    // FreeMacros leaves the saved image, the counters, the remembered weapons and the last chosen
    // mobile; the two lines after it clear those as well.
    FreeMacros();
    ForgetSavedMacroImage();
    g_engine = EngineState {};
}
