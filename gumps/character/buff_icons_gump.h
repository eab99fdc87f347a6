#pragma once
// The buff icons bar: a small movable bar with one icon per buff on the player, in one of four
// orientations that its rotation button cycles through (the bar is then made again on the next
// frame tick). Its tooltip names the buff under the pointer and the seconds it has left. At most
// one bar exists; it is filled from the buff repository whenever it opens.

#include <cstdint>
#include <vector>

#include "gump/gump.h"
#include "gumps/character/data_repository.h"

inline constexpr int kBuffIconArt = 30010;
inline constexpr int kBuffRotationArt = 30085;
inline constexpr int kBuffRotationHoverArt = 30089;

class CBuffIconsGump final : public CGump {
public:
    enum Orientation { kUpward = 0, kDownward = 1, kRightward = 2, kLeftward = 3 };

    // At the remembered bar place, in the orientation the settings file holds.
    CBuffIconsGump();
    ~CBuffIconsGump() override;

    // With look-up set, an icon without a timer takes its buff's timer.
    void AddIcon(BuffIconRecord icon, uint8_t lookUpTimer);
    void RemoveIcon(BuffIconRecord icon);
    bool HasIcon(const BuffIconRecord& icon) const;
    void UpdateIcon(const BuffIconRecord& icon);
    // Empties the icon list without resizing or redrawing.
    void ClearIcons() { m_icons.clear(); }
    void SuppressRedraw() { m_redrawSuppressed = true; }
    void AllowRedraw() { m_redrawSuppressed = false; }
    // Keeps the bar on screen and draws the background and the icons into its bitmap.
    void Redraw();
    // Computes the bar's size for its icons and orientation (stored and returned).
    void ComputeNewGumpSize(int& outHeight, int& outWidth);
    void DrawIcons(int xOffset, int yOffset);
    // The index of the icon under a local point, -1 when none.
    int IconIndexAt(int px, int py) const;
    void CreateRotationButton();
    void PlaceRotationButton();
    // Writes the next orientation, shifts the remembered place so the new bar's button lands near
    // this one's, asks for the bar again and closes this one.
    void HandleRotationButtonPressed();
    // The rotation button's callback.
    void OnRotationButtonPressed();

    void Draw(const GumpRect& clip) override;
    // The bitmap's rectangle, not pixel-exact.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsClosable() const override { return false; }
    bool IsBuffIconsGump() const override { return true; }

    const std::vector<BuffIconRecord>& Icons() const { return m_icons; }
    int32_t Orientation() const { return m_orientation; }
    int32_t FreeSlots() const { return m_freeSlots; }
    int32_t BarWidth() const { return m_width; }
    int32_t BarHeight() const { return m_height; }
    int32_t RotationButtonX() const { return m_rotationX; }
    int32_t RotationButtonY() const { return m_rotationY; }
    CGump* RotationButton() const;
    // Where icon `index` is drawn (local coordinates).
    void IconCell(int index, int& cellX, int& cellY) const;

private:
    int BackgroundArt() const;
    void BackgroundPlace(int& bx, int& by) const;
    void RotationButtonPlace(int& bx, int& by) const;
    // Makes the bitmap 20 pixels larger than the computed size, cleared, with no free slots left.
    void ResizeToIcons();
    void DrawBar();
    void SetRotationArt(int art);

    int32_t m_rows = 0;
    int32_t m_columns = 0;
    int32_t m_orientation = kDownward;
    int32_t m_freeSlots = 3;
    std::vector<BuffIconRecord> m_icons;
    int32_t m_backgroundWidth = 0;
    int32_t m_backgroundHeight = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_rotationWidth = 0;
    int32_t m_rotationHeight = 0;
    int32_t m_rotationX = 0;
    int32_t m_rotationY = 0;
    int32_t m_iconWidth = 0;
    int32_t m_iconHeight = 0;
    bool m_redrawSuppressed = false;
    int32_t m_dragging = 0;
    int32_t m_pressX = 0;
    int32_t m_pressY = 0;
    bool m_hovering = false;
};

// The open bar, or null.
CBuffIconsGump* GetBuffIconsGump();
// Brings the open bar to the front, or opens one at the remembered place and fills it.
void ShowBuffIconsGump();
// Closes an open bar, else opens one.
void ToggleBuffIconsGump();
// Set when a rotation closed the bar; the frame tick clears it and opens the bar again.
bool& BuffIconRebuildRequest();
