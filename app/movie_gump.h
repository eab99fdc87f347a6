#pragma once
// The introduction movie's windows: CMovieGump plays a movie full width in the game window and
// shows the login screen when it ends or the player clicks or presses a key; CIntroMovieGump adds
// the subtitles of the player's language.

#include <cstdint>
#include <string>

#include "gump/gump.h"

class CStringTable;

class CMovieGump : public CGump {
public:
    // Opens "music/<fileName>" under the install folder and takes the keyboard focus; a movie that
    // cannot be opened leaves the gump finished, so its first draw shows the login screen.
    explicit CMovieGump(const std::string& fileName);
    // Unless the client is quitting: closes the movie, restores the Music setting, asks for track 1,
    // releases the focus and shows the login screen.
    ~CMovieGump() override;

    // Keeps the movie in front of every window and holds the keyboard focus.
    void Update() override;
    // The frame step: the next frame into the back buffer, or, once finished, the gump deleted.
    void Draw(const GumpRect& clip) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnRightButtonDown(int px, int py) override;
    void OnKey(int code) override;
    // The picture is opaque: its black is drawn too.
    bool IsTransparent() const override { return false; }

    bool IsPlaying() const { return playing_; }
    bool IsFinished() const { return finished_; }

    // Where the frame goes: 640 x 320 at (0, 54).
    static constexpr int kAreaX = 0, kAreaY = 54, kAreaWidth = 640, kAreaHeight = 320;

protected:
    // Draws over the frame just copied into `frame` (the screen's pixels, `width` x `height`).
    virtual void DrawOverFrame(uint16_t* frame, int width, int height);

private:
    bool playing_ = false;
    bool finished_ = false;
    bool savedMusic_ = false;
    int areaX_ = 0, areaY_ = 0, areaWidth_ = 0, areaHeight_ = 0;
    std::string fileName_;
};

class CIntroMovieGump final : public CMovieGump {
public:
    // "intro.bik" with the string table "intro" of the current language as its subtitles.
    CIntroMovieGump();

    // Subtitles start after frame 126; a frame shows the text whose time range holds its number + 554.
    static constexpr uint32_t kFirstSubtitleFrame = 127;
    static constexpr int32_t kSubtitleTimeOffset = 554;

protected:
    void DrawOverFrame(uint16_t* frame, int width, int height) override;

private:
    CStringTable* subtitles_ = nullptr;
};

// The movie gump while one is open, else null.
CMovieGump* GetMovieGump();
