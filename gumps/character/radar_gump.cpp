#include "gumps/character/radar_gump.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/file_manager.h"
#include "app/options.h"
#include "app/report.h"
#include "data/def_table.h"
#include "data/hues.h"
#include "data/map.h"
#include "data/season.h"
#include "data/tile_data.h"
#include "gump/control_drawing.h"
#include "gump/mouse_input.h"
#include "platform/clock.h"
#include "platform/double_click.h"
#include "render/art.h"
#include "render/item_draw.h"
#include "render/lighting.h"
#include "render/pixel_format.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

CRadarGump* g_radar = nullptr;

constexpr char kRadarColourFile[] = "radarcol.mul";
constexpr size_t kRadarColourCount = 0x10000;
constexpr int kStaticColourBase = 0x4000;
// The land of a cell outside the facet's real part, or of a block the files lack.
constexpr uint16_t kNoLand = 0x8001;
constexpr int kDragThreshold = 4;
// At least this much of a dragged radar stays on the desktop.
constexpr int kKeptOnDesktop = 160;
constexpr int kBlinkPeriod = 5;
constexpr uint32_t kFoliageFlag = 0x20000;
constexpr uint32_t kRaisedFlag = 0x10000000;
constexpr uint32_t kLoweredFlag = 0x10;
// A remap table entry not looked up yet.
constexpr uint16_t kUnknownRemap = 0xFFFF;

// Cell offsets of the three foliage blobs.
constexpr int kBlobCells = 17;
constexpr int8_t kBlobs[3][kBlobCells][2] = {
    { { 0, 0 }, { 0, -2 }, { 1, -2 }, { -2, -1 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 }, { -1, 0 }, { 1, 0 },
        { 2, 0 }, { -2, 1 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { -1, 2 }, { 0, 2 } },
    { { 0, 0 }, { -1, -2 }, { 0, -2 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 }, { -2, 0 }, { -1, 0 }, { 1, 0 },
        { 2, 0 }, { -2, 1 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 0, 2 }, { 1, 2 } },
    { { 0, 0 }, { -1, -2 }, { 1, -2 }, { -2, -1 }, { -1, -1 }, { 0, -1 }, { 1, -1 }, { 2, -1 }, { -1, 0 }, { 1, 0 },
        { -2, 1 }, { -1, 1 }, { 0, 1 }, { 1, 1 }, { 2, 1 }, { -1, 2 }, { 1, 2 } },
};

// Statics the radar shows brighter than their colour entry (roads, stone and the like).
constexpr std::pair<int, int> kBrightStatics[] = { { 4846, 4892 }, { 8710, 8748 }, { 8762, 8777 }, { 4974, 4974 },
    { 4990, 4994 }, { 5465, 5465 }, { 6039, 6044 }, { 11070, 11109 }, { 12950, 12953 }, { 13371, 13420 },
    { 13422, 13445 }, { 13456, 13483 }, { 13493, 13525 }, { 13549, 13616 } };

bool IsBrightStatic(int graphic)
{
    for (const auto& [first, last] : kBrightStatics)
        if (graphic >= first && graphic <= last)
            return true;
    return false;
}

bool IsUnshadedLand(int tile)
{
    return (tile >= 168 && tile <= 171) || tile == 310 || tile == 311 || (tile >= 500 && tile <= 503);
}

int FloorDiv8(int value) { return value >= 0 ? value / 8 : -((-value + 7) / 8); }

// The light index of the radar: the global level less the player's own light; 0 while he is dead.
int LightIndex()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player || player->IsDead())
        return 0;
    return std::clamp(GlobalLightLevel - PersonalLightLevel, 0, 31);
}

inline uint16_t Lit(uint16_t colour, int lightIndex)
{
    uint16_t lit = colour & 0x7FFF;
    if (lightIndex > 0)
        lit = Rgb555(Darken(lightIndex, RedOf(lit)), Darken(lightIndex, GreenOf(lit)), Darken(lightIndex, BlueOf(lit)));
    // Bit 15 keeps a black cell from reading as no pixel at all.
    return IsBackBuffer565() ? Convert555To565(lit) : static_cast<uint16_t>(lit | 0x8000);
}

