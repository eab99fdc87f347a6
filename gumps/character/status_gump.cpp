/*
 * Shows the hits, mana, stamina and other figures of mobiles in windows that are either a compact
 * bar or an expanded sheet, plus a separate bar for the current target. A bar draws from its
 * `record` into three frames: expanded, compact, and an overlay with the fills. Compact bars can
 * be snapped together into groups that move and close as one. Bars and target gumps share the
 * table `g_slots`, and the server is told to stop sending a status once neither shows the serial.
 * A party button's cast is remembered here until `AnswerPendingPartyCast` matches it with its
 * cursor.
 */
#include "gumps/character/status_gump.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/character_names.h"
#include "app/session.h"
#include "app/session_commands.h"
#include "app/utilities.h"
#include "comms/system_messages.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/gump_manager.h"
#include "gump/gump.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/property_cache.h"
#include "gump/tooltip_gump.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/target_gump.h"
#include "gumps/character/world_view_gump.h"
#include "net/message_builders.h"
#include "net/message_writer.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "platform/input_messages.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/equipment_order.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/view_state.h"
#include "render/world_object.h"
#include "world/party.h"
#include "world/spells/spell_casting.h"
#include "world/world_objects.h"
#include "world/world_store.h"
#include "world/world_view_actions.h"

namespace {

StatusRecord g_record;
// The serials whose status is being shown, 0 for a free slot. Slots below `kFirstOtherSlot` are
// for party members, the rest for other mobiles.
uint32_t g_slots[kStatusSlotCount] = {};
CTargetStatusGump* g_targetStatus = nullptr;
// Where the target bar was last dropped, kept for the next one. A negative x means no place yet.
int g_targetStatusX = -1;
int g_targetStatusY = -1;

constexpr int kBarBackgroundArt = 2053;
constexpr int kBlueBarArt = 2054;
constexpr int kGreenBarArt = 2056;
constexpr int kYellowBarArt = 2057;
constexpr int kPartyBarArt = 41;
constexpr int kPartyBackgroundArt = 40;
constexpr int kTextHue = 902;
constexpr int kAbsentHue = 972;
constexpr int kLockArts[3] = { 2435, 2437, 2092 };
constexpr int kDragThreshold = 4;
constexpr int kBuffButtonArt = 30008;
// The party spell buttons' spells, by command id.
constexpr int kPartySpells[2] = { 29, 11 };
constexpr int kPartyButtonArts[2] = { 2360, 2361 };
constexpr int kPartyButtonPressedArt = 2362;
// A mobile whose `m_flags` has this value has no known state. It also has the poison and yellow
// bits set, so code that must tell these apart tests for it before `IsPoisoned` and `IsYellow`.
constexpr uint8_t kFlagsUnknown = 255;
// Indexes into `neighbours`. The snap code uses other values for the place beside a target: 1
// right, 2 left, 4 below, 8 above.
enum Side { kLeft = 0, kRight = 1, kAbove = 2, kBelow = 3 };
// Longer than either party spell takes to bring its cursor: a cursor that comes later is not the
// cast's (it fizzled and brought none).
constexpr uint32_t kPartyCastWaitMs = 5000;

// A party spell button's cast waiting for the cursor it brings: the member's serial (0 when none
// waits), the target-mode change and cast counts when it was cast, and the time.
struct PartyCast {
    uint32_t serial = 0;
    uint32_t targetChanges = 0;
    uint32_t casts = 0;
    uint32_t time = 0;
};
// Holds one cast at a time: a new party cast overwrites one that still waits.
PartyCast g_partyCast;

CMobile* AsMobile(CDynamicItem* object)
{
    return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}

// Serial 0 matches an empty party slot; no bar has it.
bool IsPartyMember(uint32_t serial) { return serial != 0 && GetPartyMembers().Contains(serial); }

bool IsTargetShown(uint32_t serial) { return FindTargetGumpBySerial(serial) != nullptr; }

bool IsPoisoned(const CMobile* mobile)
{
    // Either source is enough: an entry in `m_statusFlags` that is set, or the bit in `m_flags`. A
    // missing entry counts as not set.
    const auto flag = mobile->m_statusFlags.find(1);
    return (flag != mobile->m_statusFlags.end() && flag->second) || (mobile->m_flags & 0x04);
}

bool IsYellow(const CMobile* mobile)
{
    const auto flag = mobile->m_statusFlags.find(2);
    return (flag != mobile->m_statusFlags.end() && flag->second) || (mobile->m_flags & 0x08);
}

// The hue of a mobile's compact art: its notoriety's, none for notoriety 3 and 4, grey when absent.
int BarArtHue(const CMobile* mobile)
{
    if (!mobile)
        return kTextHue;
    const int notoriety = mobile->GetNotoriety();
    return notoriety == 3 || notoriety == 4 ? 0 : GetNotorietyHue(mobile);
}

void DrawArtInto(GumpImage& image, int artId, int x, int y, int hue)
{
    SpanRoutine span = SpanCopyNonZero;
    if (hue != 0) {
        // The hue is shared drawing state and no argument of the draw call, so it has to be set
        // first.
        SetCurrentHue(hue);
        span = SpanHueNonZero;
    }
    DrawGumpArt(span, artId, x, y, image.View());
}

// The fill art cut at value / maximum of the width (all of it when the maximum is 0 or below the
// value), hued when a hue is given.
void DrawFraction(GumpImage& image, int x, int y, int width, int value, int maximum, int barArt, int hue)
{
    // 45 of 60 on a width of 109 gives 0.75 and 81 pixels, rounded down. A maximum of 0 gives a
    // full bar, which also avoids dividing by zero.
    const double fraction = maximum <= 0 || maximum < value ? 1.0 : static_cast<double>(value) / maximum;
    const int shown = static_cast<int>(fraction * width);
    if (shown <= 0)
        return;
    platform::SurfaceView view = image.View();
    // The art keeps its size and is cut off at the right by the clip.
    view.SetClip({ x, 0, x + shown, image.height });
    SpanRoutine span = SpanCopyNonZero;
    if (hue != 0) {
        SetCurrentHue(hue);
        span = SpanHueNonZero;
    }
    ::DrawGumpArt(span, barArt, x, y, view);
}

void DrawText(GumpImage& image, int x, int baselineY, int font, int hue, const char* text, int clipWidth = 0)
{
    // `baselineY` is the baseline, not the top of the text. A `clipWidth` of 0 leaves only the
    // image's edges as the limit.
    platform::SurfaceView view = image.View();
    platform::SurfaceRect clip { 0, 0, image.width, image.height };
    if (clipWidth > 0)
        clip.right = std::min<int>(clip.right, x + clipWidth);
    DrawAsciiText(x, baselineY, font, hue, text, view, clip);
}

int Baseline(int font, const char* sample)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, sample, w, h, baseline);
    return baseline;
}

