/*
 * Turns effect requests into gumps that fly, flash or stand still, and runs each one until it
 * deletes itself. A request enters through CreateEffect or CreateHuedEffect: a recording sequence
 * takes it as a step, otherwise MakeEffect constructs the gump, calls one of its Init methods and
 * launches it into the gump list. Update then moves it, changes its picture and counts it down. An
 * effect has its place in the world through its own anchor or through the chain on a mobile. Live
 * effects also share an age list, from which the oldest go when there are too many, and a dying
 * effect lets the sequence that waits for it move on.
 */
#include "world/effects/missile_gump.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "app/report.h"
#include "app/session.h"
#include "app/utilities.h"
#include "data/anim_data.h"
#include "data/tile_data.h"
#include "gump/gump_manager.h"
#include "render/animated_objects.h"
#include "render/art.h"
#include "render/draw_grid.h"
#include "world/effects/effect_anchor.h"
#include "world/effects/effect_sequence.h"
#include "world/world_objects.h"

namespace {

// Screen y of a place an effect flies to or plays at: 43 pixels below the plain object point, so
// the picture, whose bottom edge stands on it, covers the cell.
constexpr int kEffectScreenYOffset = 43;
// A missile flying to a mobile arrives within this many pixels of it.
constexpr int kArrivalDistance = 24;

// Both ends are clamped before the cast, because casting a double outside the int range is
// undefined. The first test is written as a negated comparison so that NaN, which fails every
// comparison, also ends there. 12.9 gives 12 and -12.9 gives -12.
int32_t TruncToInt(double value)
{
    // Truncation toward zero; far-off values (never met on a sane screen) stay inside an int.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(value < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// One cell along x moves the point 22 pixels right and 22 down, one along y 22 left and 22 down,
// and each unit of z lifts it 4. For x 100, y 90, z 5 the height is 190 * 22 - 20 = 4160 before
// the scroll is taken off, or 4203 with the offset.
void LocationScreenPoint(const EffectLocation& cell, bool withOffset, int& x, int& y)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    x = (cell.x - cell.y + GetDrawFacetWidth()) * 22 - grid.scrollX;
    y = (cell.x + cell.y) * 22 - 4 * cell.z - grid.scrollY + (withOffset ? kEffectScreenYOffset : 0);
}

// The centre of the mobile's screen rectangle, in view pixels.
void MobileScreenPoint(const CMobile& mobile, int& x, int& y)
{
    const WorldDrawGrid& grid = GetWorldDrawGrid();
    x = ((mobile.m_bounds.left + mobile.m_bounds.right) >> 1) - grid.scrollX;
    y = ((mobile.m_bounds.top + mobile.m_bounds.bottom) >> 1) - grid.scrollY;
}

EffectLocation CellOf(const CMobile& mobile) { return { mobile.m_x, mobile.m_y, mobile.m_z }; }

// Height counts too, so a mobile that only changes its z makes a missile flying to it aim again.
bool SameCell(const EffectLocation& a, const EffectLocation& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The live effects by age, and how many there are.
CMissileGump* g_oldestEffect = nullptr;
// Both ends are null when no effect lives. New effects join at this end, and MakeRoom takes them
// from the other.
CMissileGump* g_newestEffect = nullptr;
int g_liveEffects = 0;
// The effect whose update runs now: making room never deletes it under its own feet.
const CMissileGump* g_updatingEffect = nullptr;

// While the gump update pass runs, the mobiles to file again when it ends. A mobile is kept with its
// serial and checked for life before use.
int g_updatePasses = 0;
std::vector<std::pair<CMobile*, uint32_t>> g_mobilesToRefile;

// The state is tested here as well as in RefileMobile, because a mobile that was queued during a
// pass may have lost its place or begun to leave before the pass ended.
void FileMobileAgain(CMobile* mobile)
{
    if (!mobile->m_placed || mobile->IsLeaving())
        return;
    mobile->RemoveFromGrid();
    mobile->PlaceInGrid();
}

void RefileMobile(CMobile* mobile)
{
    if (!mobile || !mobile->m_placed || mobile->IsLeaving())
        return;
    // Filing a mobile walks its whole chain of effects: once per pass, not once per effect.
    if (g_updatePasses > 0) {
        // The serial is read now, while the pointer is known to be good. At the end of the pass it
        // tells this mobile from another object that has come to live at the same address.
        g_mobilesToRefile.emplace_back(mobile, mobile->GetSerial());
        return;
    }
    FileMobileAgain(mobile);
}

void RefileWaitingMobiles()
{
    std::vector<std::pair<CMobile*, uint32_t>> waiting;
    // The swap empties the shared list before the first mobile is filed, so the loop walks a
    // vector nothing else can change and the next pass starts with an empty one.
    waiting.swap(g_mobilesToRefile);
    // Sorting brings equal pairs together, which std::unique needs since it only drops neighbours.
    // Three effects that changed on one mobile thus lead to one filing.
    std::sort(waiting.begin(), waiting.end());
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    for (const auto& [mobile, serial] : waiting)
        if (IsLiveObject(mobile) && mobile->IsMobile() && mobile->GetSerial() == serial)
            FileMobileAgain(mobile);
}

// Marks the effect whose update runs for as long as it runs.
class UpdatingEffect {
public:
    // Update may delete its own effect while this guard is still on the stack, so the guard stores
    // and restores pointers but never reads through them.
    explicit UpdatingEffect(const CMissileGump* effect)
        : outer_(g_updatingEffect)
    {
        g_updatingEffect = effect;
    }
    ~UpdatingEffect() { g_updatingEffect = outer_; }
    UpdatingEffect(const UpdatingEffect&) = delete;
    UpdatingEffect& operator=(const UpdatingEffect&) = delete;

private:
    // The mark that stood before this update began. Putting it back, rather than null, keeps an
    // outer effect protected if updates nest.
    const CMissileGump* outer_;
};

// Lightning pictures come from the gump art, the other effects' from the static art, whose numbers
// start at kStaticArtBase. The width stays 0 when the lookup finds no size.
bool HasPicture(int graphic, bool gumpArt)
{
    if (gumpArt) {
        int w = 0, h = 0;
        GetGumpArtSize(graphic, w, h);
        return w > 0;
    }
    return static_cast<bool>(GetArtImage(graphic + kStaticArtBase));
}

// Expects an effect whose Init has run, since the check reads its first picture and m_lightning.
// Missing art is only reported: the effect still joins the list and lives out its time, so a
// sequence waiting for it is not left hanging.
CMissileGump* Launch(CMissileGump* effect)
{
    if (!HasPicture(effect->m_currentGraphic, effect->m_lightning))
        ReportError("CMissileGump - graphic %d has no art; the effect shows nothing\n", effect->m_currentGraphic);
    effect->AddToParent(nullptr);
    return effect;
}

// A null mobile means that this end of the flight is a plain location: no source but a target
// gives kStepMovingLocToObj.
int MovingStepType(const CMobile* source, const CMobile* target)
{
    if (source)
        return target ? kStepMovingObjToObj : kStepMovingObjToLoc;
    return target ? kStepMovingLocToObj : kStepMovingLocToLoc;
}

// While a sequence records, the request becomes its step (nothing is made); true when it did.
bool RecordRequest(int type, bool hued, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    // A true result tells the caller to make nothing, and that covers more than a stored step: an
    // unknown kind also returns true while a sequence records.
    CEffectSequence* sequence = GetRecordingSequence();
    if (!sequence)
        return false;
    EffectStep step;
    switch (type) {
    case kEffectMoving:
        step.type = MovingStepType(source, target);
        break;
    case kEffectLightning:
        step.type = kStepLightning;
        break;
    case kEffectFixedAtLocation:
        step.type = kStepFixedAtLocation;
        break;
    case kEffectFixedOnMobile:
        step.type = kStepFixedOnMobile;
        break;
    default:
        return true; // no step for an unknown kind, and no effect either
    }
    // Hued steps keep the order of the plain ones, so one addition is enough: a moving
    // location-to-location step goes from 3 to 12, and lightning from 2 to 11.
    if (hued)
        step.type += kStepHuedOffset;
    // Serials rather than pointers are kept, because the mobile may be gone by the time the step
    // plays. 0 stands for no mobile.
    step.sourceSerial = source ? source->GetSerial() : 0;
    step.targetSerial = target ? target->GetSerial() : 0;
    step.graphic = graphic;
    step.source = from;
    step.target = to;
    step.speed = speed;
    step.duration = duration;
    step.reverse = reverse;
    step.pingPong = pingPong;
    step.fixedDirection = fixedDirection;
    step.explode = explode;
    step.hue = hued ? hue : 0;
    step.renderMode = hued ? renderMode : 0;
    // The result is ignored on purpose of the flow: a step dropped because the list is full still
    // counts as recorded, so the effect is not shown during the recording either.
    sequence->AddStep(step);
    return true;
}

// Plain and hued requests both end here, the plain ones with hue and render mode 0. A mobile that
// cannot be used becomes null first, so a moving effect falls back to the location given for that
// end.
void MakeEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    source = UsableEffectMobile(source);
    target = UsableEffectMobile(target);
    if (type < kEffectMoving || type > kEffectFixedOnMobile)
        return;
    // These two kinds read the source mobile in their Init. The tests stand before the
    // construction because a new CMissileGump joins the age list at once and may push out the
    // oldest effect.
    if ((type == kEffectLightning || type == kEffectFixedOnMobile) && !source)
        return;
    auto* effect = new CMissileGump();
    switch (type) {
    case kEffectMoving:
        // Each end uses its mobile if there is one and its location if not: with only a target,
        // the missile flies from `from` to the mobile.
        if (source && target)
            effect->InitHuedMovingObjToObj(source, target, graphic, speed, fixedDirection, explode, hue, renderMode);
        else if (source)
            effect->InitHuedMovingObjToLoc(source, to, graphic, speed, fixedDirection, explode, hue, renderMode);
        else if (target)
            effect->InitHuedMovingLocToObj(from, target, graphic, speed, fixedDirection, explode, hue, renderMode);
        else
            effect->InitHuedMovingLocToLoc(from, to, graphic, speed, fixedDirection, explode, hue, renderMode);
        break;
    case kEffectLightning:
        effect->InitHuedLightning(source, hue, renderMode);
        break;
    case kEffectFixedAtLocation:
        effect->InitHuedFixedAtLoc(from, graphic, speed, duration, reverse, pingPong, hue, renderMode);
        break;
    default:
        effect->InitHuedFixedOnObj(source, graphic, speed, duration, reverse, pingPong, hue, renderMode);
        break;
    }
    Launch(effect);
}

} // namespace

