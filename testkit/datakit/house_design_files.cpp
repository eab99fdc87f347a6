/*
 * Generates a small, consistent set of house designer data: text tables, multi records, gump
 * pictures and tooltip texts. The parts refer to each other by number: the tables hold the demo
 * art's graphics, string ids that HouseDesignerClilocs defines and the stair multis that
 * AddHouseDesignMultis stores. The text functions only build strings, which WriteHouseDesignTables
 * puts into the folder. The pictures go through Face or a local painter and then SetArt, which
 * stores pixels and size together.
 */
#include "testkit/datakit/house_design_files.h"

#include <array>
#include <span>

#include "testkit/datakit/demo_art.h"

namespace datakit {

namespace {

using namespace demo;

// The channels are not masked, so each must be 0 to 31; a larger value would spill into the
// channel above it.
uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>((r << 10) | (g << 5) | b); }

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A button face: a filled square with a light rim, darker when pressed, and a mark of its own
// colour in the middle so the buttons tell apart.
std::vector<uint16_t> Face(int w, int h, uint16_t fill, uint16_t mark, bool pressed)
{
    // Pixels lie row after row, at y * w + x, as in the other painters here.
    std::vector<uint16_t> px(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // The middle third each way, by whole-number division: for w = 28, w / 3 is 9, so the
            // mark covers x 9 to 18, ten pixels.
            const bool centre = x >= w / 3 && x < w - w / 3 && y >= h / 3 && y < h - h / 3;
            // The rim is tested first, so it wins over the mark in a face too small to keep them
            // apart.
            uint16_t c = rim ? Rgb(28, 26, 20) : centre ? mark : fill;
            if (pressed && !rim)
                c = static_cast<uint16_t>((c >> 1) & 0x3DEF);
            // Colour 0 is transparent in gump art, so a pixel that comes out as 0 is stored as 1,
            // nearly black, to keep the face free of holes.
            px[static_cast<size_t>(y * w + x)] = c ? c : 1;
        }
    return px;
}

// The size goes in twice, with the pixels and as the entry's extra value, and both must agree;
// `px` holds w x h values.
void SetArt(IdxMulPair& gumps, int id, int w, int h, const std::vector<uint16_t>& px)
{
    gumps.Set(id, GumpArt(w, h, px), GumpExtra(w, h));
}

// Both states come from the same fill and mark, so only the halved brightness inside the rim tells
// them apart. The pressed id is passed explicitly because its distance from the normal one varies.
void Button(IdxMulPair& gumps, int normal, int pressed, int w, int h, uint16_t mark)
{
    SetArt(gumps, normal, w, h, Face(w, h, Rgb(9, 7, 5), mark, false));
    SetArt(gumps, pressed, w, h, Face(w, h, Rgb(9, 7, 5), mark, true));
}

// Joins the values with single spaces and ends the line: { 0, 1, 0 } becomes "0 1 0" and CR LF.
// The space is left out only while the line is still empty.
std::string Join(std::initializer_list<long> values)
{
    std::string line;
    for (long v : values)
        line += (line.empty() ? "" : " ") + std::to_string(v);
    return line + "\r\n";
}

} // namespace

