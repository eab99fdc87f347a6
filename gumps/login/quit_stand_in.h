#pragma once
// The least of the login windows' quit step that the main window calls before it is built. The
// login windows replace this file with the same name.

// The quit step while in the game: saves the desktop layout and the settings, resets the world and
// ends the process with code 0 (the teardowns run). Does not return.
[[noreturn]] void QuitGame();
