#pragma once
// Synthetic cursor pictures for the 39 cursor arts (static art 24659 to 24697): direction arrows,
// the normal pointer, the target cross and the busy glass, war-mode ones in warm colours and
// peace-mode ones in greys, each with its hot spot marked by pure green pixels in the top row and
// the left column, as the client expects.

#include <cstdint>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

inline constexpr int kFirstCursorArt = 24659;
inline constexpr int kCursorArtCount = 39;

// The pixels of cursor art `art` (width x height, row after row); empty for other ids.
std::vector<uint16_t> CursorPixels(int art, int& width, int& height, int& hotX, int& hotY);
// Adds every cursor art to an art index/data pair (at 0x4000 + art).
void AddCursorArt(IdxMulPair& art);

} // namespace datakit
