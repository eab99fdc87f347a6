/*
 * Edits a macro as a stack of rows, each an action field followed by a text field, a choice field
 * or nothing, as the action demands. Activating an action or choice field opens a list box linked
 * to it; the pick lands in the field and comes back through the row's OnChildChanged. The row
 * rebuilds its argument if the action changed, or has itself removed, and passes the news to the
 * list gump, which keeps an empty row at the end while there is room and informs its own parent.
 * The fields themselves hold a row's data, and the order of rows is nothing but their y positions.
 */
#include "gump/macro_editor.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/skill_names.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/list_box.h"
#include "gump/macros.h"
#include "gump/mouse_input.h"
#include "gump/unicode_input_control.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "world/spells/spell_catalogue.h"

namespace {

constexpr int kActionFieldArt = 2445;
constexpr int kArgumentFieldArt = 2446;
constexpr int kListArt = 2485;
constexpr int kUpArt = 2435;
constexpr int kUpHoverArt = 2436;
constexpr int kDownArt = 2437;
constexpr int kDownHoverArt = 2438;
constexpr int kFieldFont = 1;
constexpr int kFieldHue = 902;
constexpr int kActionFieldLimit = 16;
constexpr int kChoiceFieldLimit = 40;
constexpr int kTextFieldLimit = 80;
// A longer list scrolls in a box of this many rows.
constexpr int kListRows = 12;
// In pixels; the pointer has to move further than this on either axis before a press becomes a
// drag.
constexpr int kDragThreshold = 4;

// The windows Minimize and Maximize offer: those that can be minimised.
constexpr int kMinimisableWindows[] = { kMacroWindowConfiguration, kMacroWindowPaperdoll, kMacroWindowStatus,
    kMacroWindowJournal, kMacroWindowSkills, kMacroWindowMageSpellbook, kMacroWindowChat, kMacroWindowBackpack,
    kMacroWindowNecroSpellbook, kMacroWindowPaladinSpellbook, kMacroWindowCombatBook, kMacroWindowBushidoSpellbook,
    kMacroWindowNinjitsuSpellbook, kMacroWindowSpellWeavingSpellbook };

std::string SkillNameText(int skill)
{
    const SkillNameTable& names = GetSkillNames();
    if (skill < 0 || skill >= kMaxSkills)
        return {};
    // strnlen bounds the read to the array, so a name that fills it without a terminator is still
    // handled.
    return std::string(names.names[skill], strnlen(names.names[skill], sizeof names.names[skill]));
}

bool IsUsableSkill(int skill)
{
    // The range test comes first because it guards the table read. Only bit 0 of the entry
    // decides.
    return skill >= 0 && skill < std::min(GetSkillNames().count, kMaxSkills) && (GetSkillNames().usable[skill] & 1);
}

// The first usable skill at or after the given one, -1 when there is none.
int UsableSkillFrom(int skill)
{
    for (int s = std::max(skill, 0); s < std::min(GetSkillNames().count, kMaxSkills); ++s)
        if (IsUsableSkill(s))
            return s;
    return -1;
}

bool TakesText(int action)
{
    // kMacroCommand takes text whatever argument kind it reports; RebuildArgumentFields tests this
    // before TakesChoice, so text wins.
    return GetMacroArgumentKind(action) == MacroArgumentKind::kText || action == kMacroCommand;
}

bool TakesChoice(int action)
{
    const MacroArgumentKind kind = GetMacroArgumentKind(action);
    return kind != MacroArgumentKind::kNone && kind != MacroArgumentKind::kText;
}

// The label a choice shows for a value.
std::string ChoiceLabel(int action, int value)
{
    switch (GetMacroArgumentKind(action)) {
    case MacroArgumentKind::kDirection:
        return GetMacroDirectionLabel(value);
    case MacroArgumentKind::kWindow:
        return GetMacroWindowName(value);
    case MacroArgumentKind::kSkill:
        return SkillNameText(value);
    case MacroArgumentKind::kSpell:
        return std::string(GetSpellName(value));
    case MacroArgumentKind::kHand:
        return GetMacroHandLabel(value);
    case MacroArgumentKind::kVirtue:
        return GetMacroVirtueName(value);
    case MacroArgumentKind::kTargetKind:
        return GetMacroTargetKindName(value);
    default:
        return {};
    }
}

} // namespace

// ---- CMacroCmdGump --------------------------------------------------------------------------------------------

