/*
 * Shows the skill list as a scrolling, resizable window and lets the player group, drag, lock and
 * use skills. Rows() flattens the shared skill groups into headers and skills; RedrawList paints
 * from topRow down and creates the row buttons, while RowAt walks the same geometry to turn a
 * press into a row. Presses become clicks or drags through clickState, shared by the button, move
 * and tick handlers. Group edits go to the set from GetSkillGroups and are followed by
 * SaveSkillGroups. Two globals track the player's window and another's, the second with its own
 * copy of the values.
 */
#include "gumps/character/skill_gump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comms/system_messages.h"
#include "data/skill_names.h"
#include "gump/control_drawing.h"
#include "gump/desktop_layout.h"
#include "gump/gump_manager.h"
#include "gump/input_control.h"
#include "gump/message_box.h"
#include "gump/mouse_input.h"
#include "gump/text_entry.h"
#include "gump/thumb_gump.h"
#include "gump/toggle_control.h"
#include "gumps/character/icon_gump.h"
#include "gumps/character/resize_gump.h"
#include "gumps/character/skill_groups.h"
#include "net/message_builders.h"
#include "net/send_game_message.h"
#include "net/version_config_messages.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/spans.h"
#include "world/object_updates.h"

namespace {

constexpr int kWindowArt = 8000;
constexpr int kFallbackArt = 2080;
constexpr int kFallbackWidth = 345;
constexpr int kMinimumHeight = 300;
constexpr int kResizeMinimumHeight = 220;
constexpr int kMinimiseArt = 2093;
constexpr int kResizeArt = 2094;
constexpr int kResizeHoverArt = 2095;
constexpr int kMinimisedArt = 2105;
constexpr int kScrollUpArt = 2084;
constexpr int kScrollDownArt = 2085;
constexpr int kThumbArt = 2088;
constexpr int kExpandedArt = 2086;
constexpr int kCollapsedArt = 2087;
constexpr int kTopOrnamentArt = 2100;
constexpr int kBottomOrnamentArt = 2102;
constexpr int kRuleArt = 2091;
constexpr int kHeaderRuleArt = 2101;
constexpr int kUseArt = 2103;
constexpr int kUseHoverArt = 2104;
constexpr int kNewGroupArt = 2445;
constexpr int kShowRealArt = 2360;
constexpr int kShowCapsArt = 2361;
constexpr int kLockArts[3] = { 2436, 2438, 2092 };
constexpr int kHeaderFont = 6;
constexpr int kSkillFont = 9;
constexpr int kTotalFont = 3;
constexpr int kSkillHue = 648;
constexpr int kTotalHue = 101;
constexpr int kToggleHue = 902;
constexpr int kRowHeight = 17;
// Pixels the pointer must exceed on either axis: from a press at x 100, 104 is still a click and
// 105 starts a drag.
constexpr int kDragThreshold = 4;
constexpr int kIconDistance = 20;

CSkillGump* g_skillGump = nullptr;
CSkillGump* g_otherSkillGump = nullptr;
bool g_skillGumpPending = false;

int ArtHeight(int art) { return GumpArtSize(art).height; }
int MakeEven(int value) { return (value + 1) & ~1; }

int SkillCount() { return std::clamp(GetSkillNames().count, 0, kSkillCount); }

std::string SkillName(int skill)
{
    const SkillNameTable& names = GetSkillNames();
    if (skill < 0 || skill >= kMaxSkills)
        return {};
    // The length is bounded by the array, so a name that fills it without an ending zero is still
    // read correctly.
    return std::string(names.names[skill], strnlen(names.names[skill], sizeof names.names[skill]));
}

// Bit 0 of the table's byte decides whether a skill gets a use button and can be dragged out as an
// icon.
bool IsUsable(int skill) { return skill >= 0 && skill < kMaxSkills && (GetSkillNames().usable[skill] & 1) != 0; }

int TextWidth(int font, std::string_view text)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, text, w, h, baseline);
    return w;
}

int Baseline(int font, std::string_view text)
{
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(font, text, w, h, baseline);
    return baseline;
}

