#pragma once
// The player's quick requests to the server that open windows the server describes: the guild
// window and the quest log.

// The encoded command 40 with the player's serial.
void SendGuildButtonRequest();
// The encoded command 50 with the player's serial.
void SendQuestLogButtonRequest();
