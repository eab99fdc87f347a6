#pragma once
// The report facility: the program-wide way to emit a diagnostic line or stop on a fatal error,
// and the 80 x 25 text screen it keeps.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#define VH_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

void ReportInit();
void ReportShutdown();
uint32_t GetOtherInstanceCount();

// Shows a "fatal: " box, then ends the process with a non-zero code after the teardowns run.
[[noreturn]] void ReportFatal(const char* format, ...) VH_PRINTF(1, 2);
void ReportError(const char* format, ...) VH_PRINTF(1, 2);
void ReportMessage(const char* format, ...) VH_PRINTF(1, 2);
void ReportPlain(const char* format, ...) VH_PRINTF(1, 2);
// The core: formats into the 2048-byte report buffer; nothing happens when both are null.
void ReportFormat(const char* caption, const char* format, va_list args);

// While one is alive only the first error line is written and later ones are left out. A message
// handler holds one, so that a bad message gives one error line however many parts of the client
// notice what is wrong with it. Scopes nest; the outermost decides.
class SingleErrorLineScope {
public:
    SingleErrorLineScope();
    ~SingleErrorLineScope();
    SingleErrorLineScope(const SingleErrorLineScope&) = delete;
    SingleErrorLineScope& operator=(const SingleErrorLineScope&) = delete;
};

// The exit code of a fatal report. (A failure must never look like success to a launcher.)
constexpr int kFatalExitCode = 1;

// The text of the last formatted report (at most 2047 characters).
std::string GetLastReportText();
// Sends error lines to standard error as well (on by default; tests may turn it off). Fatal
// lines need no echo: their box falls back to standard error when there is no display.
void SetReportEcho(bool on);

// The text screen: 80 columns x 25 rows of {character, attribute} cells.
constexpr int kTextScreenColumns = 80;
constexpr int kTextScreenRows = 25;
void InitTextScreen();
void TextScreenPutChar(char c);
void SetTextScreenMode(int mode);
// Read access for tests: the cell array (4000 bytes) and the cursor.
const uint8_t* TextScreenCells();
int TextScreenColumn();
int TextScreenRow();

// Test support: sees every line the facility formats, with its caption ("error: " for an error line), so
// that a test can count what a run reported. The observer must not report itself.
using ReportLineObserver = std::function<void(const char* caption, const char* text)>;
void SetReportLineObserver(ReportLineObserver observer);

// Test support: forget all facility state as if the process had just started.
void ResetReportFacilityForTest();
