/*
 * Shows the house designer's tool window: a grid of catalogue pieces, page and floor controls, and
 * counters of what the design uses. ShowPage picks the kind of page, and Redraw then fills the
 * slots from the catalogues and paints them into one bitmap, which is kept until something
 * changes. A click is turned into a slot, which either opens a category or puts its item into the
 * designer's shared state and arms a tool there. Design mode lasts as long as the window: the
 * constructor starts it and the destructor ends it.
 */
#include "housing/house_customization_gump.h"

#include <algorithm>
#include <string>

#include "comms/help_index.h"
#include "data/cliloc.h"
#include "data/def_table.h"
#include "gump/button_gump.h"
#include "gump/control_drawing.h"
#include "gump/gump_manager.h"
#include "gump/mouse_input.h"
#include "gump/rich_text_gump.h"
#include "gump/toggle_control.h"
#include "housing/house_designer.h"
#include "render/art.h"
#include "render/ascii_fonts.h"
#include "render/gump_composition.h"
#include "render/pixel_format.h"
#include "render/render_target.h"
#include "world/world_objects.h"
#include "world/world_store.h"

namespace {

// The one open window, or null. The constructor sets it and the destructor clears it.
CHouseCustomizationGump* g_window = nullptr;

// The right and bottom edges are included. Eight slots of 47 pixels from 132 end at 507.
constexpr int kSlotsLeft = 132;
constexpr int kSlotsTop = 36;
constexpr int kSlotsRight = 507;
constexpr int kSlotsBottom = 155;
constexpr int kSlotWidth = 47;
constexpr int kCounterHue = 1153;
constexpr int kOverBudgetHue = 38;
constexpr int kCounterFont = 9;
constexpr int kRoofLevelHue = 1257;
constexpr int kHelpTopic = 143;

// Returns the designer's own state by reference, so writes through it are seen by the tools.
HouseDesignerState& S() { return CHouseDesigner::State(); }

CButtonGump* AddButton(CGump* window, int x, int y, int art, int pressed, GumpCallback callback, int tooltip)
{
    auto* button = new CButtonGump(x, y, CButtonGump::kPush, 0, callback, art, pressed, false);
    button->tooltipCliloc = tooltip;
    button->AddToParent(window);
    return button;
}

// Both pictures are changed together, because a button left with the old pressed picture would
// show the wrong state while held down.
void SetArt(CButtonGump* button, int art, int pressed)
{
    if (!button)
        return;
    button->artId = art;
    button->pressedArt = pressed;
}

void Show(CGump* control, bool shown)
{
    if (control)
        control->visible = shown;
}

// The number of slots a page kind shows, whatever the name suggests. Category pages, floors,
// stairs, teleporters and roof pieces fall to the default of 16.
int StairsOrCount(int kind)
{
    switch (kind) {
    case CHouseCustomizationGump::kWallPieces:
    case CHouseCustomizationGump::kDoors:
    case CHouseCustomizationGump::kMiscPieces:
        return 8;
    default:
        return 16;
    }
}

} // namespace

CHouseCustomizationGump* GetHouseCustomizationGump() { return g_window; }

// ---- Construction ----

