/*
 * Keeps the light index and light data files mapped in one shared state and hands out bounded
 * views of single images. LoadLightFiles fills the state and CloseLightFiles empties it, and both
 * raise the generation. LookupLightImage goes from an id through its index entry to a checked
 * slice of the data file.
 */
#include "data/light_files.h"

#include <memory>

#include "data/data_files.h"
#include "data/install_dir.h"
#include "data/mapped_file.h"

namespace {

struct LightState {
    std::unique_ptr<CMappedFile> index;
    std::unique_ptr<CMappedFile> data;
    uint32_t generation = 0;
};

LightState& State()
{
    static LightState state;
    return state;
}

}

void LoadLightFiles()
{
    LightState& state = State();
    ++state.generation;
    state.index = std::make_unique<CMappedFile>(data::MakeDataFilePath("lightidx.mul").c_str());
    state.data = std::make_unique<CMappedFile>(data::MakeDataFilePath("light.mul").c_str());
    state.index->Map(true);
    state.data->Map(true);
}

void CloseLightFiles()
{
    ++State().generation;
    State().index.reset();
    State().data.reset();
}

uint32_t GetLightFilesGeneration() { return State().generation; }

const uint8_t* GetLightIndexBase() { return State().index ? State().index->Base() : nullptr; }
const uint8_t* GetLightDataBase() { return State().data ? State().data->Base() : nullptr; }

bool LookupLightImage(int id, LightImage& out)
{
    out = {};
    LightState& state = State();
    if (id < 0 || id >= kLightCount || !state.index || !state.data)
        return false;
    IdxEntry entry {};
    if (!ReadIdxEntry(state.index->Bytes(), id, entry))
        return false;
    std::span<const uint8_t> file = state.data->Bytes();
    // The sum is taken in 64 bits so that two large values cannot wrap round and pass the size
    // test.
    if (entry.offset < 0 || entry.length <= 0
        || static_cast<uint64_t>(entry.offset) + static_cast<uint64_t>(entry.length) > file.size())
        return false;
    // An extra of 0x00200010 gives width 16 and height 32, so the record needs at least 512 bytes.
    // The unsigned cast keeps a height of 0x8000 or more from turning negative.
    const int width = static_cast<int>(static_cast<uint32_t>(entry.extra) & 0xFFFF);
    const int height = static_cast<int>(static_cast<uint32_t>(entry.extra) >> 16);
    // The image is read as width x height bytes: a record shorter than that is no image.
    if (static_cast<int64_t>(width) * height > entry.length)
        return false;
    out.bytes = file.subspan(static_cast<size_t>(entry.offset), static_cast<size_t>(entry.length));
    out.width = width;
    out.height = height;
    return true;
}
