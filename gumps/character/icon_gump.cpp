/*
 * Draws and runs small desktop icons that cast a spell, use a skill or arm a weapon ability on a
 * double click. The base class counts presses and follows the drag, and its release handler calls
 * the virtual Activate once a second press has been counted. Each kind draws its face into frame
 * 0, which the shared Draw copies to the screen. The functions at the end walk the top-level gumps
 * to find or redraw open icons.
 */
#include "gumps/character/icon_gump.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/skill_names.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "render/unicode_fonts.h"
#include "world/object_updates.h"
#include "world/spells/spell_casting.h"
#include "world/spells/spell_catalogue.h"
#include "world/spells/weapon_abilities.h"

namespace {

constexpr int kMarkedHue = 33;
constexpr int kSkillIconSizeArt = 2241;
constexpr int kSkillIconFrameArt = 9400;
constexpr int kSkillIconFont = 1;
constexpr uint16_t kSkillIconTextColour = 0x7FFF;
constexpr uint8_t kUseSkillCommand = 0x24;

// Draws a gump art into frame 0 of the icon (made at the icon's size), hued or plain.
void DrawIconFace(CIconGump& icon, int artId, bool hued)
{
    GumpImage* frame = icon.AllocateFrame(0, icon.width, icon.height);
    if (!frame)
        return;
    SpanRoutine span = SpanCopyNonZero;
    if (hued) {
        SetCurrentHue(kMarkedHue - 1);
        span = SpanHueNonZero;
    }
    DrawGumpArt(span, artId, 0, 0, frame->View());
}

void SizeToArt(CIconGump& icon, int artId)
{
    const ArtSize size = GumpArtSize(artId);
    icon.width = size.width;
    icon.height = size.height;
    icon.rowPitch = size.width;
}

// Runs step on the top-level gumps for which the kind predicate is true. The cast to Icon is
// unchecked, so a caller must pair the predicate with the class it stands for.
template <typename Icon, typename Step> void ForEachTopLevel(bool (CGump::*kind)() const, Step step)
{
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [&](CGump* gump) {
        if ((gump->*kind)())
            step(static_cast<Icon*>(gump));
    });
}

} // namespace

// ---- CIconGump ------------------------------------------------------------------------------------------------

CIconGump::CIconGump(int px, int py)
{
    debugName = "icon gump";
    artId = -1;
    x = savedX = iconX = px;
    y = savedY = iconY = py;
}

CIconGump::~CIconGump() { ReleaseMouseCaptureOf(this); }

void CIconGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    // Most icons have one face; the mahjong pieces keep a frame per face and switch between them.
    const GumpImage* frame = GetFrame(currentFrame);
    if (!frame)
        return;
    const GumpRect rect = ScreenRect();
    GumpRect area;
    if (IntersectRects({ rect.left, rect.top, rect.left + frame->width, rect.top + frame->height }, clip, area))
        BlitImageOnScreen(*frame, rect.left, rect.top, area);
}

bool CIconGump::ContainsPoint(int px, int py) { return !noHit && px >= 0 && py >= 0 && px < width && py < height; }

void CIconGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    BringToFront();
    buttonDown = 1;
    CountPress(clickState, pressTime);
}

void CIconGump::OnLeftButtonUp(int, int)
{
    buttonDown = 0;
    bool activate = false;
    // OnMouseTick sets dragged once a held press outlasts the double-click time, so this release
    // only ends the drag.
    if (dragged) {
        dragged = 0;
        clickState = 0;
    } else if (clickState == 2) {
        clickState = 0;
        activate = true;
    }
    ReleaseMouseCaptureOf(this);
    // Last: what the icon does may close windows, this one among them.
    if (activate)
        Activate();
}

void CIconGump::OnRightButtonUp(int, int)
{
    // The icon deletes itself, so a caller must not touch it after this returns.
    ReleaseMouseCaptureOf(this);
    delete this;
}

void CIconGump::HandleCapturedMouseMove(int px, int py)
{
    // The coordinates are relative to the icon. A press at (10, 10) with the pointer now at (14,
    // 9) moves it by (4, -1), which puts the press point back under the pointer.
    if (buttonDown && (px != pressX || py != pressY))
        MoveBy(px - pressX, py - pressY, true);
}

void CIconGump::OnMouseTick()
{
    // The unsigned difference stays right when the tick counter wraps: a press at 0xFFFFFFF0 seen
    // at 0x10 is 32 ms old.
    if (clickState != 1 || platform::GetTickCount32() - pressTime <= platform::GetDoubleClickTime())
        return;
    clickState = 0;
    if (buttonDown)
        dragged = 1;
}

void CIconGump::Activate() { }

void CIconGump::TakeOverDrag()
{
    // With clickState and dragged both 0, the release that ends this drag neither activates the
    // icon nor counts as a first press.
    buttonDown = 1;
    clickState = 0;
    dragged = 0;
    pressX = width / 2;
    pressY = height / 2;
    SetMouseCapture(this);
}

// ---- CSpellIconGump -------------------------------------------------------------------------------------------

CSpellIconGump::CSpellIconGump(int px, int py, int spell)
    : CIconGump(px, py)
    , spellId(spell)
{
    debugName = "spellicon gump";
    // Sizing comes before Render, which allocates the frame from the icon's width and height.
    SizeToArt(*this, GetSpellIconGumpArt(spellId));
    if (const int cliloc = GetSpellNameCliloc(spellId))
        tooltipCliloc = cliloc;
    Render();
}

