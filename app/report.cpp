/*
 * Formats diagnostic lines into one shared buffer and sends each to the observer, standard error
 * or a message box according to its level bits. The printf-style entry points pass a level and
 * caption through FormatAtLevel to ReportFormat, under one recursive mutex. The first report sets
 * the facility up if ReportInit has not run. The same code keeps a text screen in memory with its
 * own cursor; reports set it up but do not write to it.
 */
#include "app/report.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/exit_handlers.h"
#include "platform/message_box.h"
#include "platform/named_marker.h"

namespace {

constexpr size_t kReportBufferSize = 2048;
constexpr uint8_t kFlagsFatal = 0x3F;
constexpr uint8_t kFlagsError = 0x1F;
constexpr uint8_t kFlagsMessage = 0x15;
constexpr uint8_t kFlagsPlain = 0x15;
// Both bits must be set for a box, which just the fatal level has: 0x3F & 0x28 is 0x28, while 0x1F
// & 0x28 is 0x08 and 0x15 & 0x28 is 0.
constexpr uint8_t kShowBoxBits = 0x20 | 0x08;

struct ReportState {
    bool initialised = false;
    bool shutDown = false;
    bool reopenedAfterShutdown = false;
    uint8_t levelFlags = 0;
    char buffer[kReportBufferSize] = {};
    uint32_t otherInstanceCount = 0;
    platform::NamedMarker reportMutex;
    bool echo = true;
    ReportLineObserver observer;
    // SingleErrorLineScope: how many are alive, and whether their one error line has been written.
    int singleLineScopes = 0;
    bool singleLineWritten = false;
};

ReportState& State()
{
    static ReportState state;
    return state;
}

struct TextScreen {
    std::unique_ptr<uint8_t[]> cells;
    int column = 0;
    int row = 0;
    int mode = 0;
};

TextScreen& Screen()
{
    static TextScreen screen;
    return screen;
}

// Runs once until a test reset, so otherInstanceCount ends as 0 or 1: it tells whether another
// copy was found, not how many.
void InitialiseFacility()
{
    ReportState& s = State();
    s.initialised = true;
    // A marker held by another copy means another copy is running. The marker is only ever
    // counted, never waited on.
    switch (s.reportMutex.Create("report")) {
    case platform::MarkerResult::Created:
        s.otherInstanceCount = 0;
        break;
    case platform::MarkerResult::AlreadyExisted:
        s.otherInstanceCount += 1;
        break;
    case platform::MarkerResult::Failed:
        break;
    }
    InitTextScreen();
}

// Worker threads (the game-room reporter) report too; one report is formatted at a time.
std::recursive_mutex g_reportMutex;

// The level and the text are written under the same lock, so another thread's report cannot change
// the level in between. The mutex is recursive because ReportError already holds it when it calls
// here.
void FormatAtLevel(uint8_t flags, const char* caption, const char* format, va_list args)
{
    std::lock_guard lock(g_reportMutex);
    State().levelFlags = flags;
    ReportFormat(caption, format, args);
}

} // namespace

void ReportInit()
{
    ReportState& s = State();
    if (s.initialised) {
        if (s.shutDown)
            s.reopenedAfterShutdown = true;
        return;
    }
    InitialiseFacility();
}

void ReportShutdown()
{
    ReportState& s = State();
    if (s.initialised && !s.shutDown)
        s.shutDown = true;
}

uint32_t GetOtherInstanceCount() { return State().otherInstanceCount; }

// The level comes from State().levelFlags, not from an argument, and no lock is taken here;
// FormatAtLevel sees to both.
void ReportFormat(const char* caption, const char* format, va_list args)
{
    if (!caption && !format)
        return;
    ReportState& s = State();
    std::memset(s.buffer, 0, sizeof s.buffer);
    if (format) {
        // vsnprintf cuts the text to 2047 characters and always terminates it.
        std::vsnprintf(s.buffer, sizeof s.buffer, format, args);
        s.buffer[sizeof s.buffer - 1] = '\0';
    }
    if (s.initialised && s.shutDown && !s.reopenedAfterShutdown) {
        s.reopenedAfterShutdown = true;
        InitTextScreen();
    } else if (!s.initialised) {
        InitialiseFacility();
    }
    if (s.observer)
        s.observer(caption ? caption : "", s.buffer);
    bool showBox = (s.levelFlags & kShowBoxBits) == kShowBoxBits;
    // Without a display the box itself goes to standard error, so only box-less errors are echoed.
    if (s.echo && !showBox && s.levelFlags == kFlagsError)
        std::fprintf(stderr, "%s%s\n", caption ? caption : "", s.buffer);
    if (showBox) {
        // A report must never raise: the caller may be reporting that memory ran out.
        try {
            platform::ShowPlainMessageBox(s.buffer, caption ? caption : "");
        } catch (...) {
        }
    }
}

