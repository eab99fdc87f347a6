#pragma once
// CBookGump: a book window of two facing pages with its own click machine, shown open (frame 0) or
// minimised (frame 1). A book item opens as an open book: the player turns pages with the corners
// (a double click jumps to the cover or past the last page); a book the server hands over whole may
// have its title and author edited and, when the server allows, its pages written, and what changed
// goes back to the server when a page is turned and when the book closes. A book that is not held
// whole asks the server for the two pages it shows.
//
// This is also the part the spellbook and the combat ability book are built on: the drawing,
// closing with a right click, and the page operations they override.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"
#include "gumps/social/book_pages.h"

class CDynamicItem;
class CUnicodeInputControl;

inline constexpr int kBookFrameArt = 510;
inline constexpr int kBookTitleChars = 59;
inline constexpr int kBookAuthorChars = 29;
// The header message a book came with, and sends its changed header back as.
inline constexpr int kBookHeaderOld = 1; // 0x93
inline constexpr int kBookHeaderNew = 2; // 0xD4

class CBookGump : public CGump {
public:
    // A book item at (x, y) with the art family art (the open book), art + 1 (the left corner) and
    // art + 2 (the right corner); the item links back to the window. Title and author are UTF-8 (cut
    // to 59 and 29 characters). Plays the book's sound and, for a book not held whole, asks for the
    // pages it shows. Not linked: the opener adds it at the top level.
    CBookGump(int x, int y, int art, CDynamicItem* item, std::string_view title, std::string_view author,
        int pageCount, bool heldWhole, bool editable, int headerKind);
    // Sends what the player changed, plays the book's sound; the base destructor forgets the
    // owner's pointer to the window.
    ~CBookGump() override;

    // The current frame (the minimised one while minimised) with colour 0 see-through, then the
    // children.
    void Draw(const GumpRect& clip) override;
    // Releases the mouse capture and closes the book.
    void OnRightButtonUp(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    // The page editor of a book the player may write.
    void OnKey(int code) override;
    // The title or author control changed: the header goes back to the server.
    void OnChildChanged(CGump* child) override;
    bool IsBookGump() const override { return true; }

    // Draws the visible pages into frame 0.
    virtual void Render();
    virtual void NextPage();
    virtual void PrevPage();
    // A single click, or a double click, at a local point.
    virtual void OnSingleClick(int px, int py);
    virtual void OnDoubleClick(int px, int py);

    // The header message's new title and author (UTF-8) in the two controls, drawn at once.
    void SetHeader(std::string_view title, std::string_view author);
    // Stores a page the server sent: page n of a book held whole goes to its own place, otherwise
    // to the slot of the visible pair. False (nothing stored) for a page outside them.
    bool StorePage(int pageNumber, const std::vector<std::u16string>& lines);
    // True when the page number is one of the two pages shown.
    bool IsVisiblePage(int pageNumber) const;
    // Sends the changed header and every page the player changed (a book held whole only).
    void SaveChanges();
    // The keyboard focus left the book: the caret goes.
    void OnFocusLost();

    bool HeldWhole() const { return heldWhole != 0; }
    bool Editable() const { return editable != 0; }
    std::u16string Title() const;
    std::u16string Author() const;
    // The page shown on the left (null on the cover) and on the right (null past the last page).
    const BookPage* LeftPage() const { return leftPage; }
    const BookPage* RightPage() const { return rightPage; }
    // Page n of a book held whole (null outside the book or when not held whole).
    const BookPage* PageAt(int pageNumber) const;
    const BookCaret& Caret() const { return caret; }
    CUnicodeInputControl* TitleControl() const { return titleControl; }
    CUnicodeInputControl* AuthorControl() const { return authorControl; }
    // The lines that fit a page.
    int PageCapacity() const { return BookPageCapacity(lineHeight); }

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
    int32_t headerKind = kBookHeaderOld;
    // The height of "Aq" in ASCII font 4.
    uint16_t lineHeight = 0;

    static constexpr int kBookSound = 85;
    // The text areas (gump coordinates, inclusive).
    static constexpr int kLeftTextLeft = 38, kRightTextLeft = 224, kTextTop = 32, kTextBottom = 210;

protected:
    // The book part without art or pages, for the windows built on it.
    struct ConstructBase { };
    explicit CBookGump(ConstructBase);

private:
    // The pages of the pair `current` shows; for a book not held whole the slots are emptied and
    // the pages asked for.
    void ShowPair();
    void RequestPage(int pageNumber);
    void ShowHeaderControls(bool shown);
    // After an edit the pair follows the caret's page.
    void FollowCaret();
    void PlacePressCaret(int px, int py);
    BookTextEditor Editor();
    void DrawPageLines(GumpImage& frame, const BookPage* page, int left, int pageIndex);
    // Where the right corner's art starts.
    int RightCornerLeftEdge() const;

    BookPage* leftPage = nullptr;
    BookPage* rightPage = nullptr;
    // Every page of a book held whole; otherwise the two slots of the visible pair.
    std::vector<BookPage> pages;
    int32_t heldWhole = 0;
    int32_t headerChanged = 0;
    int32_t editable = 0;
    CUnicodeInputControl* titleControl = nullptr;
    CUnicodeInputControl* authorControl = nullptr;
    BookCaret caret;
};

// The open book window of an item (never a spellbook's), or null.
CBookGump* FindBookGump(const CDynamicItem* item);
