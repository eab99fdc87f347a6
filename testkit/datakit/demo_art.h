#pragma once
// The demo's world art: land tiles and textures, walls, floors and a roof, trees, furniture, a lamp
// post and a few items, as simple isometric shapes in recognisable colours; the tile data, hues,
// light images and mobile types that go with them and with the demo's figures.

#include <cstdint>
#include <functional>
#include <string>

#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_figures.h"
#include "testkit/datakit/map_writer.h"

namespace datakit::demo {

// Land tiles (art ids below 0x4000) and their textures.
constexpr uint16_t kGrass = 3;
constexpr uint16_t kDirt = 113;
constexpr uint16_t kSand = 22;
constexpr uint16_t kWater = 168;
constexpr uint16_t kGrassTexture = 1;
constexpr uint16_t kWaterTexture = 2;
constexpr uint16_t kDirtTexture = 3;

// Statics and items.
constexpr uint16_t kWallNorth = 0x0011; // along the cell's north edge
constexpr uint16_t kWallWest = 0x0012; // along the cell's west edge
constexpr uint16_t kWallPost = 0x0013; // at the cell's north corner
constexpr uint16_t kFloor = 0x0519;
constexpr uint16_t kRoofLow = 0x05F0; // the eaves
constexpr uint16_t kRoofHigh = 0x05F1; // the ridge
constexpr uint16_t kTreeTrunk = 3274;
constexpr uint16_t kTreeLeaves = 3275;
constexpr uint16_t kChairSouth = 2903; // sittable facing south
constexpr uint16_t kTable = 2940;
constexpr uint16_t kLampPost = 0x0A0F; // its light is warm in the coloured light pass
constexpr uint16_t kRock = 4963;
constexpr uint16_t kIngots = 0x1BF2; // stackable
constexpr uint16_t kCoins = 0x0EED; // a pile: one, a few (0x0EEE) and many (0x0EEF)
constexpr uint16_t kBackpack = 0x0E75;
constexpr uint16_t kWoodenBox = 0x0E7D; // a container
constexpr uint16_t kCrystal = 0x1F19; // translucent
constexpr uint16_t kFountain = 6610;
constexpr uint16_t kDyeTub = 0x0FAB; // partially hued: the dye takes the item's hue, the wood stays
constexpr uint16_t kMirror = 0x2A30;
constexpr uint16_t kMapScroll = 0x14EB; // a map: its tile data has the map flag
constexpr uint16_t kTradeContainer = 0x1E5E; // a container: the offers of a secure trade
constexpr uint16_t kVendorStock = 0x2AF8; // a container a vendor wears on layers 26 and 27
constexpr uint16_t kSpellbook = 0x0EFA; // a kind-1 spellbook
constexpr uint16_t kRedBook = 0x0FEF; // books to read and write
constexpr uint16_t kBlueBook = 0x0FF0;
constexpr uint16_t kBulletinBoard = 0x1E5E; // a container: its posts lie in it
constexpr uint16_t kSignPost = 0x0B98;

// The customisable house's pieces beyond the walls, floor and roof above: the bare foundation
// tile, the designer's floor marker, a stone floor, a door and a stair step.
constexpr uint16_t kFoundationTile = 12788;
constexpr uint16_t kFloorMarkerTile = 1174;
constexpr uint16_t kStoneFloor = 0x0500;
constexpr uint16_t kDoorWest = 0x0675;
constexpr uint16_t kStairStep = 0x0759;

// Worn items (graphic, tile-data layer, animation id).
constexpr uint16_t kShirt = 0x1517;
constexpr uint16_t kPants = 0x1539;
constexpr uint16_t kShoes = 0x170F;
constexpr uint16_t kHair = 0x203B;
constexpr uint16_t kSword = 0x0F61;
constexpr uint16_t kHat = 0x1718;
constexpr uint16_t kRobe = 0x1F03;
constexpr uint16_t kHorseMount = 16016;

// Hues with known looks: red, blue, green, yellow cloth (1-based hue numbers).
constexpr uint16_t kHueRed = 38;
constexpr uint16_t kHueBlue = 90;
constexpr uint16_t kHueGreen = 66;
constexpr uint16_t kHueYellow = 54;

// Every art record the demo draws (land and static art).
void AddDemoArt(IdxMulPair& art);
// The land textures (64 x 64).
void AddDemoTextures(IdxMulPair& textures);
// Tile data of every land tile, static and worn item above.
void AddDemoTileData(TileDataBuilder& tiles);
// 3000 hues: ramps round the colour wheel, with the notoriety, greyed and highlight hues in their
// usual colours.
void AddDemoHues(HuesBuilder& hues);
// 100 round light images, soft at the edge.
void AddDemoLights(IdxMulPair& lights);
// mobtypes.txt for the demo bodies.
std::string DemoMobTypes();

// Writes art, textures, animations, tile data, hues, light images and mobile types into a folder.
void WriteDemoArtFiles(const InstallFolder& folder);

// Where the demo's map pieces are painted: a whole small facet or a patch of a large one.
struct MapPainter {
    std::function<void(int x, int y, uint16_t landTile, int8_t z)> setCell;
    std::function<void(int x, int y, uint16_t graphic, int8_t z, uint16_t hue)> addStatic;
};
MapPainter PainterFor(FacetMapBuilder& map);

// A stone house: the interior is `w` x `h` cells from (x0, y0), floored, walled round with a door in
// the south wall, and roofed from z 20 rising 4 per ring toward the middle.
void PaintHouse(const MapPainter& map, int x0, int y0, int w, int h);
// A round hill of grass `height` z high at (cx, cy), `radius` cells across.
void PaintHill(const MapPainter& map, int cx, int cy, int radius, int height);
// A tree: trunk and crown.
void PaintTree(const MapPainter& map, int x, int y, int z);

} // namespace datakit::demo