CHouseCustomizationGump::CHouseCustomizationGump(int px, int py)
{
    // An earlier window goes first: its end of design mode must not undo this one's start.
    if (g_window && IsValidGump(g_window))
        delete g_window;
    // Must follow the deletion above, whose destructor sets mode -1 and ends the design. Mode 6 is
    // also what ResetTool goes back to when no tool is in use.
    CHouseDesigner::SetMode(6);
    S().selectedItem = -1;
    CHouseDesigner::ResetFloorDisplayModes();
    CloseWorldGumps();
    g_window = this;
    // With no player, or no dynamic house under the player, the serial in the state stays as it
    // was.
    if (const CPlayerMobile* player = GetPlayer())
        if (CDynamicItem* house = CHouseDesigner::FindHouseAt(player->m_x, player->m_y); house && house->IsDynamic())
            S().houseSerial = house->GetSerial();

    x = px;
    y = py;
    width = kWidth;
    height = kHeight;
    AllocateFrame(0, kWidth, kHeight);

    // The upper three positions depend on the size of this picture: the buttons are right-aligned
    // at x 634 and stacked by its height. At a height of 20, floors 3, 2 and 1 would start at y
    // 72, 92 and 112.
    const ArtSize floorArt = GumpArtSize(22256);
    const int w = floorArt.width, h = floorArt.height;
    using G = CHouseCustomizationGump;
    floorButtons[3] = AddButton(this, 634 - w, 50, 22250, 22252, GumpAction(&G::OnSelectFloor4), 1061036);
    floorButtons[2] = AddButton(this, 634 - w, 52 + h, 22256, 22258, GumpAction(&G::OnSelectFloor3), 1061035);
    floorButtons[1] = AddButton(this, 634 - w, 52 + 2 * h, 22256, 22258, GumpAction(&G::OnSelectFloor2), 1061034);
    floorButtons[0] = AddButton(this, 634 - w, 52 + 3 * h, 22262, 22264, GumpAction(&G::OnSelectFloor1), 1061033);
    // A second set of floor buttons with the same actions and tooltips at fixed places. In both
    // arrays the index is the floor number minus one, which UpdateFloorButtons relies on.
    floorButtons2[3] = AddButton(this, 583, 42, 22224, 22228, GumpAction(&G::OnSelectFloor4), 1061036);
    floorButtons2[2] = AddButton(this, 582, 56, 22222, 22226, GumpAction(&G::OnSelectFloor3), 1061035);
    floorButtons2[1] = AddButton(this, 583, 73, 22222, 22226, GumpAction(&G::OnSelectFloor2), 1061034);
    floorButtons2[0] = AddButton(this, 583, 96, 22221, 22225, GumpAction(&G::OnSelectFloor1), 1061033);
    AddButton(this, 9, 41, 22100, 22102, GumpAction(&G::OnWallsPage), 1061016);
    AddButton(this, 39, 40, 22103, 22105, GumpAction(&G::OnDoorsPage), 1061017);
    AddButton(this, 70, 40, 22106, 22108, GumpAction(&G::OnFloorsPage), 1061018);
    AddButton(this, 9, 72, 22109, 22111, GumpAction(&G::OnStairsPage), 1061019);
    AddButton(this, 39, 72, 22408, 22410, GumpAction(&G::OnRoofPage), 1063364);
    AddButton(this, 69, 72, 22115, 22117, GumpAction(&G::OnMiscPage), 1061021);
    // Erasing is a state that stays on, hence a toggle and no push button; OnChildChanged
    // recognises it by this pointer and switches the mode.
    eraseToggle = new CToggleControl(9, 100, 22118, 22120, 1, kDefaultTextHue, "", false, 0, 0);
    eraseToggle->tooltipCliloc = 1061022;
    eraseToggle->AddToParent(this);
    AddButton(this, 39, 100, 22121, 22123, GumpAction(&G::SelectPickTool), 1061023);
    AddButton(this, 69, 100, 22124, 22126, GumpAction(&G::ShowActions), 1061024);
    floorViewButtons[3] = AddButton(this, 533, 42, 22300, 22302, GumpAction(&G::OnFloorView4), 1061032);
    floorViewButtons[2] = AddButton(this, 533, 64, 22309, 22311, GumpAction(&G::OnFloorView3), 1061031);
    floorViewButtons[1] = AddButton(this, 533, 86, 22309, 22311, GumpAction(&G::OnFloorView2), 1061030);
    floorViewButtons[0] = AddButton(this, 533, 108, 22318, 22320, GumpAction(&G::OnFloorView1), 1061029);
    previousButton = AddButton(this, 110, 63, 22053, 22055, GumpAction(&G::PreviousPage), 1061028);
    nextButton = AddButton(this, 510, 63, 22056, 22058, GumpAction(&G::NextPage), 1061027);
    struct TextButton {
        int x, y;
        const char16_t* label;
        int tooltip;
        GumpCallback action;
    };
    // These six belong to the actions page: ShowPage hides them and ShowActions brings them back.
    const TextButton texts[6] = { { 150, 50, u"Backup", 1061041, GumpAction(&G::OnBackup) },
        { 150, 90, u"Restore", 1061043, GumpAction(&G::OnRestore) },
        { 270, 50, u"Synch", 1061044, GumpAction(&G::OnSynch) }, { 270, 90, u"Clear", 1061045, GumpAction(&G::OnClear) },
        { 390, 50, u"Commit", 1061042, GumpAction(&G::OnCommit) },
        { 390, 90, u"Revert", 1061047, GumpAction(&G::OnRevert) } };
    for (size_t i = 0; i < 6; ++i) {
        auto* button = new CTextButtonGump(texts[i].x, texts[i].y, CButtonGump::kPush, 0, texts[i].action, 2445, 2445, false);
        button->SetLabel(texts[i].label);
        button->tooltipCliloc = texts[i].tooltip;
        button->AddToParent(this);
        textButtons[i] = button;
    }
    alternateToggle = new CToggleControl(229, 9, 22059, 22062, 1, kDefaultTextHue, "", false, 0, 0);
    alternateToggle->tooltipCliloc = 1061026;
    alternateToggle->AddToParent(this);
    backButton = AddButton(this, 175 - GumpArtSize(5538).width / 2, 5, 22050, 22052, GumpAction(&G::GoBack), 1061025);
    roofLowerButton = AddButton(this, 305, 0, 22411, 22413, GumpAction(&G::OnRoofLower), 1063393);
    roofRaiseButton = AddButton(this, 349, 0, 22414, 22416, GumpAction(&G::OnRoofRaise), 1063392);
    AddButton(this, 460, 18, 22153, 22155, GumpAction(&G::OnHelp), 1061037);

    // The labels start hidden, and Redraw shows them on the stairs page only. A null text buffer
    // is replaced by an empty string.
    auto makeLabel = [this](int lx, int ly, uint32_t number) {
        auto* label = new CRichTextGump(this, 0, CRichTextGump::kReadOnly | CRichTextGump::kNoScrollBar | CRichTextGump::kNoFrame);
        label->SetRect(lx, ly, 90, 50);
        CWideString text;
        GetClilocString(text, number, 0, 1);
        label->SetText(text.GetBuffer() ? std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.Length())) : u"",
            0x7FFF);
        label->visible = false;
        return label;
    };
    // One label for each row of the stairs page, whose rows are divided at y 96.
    label1 = makeLabel(137, 51, 1062113);
    label2 = makeLabel(137, 111, 1062114);
    Show(alternateToggle, false);
    Show(backButton, false);
    Show(roofLowerButton, false);
    Show(roofRaiseButton, false);

    // Comes after the controls and the frame have been made, because it decides which of them are
    // visible and paints the first page.
    ShowPage(kWallCategories);
    UpdateFloorButtons();
    AddToParent(nullptr);
}

