#pragma once
// Plain OK message boxes with no owner window. Shown through SDL when a display exists,
// written to standard error otherwise; tests install a recorder so nothing ever blocks.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct RecordedMessageBox {
    std::string text;
    std::string caption;
};

// Text and caption are UTF-8. The text goes to standard error first, whole, so it survives a box
// that cannot show it all; the box itself shows it with long lines wrapped.
void ShowPlainMessageBox(const std::string& text, const std::string& caption);

// The text with every line longer than `width` characters broken at blanks, so that no line is
// wider than that unless it is one word (a long file name stays whole on a line of its own).
// Existing line ends are kept.
std::string WrapMessageBoxText(std::string_view text, size_t width);
constexpr size_t kMessageBoxLineWidth = 72;

// While a recorder is active every box is stored instead of shown.
class MessageBoxRecorder {
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<RecordedMessageBox>& Boxes() const { return boxes_; }
    void Record(const std::string& text, const std::string& caption) { boxes_.push_back({ text, caption }); }

private:
    std::vector<RecordedMessageBox> boxes_;
    MessageBoxRecorder* previous_;
};

} // namespace platform