// A value centred in `span` pixels from x, its top at y.
void DrawCentred(GumpImage& image, int x, int y, int span, const char* text)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(1, text, w, h, baseline);
    // A text 12 wide in a span of 30 from x 148 starts at 157. A text wider than the span sticks
    // out on both sides.
    DrawText(image, x + (span - w) / 2, y + baseline, 1, kTextHue, text);
}

void DrawAt(GumpImage& image, int x, int y, const char* text)
{
    DrawText(image, x, y + Baseline(1, text), 1, kTextHue, text);
}

template <typename... Args> void DrawFormat(GumpImage& image, int x, int y, const char* format, Args... args)
{
    char text[64];
    // Text beyond 63 characters is cut. The arguments go through varargs, so their types must
    // match the format.
    std::snprintf(text, sizeof text, format, args...);
    DrawAt(image, x, y, text);
}

void FreeSlotsOf(uint32_t serial)
{
    // Goes through the whole table, since a serial may stand in more than one slot.
    for (uint32_t& slot : g_slots)
        if (slot == serial)
            slot = 0;
}

// Every open bar of the serial is closed (slot reuse).
void CloseBarsOf(uint32_t serial, const CGump* keep)
{
    // Each bar deleted here runs its destructor, which undocks it and may free its slot. A null
    // `keep` spares none.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if (gump != keep && gump->IsStatusGump() && gump->ownerSerial == serial)
            delete gump;
    });
}

} // namespace

StatusRecord& GetStatusRecord() { return g_record; }
uint32_t* StatusSlots() { return g_slots; }
void ClearStatusSlots()
{
    std::fill(std::begin(g_slots), std::end(g_slots), 0u);
    // A party cast still waiting is dropped together with the slots.
    g_partyCast = {};
}

// ---- Construction --------------------------------------------------------------------------------------------------

CStatusGump::CStatusGump(CMobile* mobile, uint32_t serial, bool startCompact)
{
    debugName = "status gump";
    ownerObject = mobile;
    // The serial must be set before `TakeSlot` and `IsPlayerBar`, which both work from it. It is
    // also what finds the mobile later when the bar is opened without one.
    ownerSerial = mobile ? mobile->GetSerial() : serial;
    TakeSlot();
    if (mobile) {
        // Takes the first free link of the mobile. With none free the bar still works, only
        // unlinked.
        for (CGump*& link : mobile->m_attachedGumps)
            if (!link) {
                link = this;
                break;
            }
    }
    const ArtSize expanded = GumpArtSize(kExpandedStatusArt);
    width = (expanded.width + 7) & ~7;
    height = expanded.height;
    rowPitch = width;
    const ArtSize compact = GumpArtSize(IsPlayerBar() ? kPlayerBarArt : kOtherBarArt);
    minimisedWidth = compact.width;
    minimisedHeight = compact.height;
    // Frame 0 is the expanded sheet, 1 the compact bar and 2 the overlay that `Draw` lays over
    // either of them.
    AllocateFrame(0, width, height);
    AllocateFrame(1, minimisedWidth, minimisedHeight);
    AllocateFrame(2, width, height);

    int hx = 0, hy = 0;
    // The window is placed with the middle of its compact form under the mouse, even when it opens
    // expanded.
    GetMouseHotSpot(hx, hy);
    x = std::max(0, hx - minimisedWidth / 2);
    y = std::max(0, hy - minimisedHeight / 2);
    int desktopW = 0, desktopH = 0;
    GetGumpScreenSize(desktopW, desktopH);
    const int keepW = startCompact ? minimisedWidth : width, keepH = startCompact ? minimisedHeight : height;
    // Keeps the form it opens in on the desktop: with a desktop 800 wide and a form of 156, x 700
    // becomes 643. A desktop size of 0 skips the check.
    if (desktopW > 0 && x + keepW >= desktopW - 1)
        x = std::max(0, desktopW - keepW - 1);
    if (desktopH > 0 && y + keepH >= desktopH - 1)
        y = std::max(0, desktopH - keepH - 1);
    // The compact bar keeps the place it starts at.
    savedX = iconX = x;
    savedY = iconY = y;
    if (startCompact)
        minimised = 1;
    // Only the player's own bar has the shrink area, the stat locks and the buff button. On other
    // bars `lockButtons` stays unfilled, so code using it has to check for null.
    if (IsPlayerBar()) {
        CButtonGump* shrink = CButtonGump::CButtonGumpWithSize(
            385, 146, 408, 168, CButtonGump::kPush, 0, GumpAction(&CStatusGump::ShrinkToBar), false);
        shrink->pixelExactHit = false;
        shrink->AddToParent(this);
        const int lockY[3] = { 78, 105, 133 };
        const GumpCallback actions[3] = { GumpAction(&CStatusGump::OnStrengthLock),
            GumpAction(&CStatusGump::OnDexterityLock), GumpAction(&CStatusGump::OnIntelligenceLock) };
        for (int i = 0; i < 3; ++i) {
            auto* button
                = new CButtonGump(40, lockY[i], CButtonGump::kPush, 0, actions[i], kLockArts[0], kLockArts[0], false);
            button->AddToParent(this);
            lockButtons[i] = button;
        }
        auto* buffs = new CButtonGump(40, 49, CButtonGump::kPush, 0, GumpAction(&CStatusGump::OnBuffButton),
            kBuffButtonArt, kBuffButtonArt, false);
        buffs->AddToParent(this);
    }
    Redraw();
}

