#pragma once
// CBBMsgGump: a bulletin board message on a parchment: "Author:", "Time:", "Subject:" and the body.
// A received message is read-only and carries a reply button; a new post has a subject field, a
// body the player writes (wrapped at 213 pixels, at most 80 lines) and a post button that sends it
// to the board. The window scrolls its body and can be made taller.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"
#include "gumps/social/book_pages.h"

class CButtonGump;
class CDynamicItem;
class CThumbGump;
class CUnicodeInputControl;

inline constexpr int kBoardBodyMaxLines = 80;
inline constexpr int kBoardBodyLineChars = 80;
inline constexpr int kBoardSubjectMaxChars = 60;
// A message's subject: at most 79 characters, as the server's record holds them.
inline constexpr size_t kBoardMessageSubjectChars = 79;

class CBBMsgGump : public CGump {
public:
    // A read message (owner: the message item) or a new post (owner: the board item); the owner
    // links back to the window. replyTo: the thread the message belongs to, or the message a new
    // post answers (0 for a new thread). Not linked: the creator adds it at the top level.
    CBBMsgGump(CDynamicItem* owner, uint32_t replyTo, std::u16string_view author, std::u16string_view subject,
        std::u16string_view time, bool newPost);

    // Adds a line to the body (its first 80 characters); lines beyond 80 are dropped.
    void AddBodyLine(std::u16string_view line);
    // Composes the window picture from the background and the body.
    void Redraw();
    // A new post's subject field takes the keyboard focus.
    void TakeFocus();
    // Places the window beside its board (right of it when the screen has room, else left), a new
    // post a little lower than a read message, so both stay in sight; at the screen's top-left
    // without a board.
    void PlaceBeside(const CGump* board);
    // The keyboard focus left the window: the caret goes.
    void OnFocusLost() { Redraw(); }

    // The step buttons: the body moves by one line while there is one to move to.
    void ScrollUp();
    void ScrollDown();
    // A read message's reply button: the board's window opens a new post "RE: " + the subject.
    void Reply();
    // A new post's post button: sends the post to the board and closes the window.
    void Post();
    // The resize handle: the outline for heights from 260 to the screen's bottom less 20.
    void BeginMessageWindowResize();

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    void Resize(int newWidth, int newHeight, int flag) override;
    void OnKey(int code) override;
    bool ContainsPoint(int px, int py) override;
    bool IsBulletinBoardMessageGump() const override { return true; }

    bool IsNewPost() const { return newPost != 0; }
    uint32_t ReplyTo() const { return replyTo; }
    const std::u16string& Author() const { return author; }
    const std::u16string& Subject() const { return subject; }
    const std::u16string& Time() const { return time; }
    // The subject a new post sends (its field's text).
    std::u16string PostSubject() const;
    const std::vector<std::u16string>& Body() const { return body[0].lines; }
    int FirstShownLine() const { return firstShown; }
    const BookCaret& Caret() const { return caret; }
    int BodyBottom() const;
    int LineStep() const { return lineStep; }

private:
    void DrawBackground();
    void DrawHeader();
    // The lines shown between the body's top and bottom.
    int ShownLineCount() const;
    void ScrollCaretIntoView();
    void UpdateThumb();
    BookTextEditor Editor();

    std::u16string author;
    std::u16string subject;
    std::u16string time;
    uint32_t replyTo = 0;
    int32_t newPost = 0;
    // The body as one page of a text flow.
    std::vector<BookPage> body { 1 };
    int32_t firstShown = 0;
    BookCaret caret;
    int32_t lineStep = 0;
    CUnicodeInputControl* subjectControl = nullptr;
    CThumbGump* thumb = nullptr;
    CButtonGump* actionButton = nullptr;
    int32_t buttonDown = 0;
};

// The bulletin board's builders are shared with the tests: the post a new message window sends.
// 0x71 action 5: board serial (0 when the board is gone), reply-to serial, subject, body lines.
void SendBoardPost(uint32_t board, uint32_t replyTo, std::u16string_view subject,
    const std::vector<std::u16string>& lines);
