#pragma once
// The player's small requests that open server-side windows: the own paperdoll, the guild window
// and the quest log. Each needs the player in the world; without one nothing is sent.

// The use request for the player's own serial with bit 0x80000000: the server opens the paperdoll.
void OpenOwnPaperdoll();
// The encoded command 40 for the player's serial, no values: the server opens the guild window.
void SendGuildButtonRequest();
// The encoded command 50 for the player's serial, no values: the server opens the quest log.
void SendQuestLogButtonRequest();