// The hue's colour at the colour's red intensity; white shows as a light grey.
uint16_t Hued(uint16_t colour, int hue)
{
    const int index = hue & 0x3FFF;
    if (index != 0)
        colour = GetHueEntry(index).colours[RedOf(colour)];
    if ((colour & 0x7FFF) == 0x7FFF)
        colour = MakeColor16(243, 243, 243);
    return colour;
}

// The remap of an id through the art .def table, remembered per id (a pick with seed 0 always
// gives the same alternative).
int Remapped(std::vector<uint16_t>& memo, int id, int tableBase)
{
    uint16_t& known = memo[static_cast<size_t>(id)];
    if (known == kUnknownRemap) {
        known = static_cast<uint16_t>(id);
        if (const CDefTable* art = GetDefTableSet().Get(CDefTableSet::kArt); art && art->IsRemapped(id + tableBase))
            known = static_cast<uint16_t>((art->PickAlternative(id + tableBase, 0) - tableBase) & 0x3FFF);
    }
    return known;
}

// The tables of the last radar that closed: its colours and its two remap memos. One radar is open
// at a time and a double click makes the other size anew, so their 192 KB are handed to the next
// radar rather than freed and taken again; the next radar sets every entry afresh.
struct SpareTables {
    std::vector<uint16_t> colours, landRemaps, staticRemaps;
};
SpareTables g_spare;

// A table of `count` entries in the storage `spare` hands on, if any; the caller sets every entry.
std::vector<uint16_t> TakeTable(std::vector<uint16_t>& spare, size_t count)
{
    std::vector<uint16_t> table = std::exchange(spare, {});
    table.resize(count);
    return table;
}

// A remap memo with no entry looked up yet. The mark has every bit set, so the entries are set as
// bytes, in one call.
std::vector<uint16_t> FreshRemaps(std::vector<uint16_t>& spare)
{
    static_assert(kUnknownRemap == 0xFFFF);
    std::vector<uint16_t> memo = TakeTable(spare, 0x4000);
    auto* bytes = reinterpret_cast<uint8_t*>(memo.data());
    std::fill(bytes, bytes + memo.size() * 2, uint8_t { 0xFF });
    return memo;
}

// radarcol.mul: 65536 little-endian colours; a short file leaves the rest 0, a missing one all.
std::vector<uint16_t> ReadRadarColours()
{
    std::vector<uint16_t> colours = TakeTable(g_spare.colours, kRadarColourCount);
    // The file's bytes are read into the table's own storage: one block of memory, not a second one
    // for the bytes. Where the host keeps numbers in the file's order they are the colours already;
    // elsewhere each colour is put together from its two bytes in place.
    auto* bytes = reinterpret_cast<uint8_t*>(colours.data());
    size_t got = 0;
    if (FILE* file = FileManager::Open(kRadarColourFile, "rb")) {
        got = FileManager::Read(bytes, 1, kRadarColourCount * 2, file);
        FileManager::Close(file);
        if (got < kRadarColourCount * 2)
            ReportError("CRadarGump::CRadarGump - %s holds %zu of %zu colours; the rest show black\n",
                kRadarColourFile, got / 2, kRadarColourCount);
        if constexpr (std::endian::native != std::endian::little) {
            for (size_t i = 0; i < got / 2; ++i) {
                const uint8_t low = bytes[2 * i];
                const uint8_t high = bytes[2 * i + 1];
                colours[i] = static_cast<uint16_t>(low | (high << 8));
            }
        }
    } else {
        ReportError("CRadarGump::CRadarGump - %s is missing; the radar shows no colours\n", kRadarColourFile);
    }
    // What the file did not hold is black, whatever an earlier radar left in a handed-on table; a
    // last odd byte is no colour. Cleared as bytes, in one call.
    std::fill(bytes + got / 2 * 2, bytes + kRadarColourCount * 2, uint8_t { 0 });
    return colours;
}

} // namespace

// ---- Colour arithmetic ---------------------------------------------------------------------------