// The order of the tests matters: IsLiveObject is asked about the bare pointer before IsMobile and
// IsLeaving read the object behind it.
CMobile* UsableEffectMobile(CMobile* mobile)
{
    if (!mobile || !IsLiveObject(mobile) || !mobile->IsMobile() || mobile->IsLeaving())
        return nullptr;
    return mobile;
}

// ---- Construction and destruction ----------------------------------------------------------------------

CMissileGump::CMissileGump()
{
    debugName = "missile gump";
    // Room is made before the effect links itself in. It cannot be chosen as the oldest that way,
    // and g_newestEffect is read only after the deletions that may change it.
    MakeRoom();
    m_older = g_newestEffect;
    if (g_newestEffect)
        g_newestEffect->m_newer = this;
    else
        g_oldestEffect = this;
    g_newestEffect = this;
    m_inAgeList = true;
    ++g_liveEffects;
}

void CMissileGump::MakeRoom()
{
    // Each deletion lowers the count through LeaveAgeList, so the loop comes to an end. If the
    // effect being updated is the only one left to take, nothing is deleted and the limit is
    // passed for the moment.
    while (g_liveEffects >= kMaxLiveEffects) {
        CMissileGump* oldest = g_oldestEffect;
        if (oldest && oldest == g_updatingEffect)
            oldest = oldest->m_newer;
        if (!oldest)
            return;
        // A sequence waiting for the effect would put its next one up at once, which would take
        // the room again; it ends with the effect.
        if (CEffectSequence* sequence = oldest->m_sequence) {
            // The link is cut before the sequence is deleted, so the effect's destructor finds no
            // sequence to advance.
            oldest->m_sequence = nullptr;
            delete sequence;
        }
        delete oldest;
    }
}