// Skill values are whole tenths: 705 gives "70.5" and 40 gives "4.0".
std::string Tenths(int value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d.%d", value / 10, value % 10);
    return text;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------------------

CSkillGump::CSkillGump(int px, int py)
    : CGump(px, py, nullptr, nullptr, 2, 0, kMinimumHeight)
{
    LoadSkillNames();
    debugName = "skill gump";
    PendingRestore pending;
    const bool restored = TakePendingRestore(kDesktopSkills, 0, pending);
    if (restored) {
        // A saved position replaces the one the caller gave; size and the minimised state wait
        // until the end, when the child controls exist.
        x = savedX = iconX = pending.x;
        y = savedY = iconY = pending.y;
    }
    rowCount = GetSkillGroups().count;

    const ArtSize art = GumpArtSize(kWindowArt);
    if (art.width > 0 && art.height > 0) {
        artId = kWindowArt;
        width = art.width;
    } else {
        artId = kFallbackArt;
        width = kFallbackWidth;
    }
    rowPitch = width;
    minimumWidth = maximumWidth = width;
    const ArtSize icon = GumpArtSize(kMinimisedArt);
    minimisedWidth = icon.width;
    minimisedHeight = icon.height;
    // Frame 1 holds the small icon of the minimised window, frame 0 the full list; Draw and
    // ContainsPoint pick between them.
    if (GumpImage* frame = AllocateFrame(1, icon.width, icon.height); frame && icon.width > 0 && icon.height > 0)
        ::DrawGumpArt(SpanCopyNonZero, kMinimisedArt, 0, 0, frame->View());
    AllocateFrame(0, width, height);
    const int h = ArtHeight(kResizeArt);
    // The same formula stands in Resize; both must agree with the controls placed at height - h -
    // 66 and below. With an art 12 high, a height of 300 gives 218.
    listBottom = height - h - 70;

    (new CButtonGump(170, 0, CButtonGump::kPush, 0, &CGump::Minimise, kMinimiseArt, kMinimiseArt, false))
        ->AddToParent(this);
    (new CButtonGump(
         290, 56, CButtonGump::kRepeat, 0, GumpAction(&CSkillGump::ScrollUp), kScrollUpArt, kScrollUpArt, false))
        ->AddToParent(this);
    auto* newGroup = new CTextButtonGump(
        56, height - 59, CButtonGump::kPush, 0, GumpAction(&CSkillGump::OnNewGroup), kNewGroupArt, kNewGroupArt, false);
    newGroup->hoverArt = kNewGroupArt;
    newGroup->labelColour = 7;
    newGroup->SetLabel(u"New Group");
    newGroup->AddToParent(this);
    (new CButtonGump(290, height - h - 66, CButtonGump::kRepeat, 0, GumpAction(&CSkillGump::ScrollDown), kScrollDownArt,
         kScrollDownArt, false))
        ->AddToParent(this);
    auto* resize = new CButtonGump(170, height - h - 3, CButtonGump::kPush, 0, GumpAction(&CSkillGump::OnResizeButton),
        kResizeArt, kResizeArt, false);
    resize->hoverArt = kResizeHoverArt;
    resize->AddToParent(this);
    thumb = new CThumbGump(width - 50, 72, true, height - h - 70, this, kThumbArt);
    thumb->AddToParent(this);
    showRealToggle = new CToggleControl(
        width - 150, height - 60, kShowRealArt, kShowCapsArt, 1, kToggleHue, "- Show Real", false, 0, 0);
    showRealToggle->AddToParent(this);
    showCapsToggle = new CToggleControl(
        width - 150, height - 48, kShowRealArt, kShowCapsArt, 1, kToggleHue, "- Show Caps", false, 0, 0);
    showCapsToggle->AddToParent(this);

    // Draws first at the default size, since Resize moves existing children by the size difference
    // and so needs them all in place.
    RedrawList(-1);
    if (restored) {
        if (pending.width > 0 && pending.height > 0)
            Resize(pending.width, pending.height, 0);
        if (pending.minimised)
            Minimise();
    }
}

CSkillGump::~CSkillGump()
{
    // EndRename stores the typed name and saves by itself, so closing the window in the middle of
    // a rename keeps the text.
    if (renaming)
        EndRename();
    else
        SaveSkillGroups();
    if (g_skillGump == this)
        g_skillGump = nullptr;
    if (g_otherSkillGump == this)
        g_otherSkillGump = nullptr;
}

// ---- Values ---------------------------------------------------------------------------------------------------

void CSkillGump::SetOwnCopy()
{
    // From here on values and locks come from ownValues, all zero until SetSkillValues fills them
    // in. The list is not redrawn here; the next RedrawList shows the change.
    ownCopy = 1;
    ownValues.fill(SkillEntry { 0, 0, 0, 0 });
}

void CSkillGump::SetSkillValues(int skill, const SkillEntry& entry)
{
    if (skill >= 0 && skill < kSkillCount)
        ownValues[static_cast<size_t>(skill)] = entry;
}

int CSkillGump::SkillValue(int skill) const
{
    // The index is not checked, so callers must pass 0 to kSkillCount - 1. Caps win over real
    // values, and with neither flag set the plain value is given.
    const SkillEntry& e = ownCopy ? ownValues[static_cast<size_t>(skill)] : GetSkillTable()[static_cast<size_t>(skill)];
    return showCaps ? e.cap : showReal ? e.baseValue : e.value;
}

int CSkillGump::LockOf(int skill) const
{
    return ownCopy ? ownValues[static_cast<size_t>(skill)].lock : GetSkillTable()[static_cast<size_t>(skill)].lock;
}

// ---- Rows -----------------------------------------------------------------------------------------------------

std::vector<CSkillGump::Row> CSkillGump::Rows() const
{
    // With group 0 open and holding skills 4 and 7, and group 1 closed, the result is header 0,
    // skill 4, skill 7, header 1. The list is built afresh on each call to fit the current groups,
    // so indexes into it must not be kept across a change.
    const SkillGroups& groups = GetSkillGroups();
    const SkillNameTable& names = GetSkillNames();
    std::vector<Row> rows;
    for (int g = 0; g < groups.count; ++g) {
        rows.push_back({ true, g });
        if (!IsExpanded(g))
            continue;
        for (int i = 0; i < SkillCount(); ++i) {
            const int skill = names.order[i];
            // Skills beyond the value arrays are left out, which is what lets SkillValue index
            // without an upper check.
            if (skill >= kSkillCount)
                continue;
            // A dragged skill is listed under the group it hovers over, so the list previews the
            // drop while the shared groups stay untouched.
            const int group
                = skill == draggedSkill && dropGroup >= 0 ? dropGroup : groups.groupOf[static_cast<size_t>(skill)];
            if (group == g)
                rows.push_back({ false, skill });
        }
    }
    return rows;
}

// Falls back to 0 when the top row is no longer listed, as after its group was closed.
int CSkillGump::TopRowIndex() const
{
    const std::vector<Row> rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), topRow);
    return at == rows.end() ? 0 : static_cast<int>(at - rows.begin());
}