uint16_t ShadeRadarColour(uint16_t colour, int factor)
{
    const int r = RedOf(colour), g = GreenOf(colour), b = BlueOf(colour);
    if (factor > 1000) {
        const int largest = std::max({ r, g, b });
        if (largest > 0 && largest * factor > 31000)
            factor = 31000 / largest;
    }
    const auto channel = [factor](int c) { return std::clamp(c * factor / 1000, 0, 31); };
    return Rgb555(channel(r), channel(g), channel(b));
}

int RadarSlopeFactor(int landTile, int facing, int heightDifference)
{
    if (IsUnshadedLand(landTile))
        return 1000;
    const int d = std::min(heightDifference, 20);
    if (facing >= 5 && facing <= 8)
        return 1000 + 20 * d;
    if (facing >= 1 && facing <= 4)
        return 1000 - 20 * d;
    return 1000;
}

// ---- Construction --------------------------------------------------------------------------------

CRadarGump::CRadarGump(int px, int py, int art)
{
    debugName = "radar gump";
    artId = art;
    x = savedX = px;
    y = savedY = py;
    m_marker = IsBackBuffer565() ? kRadarMarker565 : kRadarMarker555;
    const ArtSize size = GumpArtSize(art);
    width = size.width;
    height = size.height;
    minimisedWidth = 40;
    minimisedHeight = 20;
    m_imageWidth = static_cast<int16_t>(size.width / 2);
    m_imageHeight = static_cast<int16_t>(size.height / 2);
    AllocateFrame(0, m_imageWidth, m_imageHeight);
    AllocateFrame(1, minimisedWidth, minimisedHeight);
    m_art = GumpImage(size.width, size.height);
    ::DrawGumpArt(SpanCopyNonZero, art, 0, 0, m_art.View());
    m_display = m_art;
    MapWindowPixels();
    m_heights.assign(static_cast<size_t>(m_imageWidth) * m_imageHeight, 0);
    if (const CPlayerMobile* player = GetPlayer()) {
        m_cornerX = static_cast<int16_t>(player->m_x - m_imageWidth / 2);
        m_cornerY = static_cast<int16_t>(player->m_y - m_imageHeight / 2);
    }
    m_colours = ReadRadarColours();
    m_landRemaps = FreshRemaps(g_spare.landRemaps);
    m_staticRemaps = FreshRemaps(g_spare.staticRemaps);
    g_radar = this;
    RebuildImage();
}

CRadarGump::~CRadarGump()
{
    if (g_radar == this)
        g_radar = nullptr;
    g_spare = { std::move(m_colours), std::move(m_landRemaps), std::move(m_staticRemaps) };
}

// ---- The image -----------------------------------------------------------------------------------

uint16_t CRadarGump::ImagePixel(int cellX, int cellY) const
{
    const GumpImage* image = GetFrame(0);
    return image ? image->At(cellX, cellY) : 0;
}

int CRadarGump::HeightAt(int cellX, int cellY) const
{
    if (cellX < 0 || cellY < 0 || cellX >= m_imageWidth || cellY >= m_imageHeight)
        return 0;
    return m_heights[static_cast<size_t>(cellY) * m_imageWidth + cellX];
}

void CRadarGump::SetCell(int cellX, int cellY, uint16_t colour) const
{
    GumpImage* image = GetFrame(0);
    if (!image || cellX < 0 || cellY < 0 || cellX >= m_imageWidth || cellY >= m_imageHeight)
        return;
    image->pixels[static_cast<size_t>(cellY) * m_imageWidth + cellX] = colour;
}

void CRadarGump::RebuildImage()
{
    const CPlayerMobile* player = GetPlayer();
    if (!player || !GetFrame(0))
        return;
    const int playerX = player->m_x, playerY = player->m_y;
    const int facet = GetCurrentFacet();
    const int light = LightIndex();
    if (!m_rebuild && playerX == m_lastX && playerY == m_lastY && facet == m_lastFacet && light == m_lastLight)
        return;
    m_lastX = playerX;
    m_lastY = playerY;
    m_lastFacet = facet;
    m_lastLight = light;
    m_rebuild = 0;
    m_cornerX = static_cast<int16_t>(playerX - m_imageWidth / 2);
    m_cornerY = static_cast<int16_t>(playerY - m_imageHeight / 2);
    std::fill(m_heights.begin(), m_heights.end(), 0);
    GumpImage* image = GetFrame(0);
    image->Clear();

    const bool beyondWrap = playerX >= GetMapDimensions().wrapWidth;
    BuildLand(playerX, light);
    BuildStatics(light, beyondWrap);
    BuildItems(light);
    ComposeDisplay();
}

