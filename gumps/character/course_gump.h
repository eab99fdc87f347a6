#pragma once
// The course map: the window a map item opens, a picture of a rectangle of the world with a course
// of numbered pins joined by legs. While the server allows editing the player adds pins by
// clicking, inserts one into a leg by clicking near it, drags pins to move them or off the map to
// remove them, and clears the course; every edit goes to the server (0x56) and is applied to the
// map item's pins at once. Maps of art 5021 draw their land from multimap.rle.

#include <array>
#include <cstdint>

#include "gump/gump.h"

class CButtonGump;
class CMapItem;

inline constexpr int kCourseMapArt = 5021;
inline constexpr int kCoursePinArt = 5020;
inline constexpr int kCourseFrameArt = 5170;
inline constexpr int kCourseClearArt = 5018;
inline constexpr int kCourseEditOffArt = 5016;
inline constexpr int kCourseEditOnArt = 5017;
// The map area's top-left in the window; wire coordinates are relative to it.
inline constexpr int kCourseMapLeft = 24;
inline constexpr int kCourseMapTop = 31;
// Pins the player may place from the window.
inline constexpr int kMaxCoursePins = 50;
// The largest map area a window shows; the server's sizes are cut to it.
inline constexpr int kMaxCourseMapSide = 1024;

class CCourseGump final : public CGump {
public:
    // The plot actions of 0x56.
    enum Action { kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClear = 5, kToggleEdit = 6 };

    CCourseGump(int x, int y, int art, CMapItem* map, int x1, int y1, int x2, int y2, int mapWidth, int mapHeight);
    ~CCourseGump() override;

    // Draws the picture again: land or art, the legs, the numbered pins and the insert preview.
    void Render();
    void AddPin(int px, int py);
    void StartPinMove(int px, int py);
    void ClearCourse();
    void ToggleEdit();
    // The server's answer to an edit request: editing on or off.
    void SetEditable(bool on);

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool IsCourseGump() const override { return true; }

    bool IsEditable() const { return m_editable; }
    bool IsInsertPreviewShown() const { return m_previewShown; }
    int PreviewX() const { return m_previewX; }
    int PreviewY() const { return m_previewY; }
    int MapWidth() const { return m_mapWidth; }
    int MapHeight() const { return m_mapHeight; }
    bool IsMovingPin() const { return m_movingPin; }
    CButtonGump* ClearButton() const { return m_clearButton; }
    CButtonGump* EditButton() const { return m_editButton; }
    // The map item, or null once it is gone.
    CMapItem* Map() const;

    // The pin under a local point (the last one that matches), or -1.
    int PinAt(int px, int py) const;
    // The leg nearest a point within 10 pixels, counted from 1 (the leg from pin n - 1 to pin n); 0
    // when none. `forAdd` takes the end check on the start side in absolute value; the hover wants
    // the point inside the leg's box widened by 9 pixels.
    int LegAt(int px, int py, bool forAdd) const;
    bool InMapArea(int px, int py) const;

private:
    void Send(int action, int pin, int px, int py) const;
    void DrawPin(int px, int py, int number, bool translucent, const platform::SurfaceView& view) const;
    void DrawRubberBand(int px, int py);
    void EraseRubberBand();
    void EndPinMove(int px, int py);
    void BuildBase();

    int16_t m_previewX = 0;
    int16_t m_previewY = 0;
    bool m_previewShown = false;
    bool m_dragging = false;
    bool m_leftHeld = false;
    bool m_pressed = false;
    uint32_t m_firstPressTime = 0;
    int32_t m_clickState = 0;
    // The pin under the press (its index when pressed), and while it moves its neighbours.
    int m_grabbedPin = -1;
    bool m_movingPin = false;
    int m_movedIndex = -1;
    bool m_hiddenLeg = false;
    int m_hiddenLegStart = -1;
    bool m_rubberBandDrawn = false;
    int32_t m_rubberX = 0;
    int32_t m_rubberY = 0;
    bool m_editable = false;
    std::array<uint8_t, 2> m_neighbourNumbers {};
    uint8_t m_neighbourCount = 0;
    std::array<std::array<int, 2>, 2> m_neighbours {};
    // The picture without the rubber band, and the frame with its land without pins.
    GumpImage m_saved;
    GumpImage m_base;
    uint16_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    uint16_t m_mapWidth = 0, m_mapHeight = 0;
    uint32_t m_mapSerial = 0;
    CButtonGump* m_clearButton = nullptr;
    CButtonGump* m_editButton = nullptr;
};

// The 0x90 handler's share: the course window of the map item at top level at (0, 0), in place of
// one it had; the gump art and the six values (left x, top y, right x, bottom y, width, height).
void OpenCourseGump(CMapItem* map, int art, const std::array<int, 6>& area);
// The map item's window after its pins changed.
void RenderCourseGump(CGump* gump);
// The server's edit answer for the window.
void SetCourseGumpEditMode(CGump* gump, bool on);