void CMissileGump::LeaveAgeList()
{
    // The flag makes a second call do nothing, so the count drops once per effect.
    if (!m_inAgeList)
        return;
    // Where a neighbour is missing, the matching end of the list is moved instead. Taking out the
    // only effect sets both ends to null.
    m_inAgeList = false;
    --g_liveEffects;
    (m_older ? m_older->m_newer : g_oldestEffect) = m_newer;
    (m_newer ? m_newer->m_older : g_newestEffect) = m_older;
    m_older = m_newer = nullptr;
}

CMissileGump::~CMissileGump()
{
    // Leaving the list comes first and advancing the sequence last. Advance may construct the next
    // effect, whose MakeRoom must neither count this half-destroyed one nor pick it for deletion.
    LeaveAgeList();
    if (CEffectAnchor* anchor = m_anchor) {
        m_anchor = nullptr;
        delete anchor;
    }
    DetachFromMobile();
    // A sequence that waited for this effect moves on; its next effect is added to the list and
    // first updated in the next pass.
    if (CEffectSequence* sequence = m_sequence) {
        m_sequence = nullptr;
        sequence->Advance();
    }
}

// A call about some other anchor changes nothing. An effect that loses its anchor here deletes
// itself at its next Update, unless it is fixed on a mobile.
void CMissileGump::ForgetAnchor(const CEffectAnchor* anchor)
{
    if (m_anchor == anchor)
        m_anchor = nullptr;
}

// Chooses between two ways of changing pictures. With animation data, m_lastGraphic is not a
// graphic but the index of the current entry in frameOffsets; without it, m_firstGraphic and
// m_lastGraphic bound a run of consecutive graphics. AdvancePicture tells them apart by
// m_animationData.
void CMissileGump::SetUpPictures(uint16_t graphic, uint8_t fixedDirection, bool fixedEffect)
{
    if (const AnimDataEntry* entry = GetAnimDataEntry(graphic); entry && entry->frameCount != 0) {
        m_animationData = true;
        m_firstGraphic = graphic;
        m_lastGraphic = 0;
        m_currentGraphic = static_cast<uint16_t>(graphic + entry->frameOffsets[0]);
        // The start delay holds for the first picture only; AdvancePicture replaces it with the
        // entry's regular interval at the first change.
        m_frameInterval = entry->startDelay;
        return;
    }
    m_firstGraphic = m_currentGraphic = graphic;
    const StaticTileData* tile = GetStaticTileData(graphic);
    const int quality = tile ? tile->quality : 0;
    // The tile's quality serves as the number of pictures: graphic 100 with quality 5 runs from
    // 100 to 104. A missile with a fixed direction keeps its single picture, while a fixed effect
    // runs through them all.
    m_lastGraphic = (fixedDirection != 0 && !fixedEffect) ? graphic : static_cast<uint16_t>(graphic + quality - 1);
}