CMacroCmdGump::CMacroCmdGump(int px, int py, int w, int h, int action, int argument, const std::u16string* text)
    : CGump(px, py, nullptr, nullptr, 1, w, h)
{
    debugName = "macro cmd gump";
    AllocateFrame(0, w, h);
    actionField = new CInputControl(
        4, 4, kActionFieldArt, 0, CInputControl::kFixedText, kActionFieldLimit, kFieldFont, kFieldHue, false, true, 0);
    const char* name = GetMacroActionName(action);
    // The value has to be set before RebuildArgumentFields runs, which reads the action back
    // through Action().
    actionField->SetValue(static_cast<uint32_t>(action));
    actionField->SetText(name ? name : "");
    actionField->Render();
    actionField->AddToParent(this);
    RebuildArgumentFields();
    // Comes after the rebuild, which creates the field to fill and clears unknownWords.
    ShowArgument(argument, text);
}

int CMacroCmdGump::Action() const { return actionField ? static_cast<int>(actionField->GetValue()) : 0; }

// A row without a choice field reports 0, which is also a real choice for some actions, such as
// the first direction.
int CMacroCmdGump::Argument() const { return choiceField ? static_cast<int>(choiceField->GetValue()) : 0; }

std::u16string CMacroCmdGump::Text() const
{
    if (textField)
        return textField->GetText();
    // An argument this install does not know stays as it was read until another is chosen.
    return choiceField && Argument() == kMacroUnknownArgument ? unknownWords : std::u16string();
}

void CMacroCmdGump::RebuildArgumentFields()
{
    // An argument means nothing under another action, so the old field and any unknown words are
    // dropped rather than converted.
    if (choiceField)
        delete choiceField;
    if (textField)
        delete textField;
    // Argument, Text and ShowArgument tell the row's form by which pointer is set, so at most one
    // may be non-null and neither may dangle.
    choiceField = nullptr;
    textField = nullptr;
    unknownWords.clear();
    const int action = Action();
    const int fx = actionField->x + actionField->width + 4, fy = 4;
    if (TakesText(action)) {
        textField = new CUnicodeInputControl(
            fx, fy, kArgumentFieldArt, 0, CInputControl::kText, kTextFieldLimit, kFieldFont, kFieldHue, true, false, 0);
        textField->AddToParent(this);
        return;
    }
    if (!TakesChoice(action))
        return;
    choiceField = new CInputControl(fx, fy, kArgumentFieldArt, 0, CInputControl::kFixedText, kChoiceFieldLimit,
        kFieldFont, kFieldHue, false, true, 0);
    // Hand, virtue and target kind keep this 0 and an empty label. Their lists start at 1, so the
    // field looks blank until something is picked.
    int value = 0;
    std::string label;
    switch (GetMacroArgumentKind(action)) {
    case MacroArgumentKind::kDirection:
        label = GetMacroDirectionLabel(0);
        break;
    case MacroArgumentKind::kWindow:
        label = GetMacroWindowName(kMacroWindowConfiguration);
        break;
    case MacroArgumentKind::kSkill:
        // With no usable skill at all, the value falls back to 0 under an empty label.
        value = std::max(UsableSkillFrom(0), 0);
        label = UsableSkillFrom(0) >= 0 ? SkillNameText(value) : std::string();
        break;
    case MacroArgumentKind::kSpell:
        value = 1;
        label = std::string(GetSpellName(1));
        break;
    default:
        break;
    }
    choiceField->SetValue(static_cast<uint32_t>(value));
    choiceField->SetText(label);
    choiceField->Render();
    choiceField->AddToParent(this);
}

void CMacroCmdGump::ShowArgument(int argument, const std::u16string* text)
{
    const int action = Action();
    if (textField) {
        // Without a text the field keeps what it has, but it still needs rendering.
        if (text)
            textField->SetText(*text);
        textField->RenderText();
        return;
    }
    if (!choiceField)
        return;
    // The field shows the words narrowed to 8 bits, with '?' for characters above 0xFF, while
    // unknownWords keeps them whole for Text() to return. The marker value is what makes Text() do
    // so.
    if (argument == kMacroUnknownArgument && text) {
        unknownWords = *text;
        std::string label;
        for (char16_t c : unknownWords)
            label.push_back(c < 0x100 ? static_cast<char>(c) : '?');
        choiceField->SetValue(static_cast<uint32_t>(argument));
        choiceField->SetText(label);
        choiceField->Render();
        return;
    }
    int value = argument;
    if (GetMacroArgumentKind(action) == MacroArgumentKind::kSkill) {
        // An unusable skill slides to the next usable one: if 5 and 6 are unusable and 7 is
        // usable, 5 shows as 7. When none follows, the default set by RebuildArgumentFields stays.
        value = UsableSkillFrom(argument);
        if (value < 0)
            return;
    }
    choiceField->SetValue(static_cast<uint32_t>(value));
    choiceField->SetText(ChoiceLabel(action, value));
    choiceField->Render();
}

