#pragma once
// The least of the world reset's data-side calls that the map view window and the object store
// will own; they move there when those are built.

// Forgets every loaded map block.
void ResetMapBlockWindow();
// The world reset: deletes every world object but the player.
void DeleteWorldObjectsExceptPlayer();
