#pragma once
// The question windows: CYesNoGump, a modal 8-bit question with OK and cancel buttons, and
// CUnicodeYesNoGump, a 16-bit notice in a framed text view with one button. Each answer runs the
// operation the creator gave with the dialog; the operation closes the dialog (deletes it) when it
// is done with it. An answer without an operation just closes the dialog. The creator links the
// dialog at top level: `(new CYesNoGump(...))->AddToParent(nullptr)`.

#include <functional>
#include <string_view>

#include "gump/gump.h"

class CButtonGump;
class CRichTextGump;

// An answer's operation; the dialog's owner is dialog.owner.
class CYesNoGump;
using DialogAnswer = std::function<void(CGump& dialog)>;

class CYesNoGump : public CGump {
public:
    static constexpr int kArt = 2070;

    // Art 2070, centred on the screen; the question wrapped at (33, 30), cut at the box. The dialog
    // becomes the modal gump (a modal gump it covers is modal again when the dialog goes).
    CYesNoGump(std::string_view question, DialogAnswer ok, DialogAnswer cancel, CGump* owner);
    ~CYesNoGump() override;

    void OnOk();
    void OnCancel();
    CButtonGump* OkButton() const { return okButton_; }
    CButtonGump* CancelButton() const { return cancelButton_; }

    bool ContainsPoint(int px, int py) override;

    CGump* owner;
    // The modal gump the dialog covers (a message box); modal again when the dialog goes.
    CGump* previousModal;

private:
    DialogAnswer ok_;
    DialogAnswer cancel_;
    CButtonGump* okButton_ = nullptr;
    CButtonGump* cancelButton_ = nullptr;
};

class CUnicodeYesNoGump : public CGump {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    // 400 x 300, centred; not modal.
    CUnicodeYesNoGump(std::u16string_view text, DialogAnswer ok, CGump* owner);
    ~CUnicodeYesNoGump() override;

    void OnOk();
    CButtonGump* OkButton() const { return okButton_; }
    CRichTextGump* TextView() const { return view_; }

    bool ContainsPoint(int px, int py) override;

    CGump* owner;

private:
    DialogAnswer ok_;
    CRichTextGump* view_ = nullptr;
    CButtonGump* okButton_ = nullptr;
};