CHouseCustomizationGump::~CHouseCustomizationGump()
{
    // Closing the window ends design mode (and tells the server).
    CHouseDesigner::SetMode(-1);
    CHouseDesigner::End();
    // Cleared only while it still points here, so that a newer window would not be forgotten.
    if (g_window == this)
        g_window = nullptr;
}

// ---- Pages ----

int32_t& CHouseCustomizationGump::PageIndex()
{
    // A category page and its piece page share one index: on the former it is a page of
    // categories, on the latter a style number. Code that moves between the two has to set it
    // again. The default covers both roof kinds and the actions page. The reference lets callers
    // write the index in place.
    switch (pageKind) {
    case kWallCategories:
    case kWallPieces:
        return pageIndexes[0];
    case kFloors:
        return pageIndexes[1];
    case kDoors:
        return pageIndexes[2];
    case kStairs:
        return pageIndexes[3];
    case kMiscCategories:
    case kMiscPieces:
        return pageIndexes[4];
    case kTeleporters:
        return pageIndexes[5];
    default:
        return pageIndexes[6];
    }
}

int CHouseCustomizationGump::CountForKind() const
{
    // Depends on category as well as on pageKind: with -1 the categorised tables give the number
    // of category pages, otherwise the styles in that category. FillPage therefore sets category
    // before it asks.
    const HouseCatalogues& c = S().catalogues;
    switch (pageKind) {
    case kWallCategories:
    case kWallPieces:
        return CountWallEntries(c, category);
    case kFloors:
        return CountRecords(c, kHouseFloors);
    case kDoors:
        return CountRecords(c, kHouseDoors);
    case kStairs:
        return CountStairs(c);
    case kMiscCategories:
    case kMiscPieces:
        return CountMiscEntries(c, category);
    case kTeleporters:
        return CountRecords(c, kHouseTeleporters);
    case kRoofPieces:
    case kRoofCategories:
        return CountRoofEntries(c, category);
    default:
        return 0;
    }
}

void CHouseCustomizationGump::ShowPage(int kind)
{
    pageKind = kind;
    // Category pages begin at the first page; the other kinds keep their index, so floors, doors,
    // stairs and teleporters reopen where they were left.
    if (kind == kWallCategories || kind == kMiscCategories || kind == kRoofCategories)
        PageIndex() = 0;
    // Zero tells FillPage to count again.
    pageCount = 0;
    slotIds.fill(0);
    slotTooltips.fill(0);
    CHouseDesigner::DisarmTool();
    S().selectedItem = -1;
    Redraw();
    for (CTextButtonGump* button : textButtons)
        Show(button, false);
    // Roof mode is on for the roof piece page alone, so leaving that page by way of ShowPage turns
    // it off.
    CHouseDesigner::SetRoofMode(kind == kRoofPieces);
    if (eraseToggle)
        eraseToggle->SetOn(false);
}

void CHouseCustomizationGump::ShowActions()
{
    // ShowPage hides the text buttons, so they have to be shown after it. No query runs for this
    // kind and the grid stays empty.
    ShowPage(kActions);
    for (CTextButtonGump* button : textButtons)
        Show(button, true);
}

void CHouseCustomizationGump::SelectPickTool()
{
    if (eraseToggle)
        eraseToggle->SetOn(false);
    CHouseDesigner::SetMode(5);
    CHouseDesigner::ArmPickTool();
}

// The back button is visible only on the three piece pages, so the last branch means roof pieces.
// The category page opens at its first page, not at the one the user came from.
void CHouseCustomizationGump::GoBack()
{
    if (pageKind == kWallPieces)
        ShowPage(kWallCategories);
    else if (pageKind == kMiscPieces)
        ShowPage(kMiscCategories);
    else
        ShowPage(kRoofCategories);
}

void CHouseCustomizationGump::PreviousPage()
{
    if (pageKind != kActions) {
        // Wraps backwards: of 5 pages, index 0 goes to 4. An empty table has count 0, and the
        // lower limit keeps the index at 0 instead of -1.
        const int count = CountForKind();
        int32_t& index = PageIndex();
        index = index - 1 < 0 ? std::max(0, count - 1) : index - 1;
    }
    Redraw();
}

void CHouseCustomizationGump::NextPage()
{
    if (pageKind != kActions) {
        const int count = CountForKind();
        int32_t& index = PageIndex();
        // Wraps forwards, from 4 to 0 of 5 pages, and also brings an index beyond the count back
        // to 0.
        index = index + 1 >= count ? 0 : index + 1;
    }
    Redraw();
}

