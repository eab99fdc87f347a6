#pragma once
// CGenericGump: the window a server describes with a layout text ("{ page 1 }{ button 10 10 ... }")
// and a list of text lines the commands name by index. The layout is parsed into a tree of items
// (pictures, texts, buttons, switches, text entries, HTML views and a few effects) filed by page and
// group; the window draws the items of page 0 and its current page into one bitmap, lets the player
// work the controls, and answers the server with the reply 0xB1 when a reply button is pressed or
// the window is right-clicked away.
//
// The generic gump messages (0xB0, 0xDD) create it: `new CGenericGump(x, y, layout, lines, serial,
// type)` adds itself at the front of the top-level list; nobody keeps the pointer. It is closed by
// deleting it (CloseIfType, the close families, a reply button, a right click).
//
// Bad layouts never fail as a whole: an empty command is skipped; an unknown keyword, a command with
// missing or out-of-range numbers, a rectangle beyond the window's largest extent, or one item too
// many is dropped with an error line.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gump/gump.h"

class CGenericGump;
class CRichTextGump;

enum GenericGumpItemKind : int32_t {
    kGenericGroup = 0,
    kGenericPicture = 1, // gumppic
    kGenericTilePicture = 2, // tilepic, tilepichue
    kGenericFrame = 3, // resizepic
    kGenericText = 4, // text
    kGenericButton = 5, // button
    kGenericCheckbox = 6, // checkbox
    kGenericRadio = 7, // radio
    kGenericTextEntry = 8, // textentry, textentrylimited
    kGenericCroppedText = 9, // croppedtext
    kGenericHtml = 10, // htmlgump, xmfhtmlgump, xmfhtmlgumpcolor, xmfhtmltok
    kGenericCheckerTrans = 11, // checkertrans
    kGenericTiledPicture = 12, // gumppictiled
    kGenericTileArtButton = 13, // buttontileart
};

// An item's text. One taken from the message's lines is a view of the gump's one copy of that line,
// so items naming one long line do not each hold it; a text the item makes or changes (a cliloc
// text, the virtue label, typing into an entry) is its own. Cutting a view keeps it a view.
class GenericGumpText {
public:
    GenericGumpText() = default;
    // A view of a text kept elsewhere for at least as long as the item (the gump's lines).
    static GenericGumpText View(std::u16string_view text)
    {
        GenericGumpText t;
        t.shared_ = text;
        return t;
    }
    // A copy of its own.
    static GenericGumpText Own(std::u16string_view text)
    {
        GenericGumpText t;
        t = text;
        return t;
    }
    GenericGumpText& operator=(std::u16string_view text)
    {
        own_.assign(text);
        owned_ = true;
        return *this;
    }

    std::u16string_view view() const { return owned_ ? std::u16string_view(own_) : shared_; }
    operator std::u16string_view() const { return view(); }
    operator std::u16string() const { return std::u16string(view()); }
    size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    const char16_t* data() const { return view().data(); }
    const char16_t* begin() const { return data(); }
    const char16_t* end() const { return data() + size(); }
    friend bool operator==(const GenericGumpText& a, std::u16string_view b) { return a.view() == b; }

    // Appending makes the text its own; cutting does not.
    void push_back(char16_t c);
    void pop_back();
    // Keeps the first `count` characters (all of them when it has no more).
    void cut(size_t count);
    void clear() { cut(0); }

private:
    std::u16string own_;
    std::u16string_view shared_;
    bool owned_ = false;
};

// One element of a generic gump. Positions are relative to the gump's top left, inside a group or not.
class CGenericGumpItem {
public:
    static constexpr int32_t kNoTooltip = -123;
    // Button flags: bit 0 the type argument was not 0 (a reply button), bit 1 the page argument was
    // not 0 (a page button).
    static constexpr int32_t kReplyButton = 0x1;
    static constexpr int32_t kPageButton = 0x2;
    // A text entry keeps at most this many characters, whatever its limit.
    static constexpr int kMaxEntryText = 239;
    // A text's drawing, and the measure of a text item, read at most this many of its characters:
    // what the drawing's working buffer holds with a "..." or the caret and the end. A longer line
    // shows cut, and costs no more than one of this length.
    static constexpr size_t kMaxDrawnText = 1012;

    CGenericGumpItem(CGenericGump* owner, int32_t kind, int32_t page, int32_t group);
    virtual ~CGenericGumpItem();
    CGenericGumpItem(const CGenericGumpItem&) = delete;
    CGenericGumpItem& operator=(const CGenericGumpItem&) = delete;