// The exact position stays in doubles and only the gump's own x and y are cut to whole pixels.
// With a velocity of 2.5, 100 becomes 102.5 and then 105, so x shows 102 and 105 and no half pixel
// is lost.
void CMissileGump::PlaceAtScreenPoint()
{
    x = TruncToInt(m_screenX);
    y = TruncToInt(m_screenY);
}

// The effect owns the anchor and deletes it in its destructor. The position is set before the
// filing, so that the anchor enters the grid at its own cell.
void CMissileGump::MakeAnchor(const EffectLocation& cell)
{
    m_anchor = new CEffectAnchor(this);
    m_anchor->SetWorldPosition(cell.x, cell.y, cell.z);
    m_anchor->PlaceInGrid();
}

// Runs after SetUpPictures, whose m_animationData decides the interval, and before either Aim
// method, since those measure from the position set here and write their steps into the anchor.
void CMissileGump::StartMovingFrom(const EffectLocation& cell, int screenX, int screenY)
{
    m_screenX = screenX;
    m_screenY = screenY;
    PlaceAtScreenPoint();
    m_frameCounter = 0;
    if (!m_animationData)
        m_frameInterval = 1;
    MakeAnchor(cell);
}

void CMissileGump::SetHeadingFromVelocity()
{
    const float angle = static_cast<float>(std::atan2(m_velocityY, m_velocityX));
    // Adding 128, half of a 256-step circle, turns the heading round, and the cast wraps it into 8
    // bits: 200 + 128 = 328 becomes 72.
    m_heading = static_cast<uint8_t>(RadiansToAngle256(angle) + 128);
}

// Splits the flight into equal steps fixed at the start. Speed 5 allows 20 pixels a step, so a
// target 300 right and 400 down is 500 pixels away and takes 25 steps with velocity 12 and 16.
// m_remaining becomes 26: after 25 moves the missile is on the target, and the next update ends
// it.
void CMissileGump::AimAtLocation(const EffectLocation& target, uint8_t speed, uint8_t fixedDirection)
{
    m_targetLocation = target;
    LocationScreenPoint(target, true, m_targetScreenX, m_targetScreenY);
    // Widened before the subtraction, so two far-apart screen positions cannot overflow the
    // difference.
    const int64_t dx = int64_t { m_targetScreenX } - x;
    const int64_t dy = int64_t { m_targetScreenY } - y;
    const int64_t length = static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    const int64_t steps = length / (2 * int64_t { speed } + 10);
    // A target nearer than one step gives 0 steps. The divisions are skipped and m_remaining is 1,
    // so the first update ends the flight.
    if (steps > 0) {
        m_velocityX = static_cast<double>(dx) / static_cast<double>(steps);
        m_velocityY = static_cast<double>(dy) / static_cast<double>(steps);
        // The anchor moves in fractions of a cell, in as many steps as the picture moves in
        // pixels, so both reach the target together.
        m_anchor->m_stepX = (target.x - m_anchor->m_worldX) / static_cast<double>(steps);
        m_anchor->m_stepY = (target.y - m_anchor->m_worldY) / static_cast<double>(steps);
        m_anchor->m_stepZ = (target.z - m_anchor->m_worldZ) / static_cast<double>(steps);
    }
    // Kept in 8 bits: a flight of more than 255 steps ends early.
    m_remaining = static_cast<uint8_t>(steps + 1);
    m_aim = fixedDirection == 0;
    if (m_aim)
        SetHeadingFromVelocity();
    else
        m_heading = 0;
}

// Sets a constant speed instead of a number of steps, because the target may walk. No countdown is
// set: the flight ends when Update finds the missile close enough. Speed 2 gives 10 pixels an
// update, so a mobile 30 right and 40 down, at distance 50, gives velocity 6 and 8.
void CMissileGump::AimAtMobile(CMobile* target, uint8_t speed, uint8_t fixedDirection)
{
    m_targetMobile = target;
    m_targetLocation = CellOf(*target);
    MobileScreenPoint(*target, m_targetScreenX, m_targetScreenY);
    m_pixelsPerUpdate = static_cast<uint8_t>((speed + 3) * 2);
    const double dx = m_targetScreenX - m_screenX;
    const double dy = m_targetScreenY - m_screenY;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > 0) {
        m_velocityX = dx / distance * m_pixelsPerUpdate;
        m_velocityY = dy / distance * m_pixelsPerUpdate;
        // The share of the remaining way covered in one update, used for the cells as well as the
        // pixels: 10 of 50 pixels moves the anchor by a fifth of the distance in cells.
        const double scale = m_pixelsPerUpdate / distance;
        m_anchor->m_stepX = (m_targetLocation.x - m_anchor->m_worldX) * scale;
        m_anchor->m_stepY = (m_targetLocation.y - m_anchor->m_worldY) * scale;
        m_anchor->m_stepZ = (m_targetLocation.z - m_anchor->m_worldZ) * scale;
    }
    m_aim = fixedDirection == 0;
    if (m_aim)
        SetHeadingFromVelocity();
    else
        m_heading = 0;
}

