#pragma once
// The bulletin board: a container item whose contents are message items. CBulletinBoardGump shows
// the board's name and a scrolling list of CBBLineGump lines, one per message (author, subject and
// time), replies indented under their thread's first message and shown while it is expanded. A
// double click on a line asks the server for the whole message (bb_message_gump.h shows it); the
// post area opens a new post. Closing the board deletes its message items, so the server sends
// them again the next time it is opened.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gump/gump.h"

class CBulletinBoardGump;
class CDynamicItem;
class CThumbGump;

inline constexpr int kBoardArt = 2170;
inline constexpr int kBoardLineHeight = 18;
// Texts of a board line as the server's summary gives them, in characters.
inline constexpr size_t kBoardAuthorChars = 29;
inline constexpr size_t kBoardSubjectChars = 79;
inline constexpr size_t kBoardTimeChars = 79;

class CBBLineGump : public CGump {
public:
    // A line for a message item; a reply (parentSerial not 0) is indented. The board links it.
    CBBLineGump(CDynamicItem* message, uint32_t parentSerial, std::u16string_view author, std::u16string_view subject,
        std::u16string_view time);

    // A thread's first message is shown, a reply while its parent's line is expanded.
    bool IsShown() const;
    // The next or previous line in the list that is shown, or null.
    CBBLineGump* NextShown() const;
    CBBLineGump* PrevShown() const;
    // Draws the expansion button again (none while the line has no replies).
    void DrawButton();
    // A click at a local point on the expansion button toggles it.
    void ToggleAt(int px, int py);

    bool ContainsPoint(int px, int py) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnMouseTick() override;
    bool IsBulletinBoardLineGump() const override { return true; }

    CBulletinBoardGump* Board() const;
    uint32_t MessageSerial() const { return ownerSerial; }
    uint32_t ParentSerial() const { return parentSerial; }
    const std::u16string& Subject() const { return subject; }

    // -1: no replies (no button); 0: collapsed; 1: expanded.
    int32_t expansion = -1;

private:
    uint32_t parentSerial = 0;
    std::u16string subject;
    int32_t held = 0;
    int32_t buttonDown = 0;
    uint32_t pressTime = 0;
    int32_t clickStage = 0;
};

class CBulletinBoardGump : public CGump {
public:
    // The board of an item (a container links back to it), centred on the screen. Not linked: the
    // opener adds it at the top level.
    CBulletinBoardGump(CDynamicItem* board, std::u16string_view name);
    // Deletes the message items it shows lines for (the lines go without a word).
    ~CBulletinBoardGump() override;

    // A message's line: a thread's first message at the end of the list, a reply after the
    // replies that follow its parent's line (at the end when the parent has no line). Answers the
    // y below the new line.
    int AddMessageLine(CDynamicItem* message, CDynamicItem* parent, std::u16string_view author,
        std::u16string_view subject, std::u16string_view time);
    // A message item left the board: its line goes and the lines after it move up.
    void RemoveMessageLine(CBBLineGump* line);
    // Opens a new post (a reply when replyTo is not 0) with the subject.
    void ComposeMessage(uint32_t replyTo, std::u16string_view subject);
    // Toggles a line's replies between shown and hidden.
    void ToggleExpansion(CBBLineGump* line);

    // The post area: a window for a new post.
    void OnPostButton();
    // The list's step areas: the lines move by one line's height while a shown line lies beyond
    // the top line in that direction.
    void ScrollUp();
    void ScrollDown();

    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void HandleCapturedMouseMove(int px, int py) override;
    void OnThumbMoved(int position, int range, CGump* thumb) override;
    bool IsBulletinBoardGump() const override { return true; }

    uint32_t BoardSerial() const { return ownerSerial; }
    // The lines in list order.
    const std::vector<CBBLineGump*>& Lines() const { return lines; }
    CBBLineGump* TopLine() const { return topLine; }
    CBBLineGump* FindLine(uint32_t messageSerial) const;
    CThumbGump* Thumb() const { return thumb; }
    int LineCount() const { return static_cast<int>(lines.size()); }

    // The reply-to serial the next message window of this board gets (set by the line that asked).
    uint32_t pendingReplyTo = 0;

    static constexpr int kListLeft = 109, kListTop = 159, kListRight = 354, kListBottom = 324;

private:
    friend class CBBLineGump;
    // Places every line from the list order, the top line and the expansions, and sets the thumb.
    void Relayout();
    std::vector<CBBLineGump*> ShownLines() const;
    // A step of the list: newTop becomes the top line and every line moves by dy.
    void StepLines(CBBLineGump* newTop, int dy);
    int IndexOf(const CBBLineGump* line) const;

    std::vector<CBBLineGump*> lines;
    CBBLineGump* topLine = nullptr;
    CThumbGump* thumb = nullptr;
    int32_t buttonDown = 0;
    int32_t closing = 0;
};

// Only one whole message is asked for at a time: a line's double click marks the request, the
// message's arrival (or its board's closing, or a wait of kBoardRequestTimeoutMs) clears it.
inline constexpr uint32_t kBoardRequestTimeoutMs = 10000;
bool IsBoardMessageRequestPending();
void MarkBoardMessageRequest(uint32_t boardSerial);
void ClearBoardMessageRequest();

// The board window of a board item, or null.
CBulletinBoardGump* FindBulletinBoardGump(const CDynamicItem* board);
// A message item put into a board whose window is open: its summary is asked for (0x71 action 4).
void RequestBoardMessageSummary(CDynamicItem* board, CDynamicItem* message);
// The world model's share when a message item leaves its board: its line leaves the board.
void RemoveBoardLine(CGump* line);
