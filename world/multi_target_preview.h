#pragma once
// The multi placement preview: while the server asks the player to place a multi (0x99, 0xB4) or
// the house designer's tools are armed, the whole set of components is shown under the pointer as
// preview items, made at the start of each redraw pass and deleted again at its end.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// One component of the preview set: offsets from the anchor cell, graphic and hue.
struct MultiPreviewComponent {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t graphic = 0;
    uint16_t hue = 0;
};

namespace CMultiTargetPreview {
// The multi's records from the multi files, every record kept (record 0 and invisible ones too),
// each offset less the given offsets. False, with the old set kept, when the multi has no data.
bool LoadFromMultiFile(int multiId, int xOffset, int yOffset, int zOffset);
// Five values per component: graphic, hue, x, y, z; offsets taken off x, y and z. Always true.
bool LoadFromObjectList(int count, std::span<const int16_t> values, int xOffset, int yOffset, int zOffset);
// Creates the preview items for the cell (each at the base height plus its z offset).
void PlaceAt(int x, int y);
// Drops an active set (false); true when a set exists that is not active (nothing is dropped).
bool Clear();
// Gives every component the hue.
void SetHue(uint16_t hue);
// Frees the set (at exit).
void FreeComponents();
// True while a preview set exists.
bool Exists();
bool IsActive();
// The set's name ("multi" or "objlist"; empty without a set) and components.
const std::string& Name();
const std::vector<MultiPreviewComponent>& Components();
// The height handed to the preview item being made, and whether the set is placing items now.
int CurrentComponentHeight();
bool IsPlacing();
// The anchor of the last placement; x is -1 until the set is placed.
void GetAnchor(int& x, int& y, int& z);
// Test support: a set exists (empty), active or not.
void SetForTest(bool exists, bool active);
} // namespace CMultiTargetPreview

// Deletes every preview item of the world model's preview list.
void RemoveMultiPreviewItems();

// The redraw pass's step: with a set and the pointer over the world view, the cell under the
// pointer (on the designer's floor while its tools place) gets the preview.
void PlaceMultiPreviewUnderPointer();

// Start-up and exit.
void CreateMultiTargetPreview();
void FreeMultiTargetPreview();