// Picks the table by its exact file name; an unknown name gives an empty text. The values of a row
// are matched to the headings by position alone, so a column added to a header needs a value in
// the same place in each row.
std::string HouseComponentTableText(const std::string& fileName)
{
    const long wallN = kWallNorth, wallW = kWallWest, post = kWallPost;
    const long plank = kFloor, stone = kStoneFloor, door = kDoorWest, step = kStairStep;
    const long roofLow = kRoofLow, roofHigh = kRoofHigh;
    // Style 0 takes its name from string 1156001 and has no window pieces. Style 1 swaps the north
    // and west walls and fills WindowS and WindowE, leaving the alternates 0.
    if (fileName == "walls.txt")
        return "Category Style TID South1 South2 South3 Corner East1 East2 East3 Post WindowS AltS WindowE AltE "
               "SecondAltS SecondAltE Feature\r\n# walls of the demo house\r\n"
            + Join({ 0, 0, 1156001, wallN, wallN, wallN, post, wallW, wallW, wallW, post, 0, 0, 0, 0, 0, 0, 0 })
            + Join({ 0, 1, 0, wallW, wallW, wallW, post, wallN, wallN, wallN, post, wallN, 0, wallW, 0, 0, 0, 0 });
    if (fileName == "floors.txt") {
        std::string text = "Style F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 Feature\r\n# floors\r\n";
        // Each line starts with its style number. Style 0 has planks in F1 to F8 and stone in F9
        // to F16; style 1 has them the other way round.
        std::string planks = "0", stones = "1";
        for (int i = 0; i < 16; ++i) {
            planks += " " + std::to_string(i < 8 ? plank : stone);
            stones += " " + std::to_string(i < 8 ? stone : plank);
        }
        return text + planks + " 0\r\n" + stones + " 0\r\n";
    }
    if (fileName == "doors.txt")
        return "Style Piece1 Piece2 Piece3 Piece4 Piece5 Piece6 Piece7 Piece8 Feature\r\n# doors\r\n"
            + Join({ 0, door, door, door, door, door, door, door, door, 0 });
    if (fileName == "stairs.txt")
        return "Style Block North East South West Squared1 Squared2 Rounded1 Rounded2 MultiNorth MultiEast "
               "MultiSouth MultiWest Feature\r\n# stairs\r\n"
            + Join({ 0, step, step, step, step, step, step, step, step, step, kDemoStairsMultiFirst,
                kDemoStairsMultiFirst + 1, kDemoStairsMultiFirst + 2, kDemoStairsMultiFirst + 3, 0 });
    if (fileName == "misc.txt")
        return "Category Style TID Piece1 Piece2 Piece3 Piece4 Piece5 Piece6 Piece7 Piece8 Feature\r\n# furniture\r\n"
            + Join({ 0, 0, 1156003, kTable, kChairSouth, kTable, kChairSouth, kTable, kChairSouth, kTable,
                kChairSouth, 0 });
    // Only the two header lines, so the table exists but offers no pieces.
    if (fileName == "teleprts.txt")
        return "Style F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 F13 F14 F15 F16 Feature\r\n# none in the demo\r\n";
    // Sixteen pieces under the one heading "Pieces", low and high in turn, beginning with low.
    if (fileName == "roof.txt") {
        std::string line = "0 0 1156004";
        for (int i = 0; i < 16; ++i)
            line += " " + std::to_string(i % 2 ? roofHigh : roofLow);
        return "Category Style TID Pieces Feature\r\n# roofs\r\n" + line + " 0\r\n";
    }
    return {};
}

