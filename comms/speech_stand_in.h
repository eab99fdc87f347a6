#pragma once
// The least of chat and speech that the session uses before that part is built: the speech entry
// line (its prompt-waiting state, typed characters and refresh), the speech senders and the
// system message line. The chat part replaces this file with the same names.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CSpeechEntryLine {
public:
    // A typed character the line takes.
    void OnChar(int character) { typed.push_back(static_cast<char16_t>(character)); }
    // A key the line may use (walking keys, editing keys); true when it used it. The arrow and
    // navigation keys walk the player; of the editing keys, only those listed in usedKeys are
    // taken until the line proper is built.
    bool OnKeyDown(int virtualKey, intptr_t flags);
    // Sets the line's text again with the current speech hue and font.
    void Refresh() { ++refreshCount; }
    // While the prompt state is active, sends the line as the prompt's answer and ends the prompt.
    void SendPromptReplyA(int type, const char* text);
    bool IsWaitingForPrompt() const { return promptWaiting; }

    bool promptWaiting = false;
    std::u16string typed;
    int refreshCount = 0;
    int promptRepliesSent = 0;
    std::vector<int> usedKeys;
};

// The speech typing line, created once at start-up; null before.
CSpeechEntryLine* GetSpeechEntryLine();
void CreateSpeechEntryLine();
void DestroySpeechEntryLine();
// Last in every frame: with the frame-rate display on (FrameCounter), sets the line's text again so
// that its frames-per-second prefix is current.
void RefreshSpeechLineFrameRate();

// Builds and sends 0xAD at once, without the limiter, with the session's speech or emote hue
// and font. Trailing blanks are not sent; mode 2 (emote) is sent as "*text*".
void SendSpeechMessage(const char16_t* text, int length, int mode);
// The 8-bit sender that sends at once: each byte becomes the code unit of the same value.
void SendSpeechMessageA(const char* text, int length, int mode);
// Say a line through the spam limiter.
void SpeakText(const char16_t* text, int length, int mode);
void SpeakTextA(const char* text, int length, int mode);

// Shows a system line over the game area (and in the journal). Until the journal exists the
// lines go to a settable sink, so tests can read them.
void ShowSystemMessage(int hue, int font, const char* text);
using SystemMessageSink = std::function<void(int hue, int font, const std::string& text)>;
SystemMessageSink SetSystemMessageSink(SystemMessageSink sink);

// The journal (least form): the lines written so far. While the journal-off flag is set nothing
// is written; the world model sets it while it restores saved overhead texts.
void AddJournalLine(const std::u16string& line);
bool& JournalOffFlag();
std::vector<std::u16string>& JournalLinesForTest();