bool CMacroCmdGump::ContainsPoint(int px, int py)
{
    return visible && !noHit && px >= 0 && py >= 0 && px < width && py < height;
}

void CMacroCmdGump::OnLeftButtonDown(int, int)
{
    pressed = true;
    if (parent && IsValidGump(parent))
        parent->BringToFront();
}

void CMacroCmdGump::OnChildActivated(CGump* child)
{
    // The test for a missing choiceField stops a null child from matching it and being used as a
    // field.
    if (child != actionField && (child != choiceField || !choiceField))
        return;
    auto* field = static_cast<CInputControl*>(child);
    int sx = 0, sy = 0;
    // The list has no parent, so its position must be in screen coordinates. It opens just under
    // the field and two pixels to its left.
    field->LocalToScreen(sx, sy);
    auto* list = new CListBoxControl(sx - 2, sy + field->height + 1, kListArt, kFieldFont, kFieldHue, 0);
    const auto add = [list](int value, std::string_view text) { list->AddItem(value, text); };
    const int action = Action();
    if (child == actionField) {
        // Action 0 is not offered. An action without a name is listed by its number so that it can
        // still be picked.
        for (int a = 1; a < kMacroActionCount; ++a) {
            char missing[32];
            std::snprintf(missing, sizeof missing, "%d missing name", a);
            const char* name = GetMacroActionName(a);
            add(a, name && *name ? name : missing);
        }
        // Picking this removes the row, see OnChildChanged.
        add(kNoneChoice, "(NONE)");
    } else {
        switch (GetMacroArgumentKind(action)) {
        case MacroArgumentKind::kDirection:
            for (int d = 0; d < 8; ++d)
                add(d, GetMacroDirectionLabel(d));
            break;
        case MacroArgumentKind::kWindow:
            if (action == kMacroMinimize || action == kMacroMaximize) {
                for (int w : kMinimisableWindows)
                    add(w, GetMacroWindowName(w));
            } else {
                for (int w = 0; w < kMacroWindowCount; ++w)
                    add(w, GetMacroWindowName(w));
            }
            break;
        case MacroArgumentKind::kSkill: {
            const SkillNameTable& names = GetSkillNames();
            // The order table sets the sequence in the list; the id stored is the skill number,
            // not the place in that sequence.
            for (int i = 0; i < std::min(names.count, kMaxSkills); ++i)
                if (IsUsableSkill(names.order[i]))
                    add(names.order[i], SkillNameText(names.order[i]));
            break;
        }
        case MacroArgumentKind::kSpell:
            for (int i = 0; i < GetSpellCount(); ++i) {
                // The field holds the spell's id, which is also what ChoiceLabel looks names up
                // by, so the index must not be stored.
                const int id = GetSpellIdByIndex(i);
                add(id, GetSpellName(id));
            }
            break;
        case MacroArgumentKind::kHand:
            add(1, GetMacroHandLabel(1));
            add(2, GetMacroHandLabel(2));
            break;
        case MacroArgumentKind::kVirtue:
            for (int v = 1; v <= 3; ++v)
                add(v, GetMacroVirtueName(v));
            break;
        case MacroArgumentKind::kTargetKind:
            for (int k = 1; k <= 5; ++k)
                add(k, GetMacroTargetKindName(k));
            break;
        default:
            break;
        }
    }
    if (list->itemCount > kListRows) {
        // A long list scrolls in a box of a few rows instead of running off the screen.
        list->visibleRows = kListRows;
        list->scrolling = true;
        // The box was made with 0 visible rows, so AddItem grew it for each item. The height is
        // set afresh to the two end arts plus 12 * 14 = 168 pixels.
        list->height
            = GumpArtSize(kListArt).height + GumpArtSize(kListArt + 4).height + kListRows * CListBoxControl::kRowHeight;
    }
    // Two pixels of overhang on each side of the field make the 4; a list widened by long texts
    // keeps its own width.
    list->width = std::max(list->width, field->width + 4);
    list->rowPitch = list->width;
    list->linkedInput = field;
    list->AddToParent(nullptr);
    list->visible = true;
    list->BringToFront();
    // The capture sends the coming moves and the release to the list, even when the pointer is
    // outside it.
    SetMouseCapture(list);
    // Sets the hover at once, so a release without any move acts on what is under the pointer now.
    int hx = 0, hy = 0;
    GetMouseHotSpot(hx, hy);
    list->ScreenToLocal(hx, hy);
    list->HandleCapturedMouseMove(hx, hy);
}