int CHouseCustomizationGump::SlotAt(int px, int py) const
{
    if (px < kSlotsLeft || px > kSlotsRight || py < kSlotsTop || py > kSlotsBottom)
        return -1;
    // 179 is the left edge of the second slot, 132 + 47. A px of 200 gives 21 / 47 + 1 = 1, and
    // the last pixel, 507, gives 328 / 47 + 1 = 7.
    int slot = px < 179 ? 0 : std::min(7, (px - 179) / kSlotWidth + 1);
    // Relies on the flag FillPage set for the page now shown. With it, px 200 and py 100 give slot
    // 9; on a one-row page the same point is slot 1.
    if (sixteenSlots && py >= 96)
        slot += 8;
    return slot;
}

void CHouseCustomizationGump::ClickSlot()
{
    // Works on the press position, which OnLeftButtonDown must have stored. An empty slot changes
    // nothing, so the current tool stays armed.
    const int slot = SlotAt(pressX, pressY);
    if (slot < 0 || slotIds[static_cast<size_t>(slot)] == 0)
        return;
    const HouseCatalogues& c = S().catalogues;
    const int item = slotIds[static_cast<size_t>(slot)];
    switch (pageKind) {
    case kWallCategories:
    case kMiscCategories:
    case kRoofCategories: {
        // The position of a head among all heads is taken as its category number: slot 3 on page 1
        // is category 19. The heads in the tables must therefore stand in category order, starting
        // from 0. It is worked out before ShowPage, which changes pageKind.
        const int chosen = slot + 16 * PageIndex();
        const int styles = pageKind == kWallCategories ? CountWallEntries(c, chosen)
            : pageKind == kMiscCategories                ? CountMiscEntries(c, chosen)
                                                         : CountRoofEntries(c, chosen);
        // A category without lines is not opened.
        if (styles > 0) {
            const int pieces = pageKind == kWallCategories ? kWallPieces : pageKind == kMiscCategories ? kMiscPieces : kRoofPieces;
            // ShowPage already draws once, while category is still -1, and so counts category
            // pages. That is why category, index and count are set afterwards and the page is
            // drawn again; without the zero count the paging would keep the wrong number. The
            // index is shared with the category page and must return to style 0.
            ShowPage(pieces);
            category = chosen;
            PageIndex() = 0;
            pageCount = 0;
            Redraw();
        }
        break;
    }
    case kWallPieces:
    case kFloors:
    case kDoors:
    case kMiscPieces:
    case kTeleporters:
    case kRoofPieces:
        S().selectedItem = item;
        // Wall pieces are placed in mode 2, the other single pieces in mode 0.
        CHouseDesigner::SetMode(pageKind == kWallPieces ? 2 : 0);
        CHouseDesigner::ArmPlacementTool();
        break;
    case kStairs:
        // The lower row places single stair pieces in mode 4. The upper row places a whole
        // staircase in mode 3: its picture is a piece, but the item selected is the multi id at
        // the same slot number.
        if (slot >= 8) {
            S().selectedItem = item;
            CHouseDesigner::SetMode(4);
            CHouseDesigner::ArmPlacementTool();
        } else {
            S().selectedItem = GetStairsMultiId(c, slot, PageIndex());
            CHouseDesigner::SetMode(3);
            CHouseDesigner::ArmStairsTool();
        }
        break;
    default:
        break;
    }
    if (eraseToggle && IsValidGump(eraseToggle))
        eraseToggle->SetOn(false);
}

// Opens the page on which a piece taken from the design stands, then arms the placement tool with
// that piece. The arguments correspond to what FindHouseComponentType reports.
void CHouseCustomizationGump::SelectPickedComponent(int graphic, int type, int pickedCategory, int style, int alternate)
{
    int kind = kActions;
    switch (type) {
    case kHouseWalls:
        kind = kWallPieces;
        break;
    case kHouseFloors:
        kind = kFloors;
        break;
    case kHouseDoors:
        kind = kDoors;
        break;
    case kHouseStairs:
        kind = kStairs;
        break;
    case kHouseMisc:
        kind = kMiscPieces;
        break;
    case kHouseTeleporters:
        kind = kTeleporters;
        break;
    case kHouseRoof:
        kind = kRoofPieces;
        break;
    default:
        // An unknown type leaves the page and the tool as they are.
        return;
    }
    // Must come first, since it disarms the tool, clears the selection and draws with the old
    // category. The values below then replace what it used, and the second Redraw shows the right
    // page.
    ShowPage(kind);
    if (kind == kWallPieces || kind == kMiscPieces || kind == kRoofPieces)
        category = pickedCategory;
    // Piece pages use the style number as their index, so the style can be stored directly.
    PageIndex() = style;
    pageCount = 0;
    // Set before Redraw, because FillPage reads the toggle to choose between regular and alternate
    // pieces.
    if (kind == kWallPieces && alternateToggle)
        alternateToggle->SetOn(alternate != 0);
    Redraw();
    // For stairs only the page is opened and no item is selected; the user's next click on a slot
    // decides between a single piece and a whole staircase.
    if (kind == kStairs) {
        CHouseDesigner::DisarmTool();
        return;
    }
    S().selectedItem = graphic;
    CHouseDesigner::SetMode(kind == kWallPieces ? 2 : 0);
    CHouseDesigner::ArmPlacementTool();
}