    // Draws the item (by kind) into the gump's bitmap, then its children of page 0 or its group page.
    virtual void Draw(CGenericGump& gump);
    // The item under a gump point: the last of its shown children that is hit, else the item itself
    // (any kind but a group) when the point lies in its rectangle; null otherwise.
    virtual CGenericGumpItem* HitTest(int px, int py);
    // Remembers where the pointer was last found on the item ((-1, -1): not on it), telling the item
    // when the pointer came and went.
    void TrackHover(int px, int py);
    // Press and release on the item; false when the gump's loop must stop (the gump may be gone).
    virtual bool OnPress(int px, int py, CGenericGump& gump);
    virtual bool OnRelease(int px, int py, CGenericGump& gump);
    virtual void OnMouseEnter(int px, int py);
    virtual void OnMouseLeave(int px, int py);
    // Editing of a text entry: characters are added or removed at the end only.
    void OnKey(int key, CGenericGump& gump);
    virtual bool IsHtmlItem() const { return false; }
    // Depth-first: a child whose group number matches, else one among its children.
    CGenericGumpItem* FindGroupItem(int32_t group);
    // The item's rectangle hides nothing: true when (px, py) lies in it.
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // True when the item shows with its list: page 0 or the page its list shows.
    bool OnShownPage(int32_t listPage) const { return page == 0 || page == listPage; }

    CGenericGumpItem* parent = nullptr;
    int32_t page = 0;
    int32_t groupPage = 0;
    int32_t groupNumber = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Gump art id, static art id, or the hue of the text kinds.
    int32_t art = 0;
    int32_t secondArt = 0;
    std::vector<std::unique_ptr<CGenericGumpItem>> children;
    int32_t kind = 0;
    GenericGumpText text;
    int32_t buttonFlags = 0;
    // What the reply carries: the button, switch or text entry id.
    int32_t id = 0;
    // Switches: the initial checked state; buttons: the page argument; text entries: the limit.
    int32_t state = 0;
    int32_t tileId = 0;
    int32_t tileHue = 0;
    int32_t tileX = 0;
    int32_t tileY = 0;
    // Buttons: pressed look; switches: checked; text entries: being edited.
    int32_t active = 0;
    int32_t hue = 0;
    int32_t hoverX = -1;
    int32_t hoverY = -1;
    CGenericGump* owner = nullptr;
    // 1 for the hover label of a VirtueGumpItem.
    int32_t labelStyle = 0;
    int32_t tooltip = kNoTooltip;

private:
    void DrawText(CGenericGump& gump);
    void DrawStaticArt(CGenericGump& gump, int artId, int artHue, int drawX, int drawY, bool clipped);
};

// An HTML text item: its text is shown by a rich-text view, a child gump of the generic gump.
class CGenericGumpHtmlItem : public CGenericGumpItem {
public:
    CGenericGumpHtmlItem(CGenericGump* owner, int32_t page, int32_t group, int px, int py, int w, int h,
        GenericGumpText text, bool background, bool scrollBar, int32_t colour);
    ~CGenericGumpHtmlItem() override;
    CGenericGumpItem* HitTest(int px, int py) override;
    bool IsHtmlItem() const override { return true; }
    void ShowView(bool shown);

    CRichTextGump* view = nullptr;
};

// A picture of one of the eight virtues: hovering shows the virtue's name over the gump, a double
// click asks the server for the virtue (a short 0xB1).
class VirtueGumpItem : public CGenericGumpItem {
public:
    using CGenericGumpItem::CGenericGumpItem;
    bool OnPress(int px, int py, CGenericGump& gump) override;
    bool OnRelease(int px, int py, CGenericGump& gump) override;
    void OnMouseEnter(int px, int py) override;
    void OnMouseLeave(int px, int py) override;

    CGenericGumpItem* label = nullptr;
    uint32_t lastClick = 0;
};

