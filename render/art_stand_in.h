#pragma once
// The least of art decoding the gump framework calls before the art blitters are built: the gump
// art's size and one pixel of it, and a gump art drawn into a 16-bit image. The renderer replaces
// this file with the same names.

#include <cstdint>

// Width and height from the art's index record; 0, 0 when the id has no record.
void GetGumpArtSize(int id, int& width, int& height);
// The art's colour at (x, y); 0 for transparent, missing art or a point outside.
uint16_t GetGumpArtPixel(int id, int x, int y);
// Draws the art with its top left at (x, y) into a width x height image, skipping colour 0.
void DrawGumpArtIntoImage(int id, int x, int y, uint16_t* pixels, int width, int height);
