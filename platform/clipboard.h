#pragma once
// The clipboard's text as 16-bit text. Line breaks are CR LF at this interface, as the paste
// rules expect; the desktop clipboard underneath uses LF. Tests install a FakeClipboard.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // The text, or nothing when the clipboard cannot be read or holds no text.
    virtual std::optional<std::u16string> GetText() = 0;
    virtual bool SetText(std::u16string_view text) = 0;
};

std::optional<std::u16string> GetClipboardText();
bool SetClipboardText(std::u16string_view text);

// Installs a clipboard for tests; null restores the desktop one. Not owned.
void SetClipboardService(ClipboardService* service);

// Line-break conversions used by the desktop clipboard: a lone LF becomes CR LF on the way in,
// CR LF becomes LF on the way out.
std::u16string ToCrLfLineBreaks(std::u16string_view text);
std::u16string ToLfLineBreaks(std::u16string_view text);

class FakeClipboard final : public ClipboardService {
public:
    FakeClipboard() { SetClipboardService(this); }
    ~FakeClipboard() override { SetClipboardService(nullptr); }
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    std::optional<std::u16string> GetText() override { return text_; }
    bool SetText(std::u16string_view text) override
    {
        text_ = std::u16string(text);
        return true;
    }
    void Empty() { text_.reset(); }

private:
    std::optional<std::u16string> text_;
};

} // namespace platform
