#pragma once
// Item queries: graphic classes, tile-data flag tests, names, distance and reach, container counts.

#include <cstdint>

#include "app/narrow_string.h"

class CStaticItem;
class CContainerItem;

bool IsArtReplacedGraphicId(int graphic);
bool IsArtReplacedGraphic(const CStaticItem* item);
bool IsOptionBlitGraphicId(int graphic);
bool IsOptionBlitGraphic(const CStaticItem* item);
bool IsUntargetableGraphic(const CStaticItem* item);
// Graphics whose name never shows an amount.
bool IsSpecialNameGraphic(int graphic);
bool IsPileGraphicId(int graphic);

bool HasContainerFlag(int graphic);
bool HasMapFlag(int graphic);
bool IsSpellbookGraphic(int graphic);

// The tile-data name of a graphic, with its article in the singular and the %plural/singular%
// choice resolved. The name is read only within its 20-byte field.
CNarrowString FormatTileName(int graphic, bool plural);

// The absolute x and y differences from where the object stands (the player: 0 and 0; a mobile:
// its last queued move; a contained or worn object: its outermost parent) to (x, y).
void GetDistanceToPoint(const CStaticItem* object, int x, int y, int* dx, int* dy);
// Within 3 cells of the player and in sight of the player's position raised by 12.
bool CanPlayerReach(const CStaticItem* object);

int CountContents(const CContainerItem* container);
void DeleteAllContents(CContainerItem* container);
