#pragma once
// CMessengerGump: the base of every messenger window (Messages, Read Message, the compose windows,
// Addresses, the address picker, Edit Description, the notices and the web page). A framed,
// resizable window with a title, an optional text block, an optional block of mail header lines, up
// to fifteen standard buttons chosen by type and placed by position code, one body child (a list
// view or a rich-text view) and a minimised form that is a small mail icon. The pages only choose
// buttons, texts and children and answer the commands.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>

#include "gump/button_gump.h"
#include "gump/child_panel.h"

class CRichTextGump;
class CMessengerMessageListGump;
class CMessengerAddressListGump;

// A standard button: the art of its type, and from type 3 on a disabled art shown while disabled.
class CMessengerButtonGump : public CButtonGump {
public:
    CMessengerButtonGump(int mode, int art, int pressedArt, int disabledArt, GumpCallback callback);
    void SetDisabled(bool on) { disabled = on; }
    void Draw(const GumpRect& clip) override;

    int32_t disabledArt = 0;
};

class CMessengerGump : public CChildPanelGump {
public:
    static constexpr int kButtonTypes = 15;
    enum ButtonType : int {
        kResizeGrip = 0,
        kMinimiseButton = 1,
        kCloseButton = 2,
        kOkButton = 3,
        kCancelButton = 4,
        kCheckBox = 14,
    };
    static constexpr int kIconArt = 4001;
    static constexpr int kUnreadIconArt = 4000;
    static constexpr int kFieldArt = 2700;
    static constexpr int kRestoreSound = 81;
    // The resize outline's least size.
    static constexpr int kResizeMinWidth = 93;
    static constexpr int kResizeMinHeight = 98;

    // Every field empty, at 0, 0, the minimum size 320 x 160; not linked (the page adds itself).
    explicit CMessengerGump(int style);

    // The minimised form: art 4001 drawn into frame 1, which gives the icon size.
    void CreateIconFrame();
    // The address book's frame, shared by the Addresses window and the recipient picker: at the place,
    // titled "Addresses", the address list, the close button and the grip, then the window's own
    // standard buttons ({type, position code}), and the size raised to the window's minimum; the
    // window is then added at the top level.
    void BuildAddressBookFrame(int px, int py, int w, int h, int minimumWidth, int minimumHeight,
        std::initializer_list<std::pair<int, int>> ownButtons);
    // Creates a standard button of the type (0 to 14) once, as a child, with its position code.
    void AddStandardButton(int type, int positionCode);
    // The size (values of 0 or less keep the current one), then the background and the children.
    void Relayout(int newWidth, int newHeight);
    // Relayout at the current size raised to the minimum.
    void RelayoutAtLeastMinimum();
    // The size, raised to the minimum when `applyMinimum`, and the layout (the pages' last step
    // before they add themselves).
    void ApplySize(int newWidth, int newHeight, bool applyMinimum);
    void RedrawBackground();
    void PlaceChildren();
    // The page's rule for its buttons' disabled flags, run at the start of every draw.
    virtual void UpdateButtons();
    // Enables or disables the standard button of a type, when present.
    void SetButtonEnabled(int type, bool enabled);
    CMessengerButtonGump* StandardButton(int type) const;

    // The resize grip's action.
    void BeginMessengerResize();
    // The close button's action: the window is deleted.
    void CloseWindow();

    CGump* HitTest(int px, int py, CGump* excluded) override;
    void Draw(const GumpRect& clip) override;
    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void OnKey(int code) override;
    // The messenger windows take nothing from their parts this way.
    void Notify(int code, const char16_t* text, CGump* sender) override;
    bool IsMessengerGump() const override { return true; }
    bool IsTransparent() const override { return false; }

    // The corner size of the style's frame (its top-right piece).
    int CornerWidth() const;
    int CornerHeight() const;

    std::array<CMessengerButtonGump*, kButtonTypes> buttons {};
    std::array<int32_t, kButtonTypes> positionCodes {};
    bool titleCentred = false;
    bool tallBodyEditor = false;
    std::u16string title;
    std::u16string topText;
    bool showTo = false, showFrom = false, showDate = false, showSubject = false;
    std::u16string toText, fromText, dateText, subjectText;
    std::u16string checkBoxLabel;
    CMessengerAddressListGump* addressList = nullptr;
    CMessengerMessageListGump* messageList = nullptr;
    CRichTextGump* recipientField = nullptr;
    CRichTextGump* subjectField = nullptr;
    CRichTextGump* bodyView = nullptr;
    CRichTextGump* topTextView = nullptr;
    int32_t minWidth = 320;
    int32_t minHeight = 160;
    bool pressed = false;
    // 0 none, 1 one click on the icon, 2 a second click.
    int32_t iconClickState = 0;
    uint32_t iconClickTime = 0;
    bool singleClick = false;
    int32_t style = 0;

protected:
    // Draws the icon frame from an art (4000 with unread mail, else 4001).
    void DrawIconFrame(int art);
    // A press on the window: the compose window brings its address picker to the front.
    virtual void OnPressedBringPicker();

private:
    int FrameFirstArt() const;
};

// The text of a rich-text view's first run (what an editable view holds); empty without one.
std::u16string FirstRunText(const CRichTextGump* view);
