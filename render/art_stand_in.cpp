/*
 * Looks gump art up in the art cache and answers its size, one pixel of it, or a drawn copy; the
 * pixel query is built on the other two.
 */
#include "render/art_stand_in.h"

#include <vector>

#include "data/art_access.h"
#include "gumps/login/splash_gump.h"

namespace {

const ArtEntry* GumpEntry(int id)
{
    if (id < 0)
        return nullptr;
    const ArtEntry* entry = GetArtCache() ? GetArtCache()->GetGumpArtEntry(id) : nullptr;
    // An entry counts only when it has data of positive length, so callers need to test for null
    // alone.
    return entry && entry->data && entry->length > 0 ? entry : nullptr;
}

} // namespace

void GetGumpArtSize(int id, int& width, int& height)
{
    width = height = 0;
    if (const ArtEntry* entry = GumpEntry(id)) {
        // The width is in the high half and the height in the low half: 0x00400020 gives 64 by 32.
        width = static_cast<int>((static_cast<uint32_t>(entry->extra) >> 16) & 0xFFFF);
        height = static_cast<int>(static_cast<uint32_t>(entry->extra) & 0xFFFF);
    }
}

uint16_t GetGumpArtPixel(int id, int x, int y)
{
    int width = 0, height = 0;
    GetGumpArtSize(id, width, height);
    // Missing art has size 0 by 0, so this test rejects every point of it and keeps x inside the
    // row below.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Only row y lands in the one-row buffer.
    std::vector<uint16_t> row(static_cast<size_t>(width), 0);
    DrawGumpArtIntoImage(id, 0, -y, row.data(), width, 1);
    return row[static_cast<size_t>(x)];
}

void DrawGumpArtIntoImage(int id, int x, int y, uint16_t* pixels, int width, int height)
{
    const ArtEntry* entry = GumpEntry(id);
    if (!entry)
        return;
    const int artWidth = static_cast<int>((static_cast<uint32_t>(entry->extra) >> 16) & 0xFFFF);
    const int artHeight = static_cast<int>(static_cast<uint32_t>(entry->extra) & 0xFFFF);
    DrawGumpArt({ entry->data, static_cast<size_t>(entry->length) }, artWidth, artHeight, pixels, width, height, x, y);
}