// The four moving forms keep one order: pictures, starting point with anchor, then aim. They
// differ in where each end comes from and in which Aim method follows.
void CMissileGump::InitMovingLocToLoc(const EffectLocation& source, const EffectLocation& target, uint16_t graphic,
    uint8_t speed, uint8_t fixedDirection, uint8_t explode)
{
    SetUpPictures(graphic, fixedDirection, false);
    int sx = 0, sy = 0;
    LocationScreenPoint(source, true, sx, sy);
    StartMovingFrom(source, sx, sy);
    m_explode = explode != 0;
    AimAtLocation(target, speed, fixedDirection);
}

// The target is held as a plain pointer for the whole flight, so the effect must be gone before
// the mobile is; DeleteEffectsOfMobile sees to that.
void CMissileGump::InitMovingLocToObj(const EffectLocation& source, CMobile* target, uint16_t graphic, uint8_t speed,
    uint8_t fixedDirection, uint8_t explode)
{
    SetUpPictures(graphic, fixedDirection, false);
    int sx = 0, sy = 0;
    LocationScreenPoint(source, true, sx, sy);
    StartMovingFrom(source, sx, sy);
    m_explode = explode != 0;
    AimAtMobile(target, speed, fixedDirection);
}

// The source mobile gives the starting point and nothing more. No pointer to it is kept, so the
// flight goes on if it moves or leaves.
void CMissileGump::InitMovingObjToLoc(CMobile* source, const EffectLocation& target, uint16_t graphic, uint8_t speed,
    uint8_t fixedDirection, uint8_t explode)
{
    SetUpPictures(graphic, fixedDirection, false);
    int sx = 0, sy = 0;
    MobileScreenPoint(*source, sx, sy);
    StartMovingFrom(CellOf(*source), sx, sy);
    m_explode = explode != 0;
    AimAtLocation(target, speed, fixedDirection);
}

void CMissileGump::InitMovingObjToObj(
    CMobile* source, CMobile* target, uint16_t graphic, uint8_t speed, uint8_t fixedDirection, uint8_t explode)
{
    SetUpPictures(graphic, fixedDirection, false);
    int sx = 0, sy = 0;
    MobileScreenPoint(*source, sx, sy);
    StartMovingFrom(CellOf(*source), sx, sy);
    m_explode = explode != 0;
    AimAtMobile(target, speed, fixedDirection);
}

// The duration counts updates: with 20, the effect goes in its twentieth. Without animation data
// the speed sets the interval as 11 minus speed, so speed 8 shows a new picture every third
// update.
void CMissileGump::StartFixed(uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong)
{
    SetUpPictures(graphic, 0, true);
    m_heading = 0;
    m_remaining = duration;
    // Speed 10 and 11 change the picture every update; a higher one wraps to a long interval.
    if (!m_animationData)
        m_frameInterval = static_cast<uint8_t>(11 - speed);
    // Both flags matter only for a run of consecutive graphics, since AdvancePicture handles
    // animation data before it looks at them. A reversed run still starts on the first picture and
    // goes to the last one from there, unless it plays to and fro.
    m_reverse = reverse != 0;
    m_pingPong = pingPong != 0;
    m_fixed = true;
}

void CMissileGump::InitFixedAtLoc(const EffectLocation& location, uint16_t graphic, uint8_t speed, uint8_t duration,
    uint8_t reverse, uint8_t pingPong)
{
    StartFixed(graphic, speed, duration, reverse, pingPong);
    int sx = 0, sy = 0;
    LocationScreenPoint(location, true, sx, sy);
    m_screenX = sx;
    m_screenY = sy;
    PlaceAtScreenPoint();
    m_targetLocation = location;
    MakeAnchor(location);
}

// No anchor is made. The effect hangs on the mobile's chain, and Update recognises this kind by
// the missing anchor together with m_targetMobile and m_fixed.
void CMissileGump::InitFixedOnObj(
    CMobile* mobile, uint16_t graphic, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong)
{
    StartFixed(graphic, speed, duration, reverse, pingPong);
    m_targetLocation = CellOf(*mobile);
    AttachToMobile(mobile);
}

// The bolt belongs to a cell and leaves m_targetMobile unset, so DeleteEffectsOfMobile does not
// take it away with the mobile it struck. With interval 1 and 6 updates to live, it picks a random
// picture in each update and goes in the sixth.
void CMissileGump::StartLightning(const EffectLocation& cell)
{
    m_firstGraphic = kFirstLightningGump;
    m_lastGraphic = kLastLightningGump;
    m_currentGraphic = static_cast<uint16_t>(kFirstLightningGump + RandomBelow(10));
    m_frameInterval = 1;
    m_remaining = 6;
    // Must be set before Launch, which uses it to look for the picture among the gump art, and it
    // makes AdvancePicture choose at random.
    m_lightning = true;
    m_fixed = true;
    m_heading = 0;
    m_targetLocation = cell;
    int sx = 0, sy = 0;
    LocationScreenPoint(cell, false, sx, sy);
    m_screenX = sx;
    m_screenY = sy;
    PlaceAtScreenPoint();
    MakeAnchor(cell);
}

