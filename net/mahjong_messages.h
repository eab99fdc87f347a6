#pragma once
// The mahjong table message from the server (0xDA): its fields read, checked and applied to the open
// board's model (gumps/social/mahjong_game.h lists the sub-commands and records).
//
// 0xDA: u32 table serial; u16 sub-command; then by sub-command:
//   1  one player record            2  u16 count, count player records
//   3  one tile record              4  u16 count, count tile records
//   5  u32 options, byte die 1, byte die 2, byte dealer value, u16 dealer x, u16 dealer y,
//      byte dealer direction, u16 wall break x, u16 wall break y
//   25 open the board               26 close the board
// Player record (45 bytes): u32 serial, byte state, byte seat, u32 score, u32 flags, 30-byte name,
// byte name flags. Tile record (9 bytes): byte number, byte face, u16 x, u16 y, byte level,
// byte direction, byte flags. Places and seats are in the server's frame.
//
// A message for another table, or with no board open, is ignored. One that is cut short, names a
// sub-command the client does not read, a seat past 3, a direction past 3, a tile past 135 (or one
// tile twice) or a place off the board is dropped whole with one error line.

#include <cstdint>
#include <span>

void HandleMahjongMessage(std::span<const uint8_t> message); // 0xDA

void RegisterMahjongHandlers();