class CGenericGump : public CGump {
public:
    // Items whose rectangle reaches beyond this (or starts further left or up) are dropped, so a
    // window's bitmap never exceeds 2048 x 2048.
    static constexpr int kMaxExtent = 2048;
    static constexpr size_t kMaxItems = 10000;
    // The pixels all items may cover together, and those of the HTML views (each has a bitmap).
    static constexpr int64_t kMaxItemArea = 64LL << 20;
    static constexpr int64_t kMaxHtmlArea = 8LL << 20;
    // The characters the HTML views may hold together: each keeps its own document of its text,
    // so many views naming one long line would otherwise hold it many times over.
    static constexpr int64_t kMaxHtmlText = 1LL << 16;
    // One command's text between its braces.
    static constexpr size_t kMaxCommandLength = 1023;
    static constexpr int kDefaultEntryLimit = 1024;

    // Parses the layout (8-bit, up to its first NUL) with the lines, places itself at (x, y) or at
    // the place a gump of its type was last dragged to, renders and becomes the frontmost gump. The
    // caller keeps the layout and the lines.
    CGenericGump(
        int x, int y, std::string_view layout, std::span<const std::u16string> lines, uint32_t serial, uint32_t typeId);
    ~CGenericGump() override;

    // Rebuilds the bitmap from the items of page 0 and the current page. While a press, release or
    // pointer move is handed to the items, it waits for the end of it (see HoldRenders).
    void Render();
    // Makes the bitmap at least w x h (at most kMaxExtent each way), keeping its pixels.
    void GrowBitmap(int w, int h);
    GumpImage* Bitmap() const { return GetFrame(0); }

    // Builds and sends 0xB1 with the button and every checked switch and text entry; the answer of
    // the send, or 0 when nothing is sent (serial 0, no game connection).
    int SendReply(uint32_t buttonId);
    // Deletes the gump when it is of the type (a server's close request); the button is not used.
    void CloseIfType(uint32_t type, uint32_t buttonId);
    // The keyboard focus left: the text entry being edited stops.
    void EndTextEntry();
    // A text item at the end of the top-level list, centred on (155, 165); the virtue label.
    CGenericGumpItem* AddHoverLabelItem(std::u16string_view text);

    CGump* HitTest(int px, int py, CGump* excluded) override;
    // True on a shown item only: the rest of the bitmap lets clicks through.
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnKey(int code) override;
    CWideString& GetToolTipString(CWideString& out, int px, int py) override;
    bool IsGenericGump() const override { return true; }
    // "nodispose" keeps the gump from the close-all operations.
    bool IsClosable() const override { return disposable != 0; }

    // ---- The layout's items (generic_gump_layout.cpp) ----
    // Each files a new item under the current group (at top level for group 0) and makes it the
    // last item; null when the group is unknown or the item is refused. A text that is a view must
    // be one of the gump's lines (KeepLine).
    CGenericGumpItem* AddGroupItem(int32_t group);
    // Reads a gumppic command's words and files its picture (AddGumpPicItem).
    void ParseGumpPicCommand(std::string_view args);
    CGenericGumpItem* AddGumpPicItem(int px, int py, int32_t artId, int32_t pictureHue, bool virtue);
    CGenericGumpItem* AddTilePicItem(int px, int py, int32_t tile, int32_t tileHue);
    CGenericGumpItem* AddResizePicItem(int px, int py, int32_t artId, int w, int h);
    CGenericGumpItem* AddTextItem(int px, int py, int32_t textHue, GenericGumpText line);
    CGenericGumpItem* AddCroppedTextItem(int px, int py, int w, int h, int32_t textHue, GenericGumpText line);
    CGenericGumpItem* AddTextEntryItem(
        int px, int py, int w, int h, int32_t textHue, int32_t entryId, GenericGumpText line, int32_t limit);
    CGenericGumpItem* AddButtonItem(
        int px, int py, int32_t normal, int32_t pressed, int32_t type, int32_t pageArg, int32_t buttonId);
    CGenericGumpItem* AddTileArtButtonItem(int px, int py, int32_t normal, int32_t pressed, int32_t type,
        int32_t pageArg, int32_t buttonId, int32_t tile, int32_t tileHue, int32_t tileX, int32_t tileY);
    CGenericGumpItem* AddCheckboxItem(int px, int py, int32_t off, int32_t on, int32_t checked, int32_t switchId);
    CGenericGumpItem* AddRadioItem(int px, int py, int32_t off, int32_t on, int32_t checked, int32_t switchId);
    CGenericGumpItem* AddHtmlItem(
        int px, int py, int w, int h, GenericGumpText html, bool background, bool scrollBar, int32_t colour);
    CGenericGumpItem* AddCheckerTransItem(int px, int py, int w, int h);
    CGenericGumpItem* AddTiledGumpPicItem(int px, int py, int w, int h, int32_t artId);