// Puts the tool state back to idle but leaves the page and its index alone.
void CHouseCustomizationGump::ResetTool()
{
    S().selectedItem = -1;
    CHouseDesigner::SetMode(6);
    CHouseDesigner::DisarmTool();
    if (eraseToggle)
        eraseToggle->SetOn(false);
}

void CHouseCustomizationGump::FillPage()
{
    // The tooltips must be cleared here because the queries clear only the ids, and several of
    // them write no tooltips at all.
    slotIds.fill(0);
    slotTooltips.fill(0);
    const HouseCatalogues& c = S().catalogues;
    // On piece pages this number is looked up as a style, not as a position, so a gap in a table's
    // style numbers shows up as an empty page.
    const int index = PageIndex();
    const bool alternate = alternateToggle && alternateToggle->IsOn();
    switch (pageKind) {
    case kWallCategories:
        // Set before the count below, which needs -1 to return category pages.
        category = -1;
        GetWallPage(c, -1, index, false, slotIds.data(), slotTooltips.data());
        break;
    case kWallPieces:
        GetWallPage(c, category, index, alternate, slotIds.data(), slotTooltips.data());
        break;
    case kFloors:
        GetSimplePage(c, index, kHouseFloors, slotIds.data());
        break;
    case kDoors:
        GetSimplePage(c, index, kHouseDoors, slotIds.data());
        break;
    case kStairs:
        // The pieces are shown, not the multi ids; ClickSlot looks those up when they are needed.
        GetStairsPage(c, index, slotIds.data(), false);
        break;
    case kMiscCategories:
        category = -1;
        GetMiscPage(c, -1, index, slotIds.data(), slotTooltips.data());
        break;
    case kMiscPieces:
        GetMiscPage(c, category, index, slotIds.data(), slotTooltips.data());
        break;
    case kTeleporters:
        GetSimplePage(c, index, kHouseTeleporters, slotIds.data());
        break;
    case kRoofPieces:
        GetRoofPage(c, category, index, slotIds.data(), slotTooltips.data());
        break;
    case kRoofCategories:
        category = -1;
        GetRoofPage(c, -1, index, slotIds.data(), slotTooltips.data());
        break;
    default:
        break;
    }
    // SlotAt and DrawPagePictures both read this flag, which keeps the clickable areas in line
    // with the pictures.
    sixteenSlots = StairsOrCount(pageKind) == 16;
    // Piece pages keep their count until someone sets it to zero; category pages are counted on
    // each fill.
    if (pageKind == kWallCategories || pageKind == kMiscCategories || pageKind == kRoofCategories || pageCount == 0)
        pageCount = CountForKind();
}

// ---- Drawing ----

