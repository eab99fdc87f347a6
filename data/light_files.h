#pragma once
// The light images (lightidx.mul/light.mul), kept mapped for the renderer's light pass.

#include <cstdint>
#include <span>

constexpr int kLightCount = 100;

// Maps both files with error boxes on; a file that cannot be mapped leaves its base null and the renderer
// draws no lights. Its teardown is CloseLightFiles.
void LoadLightFiles();
void CloseLightFiles();
const uint8_t* GetLightIndexBase();
const uint8_t* GetLightDataBase();
// Changes whenever the files are mapped again or closed, so that what a reader worked out from the
// images can be told stale even when a new mapping lands at the old address.
uint32_t GetLightFilesGeneration();

// One light image: its bytes inside light.mul and its size from the index extra (width in the low 16 bits,
// height in the high 16 bits).
struct LightImage {
    std::span<const uint8_t> bytes;
    int width = 0;
    int height = 0;
};
// False for an id outside 0 to 99, a missing file, or an entry that is empty, not wholly inside light.mul or
// shorter than width x height.
bool LookupLightImage(int id, LightImage& out);