// SingleErrorLineScope does not hold back fatal lines. FormatAtLevel has released its lock before
// ExitProcess runs, so an exit handler on another thread can still report.
void ReportFatal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAtLevel(kFlagsFatal, "fatal: ", format, args);
    va_end(args);
    platform::ExitProcess(kFatalExitCode);
}

void ReportError(const char* format, ...)
{
    // Held from the scope check to the end of formatting, so two threads cannot both find
    // singleLineWritten unset. A line left out also skips the observer and leaves the previous
    // text in the buffer.
    std::lock_guard lock(g_reportMutex);
    ReportState& s = State();
    if (s.singleLineScopes > 0) {
        if (s.singleLineWritten)
            return;
        s.singleLineWritten = true;
    }
    va_list args;
    va_start(args, format);
    FormatAtLevel(kFlagsError, "error: ", format, args);
    va_end(args);
}

void ReportMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAtLevel(kFlagsMessage, "message: ", format, args);
    va_end(args);
}

void ReportPlain(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAtLevel(kFlagsPlain, "", format, args);
    va_end(args);
}

SingleErrorLineScope::SingleErrorLineScope()
{
    std::lock_guard lock(g_reportMutex);
    // Just the outermost scope clears the flag. With two nested scopes the count goes 0, 1, 2; an
    // error in the inner one sets the flag, and the outer one then writes no more.
    if (State().singleLineScopes++ == 0)
        State().singleLineWritten = false;
}

SingleErrorLineScope::~SingleErrorLineScope()
{
    std::lock_guard lock(g_reportMutex);
    --State().singleLineScopes;
}

std::string GetLastReportText()
{
    std::lock_guard lock(g_reportMutex);
    return State().buffer;
}

void SetReportLineObserver(ReportLineObserver observer) { State().observer = std::move(observer); }

void SetReportEcho(bool on) { State().echo = on; }

void InitTextScreen()
{
    TextScreen& t = Screen();
    if (t.cells)
        return;
    t.cells = std::make_unique<uint8_t[]>(kTextScreenColumns * kTextScreenRows * 2);
    for (int i = 0; i < kTextScreenColumns * kTextScreenRows; ++i)
        TextScreenPutChar(' ');
    t.column = 0;
    t.row = 0;
}

void TextScreenPutChar(char c)
{
    TextScreen& t = Screen();
    if (!t.cells)
        return;
    constexpr int kCellBytes = kTextScreenColumns * kTextScreenRows * 2;
    if (c == '\n') {
        t.column = 0;
        t.row += 1;
    } else {
        if ((t.row * kTextScreenColumns + t.column) * 2 >= kCellBytes) {
            t.column = 0;
            t.row = 0;
        }
        // A cell is two bytes, character then attribute: row 1, column 0 is at (1 * 80 + 0) * 2 =
        // 160.
        int index = (t.row * kTextScreenColumns + t.column) * 2;
        t.cells[index] = static_cast<uint8_t>(c);
        t.cells[index + 1] = 7;
        if (++t.column == kTextScreenColumns) {
            t.column = 0;
            t.row += 1;
        }
    }
    // Brings the row back below 25 after a newline or a full line, so the next call starts inside
    // the cells. Mode 2 scrolls; other modes return to the top and overwrite old text in place.
    if (t.row >= kTextScreenRows) {
        if (t.mode == 2) {
            constexpr int kRowBytes = kTextScreenColumns * 2;
            // Source and destination overlap (24 rows, 3840 bytes, move up by one), hence memmove.
            // The freed bottom row is zeroed, not filled with spaces.
            std::memmove(t.cells.get(), t.cells.get() + kRowBytes, kRowBytes * (kTextScreenRows - 1));
            std::memset(t.cells.get() + kRowBytes * (kTextScreenRows - 1), 0, kRowBytes);
            t.column = 0;
            t.row = kTextScreenRows - 1;
        } else {
            t.column = 0;
            t.row = 0;
        }
    }
}

void SetTextScreenMode(int mode)
{
    if (mode == 1 || mode == 2)
        Screen().mode = mode;
}

const uint8_t* TextScreenCells() { return Screen().cells.get(); }
int TextScreenColumn() { return Screen().column; }
int TextScreenRow() { return Screen().row; }

// The observer and the echo switch stay as they are. Replacing the screen frees its cells, so the
// next InitTextScreen allocates and fills new ones.
void ResetReportFacilityForTest()
{
    ReportState& s = State();
    s.reportMutex.Release();
    s.initialised = false;
    s.shutDown = false;
    s.reopenedAfterShutdown = false;
    s.levelFlags = 0;
    std::memset(s.buffer, 0, sizeof s.buffer);
    s.otherInstanceCount = 0;
    s.singleLineScopes = 0;
    s.singleLineWritten = false;
    Screen() = TextScreen {};
}