void CStatusGump::TakeSlot()
{
    const uint32_t serial = ownerSerial;
    const bool player = serial == GetSession().playerSerial;
    if (!player && !IsPartyMember(serial)) {
        // Takes the first slot that is free or already holds this serial.
        for (int i = kFirstOtherSlot; i < kStatusSlotCount; ++i)
            if (g_slots[i] == 0 || g_slots[i] == serial) {
                g_slots[i] = serial;
                return;
            }
        // Every other slot holds another mobile: the first not shown by a target gump is reused.
        for (int i = kFirstOtherSlot; i < kStatusSlotCount; ++i) {
            const uint32_t old = g_slots[i];
            // A slot whose mobile a target gump shows must stay. If that is so for all of them,
            // the bar opens without a slot.
            if (IsTargetShown(old))
                continue;
            CloseBarsOf(old, this);
            SendCloseStatusCommand(old);
            g_slots[i] = serial;
            ShowSystemMessage(
                0, 3, "You have too many non-party status bars open, reusing old status bar for new one.");
            return;
        }
        return;
    }
    // The player outside a party needs no slot and stops here. A party member first tries to move
    // up from an ordinary slot. If that fails it takes a free party slot or the one it already
    // has, and if there is none it goes without.
    if (!IsPartyMember(serial) || PromoteToPartySlot())
        return;
    for (int i = 0; i < kFirstOtherSlot; ++i)
        if (g_slots[i] == 0 || g_slots[i] == serial) {
            g_slots[i] = serial;
            return;
        }
}

bool CStatusGump::PromoteToPartySlot()
{
    if (!IsPartyMember(ownerSerial))
        return false;
    // Moves the serial from an ordinary slot to a free party slot, which makes room for another
    // mobile. The old slot is cleared only once a free one is found, so a full party range leaves
    // the table as it was.
    for (int i = kFirstOtherSlot; i < kStatusSlotCount; ++i) {
        if (g_slots[i] != ownerSerial)
            continue;
        for (int p = 0; p < kFirstOtherSlot; ++p)
            if (g_slots[p] == 0) {
                g_slots[p] = ownerSerial;
                g_slots[i] = 0;
                return true;
            }
        return false;
    }
    return false;
}

CStatusGump::~CStatusGump()
{
    // While a target gump still shows this serial, the slot and the server's updates stay;
    // `ReleaseStatusSlotOfTarget` gives them up later.
    if (!IsTargetShown(ownerSerial)) {
        SendCloseStatusCommand(ownerSerial);
        FreeSlotsOf(ownerSerial);
    }
    // The other bars of the group point at this one, so it has to leave the group before its
    // memory goes.
    Undock();
    if (g_record.dragBar == this)
        g_record.dragBar = nullptr;
}

CMobile* CStatusGump::Mobile() const
{
    // The owner may have gone, and another object may live at its address: the serial finds the
    // mobile again or not at all.
    if (CWorldObject* owner = LiveOwner(); owner && owner->IsMobile())
        return static_cast<CMobile*>(owner);
    return AsMobile(FindObjectBySerial(ownerSerial));
}

// The test for 0 keeps a bar without a serial from passing as the player's while the session has
// no player serial either.
bool CStatusGump::IsPlayerBar() const { return ownerSerial == GetSession().playerSerial && ownerSerial != 0; }

// ---- Drawing -------------------------------------------------------------------------------------------------------

void CStatusGump::Redraw(int, int, int, int)
{
    if (!visible)
        return;
    CMobile* mobile = Mobile();
    // The mobile was found again as another object: the bar links itself to the new one and asks
    // the server for its status. Storing `ownerObject` first means this happens once per object,
    // not at each redraw.
    if (mobile && ownerObject != mobile) {
        ownerObject = mobile;
        for (CGump*& link : mobile->m_attachedGumps)
            if (!link) {
                link = this;
                break;
            }
        std::array<uint8_t, 10> request {};
        if (BuildStatusRequestMessage(request, 4, ownerSerial))
            SendGameMessage(request);
    }
    const bool party = IsPartyMember(ownerSerial);
    if (party)
        compactArt = 0;
    else if (IsPlayerBar())
        compactArt = GetPlayer() && GetPlayer()->m_warMode ? kWarBarArt : kPlayerBarArt;
    else
        compactArt = kOtherBarArt;
    GumpImage* expanded = GetFrame(0);
    GumpImage* compact = GetFrame(1);
    if (!expanded || !compact)
        return;
    expanded->Clear();
    DrawArtInto(*expanded, kExpandedStatusArt, 0, 0, 0);
    if (!party) {
        compact->Clear();
        DrawArtInto(*compact, compactArt, 0, 0, IsPlayerBar() ? 0 : BarArtHue(mobile));
    }
    // Until the record has a name, only the art is shown. An open name field lets the drawing go
    // on with an empty name.
    if (record.name[0] == 0 && !renameControl)
        return;
    DrawBars();
    UpdatePartyButtons(mobile);
    DrawExpanded(*expanded);
    DrawCompactName(*compact);
}

void CStatusGump::UpdatePartyButtons(const CMobile* mobile)
{
    // The two buttons exist only while the mobile is known and in the party, so joining or leaving
    // takes effect at the next redraw.
    const bool wanted = mobile && IsPartyMember(ownerSerial);
    for (int i = 0; i < 2; ++i) {
        if (wanted && !partyButtons[i]) {
            auto* button = new CButtonGump(16, 20 + 13 * i, CButtonGump::kRepeat, 0,
                GumpAction(&CGump::DispatchButtonCommand), kPartyButtonArts[i], kPartyButtonPressedArt, true);
            // The command id is the index into `kPartySpells`, which `OnCommand` reads.
            button->SetCommand(i);
            button->AddToParent(this);
            partyButtons[i] = button;
        } else if (!wanted && partyButtons[i]) {
            // The button may already have been destroyed, so it is checked before the delete and
            // the pointer is cleared either way.
            if (IsValidGump(partyButtons[i]))
                delete partyButtons[i];
            partyButtons[i] = nullptr;
        }
    }
}

void CStatusGump::OnCommand(int command)
{
    if (command < 0 || command > 1 || !partyButtons[0] || !partyButtons[1] || !IsPartyMember(ownerSerial))
        return;
    CastSpell(kPartySpells[command], 0, false);
    // The counts are read after `CastSpell`, so whatever this cast itself adds to them isn't
    // mistaken for a later cast.
    g_partyCast = { ownerSerial, GetTargetModeState().changes, GetCastCount(), platform::GetTickCount32() };
}

void CStatusGump::OnBuffButton() { ShowBuffIconsGump(); }