void CSkillGump::SetTopRow(int index)
{
    const std::vector<Row> rows = Rows();
    if (rows.empty())
        return;
    // The row itself is kept, not its index, so the view stays on it when rows above appear or
    // vanish.
    topRow = rows[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(rows.size()) - 1))];
}

// Walks the rows with the same start, step and stop test as RedrawList; change one and the other
// must follow, or presses hit the wrong row. With the first row at y 100, rows start at 100, 117
// and 134, so y 120 is in the second.
bool CSkillGump::RowAt(int px, int py, Row& row, int& rowTop) const
{
    if (px < listLeft + 2 || px > listRight - 2 || py < listTop + 2 || py > listBottom - 2)
        return false;
    const std::vector<Row> rows = Rows();
    int top = listTop + 2;
    for (size_t i = static_cast<size_t>(TopRowIndex()); i < rows.size() && top + 15 <= listBottom - 2;
         ++i, top += kRowHeight) {
        if (py < top || py >= top + kRowHeight)
            continue;
        const Row& r = rows[i];
        int right = 0;
        // The hit area ends with the measured text, so a press beyond it counts as empty space.
        if (r.header) {
            right = listLeft + 52 + TextWidth(kHeaderFont, GetSkillGroups().names[static_cast<size_t>(r.id)]);
        } else {
            char text[120];
            std::snprintf(text, sizeof text, "%s - %d%%", SkillName(r.id).c_str(), SkillValue(r.id));
            right = listLeft + 22 + ((GetSkillNames().usable[r.id] & 2) ? 30 : 0) + TextWidth(kSkillFont, text);
        }
        const int left = r.header ? listLeft + 2 : listLeft + 22;
        if (px < left || px >= right)
            return false;
        row = r;
        rowTop = top;
        return true;
    }
    return false;
}

// ---- Drawing --------------------------------------------------------------------------------------------------

