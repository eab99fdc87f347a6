#pragma once
// Plain OK message boxes with no owner window. Shown through SDL when a display exists,
// written to standard error otherwise; tests install a recorder so nothing ever blocks.

#include <string>
#include <vector>

namespace platform {

struct RecordedMessageBox {
    std::string text;
    std::string caption;
};

// Text and caption are UTF-8.
void ShowPlainMessageBox(const std::string& text, const std::string& caption);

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