void CStatusGump::DrawExpanded(GumpImage& frame)
{
    const StatusRecord& r = record;
    platform::SurfaceView view = frame.View();
    DrawAsciiTextWrapped(40, 50, 1, kTextHue, r.name, 350, view, { 0, 0, frame.width, frame.height }, 0, 0, false);
    DrawFormat(frame, 88, 87, "%u", r.strength);
    DrawFormat(frame, 88, 115, "%u", r.dexterity);
    DrawFormat(frame, 88, 143, "%u", r.intelligence);
    const unsigned pairs[3][2] = { { r.hits, r.hitsMax }, { r.stamina, r.staminaMax }, { r.mana, r.manaMax } };
    // The rows for hits, stamina and mana start at y 70, 98 and 126, each with the current value
    // above its maximum.
    for (int i = 0; i < 3; ++i) {
        // An unsigned value has at most 10 digits here, so 16 bytes are enough.
        char text[16];
        const int top = 70 + 28 * i;
        std::snprintf(text, sizeof text, "%u", pairs[i][0]);
        DrawCentred(frame, 148, top, 30, text);
        std::snprintf(text, sizeof text, "%u", pairs[i][1]);
        DrawCentred(frame, 148, top + 13, 30, text);
        DrawAt(frame, 145, top + 13, "____");
        DrawAt(frame, 147, top + 13, "___");
    }
    DrawFormat(frame, 220, 87, "%u", r.statCap);
    DrawFormat(frame, 220, 115, "%d", r.luck);
    char text[16];
    std::snprintf(text, sizeof text, "%u", r.weight);
    DrawCentred(frame, 217, 126, 34, text);
    std::snprintf(text, sizeof text, "%u", r.weightMax);
    DrawCentred(frame, 217, 139, 34, text);
    DrawAt(frame, 215, 139, "____");
    DrawAt(frame, 217, 139, "___");
    DrawFormat(frame, 280, 87, "%u-%u", r.damageMin, r.damageMax);
    DrawFormat(frame, 280, 115, "%u", r.gold);
    DrawFormat(frame, 285, 143, "%u/%u", r.followers, r.followersMax);
    // Held as signed numbers because a resistance can be below zero. A negative one starts 7
    // pixels further left, which leaves room for the minus sign.
    const int resist[5] = { r.armour, r.fire, r.cold, r.poison, r.energy };
    const int resistY[5] = { 84, 101, 116, 129, 143 };
    for (int i = 0; i < 5; ++i)
        DrawFormat(frame, resist[i] < 0 ? 348 : 355, resistY[i], "%d", resist[i]);
}

void CStatusGump::DrawCompactName(GumpImage& frame)
{
    // The name field stands where the name would be drawn.
    if (renameControl)
        return;
    const CMobile* mobile = Mobile();
    // A party bar carries its name 10 pixels higher than an ordinary one, above its three fills.
    // The player's own bar shows no name unless the player is in a party.
    if (IsPartyMember(ownerSerial)) {
        const int y = Baseline(1, "Aq") + 4;
        if (IsPlayerBar())
            DrawText(frame, 16, y, 3, 1153, "[* SELF *]");
        else
            DrawText(frame, 16, y, 3, mobile ? GetNotorietyHue(mobile) : 0, record.name);
    } else if (!IsPlayerBar()) {
        // The name is cut at 138 pixels.
        DrawText(frame, 16, Baseline(1, "Aq") + 14, 1, kTextHue, record.name, 138);
    }
}

void CStatusGump::DrawBar(
    int bx, int by, int barWidth, int /*barHeight*/, int value, int maximum, GumpImage& pixels, int barArt, int hue)
{
    const bool party = IsPartyMember(ownerSerial);
    const CMobile* mobile = Mobile();
    if (party)
        DrawArtInto(pixels, kPartyBackgroundArt, bx, by, 0);
    else
        DrawArtInto(pixels, kBarBackgroundArt, bx, by, mobile ? 0 : kAbsentHue);
    // The hue counts only for party bars, which share one fill art and differ by colour. Other
    // bars show their state by the choice of `barArt`.
    DrawFraction(pixels, bx, by, barWidth, value, maximum, barArt, party ? hue : 0);
}

void CStatusGump::DrawBars()
{
    GumpImage* overlay = GetFrame(2);
    if (!overlay)
        return;
    // The overlay is cleared before the form is checked, so an expanded window gets an empty one.
    // Its figures are part of frame 0.
    overlay->Clear();
    if (!IsCompact())
        return;
    const CMobile* mobile = Mobile();
    const StatusRecord& r = record;
    if (IsPartyMember(ownerSerial)) {
        // For a member out of reach or in an unknown state, the three bars are drawn full (1 of 1)
        // in the neutral hue, as there are no values to show.
        if (!mobile || mobile->m_flags == kFlagsUnknown) {
            DrawBar(34, 20, 109, 11, 1, 1, *overlay, kPartyBarArt, kTextHue);
            DrawBar(34, 33, 109, 11, 1, 1, *overlay, kPartyBarArt, kTextHue);
            DrawBar(34, 46, 109, 11, 1, 1, *overlay, kPartyBarArt, kTextHue);
            return;
        }
        // Poison wins over yellow when both are set, here as in `hitsArt` below.
        const int hitsHue = IsPoisoned(mobile) ? 368 : IsYellow(mobile) ? 53 : 0;
        DrawBar(34, 20, 109, 11, r.hits, r.hitsMax, *overlay, kPartyBarArt, hitsHue);
        DrawBar(34, 33, 109, 11, r.mana, r.manaMax, *overlay, kPartyBarArt, 1153);
        DrawBar(34, 46, 109, 11, r.stamina, r.staminaMax, *overlay, kPartyBarArt, 16);
        return;
    }
    const auto hitsArt = [&] {
        return mobile && IsPoisoned(mobile) ? kGreenBarArt : mobile && IsYellow(mobile) ? kYellowBarArt : kBlueBarArt;
    };
    if (IsPlayerBar()) {
        DrawBar(34, 12, 109, 11, r.hits, r.hitsMax, *overlay, hitsArt(), 0);
        DrawBar(34, 25, 109, 11, r.mana, r.manaMax, *overlay, kBlueBarArt, 0);
        DrawBar(34, 38, 109, 11, r.stamina, r.staminaMax, *overlay, kBlueBarArt, 0);
        return;
    }
    // A value of 0 out of 1 gives no fill at all, so only the background is seen.
    if (!mobile || mobile->m_flags == kFlagsUnknown)
        DrawBar(34, 38, 114, 11, 0, 1, *overlay, kBlueBarArt, 0);
    else
        DrawBar(34, 38, 109, 11, r.hits, r.hitsMax, *overlay, hitsArt(), 0);
}

void CStatusGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    // The choice of frame is made anew at each draw, so a change of form needs no extra call here.
    currentFrame = IsCompact() ? 1 : 0;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* frame = GetFrame(currentFrame))
        BlitImageOnScreen(*frame, rect.left, rect.top, clip);
    if (const GumpImage* overlay = GetFrame(2))
        BlitImageOnScreen(*overlay, rect.left, rect.top, clip);
    // Children are drawn from the last to the first, which leaves the first one on top.
    for (CGump* child = lastChild; child; child = child->prev) {
        // A child that is no longer valid can't be asked for its `prev`, so the walk ends there.
        if (!IsValidGump(child))
            return;
        // Buttons show in the form they were made for; the lock buttons belong to the expanded window.
        if (child->IsButtonGump() ? (child->MinimisedViewMarker() != 0) == IsCompact() : IsCompact())
            child->Draw(clip);
    }
}

bool CStatusGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(IsCompact() ? 1 : 0);
    if (!frame || px < 0 || py < 0 || px >= frame->width || py >= frame->height)
        return false;
    // With no mobile, or for a party member, the whole rectangle takes the mouse. Party bars get
    // no bar art, so a pixel test would leave little to click on.
    if (!Mobile() || IsPartyMember(ownerSerial))
        return true;
    return frame->At(px, py) != 0;
}

// ---- Mouse ---------------------------------------------------------------------------------------------------------

void CStatusGump::OnLeftButtonDown(int px, int py)
{
    heldLeft = 1;
    pressX = px;
    pressY = py;
    // With a target cursor up, a press on the bar picks its mobile as if it were clicked in the
    // world. The press still goes on to start a drag or a double click.
    if (GetTargetModeState().active)
        if (CMobile* mobile = Mobile())
            SelectTargetObject(mobile);
    // A docked bar brings its whole group to the front with it.
    if (groupHead)
        for (CStatusGump* bar = groupHead; bar; bar = bar->nextInGroup)
            bar->BringToFront();
    else
        BringToFront();
    // In the handlers below, `clickState` 1 is a press that may still become a double click and 2
    // is the second press of one.
    CountPress(clickState, firstPressTime);
    SetMouseCapture(this);
}

void CStatusGump::MoveGroupBy(int dx, int dy)
{
    // Each bar of the group gets the same offset, so they keep touching exactly. `JoinGroup`
    // depends on that when it compares edges.
    for (CStatusGump* bar = groupHead; bar; bar = bar->nextInGroup)
        bar->MoveBy(dx, dy, bar == this);
}

void CStatusGump::HandleCapturedMouseMove(int px, int py)
{
    // A move of 4 pixels is still a click and 5 on either axis start a drag. The second press of a
    // double click never starts one here.
    if (clickState == 1 && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold))
        dragging = 1;
    if (!heldLeft || !dragging)
        return;
    const int dx = px - pressX, dy = py - pressY;
    if (dx == 0 && dy == 0)
        return;
    // A docked bar moves its group and looks for nothing to snap to, so only a single bar can join
    // a group.
    if (groupHead) {
        MoveGroupBy(dx, dy);
        return;
    }
    MoveBy(dx, dy, true);
    // The snap is found afresh with each move, so pulling the bar away again drops it.
    snapTarget = nullptr;
    snapSide = 0;
    if (!IsCompact())
        return;
    int side = 0, nx = 0, ny = 0;
    if (CStatusGump* target = FindSnapTarget(side, nx, ny)) {
        snapTarget = target;
        snapSide = side;
        // The bar already jumps to the snapped place, but it joins only when the button is
        // released.
        MoveTo(nx, ny, false);
    }
}

CStatusGump* CStatusGump::FindSnapTarget(int& side, int& nx, int& ny)
{
    // The first bar in the list that fits wins, not the nearest one. A bar whose facing side is
    // already taken is passed over.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next) {
        if (gump == this || !gump->IsStatusGump() || !gump->visible)
            continue;
        auto* other = static_cast<CStatusGump*>(gump);
        if (!other->IsCompact())
            continue;
        const int dx = x - other->x, dy = y - other->y;
        if (std::abs(dx) > other->CompactWidth() || std::abs(dy) > other->CompactHeight())
            continue;
        // The larger distance decides the side, and a tie counts as above or below. With the other
        // bar at (200, 100), this one at (80, 104) and 150 wide, dx is -120 and dy 4. The result
        // is side 2 at (50, 100), directly to its left.
        if (std::abs(dy) < std::abs(dx)) {
            if (x < other->x) {
                if (other->neighbours[kLeft])
                    continue;
                side = 2;
                nx = other->x - CompactWidth();
            } else {
                if (other->neighbours[kRight])
                    continue;
                side = 1;
                nx = other->x + other->CompactWidth();
            }
            ny = other->y;
        } else {
            if (y < other->y) {
                if (other->neighbours[kAbove])
                    continue;
                side = 8;
                ny = other->y - CompactHeight();
            } else {
                if (other->neighbours[kBelow])
                    continue;
                side = 4;
                ny = other->y + other->CompactHeight();
            }
            nx = other->x;
        }
        return other;
    }
    return nullptr;
}