void CHouseCustomizationGump::Redraw()
{
    // Goes first: the visibility of the paging buttons depends on the count it finds, and the
    // pictures on its slots.
    FillPage();
    UpdateFloorViewButtons();
    UpdateFloorButtons();
    Show(alternateToggle, pageKind == kWallPieces);
    Show(backButton, pageKind == kWallPieces || pageKind == kMiscPieces || pageKind == kRoofPieces);
    Show(roofLowerButton, pageKind == kRoofPieces);
    Show(roofRaiseButton, pageKind == kRoofPieces);
    Show(previousButton, pageCount > 1);
    Show(nextButton, pageCount > 1);

    GumpImage* image = GetFrame(0);
    if (!image)
        image = AllocateFrame(0, kWidth, kHeight);
    // The bitmap is painted from back to front: parchment, pictures, top bar, arrows and counters.
    // Later parts cover earlier ones, so the order matters.
    image->Clear();
    const platform::SurfaceView view = image->View();
    TileGumpArtRect(121, 36, 397, 120, 3604, view, false);
    const bool stairs = pageKind == kStairs;
    if (stairs)
        TileGumpArtRect(121, 96, 397, 2, 2604, view, false);
    Show(label1, stairs);
    Show(label2, stairs);
    DrawPagePictures();

    const int left = GumpArtSize(22000).width;
    const int rightArt = CHouseDesigner::GetFloorCount() == 4 ? 22002 : 22009;
    const int rightX = 639 - GumpArtSize(22002).width;
    // The middle of the bar is tiled between its two ends; the limit of zero covers end pictures
    // that would meet or overlap.
    TileGumpArtRect(left, 17, std::max(0, rightX - left), GumpArtSize(22001).height, 22001, view, false);
    ::DrawGumpArt(SpanCopyNonZero, 22000, 0, 17, view);
    ::DrawGumpArt(SpanCopyNonZero, rightArt, rightX, 17, view);

    if (pageKind == kDoors) {
        struct Arrow {
            int art, x, y;
        };
        // The page index is the door style, and some styles have their own arrow layout: 16 to 18
        // and 19 to 23 have four arrows, 15 has two, and the rest have eight.
        const int style = PageIndex();
        std::vector<Arrow> arrows;
        if (style >= 16 && style <= 18)
            arrows = { { 22405, 245, 39 }, { 22407, 290, 39 }, { 22400, 337, 39 }, { 22402, 380, 39 } };
        else if (style == 15)
            arrows = { { 22402, 219, 133 }, { 22405, 404, 133 } };
        else if (style >= 19 && style <= 23)
            arrows = { { 22400, 245, 39 }, { 22401, 290, 39 }, { 22406, 337, 39 }, { 22407, 380, 39 } };
        else
            arrows = { { 22400, 151, 39 }, { 22401, 196, 39 }, { 22402, 219, 133 }, { 22403, 266, 136 },
                { 22405, 357, 136 }, { 22405, 404, 133 }, { 22406, 431, 39 }, { 22407, 474, 39 } };
        for (const Arrow& a : arrows)
            ::DrawGumpArt(SpanCopyNonZero, a.art, a.x, a.y, view);
    }
    if (pageKind == kWallPieces || pageKind == kMiscPieces || pageKind == kRoofPieces) {
        ::DrawGumpArt(SpanCopyNonZero, 22003, 152, 0, view);
        if (pageKind == kWallPieces)
            ::DrawGumpArt(SpanCopyNonZero, 22004, 218, 4, view);
        if (pageKind == kRoofPieces)
            ::DrawGumpArt(SpanCopyNonZero, 22004, 383, 4, view);
    }

    const HouseDesignerState& s = S();
    const platform::SurfaceRect clip { 0, 0, kWidth, kHeight };
    // componentCount includes the fixtures, so they are taken out: 120 components with 8 fixtures
    // read 112:8.
    const int components = s.componentCount - s.fixtureCount;
    const std::string count = std::to_string(components);
    int textWidth = 0, textHeight = 0, baseline = 0;
    MeasureAsciiText(kCounterFont, count, textWidth, textHeight, baseline);
    // The number is right-aligned to end at x 79, just before the colon. Its colour changes as
    // soon as the maximum is reached, not only beyond it.
    DrawAsciiText(79 - textWidth, 152, kCounterFont, components < CHouseDesigner::GetMaxComponents() ? kCounterHue : kOverBudgetHue,
        count, view, clip);
    DrawAsciiText(84, 152, kCounterFont, kCounterHue, ":", view, clip);
    DrawAsciiText(94, 152, kCounterFont,
        s.fixtureCount < CHouseDesigner::GetMaxFixtures() ? kCounterHue : kOverBudgetHue, std::to_string(s.fixtureCount),
        view, clip);
    DrawAsciiText(524, 152, kCounterFont, kCounterHue, std::to_string(CHouseDesigner::GetDesignCost()), view, clip);
    if (pageKind == kRoofPieces) {
        const int level = CHouseDesigner::GetRoofLevelNumber();
        DrawAsciiText(level == 1 ? 408 : 405, 31, 3, kRoofLevelHue, std::to_string(level), view, clip);
    }
}

void CHouseCustomizationGump::DrawPagePictures()
{
    GumpImage* image = GetFrame(0);
    if (!image)
        return;
    const CDefTable* remap = GetDefTableSet().Get(CDefTableSet::kArt);
    // A page with two rows has cells 60 high and cuts its pictures at 58, which leaves a little
    // space between the rows; a single row uses the full 120.
    const int cellHeight = sixteenSlots ? 60 : 120;
    const int cutHeight = sixteenSlots ? 58 : 120;
    for (int i = 0; i < 16; ++i) {
        int item = slotIds[static_cast<size_t>(i)];
        if (item <= 0 || (!sixteenSlots && i >= 8))
            continue;
        int hue = 0;
        // The replacement table is keyed by art number, so the item id is cut to 14 bits and moved
        // up by kStaticArtBase. The alternative found is cut back to an item id.
        const int remapId = (item & 0x3FFF) + kStaticArtBase;
        if (remap && remap->IsRemapped(remapId)) {
            if (const DefEntry* entry = remap->Find(remapId))
                hue = entry->value;
            item = remap->PickAlternative(remapId, 0) & 0x3FFF;
        }
        const ArtImage art = GetArtImage((item & 0x3FFF) + kStaticArtBase);
        // Missing or oversized art is skipped. The slot looks empty, but its id remains and can
        // still be clicked.
        if (!art || art.width <= 0 || art.height <= 0 || art.width > 1024 || art.height > 1024)
            continue;
        // The picture is drawn into a scratch image first, so that its visible part can be
        // measured and centred without its blank border.
        GumpImage scratch(art.width, art.height);
        const RenderTarget target = MakeRenderTarget(scratch.View());
        if (hue > 0) {
            // The table's hue counts from one, with 0 for no recolouring, so one is subtracted.
            SetCurrentHue(hue - 1);
            DrawArtInto(SpanHueNonZero, art, 0, 0, target);
        } else {
            DrawArtInto(SpanCopyNonZero, art, 0, 0, target);
        }
        // The rectangle of the picture's non-zero pixels, or the whole picture when it has none.
        int left = art.width, top = art.height, right = -1, bottom = -1;
        for (int py = 0; py < art.height; ++py)
            for (int px = 0; px < art.width; ++px)
                if (scratch.At(px, py)) {
                    left = std::min(left, px), right = std::max(right, px);
                    top = std::min(top, py), bottom = std::max(bottom, py);
                }
        if (right < 0)
            left = 0, top = 0, right = art.width - 1, bottom = art.height - 1;
        int w = right - left + 1, h = bottom - top + 1;
        // Wide pictures lose their right part: with pixels from 10 to 69, columns 10 to 56 are
        // shown. For the exception below, left becomes 69 - 47 + 1 = 23 and columns 23 to 69 are
        // shown.
        if (w > kSlotWidth) {
            // Item 429 on a one-row page shows its right part.
            if (item == 429 && !sixteenSlots)
                left = right - kSlotWidth + 1;
            w = kSlotWidth;
        }
        h = std::min(h, cutHeight);
        const int cellX = kSlotsLeft + kSlotWidth * (i % 8);
        // The second row begins one pixel below the dividing position at 96.
        const int cellY = i < 8 ? kSlotsTop : 97;
        // Centres the cut picture in its cell: a width of 21 leaves 26 pixels, 13 of them on the
        // left.
        const int ox = cellX + (kSlotWidth - w) / 2;
        const int oy = cellY + (cellHeight - h) / 2;
        // Colour 0 stays see-through; the bitmap keeps the art's own pixel form like every gump picture.
        for (int py = 0; py < h; ++py)
            for (int px = 0; px < w; ++px) {
                const uint16_t p = scratch.At(left + px, top + py);
                const int tx = ox + px, ty = oy + py;
                // The bounds test guards the direct write into the pixel array, whose rows are
                // kWidth long.
                if (p && tx >= 0 && tx < kWidth && ty >= 0 && ty < kHeight)
                    image->pixels[static_cast<size_t>(ty * kWidth + tx)] = p;
            }
    }
}

