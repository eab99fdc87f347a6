#pragma once
// Small operations of the session that many windows and handlers share: the login screen entry,
// install and client-data paths, typed-character routing, war mode, target mode, text commands
// with an optional target, the world resets and the clearing of the back buffer.

#include <cstdint>
#include <string>
#include <string_view>

#include "net/message_builders.h"

class CWorldObject;

// Gives the login screen's account login child the focus, or creates the login screen.
void ShowLoginScreen();
// The main window goes full screen.
void FullScreenOn();

// The install folder, a '/' when it does not end with one, then the name; "./" and the name
// when the install folder is empty.
std::string MakeInstallPath(std::string_view fileName);
// The client data folder and the name; "" (not found) when there is no client data folder.
std::string MakeClientDataPath(std::string_view fileName);
std::string MakeClientDataPathIn(std::string_view folder, std::string_view fileName);
// The joining rule of both: folder + separator when needed + name; whenEmpty + name for "".
std::string JoinFolderAndName(std::string_view folder, std::string_view fileName, std::string_view whenEmpty);

// Routes a typed character: Tab and other codes to the focused gump (others to the speech line
// when nothing has the focus); Escape answers a waiting prompt, else cancels target mode, else
// goes to the focused gump, else clears the selected target; then resets the house designer's
// tool when its window is open.
void HandleTypedCharacter(int code);
// With the frame-rate display on, sets the speech line's text again.
void RefreshSpeechLineForFrameCounter();

// mode 0 peace, 1 war, -1 the opposite of the player's current flag.
void SetWarMode(int mode);
// The server's answer (war-mode message).
void ApplyWarMode(int mode);
// -1 when no request waits for the server's answer.
int GetPendingWarModeRequest();

// The target cursor the server opened (its id and flags are answered in a cancel).
// The server's targeting request (cursor id and flags) and whether the cursor is in target mode.
struct TargetModeState : CTargetRequest {
    bool active = false;
    // Counts every EnterTargetMode and LeaveTargetMode, so a waiter can tell whether the cursor up
    // now is the first one since it began to wait.
    uint32_t changes = 0;
};
TargetModeState& GetTargetModeState();
// What answers the target in target mode: the world view, a container or a gump hands the chosen
// object (or null) to it; the callback clears it when it is done.
using TargetCallbackFunction = void (*)(CWorldObject* object);
TargetCallbackFunction& TargetCallback();
void EnterTargetMode();
void LeaveTargetMode();

// Text command message 0x12: the type byte and the text with its terminator.
void SendTextCommand(int type, std::string_view text);
// type 0 now, 1 target a location, 2 target a mobile; number 0 means "use the name".
void StartCommandTarget(std::string_view name, int type, int number);
void CommandTargetCallback(CWorldObject* object);

void ResetWorldForFacetChange();
void ResetWorldAfterDisconnect();

// Every pixel of the back buffer becomes 0.
void ClearBackBuffer();
// The game-window rectangle of the ring-shaped back buffer becomes 0, row by row from the scroll
// start, each row one buffer width further on and wrapping at the buffer's end.
void ClearGameArea();

// Test support.
void ResetSessionCommandsForTest();