void CRadarGump::BuildLand(int playerX, int lightIndex)
{
    const MapDimensions& dims = GetMapDimensions();
    const bool beyondWrap = playerX >= dims.wrapWidth;
    const int w = m_imageWidth, h = m_imageHeight;
    // One row and one column more than the image: the slope of a cell needs its east and south
    // neighbours' heights.
    const int gw = w + 1, gh = h + 1;
    m_landTiles.assign(static_cast<size_t>(gw) * gh, kNoLand);
    m_landHeights.assign(static_cast<size_t>(gw) * gh, 0);
    // The facet column of each image column (-1 where the cell is not real), and likewise per row.
    const auto facetCell = [&](int value, int wrap, int full, int first) {
        if (!beyondWrap) {
            if (value < 0)
                value += wrap;
            else if (value >= wrap)
                value -= wrap;
            return value >= 0 && value < full ? value : -1;
        }
        return value >= first && value < full ? value : -1;
    };
    m_facetColumns.resize(static_cast<size_t>(gw));
    for (int cx = 0; cx < gw; ++cx)
        m_facetColumns[static_cast<size_t>(cx)] = facetCell(m_cornerX + cx, dims.wrapWidth, dims.width, dims.wrapWidth);
    // The blocks of a row of blocks are looked up once for its eight rows of cells.
    std::vector<const uint8_t*> blocks(static_cast<size_t>(gw));
    int blockRow = -1;
    for (int cy = 0; cy < gh; ++cy) {
        const int wy = facetCell(m_cornerY + cy, dims.wrapHeight, dims.height, 0);
        if (wy < 0)
            continue;
        if (wy / 8 != blockRow) {
            blockRow = wy / 8;
            int lastColumn = -1;
            const uint8_t* block = nullptr;
            for (int cx = 0; cx < gw; ++cx) {
                const int wx = m_facetColumns[static_cast<size_t>(cx)];
                if (wx >= 0 && wx / 8 != lastColumn) {
                    lastColumn = wx / 8;
                    block = GetMapBlock(lastColumn * dims.blocksHigh + blockRow);
                }
                blocks[static_cast<size_t>(cx)] = wx >= 0 ? block : nullptr;
            }
        }
        uint16_t* tiles = m_landTiles.data() + static_cast<size_t>(cy) * gw;
        int8_t* heights = m_landHeights.data() + static_cast<size_t>(cy) * gw;
        const int rowInBlock = (wy & 7) * 8;
        for (int cx = 0; cx < gw; ++cx) {
            const uint8_t* block = blocks[static_cast<size_t>(cx)];
            if (!block)
                continue;
            // A cell: u16 land tile, s8 z, after the block's 4-byte header.
            const uint8_t* cell
                = block + 4 + (rowInBlock + (m_facetColumns[static_cast<size_t>(cx)] & 7)) * kMapCellSize;
            tiles[cx] = static_cast<uint16_t>(cell[0] | cell[1] << 8);
            heights[cx] = static_cast<int8_t>(cell[2]);
        }
    }

    GumpImage* image = GetFrame(0);
    std::vector<uint16_t>& remap = m_landRemaps;
    const uint16_t lightGrey = MakeColor16(243, 243, 243);
    for (int cy = 0; cy < h; ++cy) {
        const uint16_t* tiles = m_landTiles.data() + static_cast<size_t>(cy) * gw;
        const int8_t* heights = m_landHeights.data() + static_cast<size_t>(cy) * gw;
        uint16_t* out = image->pixels.data() + static_cast<size_t>(cy) * w;
        uint8_t* stored = m_heights.data() + static_cast<size_t>(cy) * w;
        for (int cx = 0; cx < w; ++cx) {
            int tile = tiles[cx];
            const int z = heights[cx];
            stored[cx] = static_cast<uint8_t>(z + 128);
            if (tile > 0x3FFF) {
                out[cx] = m_marker;
                continue;
            }
            uint16_t known = remap[static_cast<size_t>(tile)];
            tile = known != kUnknownRemap ? known : Remapped(remap, tile, 0);
            uint16_t colour = m_colours[static_cast<size_t>(tile)];
            if ((colour & 0x7FFF) == 0x7FFF || tile == 2)
                colour = lightGrey;
            const int z10 = heights[cx + 1], z11 = heights[cx + gw + 1], z01 = heights[cx + gw];
            // Flat land, the most of it, keeps its colour.
            if (z != z10 || z != z11 || z != z01) {
                int sum = 0;
                const int facing = LandSlopeOfCorners(z, z10, z11, z01, 2, &sum);
                if (const int factor = RadarSlopeFactor(tile, facing, sum); factor != 1000)
                    colour = ShadeRadarColour(colour, factor);
            }
            out[cx] = Lit(colour, lightIndex);
        }
    }
}

