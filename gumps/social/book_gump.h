#pragma once
// CBookGump: a book window of two facing pages with its own click machine, shown open (frame 0) or
// minimised (frame 1). This is the part the spellbook and the combat ability book are built on: the
// drawing, closing with a right click, and the page operations they override.

#include <cstdint>

#include "gump/gump.h"

class CBookGump : public CGump {
public:
    // Plays the book's sound; the base destructor forgets the owner's pointer to the window.
    ~CBookGump() override;

    // The current frame (the minimised one while minimised) with colour 0 see-through, then the
    // children.
    void Draw(const GumpRect& clip) override;
    // Releases the mouse capture and closes the book.
    void OnRightButtonUp(int px, int py) override;
    bool IsBookGump() const override { return true; }

    // Draws the visible pages into frame 0.
    virtual void Render();
    virtual void NextPage();
    virtual void PrevPage();
    // A single click, or a double click, at a local point.
    virtual void OnSingleClick(int px, int py);
    virtual void OnDoubleClick(int px, int py);

    // The number of the first visible page and the number of pages.
    uint16_t current = 0;
    uint16_t pageCount = 0;
    // The click machine: the left button is held, click stage 0, 1 (a first press) or 2 (a second
    // press within the double-click time), the time of the first press, and a press held past that
    // time.
    int32_t buttonDown = 0;
    int32_t clickStage = 0;
    uint32_t pressTime = 0;
    int32_t held = 0;
    // 1 for a book whose header came with the older header message, 2 with the newer one.
    int32_t headerKind = 1;
    // The height of "Aq" in ASCII font 4.
    uint16_t lineHeight = 0;

    static constexpr int kBookSound = 85;

protected:
    // The book part without art or pages, for the windows built on it.
    CBookGump();
};
