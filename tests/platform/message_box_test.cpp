// Plain message boxes: the whole text on standard error first, long lines wrapped for the box.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace {

using platform::WrapMessageBoxText;

TEST(MessageBoxText, LongLinesBreakAtBlanksAndLongWordsStayWhole)
{
    struct Case {
        const char* text;
        size_t width;
        const char* wrapped;
    };
    const Case cases[] = {
        { "short", 10, "short" },
        { "", 10, "" },
        { "one two three four", 9, "one two\nthree\nfour" },
        { "exactly10c next", 10, "exactly10c\nnext" },
        // A file name longer than the width is never cut.
        { "Could not open /very/long/install/folder/art.mul now", 12,
            "Could not\nopen\n/very/long/install/folder/art.mul\nnow" },
        // Line ends of the text are kept, and each line is wrapped on its own.
        { "first line here\n\nsecond", 10, "first line\nhere\n\nsecond" },
        // Blanks inside a line are kept as they are.
        { "a  b", 10, "a  b" },
        // Characters, not bytes: four two-byte letters fit a width of 4.
        { "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 x", 4, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nx" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapMessageBoxText(c.text, c.width), c.wrapped) << c.text;
}

TEST(MessageBoxText, TheWholeTextGoesToStandardErrorBeforeAnyBox)
{
    // No display here (the dummy driver), so only standard error shows it.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string text = "fatal: the required data file could not be opened, so the client stops here: "
                             "/home/player/games/varnhold/install/folder/with/a/long/name/tiledata.mul\n";
    testing::internal::CaptureStderr();
    platform::ShowPlainMessageBox(text, "File Error");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "File Error: " + text + "\n");
}

} // namespace