void CSkillGump::RedrawList(int)
{
    GumpImage* frame = AllocateFrame(0, width, height);
    if (!frame || width <= 0 || height <= 0)
        return;
    const platform::SurfaceView image = frame->View();
    const int h1 = ArtHeight(kMinimiseArt);
    const int h = ArtHeight(kResizeArt);
    DrawVerticalGumpArtStrip(artId, 2, image, h1 - 1, h);
    ::DrawGumpArt(SpanCopyNonZero, kTopOrnamentArt, 150, h1 + 10, image);
    ::DrawGumpArt(SpanCopyNonZero, kBottomOrnamentArt, 30, height - h - 56, image);
    ::DrawGumpArt(SpanCopyNonZero, kRuleArt, 65, h1 + 36, image);
    ::DrawGumpArt(SpanCopyNonZero, kRuleArt, 65, height - h - 70, image);

    const SkillGroups& groups = GetSkillGroups();
    const uint16_t highlight = MakeColor16(169, 152, 99);
    const int b = Baseline(kSkillFont, "Aq");
    const GumpRect whole { 0, 0, width, height };
    const std::vector<Row> rows = Rows();
    std::vector<std::pair<Row, int>> visible;
    int top = listTop + 2;
    for (size_t i = static_cast<size_t>(TopRowIndex()); i < rows.size() && top + 15 <= listBottom - 2;
         ++i, top += kRowHeight) {
        const Row& r = rows[i];
        visible.emplace_back(r, top);
        if (r.header) {
            const std::string& name = groups.names[static_cast<size_t>(r.id)];
            const int nameWidth = MakeEven(TextWidth(kHeaderFont, name));
            // An open group shows the dragged skill's own row instead, so just a closed one needs
            // its header lit as the target.
            const bool dropTarget = draggedSkill >= 0 && dropGroup == r.id && !IsExpanded(r.id);
            if (r.id == selectedGroup || dropTarget) {
                const int right = renaming && r.id == renamedGroup ? listRight - 2 : listLeft + 14 + nameWidth;
                FillImageRect(listLeft + 14, top, right - 1, top + kRowHeight - 2, highlight, image);
            }
            if (CountSkillsInGroup(groups, r.id, SkillCount()) > 0)
                ::DrawGumpArt(SpanCopyNonZero, IsExpanded(r.id) ? kExpandedArt : kCollapsedArt, listLeft, top, image);
            DrawAsciiText(listLeft + 16, top + b, kHeaderFont, 0, name, image, whole);
            const ArtSize rule = GumpArtSize(kHeaderRuleArt);
            const GumpRect ruleClip { 0, 0, listRight - 12, height };
            // The rule is repeated from the name to the right edge and clipped there; the width
            // test keeps a missing art from looping for ever.
            if (rule.width > 0)
                for (int rx = listLeft + 20 + nameWidth; rx < listRight - 12; rx += rule.width)
                    DrawGumpArtClipped(SpanCopyNonZero, kHeaderRuleArt, ruleClip, rx, top + 4, frame->pixels.data(),
                        frame->width, frame->height);
        } else {
            if (r.id == draggedSkill)
                FillImageRect(listLeft + 22, top, MakeEven(width - 50) - 1, top + kRowHeight - 2, highlight, image);
            const GumpRect nameClip { 0, 0, width - 90, height };
            DrawAsciiTextEllipsis(listLeft + 22, top + b, kSkillFont, kSkillHue, SkillName(r.id), image, nameClip);
            const std::string value = Tenths(SkillValue(r.id));
            DrawAsciiText(
                width - 74 - TextWidth(kSkillFont, value), top + b, kSkillFont, kSkillHue, value, image, whole);
        }
    }
    RebuildRowControls(visible);

    // Adds all skills, also those in closed groups. The caps switch does not change the sum, which
    // stays one of values, or of base values for real values and for a window with its own copy.
    int total = 0;
    for (int skill = 0; skill < kSkillCount; ++skill) {
        const SkillEntry& e
            = ownCopy ? ownValues[static_cast<size_t>(skill)] : GetSkillTable()[static_cast<size_t>(skill)];
        total += ownCopy || showReal ? e.baseValue : e.value;
    }
    DrawAsciiText(width - 100, height - 72, kTotalFont, kTotalHue, Tenths(total), image, whole);
}

// Called from RedrawList with the rows it drew and their tops. The old controls are deleted first,
// so code running in a row button must not touch that button after anything that redraws the list.
void CSkillGump::RebuildRowControls(const std::vector<std::pair<Row, int>>& visible)
{
    for (CGump* control : rowControls)
        if (IsValidGump(control))
            delete control;
    rowControls.clear();
    for (const auto& [row, top] : visible) {
        if (row.header)
            continue;
        auto* lock = new CSkillLockButton(listRight + 24, top, row.id, LockOf(row.id), ownCopy != 0);
        lock->AddToParent(this);
        rowControls.push_back(lock);
        if (IsUsable(row.id)) {
            auto* use = new CButtonGump(listLeft + 8, top + 1, CButtonGump::kPush, 0,
                GumpAction(&CSkillGump::OnUseSkillButton), kUseArt, kUseArt, false);
            use->hoverArt = kUseHoverArt;
            use->SetCommand(row.id);
            use->AddToParent(this);
            rowControls.push_back(use);
        }
    }
}

void CSkillGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    if (!minimised) {
        currentFrame = 0;
        CGump::Draw(clip);
        return;
    }
    currentFrame = 1;
    const GumpRect rect = ScreenRect();
    if (const GumpImage* icon = GetFrame(1); icon && icon->width > 0)
        BlitImageOnScreen(*icon, rect.left, rect.top, clip);
    for (CGump* child = lastChild; child; child = child->prev) {
        if (!IsValidGump(child))
            return;
        if (child->IsButtonGump() && child->MinimisedViewMarker() == 1)
            child->Draw(clip);
    }
}

