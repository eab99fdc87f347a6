/*
 * Shows a movable bar of buff icons and a button that turns it to the next of four orientations.
 * Adding or removing an icon changes m_icons, then the size and the row and column counts, and
 * then the bar is drawn into frame 0. IconCell places the icons and IconIndexAt finds them again
 * for the tooltip, so their numbers must change together. A bar does not turn in place: the button
 * saves the next orientation and a shifted position, raises a rebuild request and deletes the bar,
 * and the next bar's constructor reads them back.
 */
#include "gumps/character/buff_icons_gump.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/hook_trace.h"
#include "app/options.h"
#include "app/report.h"
#include "app/settings_file.h"
#include "data/cliloc.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/cursor.h"
#include "gump/desktop_layout.h"
#include "gump/mouse_input.h"
#include "gumps/character/timer_manager.h"
#include "render/art.h"

namespace {

// The one open bar, or null. Read it through GetBuffIconsGump, which also checks that the gump is
// still valid.
CBuffIconsGump* g_bar = nullptr;
bool g_rebuildRequest = false;

// Indexed by the orientation number, so orientation 2 takes 30080. The order must follow the
// orientation constants.
constexpr int kBackgroundArts[4] = { 30081, 30079, 30080, 30082 };
// RotationButton finds the button among the bar's children by this text, so no other child may
// carry it.
constexpr const char* kRotationButtonName = "Rotation Button";
// The tooltip over the bar outside every icon, and the line with the seconds left.
constexpr uint32_t kBarTooltipCliloc = 1075891;
constexpr uint32_t kTimeLeftCliloc = 1075611;

// Vertical bars grow in height and keep one column; the others grow in width and keep one row.
bool IsVertical(int orientation)
{
    return orientation == CBuffIconsGump::kUpward || orientation == CBuffIconsGump::kDownward;
}

} // namespace

// ---- Construction --------------------------------------------------------------------------------

CBuffIconsGump::CBuffIconsGump()
{
    const DesktopSavedPlaces& places = GetDesktopSavedPlaces();
    x = savedX = places.buffBarX;
    y = savedY = places.buffBarY;
    ReportPlain("CBuffIconsGump::CBuffIconsGump - x = %d, y = %d\n", x, y);

    // A rotation wrote the orientation to the settings file; reading it again makes it count.
    LoadConfigFile("vh.cfg", 1);
    ConfigOptions& options = GetOptions();
    ReportPlain("CBuffIconsGump::CBuffIconsGump - precheck orientation  = %d\n", options.buffIconsGumpOrientation);
    // An orientation outside 0 to 3 falls back to downward, in memory and in the file. The text
    // written has to stay the number of kDownward, or the next bar would open in another direction
    // than this one.
    if (options.buffIconsGumpOrientation < 0 || options.buffIconsGumpOrientation > 3) {
        options.buffIconsGumpOrientation = kDownward;
        WriteConfigKey(kCfgBuffIconsGumpOrientation, "1", 0);
    }
    ReportPlain("CBuffIconsGump::CBuffIconsGump - post orientation  = %d\n", options.buffIconsGumpOrientation);
    // Must be set before the sizes below are taken, since the orientation chooses the background
    // art and the axis that grows.
    m_orientation = options.buffIconsGumpOrientation;
    if (options.buffIconsGumpMinMinorAxisSize != 1)
        WriteConfigKey(kCfgBuffIconsGumpMinMinorAxisSize, std::to_string(options.buffIconsGumpMinMinorAxisSize), 0);

    m_redrawSuppressed = false;
    debugName = "BuffIcons Gump";
    const ArtSize icon = GumpArtSize(kBuffIconArt);
    m_iconWidth = icon.width;
    m_iconHeight = icon.height;
    const ArtSize rotation = GumpArtSize(kBuffRotationArt);
    m_rotationWidth = rotation.width;
    m_rotationHeight = rotation.height;
    const ArtSize background = GumpArtSize(BackgroundArt());
    m_backgroundWidth = background.width;
    m_backgroundHeight = background.height;
    // The height comes first in this call. The icon sizes must already be known, as the length is
    // computed from them.
    ComputeNewGumpSize(height, width);
    AllocateFrame(0, width, height);
    // The starting frame has room for three icons, so the first three additions need no new frame.
    m_freeSlots = 3;
    CreateRotationButton();
    KeepOnScreen();
    DrawBar();
}