void CRadarGump::BuildStatics(int lightIndex, bool beyondWrap)
{
    const MapDimensions& dims = GetMapDimensions();
    const bool canopiesHidden = !GetOptions().treeCanopies && (GetEffectiveSeason() == 3 || GetEffectiveSeason() == 4);
    std::vector<uint16_t>& remap = m_staticRemaps;
    const int firstBlockX = FloorDiv8(m_cornerX), lastBlockX = FloorDiv8(m_cornerX + m_imageWidth - 1);
    const int firstBlockY = FloorDiv8(m_cornerY), lastBlockY = FloorDiv8(m_cornerY + m_imageHeight - 1);
    for (int bx = firstBlockX; bx <= lastBlockX; ++bx) {
        for (int by = firstBlockY; by <= lastBlockY; ++by) {
            int wx = bx * 8, wy = by * 8;
            if (!beyondWrap) {
                if (wx < 0)
                    wx += dims.wrapWidth;
                else if (wx >= dims.wrapWidth)
                    wx -= dims.wrapWidth;
                if (wy < 0)
                    wy += dims.wrapHeight;
                else if (wy >= dims.wrapHeight)
                    wy -= dims.wrapHeight;
                if (wx < 0 || wx >= dims.width || wy < 0 || wy >= dims.height)
                    continue;
            } else if (wx < dims.wrapWidth || wx >= dims.width || wy < 0 || wy >= dims.height) {
                continue;
            }
            int32_t length = 0;
            const uint8_t* records = LookupStaticsBlock((wx / 8) * dims.blocksHigh + wy / 8, &length, nullptr);
            const int count = records ? StaticRecordCount(length) : 0;
            for (int i = 0; i < count; ++i) {
                const StaticRecord record = ReadStaticRecord(records, i);
                const int graphic = record.graphic >= 0x4000 ? 1 : Remapped(remap, record.graphic, kStaticColourBase);
                if (IsNoDrawGraphic(graphic))
                    continue;
                const StaticTileData* data = GetStaticTileData(graphic);
                const uint32_t flags = data ? data->flags : 0;
                int staticHeight = record.z + (data ? data->height : 0);
                if (flags & kRaisedFlag)
                    ++staticHeight;
                if (flags & kLoweredFlag)
                    --staticHeight;
                int cx = bx * 8 + record.x - m_cornerX;
                int cy = by * 8 + record.y - m_cornerY;
                const uint16_t entry = Hued(m_colours[static_cast<size_t>(kStaticColourBase + graphic)], record.hue);
                if (!(flags & kFoliageFlag) || canopiesHidden) {
                    if (flags & kRaisedFlag) {
                        --cx;
                        --cy;
                    }
                    if (cx < 0 || cy < 0 || cx >= m_imageWidth || cy >= m_imageHeight)
                        continue;
                    uint8_t& stored = m_heights[static_cast<size_t>(cy) * m_imageWidth + cx];
                    if (staticHeight + 128 < stored)
                        continue;
                    stored = static_cast<uint8_t>(std::clamp(staticHeight + 128, 0, 255));
                    uint16_t colour = entry;
                    if (IsBrightStatic(graphic))
                        colour = ShadeRadarColour(colour, 1280);
                    if (staticHeight > 0 && staticHeight < 20)
                        colour = ShadeRadarColour(colour, 1000 + 60 * staticHeight);
                    SetCell(cx, cy, Lit(colour, lightIndex));
                    continue;
                }
                // A tree's crown spreads over a blob of cells, lit from the north-east.
                const int pattern = (((cy + staticHeight + cx + graphic) % 3) + 3) % 3;
                for (const auto& offset : kBlobs[pattern]) {
                    const int dx = offset[0], dy = offset[1];
                    const int tx = cx + dx, ty = cy + dy;
                    if (tx < 0 || ty < 0 || tx >= m_imageWidth || ty >= m_imageHeight)
                        continue;
                    m_heights[static_cast<size_t>(ty) * m_imageWidth + tx] = 255;
                    SetCell(tx, ty, Lit(ShadeRadarColour(entry, 1000 + 200 * dy - 200 * dx), lightIndex));
                }
            }
        }
    }
}