bool CSkillGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(minimised ? 1 : 0);
    // A non-zero pixel of the current frame counts as a hit; over a hole in it, a visible child
    // can still claim the point, asked in its own coordinates.
    if (frame && frame->At(px, py) != 0)
        return true;
    for (CGump* child = firstChild; child; child = child->next) {
        if (!IsValidGump(child))
            break;
        if (minimised && !(child->IsButtonGump() && child->MinimisedViewMarker() == 1))
            continue;
        if (child->visible && child->ContainsPoint(px - child->x, py - child->y))
            return true;
    }
    return false;
}

void CSkillGump::UpdateThumb()
{
    // The range is the last index, not the count: 20 rows give 19, and no rows give 0.
    if (thumb)
        thumb->SetPosition(TopRowIndex(), std::max(static_cast<int>(Rows().size()) - 1, 0));
}

// Needed instead of a bare RedrawList when rows were added, removed or scrolled, as it also puts
// the thumb in step.
void CSkillGump::Rebuild()
{
    rowCount = static_cast<int>(Rows().size());
    RedrawList(-1);
    UpdateThumb();
}

// ---- Scrolling ------------------------------------------------------------------------------------------------

void CSkillGump::ScrollUp()
{
    // The input box sits at a fixed place over its header and would be left behind by the scroll.
    if (renaming)
        EndRename();
    const int index = TopRowIndex();
    if (index > 0) {
        SetTopRow(index - 1);
        Rebuild();
    }
}

void CSkillGump::ScrollDown()
{
    if (renaming)
        EndRename();
    const int index = TopRowIndex();
    if (index + 1 < static_cast<int>(Rows().size())) {
        SetTopRow(index + 1);
        Rebuild();
    }
}

void CSkillGump::OnMouseWheel(int, int, int notches)
{
    if (notches > 0)
        ScrollUp();
    else if (notches < 0)
        ScrollDown();
}

void CSkillGump::OnThumbMoved(int position, int range, CGump*)
{
    if (renaming)
        EndRename();
    const int rows = static_cast<int>(Rows().size());
    // With 20 rows and range 19, position 10 gives 200 / 19 = 10; position 19 gives 20, which
    // SetTopRow cuts back to 19. RedrawList is called rather than Rebuild, so the thumb is not
    // moved from where it was put.
    SetTopRow(range > 0 ? position * rows / range : 0);
    RedrawList(-1);
}

// ---- Groups ---------------------------------------------------------------------------------------------------

void CSkillGump::ClearSelection() { selectedGroup = -1; }

void CSkillGump::OnNewGroup()
{
    if (renaming)
        EndRename();
    SkillGroups& groups = GetSkillGroups();
    const int added = AddSkillGroup(groups, "New Group");
    if (added < 0) {
        ShowMessageBox("Too many skill groups.");
        return;
    }
    expanded[static_cast<size_t>(added)] = 0;
    topRow = { true, added };
    Rebuild();
    SaveSkillGroups();
}

void CSkillGump::StartRename(int group, int headerTop)
{
    if (renameInput && IsValidGump(renameInput))
        delete renameInput;
    int w = 0, h = 0, baseline = 0;
    MeasureAsciiText(kHeaderFont, "Aq", w, h, baseline);
    renameInput = CInputControl::CInputControlSized(listLeft + 13, headerTop - 8, listRight - listLeft, h + 4,
        CInputControl::kText, kSkillGroupNameLimit, kHeaderFont, 0, true, false, false);
    renameInput->SetText(GetSkillGroups().names[static_cast<size_t>(group)]);
    renameInput->caret = static_cast<int>(renameInput->GetText().size());
    renameInput->Render();
    renameInput->AddToParent(this);
    renaming = true;
    renamedGroup = group;
    SetKeyboardFocus(renameInput);
    RedrawList(-1);
}

void CSkillGump::EndRename()
{
    if (!renaming)
        return;
    // State is cleared before the box is deleted, so a second call made in between returns at
    // once.
    renaming = false;
    CInputControl* input = renameInput;
    renameInput = nullptr;
    if (input && IsValidGump(input)) {
        // An emptied box keeps the old name, because RenameSkillGroup refuses an empty one.
        RenameSkillGroup(GetSkillGroups(), renamedGroup, input->GetText());
        delete input;
    }
    renamedGroup = -1;
    ClearSelection();
    RedrawList(-1);
    SaveSkillGroups();
}

void CSkillGump::OnEnterKey() { EndRename(); }