    int32_t currentPage = 1;
    int32_t pressed = 0;
    int32_t movable = 1;
    int32_t disposable = 1;
    int32_t closable = 1;
    uint32_t serial = 0;
    uint32_t typeId = 0;
    std::vector<std::unique_ptr<CGenericGumpItem>> items;
    CGenericGumpItem* pressedItem = nullptr;
    CGenericGumpItem* focusedEntry = nullptr;

private:
    // The layout text cut into commands, each run (generic_gump_layout.cpp).
    void ParseLayout(std::string_view layout, std::span<const std::u16string> lines);
    void RunCommand(std::string_view command, std::span<const std::u16string> lines);
    // A view of the gump's copy of a line (made when first named), for the items to share; an
    // index outside the lines gives the empty text.
    GenericGumpText KeepLine(std::span<const std::u16string> lines, int32_t index);
    // Where a new item is filed: the current group's children, or the top-level list.
    struct Target {
        std::vector<std::unique_ptr<CGenericGumpItem>>* list = nullptr;
        CGenericGumpItem* parent = nullptr;
    };
    // False (with an error line) when the current group is unknown, or the item would be one too
    // many, lie beyond the window's extent or pass an area budget or the HTML views' text budget.
    bool Admit(Target& target, int32_t kind, int64_t px, int64_t py, int64_t w, int64_t h, size_t htmlText = 0);
    CGenericGumpItem* File(const Target& target, std::unique_ptr<CGenericGumpItem> item);
    void Refuse(const char* why);
    // Every item under one point gets a press, release or move, and each may render: the renders
    // are held meanwhile and done once at the end, so many items at one place do not rebuild the
    // whole bitmap each.
    void HoldRenders() { holdRenders_ = true; }
    void ReleaseRenders();

    friend class CGenericGumpItem;

    int32_t parsePage_ = 0;
    int32_t parseGroup_ = 0;
    // The first group (in the items' order) of the number last looked up, or null when there is
    // none; 0 when none was looked up since a group of that number was filed. Items are never
    // taken out, so it holds until then: a search of every item for each item filed in a group made
    // a long group's layout quadratic.
    int32_t foundGroupNumber_ = 0;
    CGenericGumpItem* foundGroup_ = nullptr;
    CGenericGumpItem* lastItem_ = nullptr;
    size_t itemCount_ = 0;
    int64_t itemArea_ = 0;
    int64_t htmlArea_ = 0;
    int64_t htmlText_ = 0;
    // The lines the items name, copied from the message once each; a node's string never moves, so
    // the items' views of it hold for the gump's life.
    std::unordered_map<int32_t, std::u16string> keptLines_;
    CGenericGumpItem* firstEntry_ = nullptr;
    bool holdRenders_ = false;
    bool renderHeld_ = false;
    // The command being run, for the error lines.
    std::string_view command_;
    bool reportedTooMany_ = false;
};

// The Unicode font the generic gumps measure and draw their texts in (font 1, the markup's normal
// text), for the scope's duration; the previous font comes back afterwards.
class GenericGumpTextScope {
public:
    GenericGumpTextScope();
    ~GenericGumpTextScope();
    GenericGumpTextScope(const GenericGumpTextScope&) = delete;
    GenericGumpTextScope& operator=(const GenericGumpTextScope&) = delete;

private:
    int font_;
};

// ---- Position memory: the place a gump type was last dragged to, for the process's life ----

void RememberGenericGumpMaster(uint32_t typeId, int32_t masterId);
void RememberGenericGumpPosition(uint32_t typeId, int x, int y);
struct GenericGumpPosition {
    int32_t x = -1;
    int32_t y = -1;
};
// {-1, -1} when none is remembered.
GenericGumpPosition LookupGenericGumpPosition(uint32_t typeId);
// Going back to the login screen forgets every place.
void ClearGenericGumpPositions();

// ---- The tokenised cliloc text ("xmfhtmltok") ----

// The template with each "~n...~" token replaced by argument n (1 to 9; a token past the arguments
// disappears). The text stays 16-bit all the way, so every language's characters survive.
std::u16string SubstituteClilocArguments(std::u16string_view text, std::span<const std::u16string> arguments);
// Argument n - 1 (the first for n = 0); "#" and a number is that cliloc's text.
std::u16string GetClilocArgumentText(std::span<const std::u16string> arguments, int n);
