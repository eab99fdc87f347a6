#pragma once
// The speech entry line: the one-line editor at the bottom of the game area that takes the keys and
// characters no window claims. It keeps the typed text (at most 128 characters), its speech mode
// and the last 50 sent lines, and shows them through the speech line overlay as a mode label, the
// text and a caret. Enter speaks the line in its mode, sends it as a party line or a staff command,
// or answers the server's pending text prompt.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSpeechLineGump;

// Speech modes: the speech types of the speech request.
enum SpeechMode : int {
    kSpeechSay = 0,
    kSpeechEmote = 2,
    kSpeechStaffCommand = 5,
    kSpeechWhisper = 8,
    kSpeechYell = 9,
    kSpeechParty = 11,
    kSpeechGuild = 13,
    kSpeechAlliance = 14,
    kSpeechGmChannel = 15,
};

constexpr int kSpeechLineMaxChars = 128;
constexpr int kSpeechLinePartyMaxChars = 116;
constexpr int kSpeechLineMaxWidth = 600;
constexpr size_t kSpeechHistorySize = 50;
// The staff body: only a character with it may use the staff command mode.
constexpr int kStaffBody = 987;

// The pending text prompt of the server, set by the prompt messages' handlers and answered here.
struct SpeechPromptState {
    bool pending = false;
    bool unicode = false;
    uint32_t serial = 0;
    uint32_t promptId = 0;
};
SpeechPromptState& GetSpeechPromptState();

// What the overlay shows: the mode label, the text and the caret, in the mode's hue and font.
struct SpeechLineDisplay {
    std::u16string text;
    int hue = 0;
    int font = 0;
    bool wide = false;
};

class CSpeechEntryLine {
public:
    CSpeechEntryLine();
    virtual ~CSpeechEntryLine();
    CSpeechEntryLine(const CSpeechEntryLine&) = delete;
    CSpeechEntryLine& operator=(const CSpeechEntryLine&) = delete;

    // A key press no focused window took: the walking keys walk, Ctrl+Q and Ctrl+W bring back sent
    // lines. 1 when the key is used, 0 to leave it to the system.
    int OnKeyDown(int virtualKey, intptr_t keyData);
    // A character no focused window took (Tab and Escape never come here).
    void OnChar(int character);
    // Composes the overlay again.
    void Refresh();
    void SetMode(int mode) { m_mode = mode; }
    // Answers the pending prompt (type 1 answer, 0 cancel), then empties the line in say mode.
    void SendPromptReply(int type, const char16_t* text);
    void SendPromptReplyA(int type, const char* text);
    bool IsWaitingForPrompt() const { return GetSpeechPromptState().pending; }
    // The party window starts a line itself (a tell command for a member, or nothing).
    void StartPartyLine(std::u16string_view text);

    // The typed text without the caret: UTF-16 when UnicodeSpeech is on, else one unit per byte.
    const std::u16string& GetText() const { return m_text; }
    int GetMode() const { return m_mode; }
    const SpeechLineDisplay& GetDisplay() const { return m_display; }
    CSpeechLineGump* GetOverlay() const { return m_overlay; }
    size_t GetHistorySize() const { return m_history.size(); }

private:
    struct HistoryEntry {
        std::u16string text;
        int mode = 0;
    };

    bool IsWide() const;
    bool MayAppend() const;
    void Append(char16_t character);
    void InsertChar(char16_t character);
    void SwitchMode(int mode);
    void OnBlank();
    void OnBackspace();
    void OnEnter();
    void StepHistory(int step);
    void HandlePartyLine();
    bool HandleStaffCommand();
    std::string NarrowText() const;
    void ComposeDisplay();

    std::u16string m_text;
    int m_mode = kSpeechSay;
    CSpeechLineGump* m_overlay = nullptr;
    std::vector<HistoryEntry> m_history;
    int m_historyCursor = 0;
    size_t m_historyWrite = 0;
    bool m_dropNextChar = false;
    SpeechLineDisplay m_display;
};

// The one line, created at start-up after the main window; null before and after.
CSpeechEntryLine* GetSpeechEntryLine();
// Last in every frame: with the frame-rate display on (FrameCounter), sets the line's text again so
// that its frames-per-second prefix is current.
void RefreshSpeechLineFrameRate();
void CreateSpeechEntryLine();
void DestroySpeechEntryLine();

// Skips blanks, copies one word (up to a blank or the end) with A to Z lower-cased, and returns the
// position after the word and one following blank.
size_t NextLowercaseWord(std::string& word, std::string_view text, size_t from = 0);