// Clears the pointer only if it still names this bar, so the end of an old bar cannot hide a newer
// one.
CBuffIconsGump::~CBuffIconsGump()
{
    if (g_bar == this)
        g_bar = nullptr;
}

// ---- Geometry ------------------------------------------------------------------------------------

int CBuffIconsGump::BackgroundArt() const { return kBackgroundArts[std::clamp<int32_t>(m_orientation, 0, 3)]; }

// The background with 20 extra pixels holds up to three icons, and each further one adds its size
// plus a gap of 3. With art 100 tall and icons 30 tall, a vertical bar of five is 100 + 20 + 2 *
// 33 = 186 high. It also sets the row and column counts that IconIndexAt relies on.
void CBuffIconsGump::ComputeNewGumpSize(int& outHeight, int& outWidth)
{
    const int n = static_cast<int>(m_icons.size());
    ReportPlain("CBuffIconsGump::ComputeNewGumpSize - Num Icons = %d\n", n);
    const ArtSize a = GumpArtSize(BackgroundArt());
    const int beyondThree = std::max(n - 3, 0);
    if (IsVertical(m_orientation)) {
        m_width = a.width;
        m_height = a.height + 20 + beyondThree * (m_iconHeight + 3);
        m_backgroundHeight = a.height + 20;
        m_rows = n;
        m_columns = 1;
    } else {
        m_width = a.width + 20 + beyondThree * (m_iconWidth + 3);
        m_height = a.height;
        m_backgroundWidth = a.width + 20;
        m_rows = 1;
        m_columns = n;
    }
    outWidth = m_width;
    outHeight = m_height;
    ReportPlain("CBuffIconsGump::ComputeNewGumpSize - width = %d, height = %d\n", m_columns, m_rows);
}

// Upward and leftward bars grow away from their bottom or right end, so the background is pushed
// to that end; for the other two it stays at the origin.
void CBuffIconsGump::BackgroundPlace(int& bx, int& by) const
{
    const ArtSize a = GumpArtSize(BackgroundArt());
    bx = m_orientation == kLeftward ? m_width - a.width : 0;
    by = m_orientation == kUpward ? m_height - a.height : 0;
}

// Gives the top left corner of an icon. Upward and leftward bars count back from the far edge, so
// m_width and m_height must be current. On a downward bar with icons 30 tall, index 2 lies at y =
// 25 + 2 * 33 = 91.
void CBuffIconsGump::IconCell(int index, int& cellX, int& cellY) const
{
    switch (m_orientation) {
    case kUpward:
        cellX = 7;
        cellY = m_height - m_iconHeight - 20 - index * (m_iconHeight + 3);
        break;
    case kDownward:
        cellX = 25;
        cellY = 25 + index * (m_iconHeight + 3);
        break;
    case kRightward:
        cellX = 20 + index * (m_iconWidth + 3);
        cellY = 7;
        break;
    default:
        cellX = m_width - m_iconWidth - 20 - index * (m_iconWidth + 3);
        cellY = 7;
        break;
    }
}

// On an upward bar the place depends on the height and on a leftward one on the width, both of
// which grow with the icons. On the other two it stays the same for any number of icons.
void CBuffIconsGump::RotationButtonPlace(int& bx, int& by) const
{
    const ArtSize a = GumpArtSize(BackgroundArt());
    switch (m_orientation) {
    case kUpward:
        bx = a.width - m_rotationWidth - 5;
        by = m_height - m_rotationHeight;
        break;
    case kDownward:
        bx = 0;
        by = 0;
        break;
    case kRightward:
        bx = -2;
        by = m_height - m_rotationHeight - 3;
        break;
    default:
        bx = m_width - m_rotationWidth - 3;
        by = m_height - m_rotationHeight - 3;
        break;
    }
}

