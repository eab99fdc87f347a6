/*
 * Produces the pictures and data behind the radar, the world overview map, the course map and the
 * buff bar. The two file builders return finished bytes, one a colour table and the other a
 * run-length coded map whose land comes from a formula, not from stored terrain. The Add functions
 * paint canvases and store them under fixed gump ids in the caller's pair. Nothing is random and
 * no state changes between calls, so the same build gives the same output each time.
 */
#include "testkit/datakit/overview_art.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/demo_art.h"

namespace datakit {

namespace {

    // Colour parts are five-bit values, 0 to 31. These constants are local to this file, and its
    // ink differs slightly from the one in the options art.
    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kParchmentShade = Rgb5(24, 22, 16);
    const uint16_t kInk = Rgb5(3, 2, 2);

    // A nine-piece frame cut from one painted square: corners, edges and centre, row by row.
    void PutFrame(IdxMulPair& gumps, int first, int corner, const std::function<void(Canvas&)>& paint)
    {
        const int middle = 16;
        // With a corner of 12 the square is 40 by 40. Piece first + 5 (row 1, column 2) is then
        // cut at (28, 12) and is 12 wide and 16 high. The painter must keep its rim inside the
        // corner width, or the rim would spill into the centre piece.
        Canvas whole(2 * corner + middle, 2 * corner + middle);
        paint(whole);
        const int at[3] = { 0, corner, corner + middle };
        const int size[3] = { corner, middle, corner };
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                PutCanvas(gumps, first + row * 3 + col, whole.Cut(at[col], at[row], size[col], size[row]));
    }

    Canvas Button(int w, int h, uint16_t face, const std::u16string& label, uint16_t ink)
    {
        Canvas b(w, h, face);
        b.Outline(0, kWoodDark);
        b.Outline(1, kBrass);
        b.LabelCentred(label, ink);
        return b;
    }

    // A radar frame: a diamond window of the marker colour inside a brass and wood rim.
    Canvas RadarFrame(int side)
    {
        Canvas frame(side, side);
        const int centre = side / 2;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // The sum of the horizontal and vertical distances gives a diamond. Points beyond
                // the centre distance are left unpainted, so the corners of the square stay
                // see-through.
                const int d = std::abs(x - centre) + std::abs(y - centre);
                if (d > centre)
                    continue;
                // Counts inwards from the diamond's edge: 0 and 1 are wood, 2 and 3 brass, and
                // from 4 on the marker colour fills the window.
                const int rim = centre - d;
                frame.Set(x, y, rim < 2 ? kWoodDark : rim < 4 ? kBrass : kRadarMarkerColour);
            }
        return frame;
    }

} // namespace

// Holds 0x10000 colours of 16 bits, 131072 bytes in all: land at its own number, statics at 0x4000
// plus theirs. The defaults are filled in first and the demo's own entries then overwrite them, so
// that order must stay.
Bytes RadarColourFile()
{
    std::vector<uint16_t> colours(0x10000);
    for (size_t i = 0; i < 0x4000; ++i)
        colours[i] = Rgb5(6, 15, 5); // land without an entry of its own: grassland
    for (size_t i = 0x4000; i < colours.size(); ++i)
        colours[i] = Rgb5(15, 15, 14); // statics and items: stone grey
    using namespace demo;
    colours[kGrass] = Rgb5(6, 18, 5);
    colours[kDirt] = Rgb5(17, 12, 7);
    colours[kSand] = Rgb5(27, 24, 16);
    colours[kWater] = Rgb5(4, 10, 24);
    colours[2] = 0x7FFF;
    // The graphic must lie between 0 and 0xBFFF, because the offset is added without a range
    // check.
    const auto statics = [&](int graphic, uint16_t colour) { colours[static_cast<size_t>(0x4000 + graphic)] = colour; };
    statics(kWallNorth, Rgb5(21, 19, 16));
    statics(kWallWest, Rgb5(21, 19, 16));
    statics(kWallPost, Rgb5(18, 16, 13));
    statics(kFloor, Rgb5(20, 13, 7));
    statics(kRoofLow, Rgb5(22, 8, 5));
    statics(kRoofHigh, Rgb5(24, 9, 5));
    statics(kTreeTrunk, Rgb5(12, 8, 4));
    statics(kTreeLeaves, Rgb5(4, 13, 3));
    statics(kChairSouth, Rgb5(19, 12, 6));
    statics(kTable, Rgb5(19, 12, 6));
    statics(kLampPost, Rgb5(10, 10, 11));
    statics(kRock, Rgb5(16, 16, 15));
    // The fountain's four graphics follow each other and share one colour, so its radar dot does
    // not change with the frame.
    for (int frame = 0; frame < 4; ++frame)
        statics(kFountain + frame, Rgb5(14, 22, 30));
    statics(kIngots, Rgb5(20, 20, 22));
    statics(kCoins, Rgb5(30, 26, 6));
    statics(kBackpack, Rgb5(16, 10, 5));
    statics(kWoodenBox, Rgb5(19, 12, 6));
    statics(kCrystal, Rgb5(16, 28, 30));
    statics(kDyeTub, Rgb5(18, 12, 22));
    statics(kMirror, Rgb5(24, 26, 28));
    ByteWriter out;
    for (uint16_t colour : colours)
        out.U16(colour);
    return out.Take();
}