// The bolt stands where the mobile stood when it struck; it does not follow.
void CMissileGump::InitLightning(CMobile* mobile) { StartLightning(CellOf(*mobile)); }

void CMissileGump::InitWeatherLightning(const EffectLocation& location) { StartLightning(location); }

// The hued forms store hue and render mode first and then run the plain form, so both are in place
// when that files the effect in the grid.
void CMissileGump::InitHuedMovingLocToLoc(const EffectLocation& source, const EffectLocation& target, uint16_t graphic,
    uint8_t speed, uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitMovingLocToLoc(source, target, graphic, speed, fixedDirection, explode);
}

void CMissileGump::InitHuedMovingLocToObj(const EffectLocation& source, CMobile* target, uint16_t graphic,
    uint8_t speed, uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitMovingLocToObj(source, target, graphic, speed, fixedDirection, explode);
}

void CMissileGump::InitHuedMovingObjToLoc(CMobile* source, const EffectLocation& target, uint16_t graphic,
    uint8_t speed, uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitMovingObjToLoc(source, target, graphic, speed, fixedDirection, explode);
}

void CMissileGump::InitHuedMovingObjToObj(CMobile* source, CMobile* target, uint16_t graphic, uint8_t speed,
    uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitMovingObjToObj(source, target, graphic, speed, fixedDirection, explode);
}

void CMissileGump::InitHuedFixedAtLoc(const EffectLocation& location, uint16_t graphic, uint8_t speed, uint8_t duration,
    uint8_t reverse, uint8_t pingPong, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitFixedAtLoc(location, graphic, speed, duration, reverse, pingPong);
}

void CMissileGump::InitHuedFixedOnObj(CMobile* mobile, uint16_t graphic, uint8_t speed, uint8_t duration,
    uint8_t reverse, uint8_t pingPong, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitFixedOnObj(mobile, graphic, speed, duration, reverse, pingPong);
}

void CMissileGump::InitHuedLightning(CMobile* mobile, uint32_t hue, uint32_t renderMode)
{
    m_hue = hue;
    m_renderMode = renderMode;
    InitLightning(mobile);
}

// ---- The chain of effects fixed on a mobile ----------------------------------------------------------------

void CMissileGump::AttachToMobile(CMobile* mobile)
{
    m_targetMobile = mobile;
    // Walks the links rather than the effects, so an empty chain needs no case of its own. The new
    // effect goes to the end, behind those already on the mobile.
    CMissileGump** link = &mobile->m_effects;
    while (*link)
        link = &(*link)->m_nextOnMobile;
    *link = this;
    // Filed again, the mobile's rectangle takes the new picture in.
    RefileMobile(mobile);
}

void CMissileGump::DetachFromMobile()
{
    // Only a fixed effect without an anchor is on a chain. A missile in flight also has
    // m_targetMobile set, but was never linked there.
    if (m_anchor || !m_targetMobile || !m_fixed)
        return;
    CMobile* mobile = m_targetMobile;
    for (CMissileGump** link = &mobile->m_effects; *link; link = &(*link)->m_nextOnMobile) {
        if (*link == this) {
            *link = m_nextOnMobile;
            m_nextOnMobile = nullptr;
            // Filed again after the unlinking, so that the mobile's rectangle no longer counts the
            // picture that has gone.
            RefileMobile(mobile);
            return;
        }
    }
}

// ---- The per-update step -----------------------------------------------------------------------------------

void CMissileGump::ShiftScreenPoints(int dx, int dy)
{
    // All three points shift by the same amount. Moving x and y alone would be undone by the next
    // PlaceAtScreenPoint, and leaving the target behind would bend the flight. The velocity is a
    // difference and stays as it is.
    x += dx;
    y += dy;
    m_screenX += dx;
    m_screenY += dy;
    m_targetScreenX += dx;
    m_targetScreenY += dy;
}

// The explosion is an effect of its own at the target's last known cell, in the missile's hue. It
// does not take over m_sequence, so a waiting sequence moves on when the missile goes, not when
// the explosion has ended.
void CMissileGump::Explode(int zOffset, uint16_t graphic, uint8_t duration)
{
    EffectLocation at = m_targetLocation;
    at.z = static_cast<int16_t>(at.z + zOffset);
    // Constructing it can delete old effects to make room; the mark set by Update keeps the
    // exploding missile itself from being one of them.
    auto* explosion = new CMissileGump();
    explosion->InitHuedFixedAtLoc(at, graphic, 10, duration, 0, 0, m_hue, m_renderMode);
    explosion->AddToParent(nullptr);
}