// The reverse of IconCell for a point local to the bar; -1 means no icon. It first tests the
// rectangle around the cells, then looks for the column and row, and last turns these into an
// index. An empty bar has no row or column to find and so gives -1.
int CBuffIconsGump::IconIndexAt(int px, int py) const
{
    const int rows = m_rows, columns = m_columns;
    const int iw = m_iconWidth, ih = m_iconHeight;
    int left = 0, right = 0, top = 0, bottom = 0;
    switch (m_orientation) {
    case kUpward:
        left = 7;
        right = (iw + 3) * columns + 11;
        top = m_height - (ih + 3) * rows - 17;
        bottom = m_height - 20;
        break;
    case kDownward:
        left = 25;
        right = (iw + 3) * columns + 47;
        top = 25;
        bottom = (ih + 3) * rows + 47;
        break;
    case kRightward:
        left = 20;
        right = (iw + 3) * columns + 17;
        top = 7;
        bottom = (ih + 3) * rows + 4;
        break;
    default:
        left = m_width - (iw + 3) * columns - 17;
        right = m_width - 20;
        top = 7;
        bottom = (ih + 3) * rows + 4;
        break;
    }
    if (px < left || px > right || py < top || py > bottom)
        return -1;
    int column = -1;
    // Neighbouring ranges overlap and the first match wins, so the gap before an icon belongs to
    // that icon. With left 20 and icons 30 wide, column 0 takes 20 to 50 and column 1 takes 51 to
    // 83.
    for (int i = 0; i < columns; ++i)
        if (left + i * iw <= px && px <= left + (i + 1) * iw + 3 * i) {
            column = i;
            break;
        }
    int row = -1;
    for (int j = 0; j < rows; ++j)
        if (top + j * ih <= py && py <= top + (j + 1) * ih + 3 * j) {
            row = j;
            break;
        }
    if (column < 0 || row < 0)
        return -1;
    // Upward and leftward bars show icon 0 at the far end, so the position is reversed: with three
    // icons, the top row of an upward bar is index 2.
    switch (m_orientation) {
    case kUpward:
        return rows - 1 - row;
    case kDownward:
        return row;
    case kRightward:
        return column;
    default:
        return columns - 1 - column;
    }
}

// ---- Icons ---------------------------------------------------------------------------------------

void CBuffIconsGump::AddIcon(BuffIconRecord icon, uint8_t lookUpTimer)
{
    // The timer is looked up only on request and only for a record that brings none; an id already
    // set is kept.
    if (lookUpTimer == 1 && icon.timerId == -1)
        icon.timerId = GetTimerManager().FindTimerByMasterId(icon.masterId);
    ReportPlain("CBuffIconsGump::AddIcon - Adding Icon, with gump_id = %d\n", icon.iconArt);
    m_icons.push_back(std::move(icon));
    // While free slots remain, the frame is already large enough and only the counts change. They
    // must match what ComputeNewGumpSize would set, or the tooltip would miss the new icon.
    if (m_freeSlots > 0) {
        --m_freeSlots;
        const int n = static_cast<int>(m_icons.size());
        m_rows = IsVertical(m_orientation) ? n : 1;
        m_columns = IsVertical(m_orientation) ? 1 : n;
    } else {
        ResizeToIcons();
    }
    // With redrawing suppressed the list and the sizes still change; a call to Redraw after the
    // flag is lowered shows the result.
    if (!m_redrawSuppressed)
        DrawBar();
}

void CBuffIconsGump::RemoveIcon(BuffIconRecord icon)
{
    ReportPlain("CBuffIconsGump::RemoveIcon - gump id  = %d\n", icon.iconArt);
    // Found by its buff type: an icon that shows another type's art (a component's) still goes
    // when its own buff ends.
    const auto found = std::find_if(
        m_icons.begin(), m_icons.end(), [&](const BuffIconRecord& shown) { return shown.masterId == icon.masterId; });
    if (found == m_icons.end())
        return;
    ReportPlain("CBuffIconsGump::RemoveIcon - found gump id  = %d and erasing\n", found->iconArt);
    m_icons.erase(found);
    // Also leaves no free slots, so the next AddIcon goes through a resize even if fewer than
    // three icons remain.
    ResizeToIcons();
    if (!m_redrawSuppressed)
        DrawBar();
}