CSpellIconGump::~CSpellIconGump() = default;

void CSpellIconGump::Activate() { CastSpell(spellId, 0, true); }

void CSpellIconGump::Render() { DrawIconFace(*this, GetSpellIconGumpArt(spellId), LookupSpellFlag(spellId) != 0); }

// ---- CSkillIconGump -------------------------------------------------------------------------------------------

CSkillIconGump::CSkillIconGump(int px, int py, int skill)
    : CIconGump(px, py)
    , skillId(skill)
{
    debugName = "skillicon gump";
    const ArtSize size = GumpArtSize(kSkillIconSizeArt);
    width = size.width * 2;
    height = size.height * 2;
    rowPitch = width;
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame)
        return;
    // The frame art is drawn before the id is checked, so an unknown skill leaves an icon without
    // a name.
    DrawGumpArtFrame(kSkillIconFrameArt, frame->View(), true);
    const SkillNameTable& skills = GetSkillNames();
    if (!IsValidSkillIconId(skillId))
        return;
    std::u16string name;
    // The array size ends the loop for a name that fills it without a terminator. Going through
    // unsigned char keeps a byte such as 0xE9 as U+00E9, where a signed char would give U+FFE9.
    for (const char* c = skills.names[skillId]; c < skills.names[skillId] + sizeof skills.names[skillId] && *c; ++c)
        name.push_back(static_cast<unsigned char>(*c));
    UnicodeTextStateScope keep;
    SelectUnicodeFont(kSkillIconFont);
    // The max calls keep right and bottom from falling below left and top: at width 3 the right
    // edge is 2, not -1.
    const GumpRect inside { 2, 4, std::max(2, width - 4), std::max(4, height - 6) };
    DrawWrappedUnicodeText(frame->View(), width - 4, name, 2, 4, kSkillIconTextColour, inside, true);
}

CSkillIconGump::~CSkillIconGump() = default;

void CSkillIconGump::Activate()
{
    // Skill 21 sends the text "21 0".
    const std::string text = std::to_string(skillId) + " 0";
    std::array<uint8_t, 32> message {};
    if (BuildTextCommandMessage(message, kUseSkillCommand, text))
        SendGameMessage(message);
    // Recorded even when no message could be built.
    LastUsedSkill() = skillId;
}

// ---- CAbilityIconGump -----------------------------------------------------------------------------------------

CAbilityIconGump::CAbilityIconGump(int px, int py, int abilitySlot)
    : CIconGump(px, py)
    , slot(abilitySlot)
{
    debugName = "abilityicon gump";
    // Ability 1's icon sets the size whichever slot this is, and Refresh draws later abilities
    // into that size without changing it.
    SizeToArt(*this, GetWeaponAbilityIcon(1));
    Refresh();
}

CAbilityIconGump::~CAbilityIconGump() = default;

void CAbilityIconGump::Activate() { SetActiveAbility(slot == 1 ? GetPrimaryAbility() : GetSecondaryAbility()); }

void CAbilityIconGump::Refresh()
{
    const int ability = slot == 1 ? GetPrimaryAbility() : GetSecondaryAbility();
    artId = -1;
    if (const int cliloc = GetWeaponAbilityCliloc(ability))
        tooltipCliloc = cliloc;
    DrawIconFace(*this, GetWeaponAbilityIcon(ability), ability == GetActiveAbility());
}

// ---- Lookups --------------------------------------------------------------------------------------------------

bool IsValidSpellIconId(int spellId) { return IsSpellInCatalogue(spellId); }

// Both limits matter because skillId indexes the names array: a table count above kMaxSkills is
// cut to kMaxSkills.
bool IsValidSkillIconId(int skillId) { return skillId >= 0 && skillId < std::min(GetSkillNames().count, kMaxSkills); }

bool IsValidAbilityIconSlot(int slot) { return slot == 1 || slot == 2; }

void RenderSpellIconGumps(int spellId)
{
    ForEachTopLevel<CSpellIconGump>(&CGump::IsSpellIconGump, [spellId](CSpellIconGump* icon) {
        if (icon->spellId == spellId)
            icon->Render();
    });
}

void RefreshAbilityIconGumps()
{
    ForEachTopLevel<CAbilityIconGump>(&CGump::IsAbilityIconGump, [](CAbilityIconGump* icon) { icon->Refresh(); });
}

CSpellIconGump* FindSpellIconGump(int spellId)
{
    CSpellIconGump* found = nullptr;
    ForEachTopLevel<CSpellIconGump>(&CGump::IsSpellIconGump, [&](CSpellIconGump* icon) {
        // The walk does not stop at a match, so the test on found keeps the first one met rather
        // than the last.
        if (!found && icon->spellId == spellId)
            found = icon;
    });
    return found;
}

CAbilityIconGump* FindAbilityIconGump(int slot)
{
    CAbilityIconGump* found = nullptr;
    ForEachTopLevel<CAbilityIconGump>(&CGump::IsAbilityIconGump, [&](CAbilityIconGump* icon) {
        if (!found && icon->slot == slot)
            found = icon;
    });
    return found;
}