void CHouseCustomizationGump::UpdateFloorButtons()
{
    const int current = CHouseDesigner::GetCurrentFloor();
    // With three floors the buttons for floor 4 are hidden and floor 3 takes over the pictures of
    // the top floor.
    const bool four = CHouseDesigner::GetFloorCount() == 4;
    Show(floorButtons[3], four);
    Show(floorButtons2[3], four);
    SetArt(floorButtons[3], current == 4 ? 22253 : 22250, current == 4 ? 22255 : 22252);
    if (four)
        SetArt(floorButtons[2], current == 3 ? 22259 : 22256, current == 3 ? 22261 : 22258);
    else
        SetArt(floorButtons[2], current == 3 ? 22253 : 22250, current == 3 ? 22255 : 22252);
    SetArt(floorButtons[1], current == 2 ? 22259 : 22256, current == 2 ? 22261 : 22258);
    SetArt(floorButtons[0], current == 1 ? 22265 : 22262, current == 1 ? 22267 : 22264);
    // The second set marks the current floor by swapping the normal and pressed pictures, whereas
    // the first set has separate pictures for it.
    SetArt(floorButtons2[3], current == 4 ? 22228 : 22224, current == 4 ? 22224 : 22228);
    if (four)
        SetArt(floorButtons2[2], current == 3 ? 22226 : 22222, current == 3 ? 22222 : 22226);
    else
        SetArt(floorButtons2[2], current == 3 ? 22228 : 22224, current == 3 ? 22224 : 22228);
    SetArt(floorButtons2[1], current == 2 ? 22226 : 22222, current == 2 ? 22222 : 22226);
    SetArt(floorButtons2[0], current == 1 ? 22225 : 22221, current == 1 ? 22221 : 22225);
}

void CHouseCustomizationGump::UpdateFloorViewButtons()
{
    const bool four = CHouseDesigner::GetFloorCount() == 4;
    Show(floorViewButtons[3], four);
    // Modes 1, 3 and 5 share the second picture and modes other than those and 0 share the third,
    // so the button does not tell all modes apart.
    auto pick = [](int mode, int base0, int base1, int base2) {
        return mode == 0 ? base0 : (mode == 1 || mode == 3 || mode == 5) ? base1 : base2;
    };
    for (int floor = 1; floor <= 4; ++floor) {
        const int mode = CHouseDesigner::GetFloorDisplayMode(floor);
        int a0 = 22309, a1 = 22312, a2 = 22315;
        if (floor == 1)
            a0 = 22318, a1 = 22324, a2 = 22321;
        else if (floor == 4 || (floor == 3 && !four))
            a0 = 22300, a1 = 22303, a2 = 22306;
        // The pressed picture is two numbers on. Floor 2 in mode 3 gets 22312, and 22314 while
        // pressed.
        const int art = pick(mode, a0, a1, a2);
        SetArt(floorViewButtons[static_cast<size_t>(floor - 1)], art, art + 2);
    }
}

void CHouseCustomizationGump::Draw(const GumpRect& clip)
{
    // The counters are part of the bitmap, so it is painted again when the designer reports
    // changed counts; otherwise the kept picture is reused.
    if (CHouseDesigner::CountsChanged())
        Redraw();
    CGump::Draw(clip);
}

// ---- The mouse ----

void CHouseCustomizationGump::OnLeftButtonDown(int px, int py)
{
    BringToFront();
    dragging = true;
    // Stored before ClickSlot, which reads it, and kept afterwards as the fixed point for
    // dragging. A slot acts on the press, not on the release.
    pressX = px;
    pressY = py;
    ClickSlot();
}

void CHouseCustomizationGump::OnLeftButtonUp(int, int)
{
    dragging = false;
    ReleaseMouseCaptureOf(this);
}

