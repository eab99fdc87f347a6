#pragma once
// The least of the rich-text view that the 16-bit yes/no notice uses before the markup renderer and
// the rich-text gump are built: a read-only panel that shows its text wrapped in Unicode font 1, in
// one colour. The rich-text gump replaces this file with the same names.

#include <cstdint>
#include <string>
#include <string_view>

#include "gump/child_panel.h"

class CRichTextGump : public CChildPanelGump {
public:
    // Flag 0x2 read-only, 0x80 no frame of its own, 0x2000 frame set 3000: the view only shows text.
    CRichTextGump(CGump* parent, int commandId, int flags);

    void SetRect(int x, int y, int width, int height);
    void SetText(std::u16string_view text, int colour);
    const std::u16string& Text() const { return text_; }
    void Render();
    // Without a frame of its own the text lies over the window's background.
    bool IsTransparent() const override { return true; }

    int32_t flags;

private:
    std::u16string text_;
    uint16_t colour_ = 0;
};