void CStatusGump::JoinGroup(CStatusGump* target, int side)
{
    // The bar must not be in a group yet: it is added at the end of the list and its own
    // `nextInGroup` is reset.
    if (!IsValidGump(target) || target == this)
        return;
    // This bar's side facing the target, and the target's side facing this bar.
    const int mine = side == 1 ? kLeft : side == 2 ? kRight : side == 4 ? kAbove : kBelow;
    const int theirs = side == 1 ? kRight : side == 2 ? kLeft : side == 4 ? kBelow : kAbove;
    // Links are set in pairs, each bar naming the other. `FindSnapTarget` reads them as taken
    // sides and `Undock` clears both ends.
    neighbours[mine] = target;
    target->neighbours[theirs] = this;
    // A target that stood alone becomes the head of a new group.
    if (!target->groupHead)
        target->groupHead = target;
    CStatusGump* head = target->groupHead;
    groupHead = head;
    CStatusGump* tail = head;
    while (tail->nextInGroup)
        tail = tail->nextInGroup;
    tail->nextInGroup = this;
    nextInGroup = nullptr;
    // Bars of the group that now touch this one on another side become its neighbours too.
    for (CStatusGump* bar = head; bar; bar = bar->nextInGroup) {
        if (bar == this || bar == target)
            continue;
        // Exact comparison works because snapping sets exact positions: a bar 150 wide at (0, 0)
        // is the left neighbour of this one at (150, 0).
        if (bar->y == y && bar->x + bar->CompactWidth() == x) {
            neighbours[kLeft] = bar;
            bar->neighbours[kRight] = this;
        } else if (bar->y == y && x + CompactWidth() == bar->x) {
            neighbours[kRight] = bar;
            bar->neighbours[kLeft] = this;
        } else if (bar->x == x && bar->y + bar->CompactHeight() == y) {
            neighbours[kAbove] = bar;
            bar->neighbours[kBelow] = this;
        } else if (bar->x == x && y + CompactHeight() == bar->y) {
            neighbours[kBelow] = bar;
            bar->neighbours[kAbove] = this;
        }
    }
}

void CStatusGump::Undock()
{
    // Clears the links the neighbours hold to this bar as well as its own, which opens those sides
    // for another bar.
    for (CStatusGump*& neighbour : neighbours) {
        if (neighbour && IsValidGump(neighbour))
            for (CStatusGump*& back : neighbour->neighbours)
                if (back == this)
                    back = nullptr;
        neighbour = nullptr;
    }
    CStatusGump* head = groupHead;
    if (!head)
        return;
    // Out of the list; when it was the head, the next bar heads the rest.
    CStatusGump* newHead = head == this ? nextInGroup : head;
    // A bar that isn't the head is cut out of the list; the head only has to hand over to
    // `newHead`.
    if (head != this) {
        for (CStatusGump* bar = head; bar; bar = bar->nextInGroup)
            if (bar->nextInGroup == this) {
                bar->nextInGroup = nextInGroup;
                break;
            }
    }
    int left = 0;
    // All remaining bars get the new head, even if they no longer touch each other. In a group A,
    // B, C, when A leaves, B heads B and C; when B leaves too, C is alone and its `groupHead`
    // becomes null.
    for (CStatusGump* bar = newHead; bar; bar = bar->nextInGroup) {
        bar->groupHead = newHead;
        ++left;
    }
    // A bar left alone is no group any more.
    if (left == 1) {
        newHead->groupHead = nullptr;
        newHead->nextInGroup = nullptr;
    }
    groupHead = nullptr;
    nextInGroup = nullptr;
}

void CStatusGump::OnLeftButtonUp(int, int)
{
    // Releasing the button with Alt held takes the bar out of its group.
    if (platform::CurrentKeyModifiers() & platform::kModAlt)
        Undock();
    // The target may have closed since the last move; `JoinGroup` checks that before it links
    // anything.
    if (snapTarget) {
        JoinGroup(snapTarget, snapSide);
        snapTarget = nullptr;
        snapSide = 0;
    }
    heldLeft = 0;
    ReleaseMouseCaptureOf(this);
    // The end of a drag clears the count, so it can't become half of a double click.
    if (dragging) {
        dragging = 0;
        clickState = 0;
        return;
    }
    if (clickState == 2) {
        // Reset before the action, so that the same pair of clicks can't trigger it twice.
        clickState = 0;
        DoubleClickAction();
    }
}

void CStatusGump::DoubleClickAction()
{
    if (!IsCompact()) {
        Undock();
        return;
    }
    if (IsPlayerBar()) {
        // An expanded window has no place in a group of compact bars, so the bar leaves before it
        // grows.
        Undock();
        Restore();
        // `Draw` lays the overlay over either form, so without this the compact fills would stay
        // on top of the sheet.
        if (GumpImage* overlay = GetFrame(2))
            overlay->Clear();
        // Comes after `Restore`, since the larger form may reach past the edge where the bar did
        // not.
        KeepOnScreen();
        return;
    }
    ActivateWorldObject(Mobile());
}

void CStatusGump::ShrinkToBar()
{
    if (IsCompact())
        return;
    Minimise();
    // The overlay is empty while the window is expanded, so the fills have to be drawn again for
    // the bar.
    Redraw();
}

void CStatusGump::OnMouseTick()
{
    // Once the double click time has passed, a button still held starts a drag without the 4 pixel
    // threshold. A press already released is just forgotten.
    if (clickState == 1 && platform::GetTickCount32() - firstPressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (heldLeft)
            dragging = 1;
    }
}

void CStatusGump::OnMouseMove(int, int)
{
    SetCursorKind(GetTargetModeState().active ? 19 : 0);
    // The bar's mobile is drawn highlighted in the world, as if the pointer were over it.
    CMobile* mobile = Mobile();
    CMapGump* view = GetWorldViewGump();
    if (!mobile || !view || view->HighlightedMobile() == mobile)
        return;
    // Both the old and the new mobile are marked for redrawing, otherwise the old one would keep
    // its highlight on screen.
    if (CWorldObject* old = view->HighlightedMobile())
        InvalidateWorldObject(old);
    view->highlightedMobile = mobile;
    HighlightedObject() = mobile;
    InvalidateWorldObject(mobile);
}

int CStatusGump::ToolTipClilocAt(int px, int py) const
{
    // A point outside the fields, and the whole compact bar, keep the window's own tooltip.
    int number = tooltipCliloc;
    if (!IsCompact()) {
        int column = -1, row = -1;
        if (px > 55 && px < 122)
            column = 0;
        else if (px > 122 && px < 186)
            column = 1;
        else if (px > 186 && px <= 256)
            column = 2;
        else if (px > 257 && px <= 330)
            column = 3;
        if (py >= 69 && py < 96)
            row = 0;
        else if (py > 96 && py <= 123)
            row = 1;
        else if (py >= 125 && py <= 151)
            row = 2;
        if (column >= 0 && row >= 0) {
            // The texts are numbered down each column, three to a column: the point (150, 130) is
            // column 1, row 2 and gives 1061151.
            number = 1061146 + column * 3 + row;
        } else if (px > 331 && px <= 382) {
            // The fifth column has five narrower rows with bounds of their own: the point (340,
            // 110) falls in the third and gives 1061160.
            const int rows[5][2] = { { 69, 89 }, { 91, 104 }, { 106, 118 }, { 120, 132 }, { 134, 151 } };
            for (int i = 0; i < 5; ++i)
                if (py >= rows[i][0] && py <= rows[i][1])
                    number = 1061158 + i;
        }
    }
    return number;
}

