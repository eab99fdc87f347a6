#pragma once
// The least of the login windows' quit step that the main window calls before it is built. The
// login windows replace this file with the same name.

// The quit step while in the game (save, log out, end the process); here it ends the main loop.
void QuitGame();