void CSkillGump::OnKey(int code)
{
    if (code != text_keys::kDelete || selectedGroup < 0)
        return;
    // Group 0 takes in the skills of deleted groups, so it must stay.
    if (selectedGroup == 0) {
        ShowMessageBox("Cannot delete this group.");
        return;
    }
    // Copied because EndRename clears selectedGroup.
    const int group = selectedGroup;
    if (renaming)
        EndRename();
    // The expanded flags move down with the groups.
    for (int g = group; g + 1 < 12; ++g)
        expanded[static_cast<size_t>(g)] = expanded[static_cast<size_t>(g) + 1];
    expanded[11] = 0;
    const int moved = DeleteSkillGroup(GetSkillGroups(), group);
    // With group 3 deleted, a top header 5 becomes 4, the same group under its new number, and a
    // top header 3 becomes 2, the group before it.
    if (topRow.header && topRow.id >= group)
        topRow = { true, std::max(topRow.id - 1, 0) };
    ClearSelection();
    Rebuild();
    if (thumb)
        OnThumbMoved(thumb->Position(), thumb->Range(), thumb);
    SaveSkillGroups();
    if (moved > 0)
        ShowSystemMessage(0, 3, "Skills moved to Miscellaneous.");
}

// ---- The mouse ------------------------------------------------------------------------------------------------

void CSkillGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    buttonDown = true;
    pressX = pointerX = px;
    pressY = pointerY = py;
    CountPress(clickState, pressTime);
    // Reset on each press, so a drag begun on empty space moves the window and does not pick up
    // the skill of an earlier press.
    pressedHeader = pressedSkill = false;
    Row row;
    int top = 0;
    if (RowAt(px, py, row, top)) {
        pressedRow = row;
        pressedRowTop = top;
        pressedHeader = row.header;
        pressedSkill = !row.header;
    }
    // A header acts at once, without waiting for a second press.
    if (pressedHeader)
        clickState = 0;
}

// A release after a drag ends the drag. Otherwise 2 in clickState means a double click, 0 a click
// that acts at once, and 1 is left alone: OnMouseTick turns it into a single click when no second
// press came in time.
void CSkillGump::OnLeftButtonUp(int, int)
{
    buttonDown = false;
    if (dragging) {
        dragging = false;
        clickState = 0;
        if (draggedSkill >= 0)
            DropDraggedSkill();
    } else if (clickState == 2) {
        clickState = 0;
        OnDoubleClick();
    } else if (clickState == 0) {
        OnSingleClick(pressX, pressY);
    }
    ReleaseMouseCaptureOf(this);
}

void CSkillGump::DropDraggedSkill()
{
    const int skill = draggedSkill;
    const int group = dropGroup;
    // Cleared before Rows() is called below, so the preview is off and the skill is listed in its
    // old group, where the row after it can be found.
    draggedSkill = -1;
    dropGroup = -2;
    SkillGroups& groups = GetSkillGroups();
    const int oldGroup = groups.groupOf[static_cast<size_t>(skill)];
    if (group >= 0 && group != oldGroup) {
        if (!topRow.header && topRow.id == skill) {
            // The top row moves on to the next skill of the old group, else the next group's header.
            const std::vector<Row> before = Rows();
            const auto at = std::find(before.begin(), before.end(), topRow);
            Row next { true, std::min(oldGroup + 1, groups.count - 1) };
            if (at != before.end() && at + 1 != before.end() && !(at + 1)->header)
                next = *(at + 1);
            topRow = next;
        }
        // Must come after the new top row was chosen, which relies on the skill still being in its
        // old group.
        MoveSkillToGroup(groups, skill, group);
        SaveSkillGroups();
    }
    Rebuild();
}

void CSkillGump::OnSingleClick(int px, int py)
{
    Row row;
    int top = 0;
    if (!RowAt(px, py, row, top) || !row.header) {
        if (renaming)
            EndRename();
        ClearSelection();
        RedrawList(-1);
        return;
    }
    const int group = row.id;
    // The first 20 pixels are the arrow's and open or close the group; the rest of the header
    // selects it.
    if (px < listLeft + 20) {
        if (renaming)
            EndRename();
        ClearSelection();
        expanded[static_cast<size_t>(group)] = IsExpanded(group) ? 0 : 1;
        Rebuild();
        return;
    }
    if (renaming)
        EndRename();
    // A click on a header already selected starts its rename. If a rename was just ended above,
    // the selection is gone and the click merely selects again.
    if (selectedGroup == group) {
        StartRename(group, top);
        return;
    }
    selectedGroup = group;
    // Focus is taken so that the Delete key reaches OnKey.
    SetKeyboardFocus(this);
    RedrawList(-1);
}

void CSkillGump::OnDoubleClick()
{
    if (minimised)
        Restore();
}