// A masterId of 0 never counts as shown, even if a record with 0 is in the list.
bool CBuffIconsGump::HasIcon(const BuffIconRecord& icon) const
{
    if (icon.masterId == 0)
        return false;
    return std::any_of(
        m_icons.begin(), m_icons.end(), [&](const BuffIconRecord& shown) { return shown.masterId == icon.masterId; });
}

// Replaces only the texts of matching icons that have a timer; art, duration and timer id stay. No
// redraw is needed, because these texts appear only in the tooltip, which reads them anew each
// time.
void CBuffIconsGump::UpdateIcon(const BuffIconRecord& icon)
{
    for (BuffIconRecord& shown : m_icons) {
        if (shown.masterId != icon.masterId || shown.timerId == -1)
            continue;
        shown.titleCliloc = icon.titleCliloc;
        shown.descriptionCliloc = icon.descriptionCliloc;
        shown.titleText = icon.titleText;
        shown.descriptionArguments = icon.descriptionArguments;
    }
}

// The frame and the gump are made 20 pixels larger both ways than the computed size, while m_width
// and m_height stay without that margin, and the icons are placed from those. The button is placed
// last because its position uses the new size. Callers draw the bar afterwards.
void CBuffIconsGump::ResizeToIcons()
{
    int w = 0, h = 0;
    ComputeNewGumpSize(h, w);
    AllocateFrame(0, w + 20, h + 20);
    width = w + 20;
    height = h + 20;
    m_freeSlots = 0;
    PlaceRotationButton();
}

void CBuffIconsGump::Redraw()
{
    if (!m_redrawSuppressed)
        DrawBar();
}

void CBuffIconsGump::DrawBar()
{
    KeepOnScreen();
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    // The background goes in first and the icons over it; the other order would cover them.
    int bx = 0, by = 0;
    BackgroundPlace(bx, by);
    ::DrawGumpArt(SpanCopyNonZero, BackgroundArt(), bx, by, frame->View());
    DrawIcons(0, 0);
}

void CBuffIconsGump::DrawIcons(int xOffset, int yOffset)
{
    GumpImage* frame = GetFrame(0);
    if (!frame)
        return;
    for (size_t i = 0; i < m_icons.size(); ++i) {
        int cx = 0, cy = 0;
        IconCell(static_cast<int>(i), cx, cy);
        // An icon whose art the files lack leaves its cell empty.
        ::DrawGumpArt(SpanCopyNonZero, m_icons[i].iconArt, cx + xOffset, cy + yOffset, frame->View());
    }
}

// ---- Rotation button -----------------------------------------------------------------------------

void CBuffIconsGump::CreateRotationButton()
{
    // The place is kept in the members as well, since the hover tests compare the pointer with
    // them and not with the button.
    RotationButtonPlace(m_rotationX, m_rotationY);
    auto* button = new CButtonGump(m_rotationX, m_rotationY, CButtonGump::kPush, 0,
        GumpAction(&CBuffIconsGump::OnRotationButtonPressed), kBuffRotationArt, kBuffRotationArt, false);
    button->hoverArt = kBuffRotationHoverArt;
    button->debugName = kRotationButtonName;
    button->AddToParent(this);
}

// Compares the text of the name, not its address. Returns null if the button is not found, or if
// an invalid child comes before it, so callers must check.
CGump* CBuffIconsGump::RotationButton() const
{
    for (CGump* child = firstChild; child && IsValidGump(child); child = child->next)
        if (std::string_view(child->debugName) == kRotationButtonName)
            return child;
    return nullptr;
}

// Only these two orientations have a button that shifts as the bar grows; for the rest the first
// placement still holds.
void CBuffIconsGump::PlaceRotationButton()
{
    if (m_orientation != kUpward && m_orientation != kLeftward)
        return;
    RotationButtonPlace(m_rotationX, m_rotationY);
    if (CGump* button = RotationButton()) {
        button->x = m_rotationX;
        button->y = m_rotationY;
    }
}

void CBuffIconsGump::SetRotationArt(int art)
{
    if (CGump* button = RotationButton())
        button->artId = art;
}

void CBuffIconsGump::OnRotationButtonPressed() { HandleRotationButtonPressed(); }

