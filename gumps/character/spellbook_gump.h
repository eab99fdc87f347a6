#pragma once
// The spellbook window: the spells of one spellbook item, two pages at a time. The first pages are
// the index (by circle for the kind-1 book), then each spell has a page of its own with its icon,
// words, reagents and costs. A double click casts, a spell's icon dragged out becomes a spell icon
// on the desktop.

#include <cstdint>

#include "gumps/social/book_gump.h"

class CDynamicItem;
class CSpellbookItem;

class CSpellbookGump final : public CBookGump {
public:
    // The window of the book at (x, y); x = -1 centres it on the game window. Not linked: the
    // opener adds it at the top level.
    CSpellbookGump(int x, int y, CDynamicItem* book);
    ~CSpellbookGump() override;

    // A pixel of the picture shown.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool AcceptsDrop() override { return true; }
    bool IsSpellbookGump() const override { return true; }
    void Render() override;
    void NextPage() override;
    void PrevPage() override;
    void OnSingleClick(int px, int py) override;
    void OnDoubleClick(int px, int py) override;

    // The kind of the book (1, 2, 3, 5, 6 or 7; 0 for an item that is no spellbook).
    int GetBookType() const { return kind; }
    // Turns to the index page of the last spell cast when the book holds it.
    void OpenAtSelectedSpell();
    // The book's position of the index entry under a local point; -1 for none.
    int IndexEntryAt(int px, int py) const;
    // The spell under a local point (with iconsOnly, only a spell page's icon counts); -1 for none.
    int SpellAt(int px, int py, bool iconsOnly) const;
    // The book item while it exists (null for an owner that is no spellbook).
    CSpellbookItem* Book() const;
    // The index pages the book begins with.
    int IndexPages() const { return indexPages; }

    int32_t pressedSpell = -1;
    int32_t dragging = 0;

private:
    // The book's spells whose page group is `group`, by their positions in the book.
    int ListedPosition(int group, int row) const;
    void DrawIndexPage(int group, int left);
    void DrawSpellPage(int position, int left);
    void TurnTo(int page);
    bool OnPrevCorner(int px, int py) const;
    bool OnNextCorner(int px, int py) const;

    int kind = 0;
    int indexPages = 2;
    int bookArt = 0;
};

// Every open spellbook window draws its pages again; with turnToLastSpell each first turns to the
// last spell's index page when it holds that spell.
void RefreshSpellbookGumps(bool turnToLastSpell);
// The open spellbook windows of a book kind draw their pages again (the kind-3 index shows the
// player's tithing points).
void RedrawSpellbookGumpsOfKind(int kind);
// The spellbook window of a book: the open one draws its pages again, else a new one opens at the
// default place. Returns the window.
CGump* OpenSpellbookGump(CDynamicItem* book);
// A window that shows a container's contents changed: a spellbook window draws its pages again.
void RebuildSpellbookPages(CGump* window);
