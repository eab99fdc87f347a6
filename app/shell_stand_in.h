#pragma once
// The least of three shell parts the main loop and the main window read before they are built:
// the in-game flag of the login steps, the movie player's playing state and the server-stored
// settings check. Each part replaces its piece with the same names.

// Set by the login steps once the player is in the game.
bool IsInGame();
void SetInGameFlag(bool inGame);

// True while an introduction or logo movie plays.
bool IsMoviePlaying();
void SetMoviePlayingForTest(bool playing);

namespace CServerConfigSync {
// Compares the server-stored settings files with their last known state (force: always send).
void CheckFiles(bool force);
} // namespace CServerConfigSync