// Saves the following orientation, with 3 going back to 0, and then ends this bar. The member
// keeps the old value, because the shift below is worked out from the old bar's art and size.
void CBuffIconsGump::HandleRotationButtonPressed()
{
    const int o = m_orientation;
    WriteConfigKey(kCfgBuffIconsGumpOrientation, std::to_string(o == 3 ? 0 : o + 1), 0);
    const ArtSize a = GumpArtSize(BackgroundArt());
    const int bw = m_rotationWidth, bh = m_rotationHeight, w = m_width, h = m_height;
    DesktopSavedPlaces& places = GetDesktopSavedPlaces();
    // Shifts the saved corner by amounts taken from the old bar. An upward bar 200 high with a
    // button 20 high moves the saved y down by 200 - 20 - 20 = 160, close to where its button
    // stood.
    switch (o) {
    case kUpward:
        places.buffBarX += a.width - bw;
        places.buffBarY += h - bh - 20;
        break;
    case kDownward:
        places.buffBarY -= bh + 3;
        break;
    case kRightward:
        places.buffBarX += bw - w + 17;
        break;
    default:
        places.buffBarX += w - bw - a.height + 5;
        places.buffBarY += bh + h - w;
        break;
    }
    ReportPlain("CBuffIconsGump::HandleRotationButtonPressed - x = %d, y = %d\n", x, y);
    // The request sits outside the object because it must outlive the bar. After the delete no
    // member may be touched, so these lines stay last.
    g_rebuildRequest = true;
    g_bar = nullptr;
    delete this;
}

// ---- Drawing and the mouse -----------------------------------------------------------------------

void CBuffIconsGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    // Takes the hover art back as soon as a draw finds the pointer off the button, without waiting
    // for OnMouseTick.
    if (m_hovering) {
        int px = 0, py = 0;
        GetMouseHotSpot(px, py);
        ScreenToLocal(px, py);
        if (px < m_rotationX || px > m_rotationX + m_rotationWidth || py < m_rotationY
            || py > m_rotationY + m_rotationHeight) {
            m_hovering = false;
            SetRotationArt(kBuffRotationArt);
        }
    }
    CGump::Draw(clip);
}

// The whole frame rectangle takes the mouse, empty pixels and the 20 pixel margin included, so the
// bar can be gripped between its icons.
bool CBuffIconsGump::ContainsPoint(int px, int py)
{
    const GumpImage* frame = GetFrame(0);
    return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height;
}

void CBuffIconsGump::OnLeftButtonDown(int px, int py)
{
    m_pressX = px;
    m_pressY = py;
    m_dragging = 1;
}

void CBuffIconsGump::OnLeftButtonUp(int, int)
{
    m_dragging = 0;
    SetMouseCapture(nullptr);
}

void CBuffIconsGump::OnRightButtonUp(int, int)
{
    // The capture is released before the delete, so that mouse input is not left pointing at a bar
    // that no longer exists.
    ReleaseMouseCaptureOf(this);
    delete this;
}

void CBuffIconsGump::HandleCapturedMouseMove(int px, int py)
{
    if (!m_dragging) {
        ReportPlain("CBuffIconsGump::HandleCapturedMouseMove (LButton not down) - MouseX = %d, MouseY = %d\n", px, py);
        return;
    }
    // The press point is local, so the grabbed spot stays under the pointer: pressed at (10, 8)
    // and now at (15, 6), the bar moves by 5 and -2.
    MoveBy(px - m_pressX, py - m_pressY, true);
    BringToFront();
    DesktopSavedPlaces& places = GetDesktopSavedPlaces();
    // Saved on every move, so the next bar opens where this one was left, however it is closed.
    places.buffBarX = x;
    places.buffBarY = y;
    ReportPlain("CBuffIconsGump::HandleCapturedMouseMove - x = %d, y = %d\n", x, y);
}

void CBuffIconsGump::OnMouseTick()
{
    int px = 0, py = 0;
    GetMouseHotSpot(px, py);
    ScreenToLocal(px, py);
    const bool inside = px >= m_rotationX && px <= m_rotationX + m_rotationWidth && py >= m_rotationY
        && py <= m_rotationY + m_rotationHeight;
    // Acts only when the pointer enters or leaves the button, so the art is not set again on each
    // tick.
    if (inside && !m_hovering) {
        m_hovering = true;
        SetRotationArt(kBuffRotationHoverArt);
    } else if (!inside && m_hovering) {
        m_hovering = false;
        SetRotationArt(kBuffRotationArt);
    }
}