void CMacroCmdGump::OnChildChanged(CGump* child)
{
    // Fetched before anything can delete this row. The cast relies on a row having no other kind
    // of parent than a CMacroListGump.
    auto* list = parent && IsValidGump(parent) ? static_cast<CMacroListGump*>(parent) : nullptr;
    if (child == actionField) {
        if (Action() == kNoneChoice) {
            // The row goes; nothing of it may be touched after RemoveRow.
            if (list) {
                list->RemoveRow(this);
                // A null child means that a row went: no empty row is added for it, but the list's
                // parent still hears of the change.
                list->OnChildChanged(nullptr);
            }
            return;
        }
        // Only a new action needs new fields; a changed choice goes straight on to the list.
        RebuildArgumentFields();
    }
    if (list)
        list->OnChildChanged(this);
}

// ---- CMacroListGump -------------------------------------------------------------------------------------------

CMacroListGump::CMacroListGump(int px, int py, int w, int h, int art, int value)
    : CGump(px, py, nullptr, nullptr, 2, w, h)
    , callerValue(value)
{
    debugName = "macro list gump";
    artId = art;
    AllocateFrame(0, w, h);
    upButton = new CButtonGump(
        w - 8, 4, CButtonGump::kPush, 0, GumpAction(&CMacroListGump::ScrollUp), kUpArt, kUpArt, false);
    upButton->hoverArt = kUpHoverArt;
    // Both arrows start hidden: AddRow shows the lower one at the second row, and scrolling shows
    // the upper one.
    upButton->visible = false;
    upButton->AddToParent(this);
    downButton = new CButtonGump(
        w - 8, h - 14, CButtonGump::kPush, 0, GumpAction(&CMacroListGump::ScrollDown), kDownArt, kDownArt, false);
    downButton->hoverArt = kDownHoverArt;
    downButton->visible = false;
    downButton->AddToParent(this);
}

std::vector<CMacroCmdGump*> CMacroListGump::Rows() const
{
    std::vector<CMacroCmdGump*> rows;
    // The scroll buttons are children too, so rows are filtered out by type. Sorting by y gives
    // the macro's order whatever the order of the children, and includes rows scrolled out of
    // view. The result is a copy, so a caller may delete rows while walking it.
    for (CGump* child = firstChild; child; child = child->next)
        if (IsValidGump(child) && child->IsMacroCmdGump())
            rows.push_back(static_cast<CMacroCmdGump*>(child));
    std::sort(rows.begin(), rows.end(), [](const CGump* a, const CGump* b) { return a->y < b->y; });
    return rows;
}

CMacroCmdGump* CMacroListGump::LowestRow() const
{
    const std::vector<CMacroCmdGump*> rows = Rows();
    return rows.empty() ? nullptr : rows.back();
}

// A row is shown whole or not at all. A hidden one also takes no presses, since its ContainsPoint
// tests visible.
void CMacroListGump::ShowWhenFitting(CGump* row) { row->visible = row->y >= 8 && row->y + kRowStep <= height; }

CMacroCmdGump* CMacroListGump::AddRow(int action, int argument, const std::u16string* text, int startY)
{
    const CMacroCmdGump* lowest = LowestRow();
    // startY counts only for an empty list; otherwise the row goes one step below the lowest, even
    // when that is out of view.
    const int rowY = lowest ? lowest->y + kRowStep : startY;
    auto* row = new CMacroCmdGump(10, rowY, CMacroCmdGump::kWidth, CMacroCmdGump::kHeight, action, argument, text);
    ShowWhenFitting(row);
    row->AddToParent(this);
    if (Rows().size() == 2)
        downButton->visible = true;
    return row;
}

