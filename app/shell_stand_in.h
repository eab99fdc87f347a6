#pragma once
// The least of the shell parts the main loop, the main window and the login steps read before they
// are built: the movie player's playing state, the server-stored settings switches, the
// internet-game-room id and its reporting start and stop, and the hardware survey's notice and time zone.
// Each part replaces its piece with the same names.

#include <cstdint>
#include <span>
#include <string>

// True while an introduction or logo movie plays.
bool IsMoviePlaying();
void SetMoviePlayingForTest(bool playing);

namespace CServerConfigSync {
// Compares the server-stored settings files with their last known state (force: always send).
void CheckFiles(bool force);
// The shard's switch for the server-stored settings files.
void SetUseServerFiles(bool on);
bool UsesServerFiles();
// The flag sent in the login steps' client block (1 for a new character).
void SetLoginConfigFlag(uint8_t flag);
uint8_t GetLoginConfigFlag();
// A settings file the server sent back (type 0 to 11 and its bytes).
void ReceiveFile(int type, std::span<const uint8_t> data);
} // namespace CServerConfigSync

// The internet-game-room id; none is known until that part reads it.
bool HasIgrId();
const std::string& GetIgrId();
// The record an internet-game-room session notice builds.
struct IgrRecord {
    std::string account;
    uint32_t first = 0, second = 0;
    std::string id, text;
    uint32_t third = 0;
    std::string string1, string2;
};
// Stops the reporting workers and waits for them (at most 5 s).
void StopIgrThreadsAndWait();
// Stores the id and starts the reporting worker.
void StoreIgrIdAndStart(const IgrRecord& record);
// The last record handed over (tests).
const IgrRecord& LastIgrRecordForTest();

// Sends the hardware report when it is due (at most once an hour).
void SendHardwareSurveyIfDue();
// The local time zone in whole hours east of UTC.
int GetSurveyTimeZoneBias();
void SetSurveyTimeZoneBiasForTest(int hours);