// Fills the caller's string for a point local to the bar and returns that same string. Outside the
// icons it is the bar's general text. On an icon it is the title, the description with its
// arguments filled in and, for a timed buff, the time left.
CWideString& CBuffIconsGump::GetToolTipString(CWideString& out, int px, int py)
{
    // The tooltip asks at the pointer's point on the bar.
    const int index = IconIndexAt(px, py);
    out.Assign(u"");
    if (index == -1) {
        GetClilocString(out, kBarTooltipCliloc);
        return out;
    }
    // Guards the list access in case the counts and the list disagree; the tooltip is then empty.
    if (index < 0 || static_cast<size_t>(index) >= m_icons.size())
        return out;
    const BuffIconRecord& icon = m_icons[static_cast<size_t>(index)];
    // A record that lacks either text gets an empty tooltip, not half of one.
    if (icon.titleCliloc == BuffIconRecord::kNoCliloc || icon.descriptionCliloc == BuffIconRecord::kNoCliloc)
        return out;
    CWideString title, description;
    GetClilocString(title, static_cast<uint32_t>(icon.titleCliloc));
    GetClilocString(description, static_cast<uint32_t>(icon.descriptionCliloc));
    FormatClilocWithArgs(
        description, icon.descriptionArguments.c_str(), static_cast<uint32_t>(icon.descriptionCliloc), false, false);
    std::u16string text = u"<body align=left><B>";
    // The buffer may be null, and appending a null pointer to a string is undefined, so an empty
    // text takes its place.
    text += title.GetBuffer() ? title.GetBuffer() : u"";
    text += u"<B><br>";
    text += description.GetBuffer() ? description.GetBuffer() : u"";
    // Needs both a duration that is not negative and a timer; otherwise the line with the time is
    // left out.
    if (icon.duration >= 0 && icon.timerId != -1) {
        const int left = static_cast<int>(GetTimerManager().GetTimeLeft(icon.timerId));
        ReportPlain("CBuffIconsGump::GetToolTipString - time left  = %d for timer id %d\n", left, icon.timerId);
        // Every digit: a buff of five-digit seconds shows them all.
        const std::string digits = std::to_string(left);
        ReportPlain("CBuffIconsGump::GetToolTipString - buf  = %s\n", digits.c_str());
        CWideString line;
        GetClilocString(line, kTimeLeftCliloc);
        // Widens the text character by character, which works because digits and the minus sign
        // have the same codes in UTF-16.
        const std::u16string argument(digits.begin(), digits.end());
        FormatClilocWithArgs(line, argument.c_str(), kTimeLeftCliloc, false, false);
        text += u"<br>";
        text += line.GetBuffer() ? line.GetBuffer() : u"";
    }
    text += u"</body>";
    out.Assign(text.c_str());
    return out;
}

// ---- Opening and closing -------------------------------------------------------------------------

CBuffIconsGump* GetBuffIconsGump() { return g_bar && IsValidGump(g_bar) ? g_bar : nullptr; }

// Keeps to a single bar: one that is already open is only raised.
void ShowBuffIconsGump()
{
    TraceHook("ShowBuffIconsGump");
    if (CBuffIconsGump* bar = GetBuffIconsGump()) {
        bar->BringToFront();
        return;
    }
    auto* bar = new CBuffIconsGump;
    // Set before the icons are filled in, so code that asks GetBuffIconsGump for the bar meanwhile
    // gets this one.
    g_bar = bar;
    bar->AddToParent(nullptr);
    bar->KeepOnScreen();
    GetDataRepository().PopulateBuffIconsGump();
}

void ToggleBuffIconsGump()
{
    // Deleting is enough to close it, as the destructor clears the pointer.
    if (CBuffIconsGump* bar = GetBuffIconsGump()) {
        delete bar;
        return;
    }
    ShowBuffIconsGump();
}

// Returns a reference, so the code that builds the new bar can also lower the request.
bool& BuffIconRebuildRequest() { return g_rebuildRequest; }
