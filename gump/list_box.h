#pragma once
// The drop-down lists: CListBoxControl (a vertical strip of art with up to 150 items 14 pixels
// apart) and CListBoxControlEx (the same items over a nine-piece frame). The owner creates one
// hidden, fills it, shows it and gives it the mouse capture; moving the pointer over it highlights
// an item, and the release (CListBoxControlEx: the press) picks it into the linked input control
// and deletes the list box.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gump/gump.h"

class CListBoxControl : public CGump {
public:
    static constexpr int kMaxItems = 150;
    static constexpr size_t kMaxItemText = 40;
    static constexpr int kRowHeight = 14;

    // Sized from the strip's top and bottom arts (art and art + 4); hidden until the owner shows
    // it. visibleRows 0: every item shows and the box grows with each.
    CListBoxControl(int x, int y, int art, int font, int hue, int visibleRows);

    // Ignored when 150 items exist; the text is cut to 40 characters. The box grows to show the
    // item and widens (centred) for a long text.
    void AddItem(int32_t id, std::string_view text);
    // Draws the whole box (-1) or one item.
    virtual void Render(int item);
    int32_t ItemId(int index) const { return ids_[static_cast<size_t>(index)]; }
    const std::string& ItemText(int index) const { return texts_[static_cast<size_t>(index)]; }

    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void ReservedPointerB(int px, int py) override;
    void OnMouseWheel(int px, int py, int notches) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool IsListBoxControl() const override { return true; }

    CGump* linkedInput = nullptr;
    bool scrolling = false;
    int32_t itemCount = 0;
    // -1 = none.
    int32_t hoveredItem = -1;
    int32_t visibleRows = 0;
    int32_t firstShown = 0;
    uint16_t font = 0;
    uint16_t hue = 0;

protected:
    // The first row's top and the rows' left edge inside the box.
    virtual int FirstRowY() const;
    int ItemAtY(int py) const;
    // Fills the linked field with the hovered item (always, or only when it changes the value)
    // and deletes the box.
    void PickAndClose(bool evenWhenSame);

    std::array<int32_t, kMaxItems> ids_ {};
    std::array<std::string, kMaxItems> texts_;
};

class CListBoxControlEx : public CListBoxControl {
public:
    CListBoxControlEx(int x, int y, int frameArt, int width, int height, int font, int hue, int visibleRows);

    void Render(int item) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;

protected:
    int FirstRowY() const override { return 0; }
};