// A point is land if it falls inside any of the masses, so overlapping ones simply merge. It
// depends only on the coordinates.
bool IsOverviewLand(int worldX, int worldY)
{
    // A few rounded landmasses with wavy coasts; the demo village lies near the first one's
    // eastern shore.
    struct Mass {
        double cx, cy, rx, ry;
    };
    static const Mass kMasses[] = { { 1180, 1500, 520, 430 }, { 3700, 1150, 900, 650 }, { 2600, 3050, 520, 420 },
        { 4550, 3200, 300, 260 }, { 1900, 2500, 180, 140 } };
    for (const Mass& m : kMasses) {
        // Scaled by the radii, so the plain ellipse lies at distance 1 from the centre.
        const double dx = (worldX - m.cx) / m.rx, dy = (worldY - m.cy) / m.ry;
        const double angle = std::atan2(dy, dx);
        // Moves the coast between 0.82 and 1.18 of the radius. Whole multiples of the angle make
        // the outline close without a jump, and the centre coordinates serve as phases so that the
        // coasts differ. Due east of the first mass the factor is about 0.83, which puts the shore
        // near x = 1610, not 1700.
        const double wobble = 1.0 + 0.12 * std::sin(5 * angle + m.cx) + 0.06 * std::sin(11 * angle + m.cy);
        if (dx * dx + dy * dy < wobble * wobble)
            return true;
    }
    return false;
}

// Writes the width and height, then runs of one byte each: the top bit is set for land and the low
// seven bits give the length. 300 sea points become 0x7F, 0x7F, 0x2E, and 5 land points 0x85.
Bytes MultiMapFile()
{
    ByteWriter out;
    out.U32(kMultiMapPointsWide).U32(kMultiMapPointsHigh);
    const int cellsPerPoint = 5120 / kMultiMapPointsWide;
    bool runLand = false;
    int run = 0;
    const auto flush = [&] {
        // An empty run writes nothing, which matters when the very first point is land and ends
        // the initial sea run at length 0.
        if (run > 0)
            out.U8(static_cast<uint8_t>((runLand ? 0x80 : 0) | run));
        run = 0;
    };
    // Runs go on across row ends, as the format allows.
    for (int py = 0; py < kMultiMapPointsHigh; ++py)
        for (int px = 0; px < kMultiMapPointsWide; ++px) {
            // Samples the middle of the square of cells that each point stands for. Both axes use
            // the scale derived from the width.
            const bool land
                = IsOverviewLand(px * cellsPerPoint + cellsPerPoint / 2, py * cellsPerPoint + cellsPerPoint / 2);
            // A run also ends at 127, since one more would overflow into the land bit.
            if (land != runLand || run == 0x7F) {
                flush();
                runLand = land;
            }
            ++run;
        }
    // The last run has no change after it to end it, so it is written here.
    flush();
    return out.Take();
}

void AddRadarArt(IdxMulPair& gumps)
{
    PutCanvas(gumps, 5010, RadarFrame(kLargeRadarSide));
    PutCanvas(gumps, 5011, RadarFrame(kSmallRadarSide));
}

