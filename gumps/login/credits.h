#pragma once
// The credits: a scrolling list of lines read from credits.dat, with music, run in a loop of their
// own until a key or a mouse button is pressed. The main loop, the network and the windows stand
// still meanwhile.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CCreditsLine {
    std::u16string text;
    uint16_t colour = 0x7777;
    int font = 0;
    int width = 0;
    int height = 0;
};

class CCredits {
public:
    static constexpr uint32_t kFramePeriodMs = 33;

    // Reads credits.dat; false when it is missing or has no line.
    bool Load();
    // The lines from the bytes of a credits file (tests).
    void LoadFromText(std::string_view text);
    // Shows the credits until they end or the player stops them; false when there is nothing to show.
    bool Run();
    // One paced frame: scrolls, draws and presents.
    void Step();
    void Draw();
    // Scrolls by one pixel; the finished flag is set after the last line.
    void Scroll();

    const std::vector<CCreditsLine>& Lines() const { return lines_; }
    const std::vector<int>& Songs() const { return songs_; }
    int TopLine() const { return top_; }
    int Offset() const { return offset_; }
    bool Finished() const { return finished_; }

private:
    // Takes one window message: a key or a button press ends the credits, the end of a song
    // starts the next one.
    void PumpOneMessage();

    std::vector<CCreditsLine> lines_;
    std::vector<int> songs_;
    size_t song_ = 0;
    int top_ = 0;
    int offset_ = -30;
    int32_t balance_ = 0;
    bool finished_ = false;
};

// The credits button of the login screens.
void ShowCredits();

// The colour and font defaults that "defaultcolor" and "defaultfont" change for the rest of the run.
void ResetCreditsDefaultsForTest();