// Returns true when a new picture was chosen, even if it happens to be the same graphic. With
// interval 3, two calls return false and the third makes the change.
bool CMissileGump::AdvancePicture()
{
    // An interval of 0 (speed 11, or animation data that gives 0) changes the picture every
    // update, as 1 does; counting up to it would take 256 updates.
    if (++m_frameCounter < m_frameInterval)
        return false;
    m_frameCounter = 0;
    if (m_animationData) {
        const AnimDataEntry* entry = GetAnimDataEntry(m_firstGraphic);
        // The entry holds 64 offsets whatever its count says.
        const int count = entry ? std::min<int>(entry->frameCount, 64) : 0;
        if (count == 0)
            return false;
        m_frameInterval = entry->frameInterval;
        // Here this is the index into the offsets: with 4 entries it runs 1, 2, 3, 0 and round
        // again, and the shown graphic is the first one plus the offset found there.
        m_lastGraphic = static_cast<uint16_t>(m_lastGraphic + 1);
        if (m_lastGraphic >= count)
            m_lastGraphic = 0;
        m_currentGraphic = static_cast<uint16_t>(m_firstGraphic + entry->frameOffsets[m_lastGraphic]);
    } else if (m_lightning) {
        // The last picture is part of the range, hence the + 1.
        m_currentGraphic = static_cast<uint16_t>(m_firstGraphic + RandomBelow(m_lastGraphic - m_firstGraphic + 1));
    } else if (m_reverse) {
        const int next = m_currentGraphic - 1;
        if (next < m_firstGraphic) {
            if (m_pingPong) {
                // Turning round steps straight to the neighbour, so the end picture is not shown
                // twice: with 100 to 104 the run goes 102, 101, 100, 101. The other end mirrors
                // this with 103, 104, 103.
                m_reverse = false;
                m_currentGraphic = static_cast<uint16_t>(m_firstGraphic + 1);
            } else {
                m_currentGraphic = m_lastGraphic;
            }
        } else {
            m_currentGraphic = static_cast<uint16_t>(next);
        }
    } else {
        const int next = m_currentGraphic + 1;
        if (next > m_lastGraphic) {
            if (m_pingPong) {
                m_reverse = true;
                m_currentGraphic = static_cast<uint16_t>(m_lastGraphic - 1);
            } else {
                m_currentGraphic = m_firstGraphic;
            }
        } else {
            m_currentGraphic = static_cast<uint16_t>(next);
        }
    }
    return true;
}

// One tick of the effect's life: move or end a missile, change the picture, then count down or
// file again. The effect may delete itself on several paths, and each returns at once because no
// member may be touched afterwards.
void CMissileGump::Update()
{
    const UpdatingEffect updating(this);
    const uint16_t before = m_currentGraphic;
    if (!m_anchor) {
        // Only an effect sitting on a mobile lives without an anchor (one whose anchor left the
        // grid with its cell goes).
        if (!m_targetMobile || !m_fixed) {
            delete this;
            return;
        }
    } else if (!m_fixed) {
        if (CMobile* mobile = m_targetMobile) {
            const EffectLocation cell = CellOf(*mobile);
            // While the mobile stays on its cell, the velocity set earlier still holds. The new
            // aim starts from the missile's present position, so its path bends from there.
            if (!SameCell(cell, m_targetLocation)) {
                // The mobile walked on: aim at where it is now.
                m_targetLocation = cell;
                MobileScreenPoint(*mobile, m_targetScreenX, m_targetScreenY);
                const double dx = m_targetScreenX - m_screenX;
                const double dy = m_targetScreenY - m_screenY;
                const double distance = std::sqrt(dx * dx + dy * dy);
                // At distance 0 the scale is 0 instead of a division by zero; the arrival test
                // below then ends the flight.
                const double scale = distance > 0 ? m_pixelsPerUpdate / distance : 0;
                m_velocityX = dx * scale;
                m_velocityY = dy * scale;
                m_anchor->m_stepX = (cell.x - m_anchor->m_worldX) * scale;
                m_anchor->m_stepY = (cell.y - m_anchor->m_worldY) * scale;
                m_anchor->m_stepZ = (cell.z - m_anchor->m_worldZ) * scale;
                if (m_aim)
                    SetHeadingFromVelocity();
            }
            // Tested per axis and before the move: 24 right and 24 down counts as arrived, 25
            // right does not. A missile that starts this close ends in its first update without
            // moving.
            if (std::abs(int64_t { m_targetScreenX } - x) <= kArrivalDistance
                && std::abs(int64_t { m_targetScreenY } - y) <= kArrivalDistance) {
                // The explosion is made before the deletion, because it reads the target cell and
                // the hue from this effect.
                if (m_explode)
                    Explode(1, kMobileExplosionGraphic, 9);
                delete this;
                return;
            }
            m_screenX += m_velocityX;
            m_screenY += m_velocityY;
            PlaceAtScreenPoint();
        } else {
            m_screenX += m_velocityX;
            m_screenY += m_velocityY;
            PlaceAtScreenPoint();
            if (--m_remaining == 0) {
                if (m_explode)
                    Explode(0, kLocationExplosionGraphic, 13);
                delete this;
                return;
            }
        }
    }

    AdvancePicture();

    if (!m_fixed) {
        CEffectAnchor* anchor = m_anchor;
        anchor->MoveWorldPosition(
            anchor->m_worldX + anchor->m_stepX, anchor->m_worldY + anchor->m_stepY, anchor->m_worldZ + anchor->m_stepZ);
        // A missile ends by arrival or by its own countdown above. Going on would lower
        // m_remaining a second time in the same update.
        return;
    }
    if (--m_remaining == 0) {
        delete this;
        return;
    }
    // An effect whose picture stayed the same is not filed again. On a mobile, the filing waits
    // for the end of a running update pass.
    if (m_currentGraphic != before) {
        // Filed again, so that the new picture is drawn.
        if (m_anchor)
            m_anchor->Refile();
        else
            RefileMobile(m_targetMobile);
    }
}