void CSkillGump::OnMouseTick()
{
    // The first press stayed unresolved for longer than the double-click time: if the button is
    // still down it becomes a drag, otherwise a single click at the place of the press.
    if (clickState == 1 && platform::GetTickCount32() - pressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (buttonDown)
            StartDrag(pointerX, pointerY);
        else
            OnSingleClick(pressX, pressY);
    }
    if (draggedSkill >= 0 && dragging) {
        if (pointerY < listTop)
            ScrollUp();
        else if (pointerY > listBottom)
            ScrollDown();
    }
}

void CSkillGump::StartDrag(int, int)
{
    if (dragging)
        return;
    dragging = true;
    clickState = 0;
    if (renaming)
        EndRename();
    ClearSelection();
    if (pressedSkill) {
        draggedSkill = pressedRow.id;
        dropGroup = GetSkillGroups().groupOf[static_cast<size_t>(draggedSkill)];
        RedrawList(-1);
    }
}

void CSkillGump::HandleCapturedMouseMove(int px, int py)
{
    pointerX = px;
    pointerY = py;
    if (!buttonDown)
        return;
    if (!dragging && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold))
        StartDrag(px, py);
    if (!dragging)
        return;
    if (draggedSkill < 0) {
        // The pointer is given relative to the window, which follows it, so the distance from the
        // press point is just the step still to make.
        MoveBy(px - pressX, py - pressY, true);
        return;
    }
    // Sideways only: more than 20 pixels past the left or right edge. Skills without a use button
    // stay in the window.
    if (IsUsable(draggedSkill) && (px < -kIconDistance || px > width + kIconDistance)) {
        // Out of the window: the skill becomes an icon that the pointer carries on.
        const int skill = draggedSkill;
        // The window's drag ends here without a drop, so the skill stays in its group; the icon
        // takes the drag over.
        draggedSkill = -1;
        dropGroup = -2;
        dragging = false;
        buttonDown = false;
        int sx = px, sy = py;
        LocalToScreen(sx, sy);
        auto* icon = new CSkillIconGump(0, 0, skill);
        icon->x = icon->savedX = icon->iconX = sx - icon->width / 2;
        icon->y = icon->savedY = icon->iconY = sy - icon->height / 2;
        icon->AddToParent(nullptr);
        icon->BringToFront();
        icon->TakeOverDrag();
        RedrawList(-1);
        return;
    }
    UpdateDropGroup(px, py);
}

void CSkillGump::UpdateDropGroup(int px, int py)
{
    Row row;
    int top = 0;
    int group = GetSkillGroups().groupOf[static_cast<size_t>(draggedSkill)];
    // Over a header it is that group, over another skill that skill's group. Over its own
    // previewed row the current target is kept, or the list would flicker between the two groups.
    // Anywhere else it is the skill's own group, and letting go there moves nothing.
    if (RowAt(px, py, row, top))
        group = row.header
            ? row.id
            : (row.id == draggedSkill ? dropGroup : GetSkillGroups().groupOf[static_cast<size_t>(row.id)]);
    if (group != dropGroup) {
        dropGroup = group;
        RedrawList(-1);
    }
}

void CSkillGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

// ---- Controls -------------------------------------------------------------------------------------------------

void CSkillGump::OnChildChanged(CGump* child)
{
    if (child == showRealToggle || child == showCapsToggle) {
        CToggleControl* other = child == showRealToggle ? showCapsToggle : showRealToggle;
        if (static_cast<CToggleControl*>(child)->IsOn() && other->IsOn()) {
            other->SetOn(false);
            other->Redraw();
        }
        showReal = showRealToggle->IsOn() ? 1 : 0;
        showCaps = showCapsToggle->IsOn() ? 1 : 0;
        RedrawList(-1);
    }
}

void CSkillGump::OnUseSkillButton()
{
    // Skill 12 is sent as the text "12 0".
    const int skill = commandId;
    std::array<uint8_t, 32> message {};
    if (BuildTextCommandMessage(message, 0x24, std::to_string(skill) + " 0"))
        SendGameMessage(message);
    LastUsedSkill() = skill;
}

void CSkillGump::OnResizeButton()
{
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    // The same width as both limits allows a change of height alone. At y 100 on a screen 768 high
    // the largest height is 768 - 100 - 20 = 648.
    OpenResizeGump(this, width, kResizeMinimumHeight, width, screenH - y - 20);
}

void CSkillGump::Resize(int newWidth, int newHeight, int)
{
    // The clamped width is rounded up to a multiple of 8, so the fallback width of 345 becomes
    // 352.
    newWidth = (std::clamp(newWidth, minimumWidth, maximumWidth) + 7) & ~7;
    newHeight = std::max(newHeight, kMinimumHeight);
    // Taken before width and height are overwritten, since the children move by the difference.
    const int dw = newWidth - width, dh = newHeight - height;
    MoveChildrenForResize(*this, thumb, dw, dh);
    width = newWidth;
    height = newHeight;
    rowPitch = width;
    AllocateFrame(0, width, height);
    listBottom = height - ArtHeight(kResizeArt) - 70;
    Rebuild();
}

