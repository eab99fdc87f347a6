#pragma once
// The radar: an overview map of the cells round the player, coloured from radarcol.mul, shaded by
// the land's slope and the light, with the highest static or item of a cell on top, turned by 45
// degrees to match the world view and shown through the marked window of its frame art (5010
// large, 5011 small; a double click switches). The player's cell blinks. At most one radar exists.

#include <cstdint>
#include <vector>

#include "gump/gump.h"

inline constexpr int kLargeRadarArt = 5010;
inline constexpr int kSmallRadarArt = 5011;
// A radar whose image is at most this many cells wide is the small one.
inline constexpr int kSmallRadarCells = 100;
// The cells without map data, and the frame art's pixels that show the map (a dark grey).
inline constexpr uint16_t kRadarMarker555 = 1057;
inline constexpr uint16_t kRadarMarker565 = 2113;

class CRadarGump final : public CGump {
public:
    CRadarGump(int x, int y, int art);
    ~CRadarGump() override;

    // Builds the image again when the player's cell, the facet or the light changed since the last
    // build, or when a rebuild was asked for.
    void RebuildImage();
    // The frame art with the image turned into its marked window.
    void ComposeDisplay();
    // Every fifth call the player's cell toggles between white and its colour.
    void Blink();
    void Tick();
    // The next RebuildImage builds whatever changed.
    void MarkForRebuild() { m_rebuild = 1; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool IsRadarGump() const override { return true; }

    int ImageWidth() const { return m_imageWidth; }
    int ImageHeight() const { return m_imageHeight; }
    int CornerX() const { return m_cornerX; }
    int CornerY() const { return m_cornerY; }
    // The image cell's colour (0 for none) and stored height; 0 outside the image.
    uint16_t ImagePixel(int cellX, int cellY) const;
    int HeightAt(int cellX, int cellY) const;
    const GumpImage& Display() const { return m_display; }
    uint16_t Marker() const { return m_marker; }
    // The picture pixel an image cell lands on first (each image row fills two neighbouring
    // diagonals of the picture; this is the upper one).
    static void PicturePointOf(int cellX, int cellY, int pictureWidth, int& px, int& py);

    int32_t dragging = 0;
    int32_t leftHeld = 0;
    uint32_t firstPressTime = 0;
    int32_t clickState = 0;

private:
    void BuildLand(int playerX, int lightIndex);
    void BuildStatics(int lightIndex, bool beyondWrap);
    void BuildItems(int lightIndex);
    // Puts a coloured cell into the image when it lies inside.
    void SetCell(int cellX, int cellY, uint16_t colour) const;
    void MapWindowPixels();

    std::vector<uint16_t> m_colours;
    // The art .def table's answers per land tile and static graphic, looked up once each.
    std::vector<uint16_t> m_landRemaps;
    std::vector<uint16_t> m_staticRemaps;
    int16_t m_cornerX = 0;
    int16_t m_cornerY = 0;
    int16_t m_imageWidth = 0;
    int16_t m_imageHeight = 0;
    // The frame art as decoded once, and the picture shown: the art with the map in its window.
    GumpImage m_art;
    GumpImage m_display;
    // Each marked pixel of the art and the image cell it shows.
    struct WindowPixel {
        uint32_t picture;
        uint32_t cell;
    };
    std::vector<WindowPixel> m_window;
    std::vector<uint8_t> m_heights;
    // The land of the image and one more row and column, and the facet column of each image column.
    std::vector<uint16_t> m_landTiles;
    std::vector<int8_t> m_landHeights;
    std::vector<int> m_facetColumns;
    uint16_t m_blinkCounter = 0;
    uint16_t m_savedCentre = 0;
    bool m_centreWhite = false;
    int32_t m_lastX = -1;
    int32_t m_lastY = -1;
    int32_t m_lastFacet = -1;
    int32_t m_lastLight = -1;
    uint8_t m_rebuild = 1;
    uint16_t m_marker = kRadarMarker555;
};

// The open radar, or null.
CRadarGump* GetRadarGump();
// The world's share after a light change or a new view: the open radar builds its image again
// when what it shows changed.
void RebuildRadarImage();
// The open radar builds its image again on its next step (objects it shows changed).
void MarkRadarForRebuild();
// The factory's share for art 5010 and 5011: an open radar is replaced by the other size at its
// place; otherwise a radar of the asked size opens at (0, 0). Not linked.
CGump* NewOrSwitchedRadarGump(int art);

// The colour arithmetic of the radar, shared with its tests: a 5-5-5 colour with every channel
// multiplied by factor / 1000, a brightening factor lowered so that no channel passes 31.
uint16_t ShadeRadarColour(uint16_t colour, int factorPerMille);
// The slope factor of a land cell: brighter for facings 5 to 8, darker for 1 to 4, by 20 per mille
// of height difference (at most 20); 1000 for flat land and the water and lava tiles.
int RadarSlopeFactor(int landTile, int facing, int heightDifference);