void AddCourseMapArt(IdxMulPair& gumps)
{
    // The map's parchment frame.
    PutFrame(gumps, 5170, 12, [](Canvas& c) {
        // The rings reach 5 pixels in, well within the 12-pixel corners; ring 3 stays plain
        // parchment between the darker and lighter lines.
        c.Fill(0, 0, c.width, c.height, kParchment);
        c.Outline(0, kWoodDark);
        c.Outline(1, kWood);
        c.Outline(2, kWood);
        c.Outline(4, kParchmentShade);
    });
    // The edit toggle (off, on) and the clear button.
    PutCanvas(gumps, 5016, Button(60, 20, kWood, u"Edit", kParchment));
    PutCanvas(gumps, 5017, Button(60, 20, Rgb5(9, 18, 7), u"Editing", Rgb5(31, 30, 20)));
    PutCanvas(gumps, 5018, Button(60, 20, kWood, u"Clear", kParchment));
    // A pin: a red head with a dark rim.
    Canvas pin(kCoursePinSide, kCoursePinSide);
    // Painted from the largest disc to the smallest, then a single light pixel as a glint; another
    // order would cover the smaller parts.
    pin.Disc(4, 4, 4, kInk);
    pin.Disc(4, 4, 3, Rgb5(28, 4, 4));
    pin.Set(3, 3, Rgb5(31, 20, 20));
    PutCanvas(gumps, 5020, pin);
    // The compass: a ring with the four points.
    Canvas compass(kCourseCompassSide, kCourseCompassSide);
    const int c = kCourseCompassSide / 2;
    compass.Disc(c, c, c - 2, kInk);
    compass.Disc(c, c, c - 4, kParchmentShade);
    for (int i = -c + 3; i <= c - 3; ++i) {
        // The half-width grows by one every 4 pixels from the tip, so the two crossing bars taper
        // to points. The loop's limits keep it from going negative.
        const int w = (c - 3 - std::abs(i)) / 4;
        for (int k = -w; k <= w; ++k) {
            compass.Set(c + k, c + i, Rgb5(18, 4, 4));
            compass.Set(c + i, c + k, kInk);
        }
    }
    PutCanvas(gumps, 5021, compass);
}

void AddBuffIconArt(IdxMulPair& gumps)
{
    // The icons fill 30010 to 30057. A 49th would take 30058, which belongs to the target reticle.
    for (int i = 0; i < 48; ++i) {
        // Twelve colours round the wheel, and a letter, so that neighbouring icons differ.
        const double angle = (i * 5 % 12) * 0.5235988;
        // Gives 3 to 27, always inside the five-bit range. The shifts are a third and two thirds
        // of a turn; icon 0 comes out as (27, 9, 9), a red.
        const auto channel = [&](double shift) { return static_cast<int>(15 + 12 * std::cos(angle - shift)); };
        const uint16_t face = Rgb5(channel(0), channel(2.094), channel(4.189));
        Canvas icon(kBuffIconSide, kBuffIconSide, face);
        icon.Outline(0, kWoodDark);
        icon.Outline(1, kBrass);
        icon.Disc(12, 12, 8, Rgb5(31, 31, 28));
        icon.LabelCentred(std::u16string(1, char16_t(u'A' + i % 26)), kInk);
        PutCanvas(gumps, 30010 + i, icon);
    }
    // The bar backgrounds: 30081 upward and 30079 downward (vertical), 30080 rightward and 30082
    // leftward (horizontal).
    const auto background = [&](int id, int w, int h) {
        Canvas bar(w, h, Rgb5(8, 6, 4));
        bar.Outline(0, kWoodDark);
        bar.Outline(1, kBrass);
        PutCanvas(gumps, id, bar);
    };
    background(30081, 38, 100);
    background(30079, 74, 100);
    background(30080, 100, 38);
    background(30082, 100, 38);
    // The rotation button: a turning arrow, lighter while the pointer is over it.
    for (int id : { 30085, 30089 }) {
        Canvas button(kBuffRotationSide, kBuffRotationSide);
        const uint16_t ink = id == 30085 ? kBrass : Rgb5(31, 29, 16);
        button.Disc(8, 8, 7, kWoodDark);
        button.Disc(8, 8, 5, ink);
        button.Disc(8, 8, 3, kWoodDark);
        // Clears the upper right quarter of the ring to open a gap. The arrow's bar is drawn into
        // that gap afterwards, since clearing later would wipe it out.
        button.Fill(8, 0, 16, 8, 0);
        button.Fill(9, 5, 15, 7, ink);
        PutCanvas(gumps, id, button);
    }
}

} // namespace datakit