void CHouseCustomizationGump::OnRightButtonUp(int, int)
{
    ReleaseMouseCaptureOf(this);
    // Closing this way also ends design mode through the destructor. Nothing may touch the window
    // after this line.
    delete this;
}

void CHouseCustomizationGump::HandleCapturedMouseMove(int px, int py)
{
    if (!dragging)
        return;
    BringToFront();
    // The coordinates are relative to the window, so the press point is not updated: after the
    // move the pointer is over that same point again.
    MoveBy(px - pressX, py - pressY, true);
}

void CHouseCustomizationGump::OnChildChanged(CGump* child)
{
    // The erase toggle switches between the erase tool in mode 1 and the idle mode 6. A change of
    // the alternate toggle needs no branch of its own, since Redraw reads its state.
    if (child == eraseToggle && eraseToggle) {
        if (eraseToggle->IsOn()) {
            CHouseDesigner::SetMode(1);
            CHouseDesigner::ArmEraseTool();
        } else {
            CHouseDesigner::SetMode(6);
            CHouseDesigner::DisarmTool();
        }
    }
    Redraw();
}

CWideString& CHouseCustomizationGump::GetToolTipString(CWideString& out, int px, int py)
{
    // Cleared first, so that a point without a tooltip returns an empty string and not the
    // previous text.
    out.Assign(u"");
    uint32_t number = 0;
    std::u16string arguments;
    if (px >= 38 && px <= 122 && py >= 115 && py <= 152) {
        number = 1061039;
        // The two maximums are the arguments of the message, separated by a tab. They consist of
        // ASCII characters, so copying them one by one into UTF-16 is enough.
        const std::string text
            = std::to_string(CHouseDesigner::GetMaxComponents()) + "\t" + std::to_string(CHouseDesigner::GetMaxFixtures());
        arguments.assign(text.begin(), text.end());
    } else if (px >= 522 && px <= 606 && py >= 115 && py <= 152) {
        number = 1061038;
    } else if (px >= 400 && px <= 424 && py >= 12 && py <= 36) {
        // This area shares the row y 36 with the slots and wins there because it is tested first.
        number = 1070759;
    } else if (const int slot = SlotAt(px, py); slot >= 0) {
        // A negative number would turn into a huge unsigned one, so it is raised to zero, which
        // means no tooltip.
        number = static_cast<uint32_t>(std::max(0, slotTooltips[static_cast<size_t>(slot)]));
    }
    if (number == 0)
        return out;
    GetClilocString(out, number);
    if (!arguments.empty())
        FormatClilocWithArgs(out, arguments.c_str(), number, false, false);
    return out;
}

// ---- Button actions ----

void CHouseCustomizationGump::OnSelectFloor1() { CHouseDesigner::SelectFloor(1); }
void CHouseCustomizationGump::OnSelectFloor2() { CHouseDesigner::SelectFloor(2); }
void CHouseCustomizationGump::OnSelectFloor3() { CHouseDesigner::SelectFloor(3); }
void CHouseCustomizationGump::OnSelectFloor4() { CHouseDesigner::SelectFloor(4); }
void CHouseCustomizationGump::OnWallsPage() { ShowPage(kWallCategories); }
void CHouseCustomizationGump::OnDoorsPage() { ShowPage(kDoors); }
void CHouseCustomizationGump::OnFloorsPage() { ShowPage(kFloors); }
void CHouseCustomizationGump::OnStairsPage() { ShowPage(kStairs); }
void CHouseCustomizationGump::OnRoofPage() { ShowPage(kRoofCategories); }
void CHouseCustomizationGump::OnMiscPage() { ShowPage(kMiscCategories); }

void CHouseCustomizationGump::OnFloorView1()
{
    // The redraw is what gives the button the picture of its new display mode.
    CHouseDesigner::CycleFloorDisplayMode(1);
    Redraw();
}
void CHouseCustomizationGump::OnFloorView2()
{
    CHouseDesigner::CycleFloorDisplayMode(2);
    Redraw();
}
void CHouseCustomizationGump::OnFloorView3()
{
    CHouseDesigner::CycleFloorDisplayMode(3);
    Redraw();
}
void CHouseCustomizationGump::OnFloorView4()
{
    CHouseDesigner::CycleFloorDisplayMode(4);
    Redraw();
}

void CHouseCustomizationGump::OnHelp() { ShowHelpTopic(kHelpTopic, 1); }
void CHouseCustomizationGump::OnBackup() { SendHouseBackup(); }
void CHouseCustomizationGump::OnRestore() { SendHouseRestore(); }
void CHouseCustomizationGump::OnSynch() { SendHouseSynch(); }
void CHouseCustomizationGump::OnClear() { SendHouseClear(); }
// Commit goes through the designer, while the other five text buttons call their send functions
// directly.
void CHouseCustomizationGump::OnCommit() { CHouseDesigner::Commit(); }
void CHouseCustomizationGump::OnRevert() { SendHouseRevert(); }
// One click asks for a step of 3 units, and the lower button for the same step downwards.
void CHouseCustomizationGump::OnRoofRaise() { CHouseDesigner::ChangeRoofLevel(3); }
void CHouseCustomizationGump::OnRoofLower() { CHouseDesigner::ChangeRoofLevel(-3); }