void CRadarGump::BuildItems(int lightIndex)
{
    for (CStaticItem* item = GetWorldLists().placedHead; item; item = item->m_placedNext) {
        if (!item->IsDynamic() || item->IsMobile())
            continue;
        const int graphic = item->m_artGraphic;
        if (IsNoDrawGraphic(graphic))
            continue;
        const StaticTileData* data = GetStaticTileData(graphic);
        int cx = item->m_x - m_cornerX, cy = item->m_y - m_cornerY;
        if (data && (data->flags & kRaisedFlag)) {
            --cx;
            --cy;
        }
        if (cx < 0 || cy < 0 || cx >= m_imageWidth || cy >= m_imageHeight)
            continue;
        uint8_t& stored = m_heights[static_cast<size_t>(cy) * m_imageWidth + cx];
        if (item->m_z + 128 < stored)
            continue;
        stored = static_cast<uint8_t>(std::clamp(item->m_z + 128, 0, 255));
        SetCell(cx, cy,
            Lit(Hued(m_colours[static_cast<size_t>(kStaticColourBase + graphic)], item->m_displayHue), lightIndex));
    }
}

void CRadarGump::PicturePointOf(int cellX, int cellY, int pictureWidth, int& px, int& py)
{
    // Row r starts on diagonal 2r: every step of a row down the picture moves the start one pixel
    // left, then one pixel down, so each image row covers two neighbouring diagonals.
    const int step = 2 * cellY;
    const int k = (step + 1) / 2, c = step / 2;
    px = pictureWidth / 2 - 1 - k + cellX + 1;
    py = c + cellX + 1;
}

void CRadarGump::MapWindowPixels()
{
    // Walks the image and the picture together along the diagonals once: the art's marked pixels
    // each take one image cell, and only those change when the image does.
    m_window.clear();
    const int w = m_art.width, h = m_art.height;
    for (int step = 0; step < 2 * m_imageHeight; ++step) {
        const int row = step / 2;
        const int k = (step + 1) / 2, c = step / 2;
        for (int i = 0; i < m_imageWidth; ++i) {
            const int px = w / 2 - 1 - k + i + 1, py = c + i + 1;
            if (px < 0 || py < 0 || px >= w || py >= h)
                continue;
            const uint32_t at = static_cast<uint32_t>(py * w + px);
            if (m_art.pixels[at] == m_marker)
                m_window.push_back({ at, static_cast<uint32_t>(row * m_imageWidth + i) });
        }
    }
}

void CRadarGump::ComposeDisplay()
{
    // The art's other pixels never change; the centre shows the map again.
    if (m_centreWhite && m_display.width > 0) {
        const size_t centre = static_cast<size_t>(m_display.height / 2) * m_display.width + m_display.width / 2;
        m_display.pixels[centre] = m_art.pixels[centre];
    }
    if (const GumpImage* image = GetFrame(0))
        for (const WindowPixel& pixel : m_window)
            m_display.pixels[pixel.picture] = image->pixels[pixel.cell];
    m_blinkCounter = 0;
    m_savedCentre = 0;
    m_centreWhite = false;
}