CWideString& CStatusGump::GetToolTipString(CWideString& out, int px, int py)
{
    const int number = ToolTipClilocAt(px, py);
    // The buffer is emptied first, so a window without a tooltip number returns no text left from
    // an earlier call.
    out.Assign(u"");
    if (number != -123 && number != -1)
        out.Assign(GetGumpArtTooltipText(number).c_str());
    return out;
}

void CStatusGump::StartRename()
{
    if (renameControl && IsValidGump(renameControl))
        return;
    CInputControl* field = CInputControl::CInputControlSized(
        13, 12, std::max(1, CompactWidth() - 32), 16, 0, 29, 1, kTextHue, true, false, false);
    field->nameCharactersOnly = true;
    // Reads at most 29 characters, so a name that fills its field without a terminator isn't read
    // past that.
    field->SetText(std::string_view(record.name, strnlen(record.name, 29)));
    field->Render();
    field->AddToParent(this);
    // Must be set before `Redraw`, which then leaves out the drawn name under the field.
    renameControl = field;
    Redraw();
}

void CStatusGump::OnEnterKey()
{
    if (!renameControl || !IsValidGump(renameControl))
        return;
    const std::string& name = renameControl->GetText();
    // A rejected name brings a message and sends nothing. Either way the field gives up the
    // keyboard, and the bar's record isn't changed here.
    if (IsCharacterNameRejected(name)) {
        ShowMessageBox("Unacceptable name.");
    } else {
        std::array<uint8_t, 35> message {};
        if (BuildRenameMessage(message, ownerSerial, name))
            SendGameMessage(message);
    }
    ReleaseKeyboardFocus();
}

void CStatusGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    if (!groupHead) {
        delete this;
        return;
    }
    // The whole group goes; each bar leaves it as it dies.
    CStatusGump* bar = groupHead;
    while (bar) {
        // The next bar is read before the delete, as the destructor resets the links. This bar is
        // itself one of those deleted, so the loop uses locals only.
        CStatusGump* next = bar->nextInGroup;
        delete bar;
        bar = next && IsValidGump(next) ? next : nullptr;
    }
}

void CStatusGump::CycleStatLock(int stat)
{
    if (stat < 0 || stat > 2)
        return;
    // Steps 0, 1, 2 and back to 0, which keeps it a valid index into `kLockArts`.
    lockStates[stat] = (lockStates[stat] + 1) % 3;
    for (int i = 0; i < 3; ++i)
        if (auto* button = static_cast<CButtonGump*>(lockButtons[i]); button && IsValidGump(button))
            button->artId = kLockArts[lockStates[i]];
    std::array<uint8_t, 7> message {};
    // The message carries the stat and its new state, and is sent only when all of it could be
    // written.
    if (BeginExtendedMessage(message, 0x1A) && AppendByte(message, static_cast<uint8_t>(stat))
        && AppendByte(message, static_cast<uint8_t>(lockStates[stat])))
        SendGameMessage(message);
}

// ---- The party spell buttons' cast ---------------------------------------------------------------------------------

void AnswerPendingPartyCast()
{
    // Taken out at once, so a cast gets a single try: if the cursor doesn't fit, the cast isn't
    // kept for the next one.
    const PartyCast cast = std::exchange(g_partyCast, PartyCast {});
    if (cast.serial == 0)
        return;
    // Only the cursor that opened first after the cast is its own: any other cursor, a cancel or
    // an answer in between changed target mode more than once, and a cursor after a later cast is
    // that cast's (the party cast fizzled).
    const TargetModeState& target = GetTargetModeState();
    // If the change count was 7 at the cast, the cursor it brings makes it 8. A cursor opened,
    // cancelled and opened again would make it 10 and is left to the player. The member must still
    // be in the party as well.
    if (!target.active || target.changes != cast.targetChanges + 1 || GetCastCount() != cast.casts
        || TickDelta(platform::GetTickCount32(), cast.time) > kPartyCastWaitMs || !IsPartyMember(cast.serial))
        return;
    if (CMobile* member = AsMobile(FindObjectBySerial(cast.serial)))
        AnswerServerTarget(member);
}

// ---- Finding and opening
// -----------------------------------------------------------------------------------------------

CStatusGump* FindStatusGumpBySerial(uint32_t serial)
{
    // Hidden bars are found too, which lets `OpenStatusGump` show one again instead of making a
    // second.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsStatusGump() && gump->ownerSerial == serial)
            return static_cast<CStatusGump*>(gump);
    return nullptr;
}

void SetStatusGumpLocks(uint32_t serial, int strength, int dexterity, int intelligence)
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    CGump* gump = object ? FindGumpForObject(object) : nullptr;
    // The gump found for the object may be of another kind, so it is checked before the cast.
    if (!gump || !gump->IsStatusGump())
        return;
    auto* bar = static_cast<CStatusGump*>(gump);
    const int locks[3] = { strength, dexterity, intelligence };
    for (int i = 0; i < 3; ++i) {
        // Limits the value to the three lock arts, so 5 becomes 2. Nothing is sent from here,
        // unlike in `CycleStatLock`.
        bar->lockStates[i] = std::clamp(locks[i], 0, 2);
        if (auto* button = static_cast<CButtonGump*>(bar->lockButtons[i]); button && IsValidGump(button))
            button->artId = kLockArts[bar->lockStates[i]];
    }
}

