#pragma once
// The messenger's two scrolling list views: CMessengerMessageListGump (the Messages window's list,
// grouped by correspondent with one group opened at a time) and CMessengerAddressListGump (the
// Addresses window's and the address picker's list). Both draw their own frame, create one row gump
// per visible row and rebuild the rows from the store on every redraw, so they never keep pointers
// into the store: rows hold table indexes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gump/child_panel.h"

class CRichTextGump;

// What the two views share: the frame (arts 3500 to 3508), the insets, the scroll bar at the right
// and 18-pixel scrolling.
class CMessengerListViewGump : public CChildPanelGump {
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kFrameArt = 3500;
    static constexpr int kMaxRows = 500;
    // Cells of read or plain rows, and of unread ones.
    static constexpr int32_t kReadCellFlags = 439;
    static constexpr int32_t kUnreadCellFlags = 4535;

    explicit CMessengerListViewGump(CGump* parent);

    virtual void Redraw() = 0;

    void OnKey(int code) override;
    void OnScrollBarThumb(int position, int range, CGump* bar) override;
    void OnScrollBarButton(int id, CGump* bar) override;
    bool IsMessengerListGump() const override { return true; }
    bool IsTransparent() const override { return false; }

    int32_t leftInset = 0, topInset = 0, rightLimit = 0, bottomLimit = 0;
    int32_t scrollRange = 1;
    int32_t scrollOffset = 0;
    CScrollBarGump* scrollBar = nullptr;

protected:
    // Takes the rectangle {left, top, right, bottom}, sizes the bitmap and computes the insets; the
    // scroll bar goes to the right edge when the view is taller than twice the top inset.
    void TakeRect(const GumpRect& rect);
    // The frame over the view's width less the scroll bar.
    void DrawFrame();
    void PlaceThumb();
    // rows x 18 + extra, rounded up to a multiple of 18 when above 0, else 1.
    static int32_t ScrollRangeFor(int32_t pixels);
    // Brings the offset back into 0 .. the scroll range (whole rows); true when it moved. A shorter
    // list than the last one leaves it past the new end, where no row would show.
    bool ClampScrollOffset();
    int ScrollBarWidth() const;
    // The window that holds the view, when it belongs to the family.
    CGump* Window() const;
};

class CMessengerMessageRowGump;
class CMessengerGroupRowGump;

class CMessengerMessageListGump : public CMessengerListViewGump {
public:
    explicit CMessengerMessageListGump(CGump* parent);

    // Columns given as -1 are computed from the rectangle.
    void SetRect(const GumpRect& rect, int fromX, int subjectX, int dateX);
    void Redraw() override;
    void BuildRows();

    // A press on a message row, a group row (by the group's first message).
    void OnMessageRowPressed(int index);
    void OnGroupRowPressed(int firstIndex, bool opened);
    // The selection as a range lower..higher; false when nothing is selected.
    bool SelectionRange(int& first, int& last) const;
    bool HasSelection() const { return selectionStart >= 0; }

    std::vector<CMessengerGroupRowGump*> groupsBefore;
    std::vector<CMessengerMessageRowGump*> messageRows;
    std::vector<CMessengerGroupRowGump*> groupsAfter;
    int32_t selectionStart = -1;
    int32_t selectionEnd = -1;
    int32_t fromX = 0, subjectX = 0, dateX = 0;

private:
    void DeleteRows();
};

class CMessengerAddressRowGump;

class CMessengerAddressListGump : public CMessengerListViewGump {
public:
    explicit CMessengerAddressListGump(CGump* parent);

    void SetRect(const GumpRect& rect);
    void Redraw() override;
    void BuildRows();
    void OnAddressRowPressed(int index);
    // The selected entry's index in the table now, -1 when none is selected or it is gone.
    int SelectedIndex() const;
    void ClearSelection() { selectedAddress.reset(); }

    std::vector<CMessengerAddressRowGump*> rows;
    // The selected entry, by its address: a new address book re-sorts the table under the view.
    std::optional<std::u16string> selectedAddress;

private:
    void DeleteRows();
};

// A row: a bitmap the size of the row and its rich-text cells. Presses go to the list first (which
// hands them on to the window), then select.
class CMessengerRowGump : public CChildPanelGump {
public:
    CMessengerRowGump(CGump* list, int x, int y, int width);
    // A cell of the text from cellX to cellRight (row coordinates).
    CRichTextGump* AddCell(std::u16string_view text, int cellX, int cellRight, bool unread);
    // Inverts the row from `from` to its right edge and marks its cells selected.
    void MarkSelected(int from);
    bool IsTransparent() const override { return false; }

    std::vector<CRichTextGump*> cells;
};

class CMessengerMessageRowGump : public CMessengerRowGump {
public:
    CMessengerMessageRowGump(CMessengerMessageListGump* list, int x, int y, int width, int index);
    void OnLeftButtonDown(int px, int py) override;

    int32_t messageIndex;
    bool selected = false;
};

class CMessengerGroupRowGump : public CMessengerRowGump {
public:
    CMessengerGroupRowGump(CMessengerMessageListGump* list, int x, int y, int width, int firstIndex);
    void OnLeftButtonDown(int px, int py) override;

    int32_t firstIndex;
    bool opened = false;
};

class CMessengerAddressRowGump : public CMessengerRowGump {
public:
    CMessengerAddressRowGump(CMessengerAddressListGump* list, int x, int y, int width, int index);
    void OnLeftButtonDown(int px, int py) override;

    int32_t addressIndex;
    bool selected = false;
};

// The Messages window's list is redrawn (after a new message list).
void RedrawMessengerMessageList();
// The Addresses window's and the address picker's lists are redrawn (after a new address book).
void RedrawMessengerAddressLists();