void CRadarGump::Blink()
{
    if (++m_blinkCounter < kBlinkPeriod)
        return;
    m_blinkCounter = 0;
    const int w = m_display.width, h = m_display.height;
    if (w == 0 || h == 0)
        return;
    uint16_t& centre = m_display.pixels[static_cast<size_t>(h / 2) * w + w / 2];
    if (!m_centreWhite) {
        m_savedCentre = centre;
        centre = IsBackBuffer565() ? 0xFFFF : 0x7FFF;
        m_centreWhite = true;
    } else {
        centre = m_savedCentre;
        m_savedCentre = 0;
        m_centreWhite = false;
    }
}

void CRadarGump::Tick() { RebuildImage(); }

// ---- Drawing and the mouse -----------------------------------------------------------------------

void CRadarGump::Draw(const GumpRect& clip)
{
    if (!visible)
        return;
    const GumpImage* picture = minimised ? GetFrame(1) : &m_display;
    if (!picture)
        return;
    int sx = 0, sy = 0;
    LocalToScreen(sx, sy);
    BlitImageOnScreen(*picture, sx, sy, clip);
}

bool CRadarGump::ContainsPoint(int px, int py)
{
    const GumpImage* picture = minimised ? GetFrame(1) : &m_display;
    return picture && picture->At(px, py) != 0;
}

void CRadarGump::OnLeftButtonDown(int px, int py)
{
    pressX = px;
    pressY = py;
    BringToFront();
    CountPress(clickState, firstPressTime);
    leftHeld = 1;
}

void CRadarGump::HandleCapturedMouseMove(int px, int py)
{
    if (leftHeld && clickState == 1
        && (std::abs(px - pressX) > kDragThreshold || std::abs(py - pressY) > kDragThreshold)) {
        clickState = 0;
        dragging = 1;
    }
    if (!dragging || !leftHeld)
        return;
    int screenW = 0, screenH = 0;
    GetGumpScreenSize(screenW, screenH);
    const int nx = std::clamp(
        x + px - pressX, kKeptOnDesktop - width, std::max(screenW - kKeptOnDesktop, kKeptOnDesktop - width));
    const int ny = std::clamp(
        y + py - pressY, kKeptOnDesktop - height, std::max(screenH - kKeptOnDesktop, kKeptOnDesktop - height));
    x = nx;
    y = ny;
}

void CRadarGump::OnMouseTick()
{
    if (clickState == 1 && platform::GetTickCount32() - firstPressTime > platform::GetDoubleClickTime()) {
        clickState = 0;
        if (leftHeld)
            dragging = 1;
    }
}

void CRadarGump::OnLeftButtonUp(int, int)
{
    leftHeld = 0;
    if (dragging) {
        dragging = 0;
        clickState = 0;
        return;
    }
    if (clickState == 2) {
        clickState = 0;
        // The factory puts the other size in this one's place; this radar is gone after the call.
        CreateGumpByArtId(kSmallRadarArt);
    }
}

void CRadarGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    delete this;
}

// ---- The open radar ------------------------------------------------------------------------------

CRadarGump* GetRadarGump() { return g_radar && IsValidGump(g_radar) ? g_radar : nullptr; }

void RebuildRadarImage()
{
    if (CRadarGump* radar = GetRadarGump())
        radar->RebuildImage();
}

void MarkRadarForRebuild()
{
    if (CRadarGump* radar = GetRadarGump())
        radar->MarkForRebuild();
}

CGump* NewOrSwitchedRadarGump(int art)
{
    CRadarGump* open = GetRadarGump();
    if (!open)
        return new CRadarGump(0, 0, art == kSmallRadarArt ? kSmallRadarArt : kLargeRadarArt);
    const int openX = open->x, openY = open->y;
    // Asking again switches the size: the small radar gives way to the large one and back.
    const int other = open->ImageWidth() <= kSmallRadarCells ? kLargeRadarArt : kSmallRadarArt;
    delete open;
    auto* radar = new CRadarGump(openX, openY, other);
    radar->KeepOnScreen();
    return radar;
}