// ---- The lock button ------------------------------------------------------------------------------------------

CSkillLockButton::CSkillLockButton(int px, int py, int skill, int lock, bool unchanged)
    : skillId(skill)
    , sendUnchanged(unchanged)
{
    debugName = "skill lock button";
    x = savedX = iconX = px;
    y = savedY = iconY = py;
    // With unchanged set, the lock belongs to another's list and is kept in the button; otherwise
    // it is written to the shared table, where Lock() reads it back each time.
    if (unchanged)
        listLock = static_cast<uint8_t>(lock);
    else if (skill >= 0 && skill < kSkillCount)
        GetSkillTable()[static_cast<size_t>(skill)].lock = static_cast<uint8_t>(lock);
    const ArtSize size = GumpArtSize(kLockArts[0]);
    width = size.width;
    height = size.height;
    rowPitch = width;
    RefreshArt();
}

uint8_t CSkillLockButton::Lock() const
{
    if (sendUnchanged)
        return listLock;
    if (skillId >= 0 && skillId < kSkillCount)
        return GetSkillTable()[static_cast<size_t>(skillId)].lock;
    return 0;
}

void CSkillLockButton::RefreshArt()
{
    const int art = kLockArts[std::clamp<int>(Lock(), 0, 2)];
    normalArt = pressedArt = hoverArt = art;
}

void CSkillLockButton::Draw(const GumpRect& clip)
{
    RefreshArt();
    CSimpleButton::Draw(clip);
}

void CSkillLockButton::OnLeftButtonUp(int, int)
{
    pressed = false;
    if (skillId < 0 || skillId >= kSkillCount) {
        ReleaseMouseCaptureOf(this);
        return;
    }
    if (!sendUnchanged) {
        uint8_t& lock = GetSkillTable()[static_cast<size_t>(skillId)].lock;
        // Goes 0, 1, 2 and back to 0; a value above 2 is left as it is.
        if (lock <= 2)
            lock = static_cast<uint8_t>((lock + 1) % 3);
    }
    std::array<uint8_t, 8> message {};
    // Lock() is read after the step, so the new lock is sent. A button of another's list sends its
    // stored lock unaltered.
    if (BuildSkillLockChangeMessage(message, static_cast<uint16_t>(skillId), Lock()))
        SendGameMessage(message);
    RefreshArt();
    ReleaseMouseCaptureOf(this);
}

// ---- The skill list's windows ---------------------------------------------------------------------------------

CSkillGump* GetSkillGump() { return g_skillGump && IsValidGump(g_skillGump) ? g_skillGump : nullptr; }

void SetSkillGumpPending(bool pending) { g_skillGumpPending = pending; }
bool IsSkillGumpPending() { return g_skillGumpPending; }

void ShowSkillGump()
{
    // An open window is reused, so asking twice does not make a second one.
    if (CSkillGump* open = GetSkillGump()) {
        if (open->minimised)
            open->Restore();
        open->BringToFront();
        open->KeepOnScreen();
        return;
    }
    g_skillGump = new CSkillGump(100, 100);
    g_skillGump->AddToParent(nullptr);
}

void CreateOtherSkillGump()
{
    if (g_otherSkillGump && IsValidGump(g_otherSkillGump))
        delete g_otherSkillGump;
    g_otherSkillGump = new CSkillGump(100, 100);
    g_otherSkillGump->SetOwnCopy();
    g_otherSkillGump->AddToParent(nullptr);
}

void SetSkillGumpLine(SkillWindowKind kind, int line, const SkillEntry& entry)
{
    // The player's window draws from the skill table the handler keeps; only the other's window
    // keeps a copy.
    if (kind == SkillWindowKind::kOther && g_otherSkillGump && IsValidGump(g_otherSkillGump))
        g_otherSkillGump->SetSkillValues(line, entry);
}

void RefreshSkillGump(SkillWindowKind kind)
{
    CSkillGump* gump = kind == SkillWindowKind::kOwn ? GetSkillGump() : g_otherSkillGump;
    if (gump && IsValidGump(gump))
        gump->RedrawList(-1);
}

void RefreshSkillGumpsAfterGroupChange()
{
    // The groups are shared, so a change made in one window must be redrawn in the others too.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [](CGump* gump) {
        if (gump->IsSkillGump())
            static_cast<CSkillGump*>(gump)->RedrawList(-1);
    });
}