void TakeStatusSlotForTarget(uint32_t serial)
{
    // Serial 0 marks a free slot and can't hold one. A serial already in the table keeps its
    // place.
    if (serial == 0 || std::find(g_slots, g_slots + kStatusSlotCount, serial) != g_slots + kStatusSlotCount)
        return;
    const bool party = IsPartyMember(serial);
    const int first = party ? 0 : kFirstOtherSlot;
    const int end = party ? kFirstOtherSlot : kStatusSlotCount;
    for (int i = first; i < end; ++i)
        if (g_slots[i] == 0) {
            g_slots[i] = serial;
            return;
        }
    for (int i = first; i < end; ++i) {
        // Copied because the destructor of a closing bar may set the slot to 0.
        const uint32_t old = g_slots[i];
        if (IsTargetShown(old))
            continue;
        // A closing bar tells the server itself and frees the slot; without one the server is told here.
        CloseBarsOf(old, nullptr);
        if (g_slots[i] == old)
            SendCloseStatusCommand(old);
        g_slots[i] = serial;
        return;
    }
}

void ReleaseStatusSlotOfTarget(uint32_t serial)
{
    // A visible bar still needs the slot and gives it up in its destructor. A hidden one doesn't
    // count.
    for (CGump* gump = TopLevelGumpList(); gump; gump = gump->next)
        if (gump->IsStatusGump() && gump->ownerSerial == serial && gump->visible)
            return;
    SendCloseStatusCommand(serial);
    FreeSlotsOf(serial);
}

CStatusGump* OpenStatusGump(CMobile* mobile, bool startCompact)
{
    if (!mobile)
        return nullptr;
    if (CStatusGump* open = FindStatusGumpBySerial(mobile->GetSerial())) {
        // The mobile may have joined the party since its bar was opened. An open bar keeps its
        // form: `startCompact` counts only for a new one.
        open->PromoteToPartySlot();
        open->visible = true;
        open->BringToFront();
        open->KeepOnScreen();
        return open;
    }
    auto* bar = new CStatusGump(mobile, mobile->GetSerial(), startCompact);
    bar->AddToParent(nullptr);
    return bar;
}

// ---- The target status bar
// -------------------------------------------------------------------------------------------

CTargetStatusGump::CTargetStatusGump(uint32_t targetSerial)
{
    debugName = "target status gump";
    const ArtSize size = GumpArtSize(kOtherBarArt);
    width = (size.width + 7) & ~7;
    height = size.height;
    rowPitch = width;
    AllocateFrame(0, width, height);
    // The first bar goes to (0, 30), and so does the next one after a bar was dropped with its
    // left edge off the screen.
    if (g_targetStatusX < 0) {
        g_targetStatusX = 0;
        g_targetStatusY = 30;
    }
    x = g_targetStatusX;
    y = g_targetStatusY;
    g_targetStatus = this;
    SetTarget(targetSerial);
}

CTargetStatusGump::~CTargetStatusGump()
{
    // A newer target bar may already have registered itself, and its pointer must stay.
    if (g_targetStatus == this)
        g_targetStatus = nullptr;
}

void CTargetStatusGump::SetTarget(uint32_t newSerial)
{
    serial = newSerial;
    ownerSerial = newSerial;
    // The old target's values must not show for the new one. With a maximum of 0, `DrawFraction`
    // gives a mobile with known flags a full bar until values arrive.
    hits = hitsMax = 0;
    std::memset(name, 0, sizeof name);
    SetItemName();
    std::array<uint8_t, 10> request {};
    if (BuildStatusRequestMessage(request, 4, newSerial))
        SendGameMessage(request);
    Redraw();
}

void CTargetStatusGump::SetItemName()
{
    const CDynamicItem* object = FindObjectBySerial(serial);
    // Only items get their name here; a mobile's stays empty at this point.
    if (!object || object->IsMobile())
        return;
    if (const std::u16string title = PropertyTitlePlainText(serial); !title.empty()) {
        // The name field is 8-bit: characters beyond it become '?'.
        size_t i = 0;
        // Stops one short of the field's size, which leaves room for the terminator.
        for (; i < title.size() && i + 1 < sizeof name; ++i)
            name[i] = title[i] < 0x100 ? static_cast<char>(title[i]) : '?';
        name[i] = '\0';
        return;
    }
    // Used when the item has no title in its properties. A null buffer becomes an empty name.
    const CNarrowString text = object->GetNameWithArticle();
    std::snprintf(name, sizeof name, "%s", text.GetBuffer() ? text.GetBuffer() : "");
}

void CTargetStatusGump::Redraw()
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    frame->Clear();
    CMobile* mobile = AsMobile(FindObjectBySerial(serial));
    const CDynamicItem* object = FindObjectBySerial(serial);
    DrawArtInto(*frame, kOtherBarArt, 0, 0, object ? BarArtHue(mobile) : kTextHue);
    DrawArtInto(*frame, kBarBackgroundArt, 34, 38, mobile ? 0 : kAbsentHue);
    // The fill is drawn only for a mobile in a known state. Items and absent targets show the bare
    // background in the absent hue.
    if (mobile && mobile->m_flags != kFlagsUnknown)
        DrawFraction(*frame, 34, 38, 109, hits, hitsMax,
            IsPoisoned(mobile)     ? kGreenBarArt
                : IsYellow(mobile) ? kYellowBarArt
                                   : kBlueBarArt,
            0);
    DrawText(*frame, 16, Baseline(1, "Ap") + 14, 1, kTextHue, name, 138);
}

void CTargetStatusGump::OnLeftButtonDown(int px, int py)
{
    heldLeft = 1;
    pressX = px;
    pressY = py;
    if (GetTargetModeState().active)
        if (CDynamicItem* object = FindObjectBySerial(serial))
            SelectTargetObject(object);
    BringToFront();
    CountPress(clickState, firstPressTime);
    SetMouseCapture(this);
}

void CTargetStatusGump::HandleCapturedMouseMove(int px, int py)
{
    if (!heldLeft)
        return;
    if (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold || clickState == 0) {
        // Clearing the count marks the drag as begun: later moves of any length pass the test
        // above, and the release is no double click.
        clickState = 0;
        MoveBy(px - pressX, py - pressY, true);
    }
}

void CTargetStatusGump::OnLeftButtonUp(int, int)
{
    heldLeft = 0;
    // The place is stored when the button is released, so closing the bar needn't save it.
    g_targetStatusX = x;
    g_targetStatusY = y;
    ReleaseMouseCaptureOf(this);
    if (clickState == 2) {
        clickState = 0;
        if (CDynamicItem* object = FindObjectBySerial(serial))
            ActivateWorldObject(object);
    }
}

void CTargetStatusGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

CTargetStatusGump* GetTargetStatusGump() { return g_targetStatus; }