// ---- Factories ---------------------------------------------------------------------------------------------

void CreateHuedEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode, uint32_t hue, uint32_t renderMode)
{
    // The recorder is asked before MakeEffect checks the mobiles, and it reads their serials
    // directly, so while a sequence records the mobiles passed in must be null or still exist.
    if (RecordRequest(type, true, source, target, graphic, from, to, speed, duration, reverse, pingPong, fixedDirection,
            explode, hue, renderMode))
        return;
    MakeEffect(type, source, target, graphic, from, to, speed, duration, reverse, pingPong, fixedDirection, explode,
        hue, renderMode);
}

// The same path without a hue: the recorded step keeps its plain type, and hue and render mode are
// 0.
void CreateEffect(int type, CMobile* source, CMobile* target, uint16_t graphic, const EffectLocation& from,
    const EffectLocation& to, uint8_t speed, uint8_t duration, uint8_t reverse, uint8_t pingPong,
    uint8_t fixedDirection, uint8_t explode)
{
    if (RecordRequest(type, false, source, target, graphic, from, to, speed, duration, reverse, pingPong,
            fixedDirection, explode, 0, 0))
        return;
    MakeEffect(
        type, source, target, graphic, from, to, speed, duration, reverse, pingPong, fixedDirection, explode, 0, 0);
}

// The four direct factories do not ask the recorder, so their missiles fly even while a sequence
// records.
void CreateMovingEffectLocToLoc(uint16_t graphic, const EffectLocation& from, const EffectLocation& to, uint8_t speed,
    uint8_t fixedDirection, uint8_t explode)
{
    auto* effect = new CMissileGump();
    effect->InitMovingLocToLoc(from, to, graphic, speed, fixedDirection, explode);
    Launch(effect);
}

// Unlike MakeEffect, which falls back to a location, the direct factories make nothing when a
// mobile they need cannot be used.
void CreateMovingEffectLocToObj(
    uint16_t graphic, const EffectLocation& from, CMobile* to, uint8_t speed, uint8_t fixedDirection, uint8_t explode)
{
    if (!UsableEffectMobile(to))
        return;
    auto* effect = new CMissileGump();
    effect->InitMovingLocToObj(from, to, graphic, speed, fixedDirection, explode);
    Launch(effect);
}

void CreateMovingEffectObjToLoc(
    uint16_t graphic, CMobile* from, const EffectLocation& to, uint8_t speed, uint8_t fixedDirection, uint8_t explode)
{
    if (!UsableEffectMobile(from))
        return;
    auto* effect = new CMissileGump();
    effect->InitMovingObjToLoc(from, to, graphic, speed, fixedDirection, explode);
    Launch(effect);
}

void CreateMovingEffectObjToObj(
    uint16_t graphic, CMobile* from, CMobile* to, uint8_t speed, uint8_t fixedDirection, uint8_t explode)
{
    if (!UsableEffectMobile(from) || !UsableEffectMobile(to))
        return;
    auto* effect = new CMissileGump();
    effect->InitMovingObjToObj(from, to, graphic, speed, fixedDirection, explode);
    Launch(effect);
}

// ---- Effects and the gump list -----------------------------------------------------------------------------

void DeleteEffectsOfMobile(const CMobile* mobile)
{
    if (!mobile)
        return;
    // The whole gump list is searched rather than the mobile's chain, because missiles flying to
    // the mobile are not on that chain. Update and the destructor read through their target
    // pointer, so this has to run while the mobile still exists.
    ForEachGump(TopLevelGumpList(), GumpWalkCursor::kTowardBack, [mobile](CGump* gump) {
        const auto* effect = gump->IsMissileGump() ? dynamic_cast<CMissileGump*>(gump) : nullptr;
        if (effect && effect->GetTargetMobile() == mobile)
            delete gump;
    });
}

// Passes may nest; the counter makes only the end of the outermost one file the waiting mobiles.
EffectUpdatePass::EffectUpdatePass() { ++g_updatePasses; }

EffectUpdatePass::~EffectUpdatePass()
{
    // The count drops before the filing starts, so a mobile that asks to be filed from then on is
    // filed at once instead of being queued for a later pass.
    if (--g_updatePasses == 0)
        RefileWaitingMobiles();
}

// Counts from construction to destruction, so it includes an effect not yet added to the gump
// list, which CountEffectGumps does not see.
int LiveEffectCount() { return g_liveEffects; }

int CountEffectGumps()
{
    int count = 0;
    // The walk stops at the first gump that is not valid, rather than following its link.
    for (CGump* gump = TopLevelGumpList(); gump && IsValidGump(gump); gump = gump->next)
        count += gump->IsMissileGump() && dynamic_cast<CMissileGump*>(gump) ? 1 : 0;
    return count;
}