std::string SuppInfoText()
{
    // name, id, then F0 F1 F2 F3 F8 F9 F6 F7 F4 F5 F13 F10 F11 F12.
    std::string text = "Name ID F0 F1 F2 F3 F8 F9 F6 F7 F4 F5 F13 F10 F11 F12\r\n# what may join what\r\n";
    // The flags are given in the header's order, which is not numeric: the fifth value is F8 and
    // the ninth F4. For WallNorth this sets F1, F8, F4, F13 and F11. A list shorter than 14 would
    // compile and be filled up with zeros.
    auto line = [&](const char* name, long id, std::array<int, 14> f) {
        text += name + std::string(" ") + std::to_string(id);
        for (int v : f)
            text += " " + std::to_string(v);
        text += "\r\n";
    };
    // North-edge walls join east and west; west-edge walls north and south; posts every way.
    line("WallNorth", kWallNorth, { 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0 });
    line("WallWest", kWallWest, { 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0 });
    // Every flag that either wall above has, and F12 as well.
    line("Post", kWallPost, { 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1 });
    line("Door", kDoorWest, { 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0 });
    line("Table", kTable, { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    line("Chair", kChairSouth, { 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 });
    return text;
}

void WriteHouseDesignTables(const InstallFolder& folder)
{
    // These names must match the ones HouseComponentTableText compares with; a misspelt one would
    // be written as an empty file.
    for (const char* name :
        { "walls.txt", "floors.txt", "doors.txt", "stairs.txt", "misc.txt", "teleprts.txt", "roof.txt" })
        folder.Write(name, AsBytes(HouseComponentTableText(name)));
    folder.Write("suppinfo.txt", AsBytes(SuppInfoText()));
}

// One leading record at the origin, then a 7 x 7 grid, column by column: 13 stone tiles along x =
// -3 and y = -3 and 36 foundation tiles, 50 records in all. The leading record is the only one
// whose last field is 0.
std::vector<MultiComponent> DemoHouseRecords()
{
    std::vector<MultiComponent> records;
    records.push_back({ 1, 0, 0, 0, 0 });
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) {
            if (x == -3 || y == -3)
                records.push_back({ kStoneFloor, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 1 });
            else
                records.push_back({ kFoundationTile, static_cast<int16_t>(x), static_cast<int16_t>(y), 7, 1 });
        }
    return records;
}

void AddHouseDesignMultis(IdxMulPair& multis)
{
    const std::vector<MultiComponent> house = DemoHouseRecords();
    multis.Set(kDemoHouseMulti, MultiRecord(house));
    // The x and y change per step for each flight. Flight 0 puts its steps at (0, 0), (0, -1), (0,
    // -2) and (0, -3), with z 0, 5, 10 and 15.
    const int steps[4][2] = { { 0, -1 }, { 0, 1 }, { 1, 0 }, { -1, 0 } };
    for (int flight = 0; flight < 4; ++flight) {
        std::vector<MultiComponent> records;
        for (int i = 0; i < 4; ++i)
            records.push_back({ kStairStep, static_cast<int16_t>(steps[flight][0] * i),
                static_cast<int16_t>(steps[flight][1] * i), static_cast<int16_t>(5 * i), 1 });
        multis.Set(kDemoStairsMultiFirst + flight, MultiRecord(records));
    }
}

void AddHouseDesignerArt(IdxMulPair& gumps)
{
    // The frame: a left end, a tiled middle and two right ends (four floors, three floors).
    auto panel = [](int w, int h, uint16_t colour) {
        std::vector<uint16_t> px(static_cast<size_t>(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only the top and bottom three rows are edged, so pieces set side by side join
                // without a vertical line.
                const bool edge = y < 3 || y >= h - 3;
                px[static_cast<size_t>(y * w + x)] = edge ? Rgb(24, 19, 10) : colour;
            }
        return px;
    };
    // The middle piece is a band above and below the page; the page shows through between them.
    auto band = [](int w, int h) {
        // Starts fully transparent; rows 19 to 138 are never painted and form the opening. These
        // rows are fixed numbers chosen against a height of 155, so another height needs them
        // changed too.
        std::vector<uint16_t> px(static_cast<size_t>(w * h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (y < 19 || y >= 139)
                    px[static_cast<size_t>(y * w + x)] = (y < 3 || y >= h - 3) ? Rgb(24, 19, 10) : Rgb(11, 8, 5);
        return px;
    };
    SetArt(gumps, 22000, 121, 155, panel(121, 155, Rgb(12, 9, 6)));
    SetArt(gumps, 22001, 16, 155, band(16, 155));
    SetArt(gumps, 22002, 110, 155, panel(110, 155, Rgb(12, 9, 6)));
    SetArt(gumps, 22009, 110, 155, panel(110, 155, Rgb(10, 9, 7)));
    // The page's background (3604) and the stairs page's rule (2604) are the shared control art.
    SetArt(gumps, 5538, 40, 20, std::vector<uint16_t>(800, Rgb(10, 8, 6)));
    SetArt(gumps, 22003, 150, 20, panel(150, 20, Rgb(14, 11, 7)));
    SetArt(gumps, 22004, 60, 16, panel(60, 16, Rgb(16, 12, 8)));
    // The category and tool buttons, each a square with its own mark.
    const int tools[][2] = { { 22100, 22102 }, { 22103, 22105 }, { 22106, 22108 }, { 22109, 22111 },
        { 22408, 22410 }, { 22115, 22117 }, { 22118, 22120 }, { 22121, 22123 }, { 22124, 22126 } };
    // Red rises and blue falls with the index, from (8, 20, 31) to (24, 20, 7) for the ninth tool.
    // A twelfth tool would take blue below 0, which Rgb does not catch.
    for (size_t i = 0; i < std::size(tools); ++i)
        Button(gumps, tools[i][0], tools[i][1], 28, 28, Rgb(8 + 2 * static_cast<int>(i), 20, 31 - 3 * static_cast<int>(i)));
    // The floor buttons: normal, highlighted (the current floor); the second set smaller.
    for (int id : { 22250, 22253, 22256, 22259, 22262, 22265 })
        Button(gumps, id, id + 2, 36, 20, id % 2 ? Rgb(31, 28, 8) : Rgb(14, 14, 18));
    // The pressed face is 4 ids on here, not 2: 22222 + 2 would overwrite 22224, itself a normal
    // face.
    for (int id : { 22221, 22222, 22224 })
        Button(gumps, id, id + 4, 14, 14, Rgb(18, 18, 22));
    // Nine buttons, three ids apart. The division comes first, so red grows by 2 per button, from
    // 10 at 22300 to 26 at 22324.
    for (int id = 22300; id <= 22324; id += 3)
        Button(gumps, id, id + 2, 20, 20, Rgb(10 + (id - 22300) / 3 * 2, 24, 12));
    Button(gumps, 22053, 22055, 20, 30, Rgb(30, 24, 8));
    Button(gumps, 22056, 22058, 20, 30, Rgb(30, 24, 8));
    // Two single pictures without a pressed state, alike except for a dark or a bright mark.
    SetArt(gumps, 22059, 16, 16, Face(16, 16, Rgb(9, 7, 5), Rgb(6, 6, 6), false));
    SetArt(gumps, 22062, 16, 16, Face(16, 16, Rgb(9, 7, 5), Rgb(31, 31, 8), false));
    Button(gumps, 22050, 22052, 40, 20, Rgb(20, 12, 28));
    Button(gumps, 22411, 22413, 20, 20, Rgb(28, 10, 10));
    Button(gumps, 22414, 22416, 20, 20, Rgb(10, 28, 10));
    Button(gumps, 22153, 22155, 20, 20, Rgb(10, 18, 31));
    for (int id = 22400; id <= 22407; ++id)
        SetArt(gumps, id, 12, 12, Face(12, 12, Rgb(26, 22, 6), Rgb(31, 31, 20), false));
}

// The ids 1156001, 1156003 and 1156004 are the TID values in the walls, misc and roof tables, so
// they must change together.
std::vector<ClilocEntry> HouseDesignerClilocs()
{
    return { { 1061016, "Walls" }, { 1061017, "Doors" }, { 1061018, "Floors" }, { 1061019, "Stairs" },
        { 1063364, "Roofs" }, { 1061021, "Furniture" }, { 1061022, "Erase" }, { 1061023, "Pick a piece" },
        { 1061024, "Actions" }, { 1061025, "Back" }, { 1061026, "Other pieces" }, { 1061027, "Next page" },
        { 1061028, "Previous page" }, { 1061029, "Show floor 1" }, { 1061030, "Show floor 2" },
        { 1061031, "Show floor 3" }, { 1061032, "Show floor 4" }, { 1061033, "Floor 1" }, { 1061034, "Floor 2" },
        { 1061035, "Floor 3" }, { 1061036, "Floor 4" }, { 1061037, "Help" }, { 1061038, "The cost of the design" },
        { 1061039, "Pieces: at most ~1_COMPONENTS~, fixtures: at most ~2_FIXTURES~" }, { 1061041, "Back up the design" },
        { 1061042, "Commit the design" }, { 1061043, "Restore the backup" }, { 1061044, "Synchronise" },
        { 1061045, "Clear the design" }, { 1061047, "Revert to the house as built" }, { 1063392, "Raise the roof" },
        { 1063393, "Lower the roof" }, { 1070759, "Roof height" },
        { 1062113, "Single steps: in front of the house." }, { 1062114, "Whole flights: on your floor." },
        { 1156001, "Stone walls" }, { 1156003, "Furniture" }, { 1156004, "Tiled roofs" } };
}

// A fixed list of graphics, not a look at tile data: a new flat piece counts as raised until it is
// added here.
bool IsDemoFlatPiece(uint16_t graphic)
{
    return graphic == kFloor || graphic == kStoneFloor || graphic == kFoundationTile || graphic == kFloorMarkerTile
        || graphic == kChairSouth;
}

} // namespace datakit