void CMacroListGump::RemoveRow(CMacroCmdGump* row)
{
    // Takes a pointer that may not be a row of this list and then does nothing. Otherwise the row
    // is deleted, so the caller must not use it again.
    const std::vector<CMacroCmdGump*> rows = Rows();
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        return;
    // These are read before the rows shift and the row is deleted, as neither can be told
    // afterwards.
    const bool wasLowest = rows.back() == row;
    const bool wasFull = rows.size() >= kMaxRows;
    const int removedY = row->y;
    for (CMacroCmdGump* other : rows) {
        if (other->y > removedY) {
            other->y -= kRowStep;
            ShowWhenFitting(other);
        }
    }
    delete row;
    const CMacroCmdGump* last = LowestRow();
    // Keeps an empty row at the end. Removing the lowest row always calls for a new one. A full
    // list may end in a real action for want of room, so removing any row makes space for the
    // empty one.
    if (wasLowest || (wasFull && last && last->Action() != kMacroNull))
        AddRow(kMacroNull, 0, nullptr, kFirstRowY);
}

void CMacroListGump::Clear()
{
    // No empty row is put back here; the next AddRow starts the stack at the y it is given.
    for (CMacroCmdGump* row : Rows())
        delete row;
    upButton->visible = false;
    downButton->visible = false;
}

void CMacroListGump::ScrollUp()
{
    const std::vector<CMacroCmdGump*> rows = Rows();
    // Rows above the top edge have a negative y. One step brings one of them back, so the upper
    // arrow goes when only one was left.
    const int above
        = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const CGump* r) { return r->y < 0; }));
    if (above == 0)
        return;
    for (CMacroCmdGump* row : rows) {
        row->y += kRowStep;
        ShowWhenFitting(row);
    }
    if (above == 1)
        upButton->visible = false;
    downButton->visible = true;
}

void CMacroListGump::ScrollDown()
{
    const std::vector<CMacroCmdGump*> rows = Rows();
    // The top row on view counts as well, so at least one row stays below the edge. If 3 rows
    // count and each step takes one off, the first press leaves 2, the second leaves 1 and hides
    // the arrow, and a third would do nothing.
    const int below
        = static_cast<int>(std::count_if(rows.begin(), rows.end(), [](const CGump* r) { return r->y > 0; }));
    if (below < 2)
        return;
    for (CMacroCmdGump* row : rows) {
        row->y -= kRowStep;
        ShowWhenFitting(row);
    }
    if (below == 2)
        downButton->visible = false;
    upButton->visible = true;
}

bool CMacroListGump::ContainsPoint(int px, int py) { return !noHit && px >= 0 && py >= 0 && px < width && py < height; }

void CMacroListGump::OnLeftButtonDown(int px, int py)
{
    // Kept as the anchor that HandleCapturedMouseMove measures the drag from.
    pressX = px;
    pressY = py;
    pressedFlag = true;
    if (parent && IsValidGump(parent))
        parent->BringToFront();
    CountPress(clickState, pressTime);
}

void CMacroListGump::HandleCapturedMouseMove(int px, int py)
{
    if (!pressedFlag)
        return;
    // A press at x 50 is still a click at 54 and becomes a drag at 55. Once started, the drag goes
    // on even if the pointer returns.
    if (!dragging && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold))
        dragging = true;
    // The coordinates are relative to this gump, which moves along with its parent, so the
    // distance from the press point is only the step still to be made and the anchor stays as it
    // is.
    if (dragging && parent && IsValidGump(parent))
        parent->MoveBy(px - pressX, py - pressY, true);
}

void CMacroListGump::OnMouseTick()
{
    // A press held past the double-click time becomes a drag without any movement; if the button
    // is already up, only the click count is reset.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (pressedFlag)
            dragging = true;
    }
}

void CMacroListGump::OnLeftButtonUp(int, int)
{
    pressedFlag = false;
    dragging = false;
    // A finished double click starts the count afresh. A count of 1 stays, so that a second press
    // can still complete the pair.
    if (clickState == 2)
        clickState = 0;
    ReleaseMouseCaptureOf(this);
}

void CMacroListGump::OnChildChanged(CGump* child)
{
    // A change in the lowest row means the empty row has been used, so another follows, unless
    // that would exceed kMaxRows.
    if (child && child == LowestRow() && Rows().size() <= kMaxRows - 1)
        AddRow(kMacroNull, 0, nullptr, kFirstRowY);
    if (parent && IsValidGump(parent))
        parent->OnChildChanged(this);
}
