#pragma once
// The data kit: writes synthetic install folders from code, byte for byte, in every format the data files use.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

using Bytes = std::vector<uint8_t>;

// Appends little-endian fields; text fields are NUL-padded to their width.
class ByteWriter {
public:
    ByteWriter& U8(uint8_t v);
    ByteWriter& U16(uint16_t v);
    ByteWriter& U32(uint32_t v);
    ByteWriter& I8(int8_t v) { return U8(static_cast<uint8_t>(v)); }
    ByteWriter& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    ByteWriter& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    // Big-endian fields (MIDI files).
    ByteWriter& U16Be(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
    ByteWriter& U32Be(uint32_t v) { return U16Be(static_cast<uint16_t>(v >> 16)).U16Be(static_cast<uint16_t>(v)); }
    ByteWriter& Raw(std::span<const uint8_t> bytes);
    ByteWriter& Zeros(size_t count);
    // Exactly `width` bytes: the text cut to fit, then NULs (no terminator when the text fills the width).
    ByteWriter& Text(std::string_view text, size_t width);
    size_t Size() const { return bytes_.size(); }
    const Bytes& Get() const { return bytes_; }
    Bytes Take() { return std::move(bytes_); }

private:
    Bytes bytes_;
};

// An index/data pair under construction. Entries not set are {-1, 0, 0} (no record).
class IdxMulPair {
public:
    IdxMulPair() = default;
    explicit IdxMulPair(int entryCount) { Reserve(entryCount); }
    // Makes the index hold at least `entryCount` entries.
    void Reserve(int entryCount);
    // Appends the record to the data file and points entry `index` at it.
    void Set(int index, std::span<const uint8_t> record, int32_t extra = 0);
    // Stores an entry exactly as given (for hostile offsets and lengths).
    void SetRaw(int index, int32_t offset, int32_t length, int32_t extra);
    // Points entry `index` at the record entry `source` points at.
    void Share(int index, int source);
    int EntryCount() const { return static_cast<int>(entries_.size()); }
    Bytes IndexBytes() const;
    const Bytes& DataBytes() const { return data_; }

private:
    struct Entry {
        int32_t offset = -1;
        int32_t length = 0;
        int32_t extra = 0;
    };
    std::vector<Entry> entries_;
    Bytes data_;
};

// A folder of install files. Names are written as given (lower case, as the table names them).
class InstallFolder {
public:
    // Creates the folder (and its parents) when needed.
    explicit InstallFolder(std::string path);
    virtual ~InstallFolder() = default;
    const std::string& Path() const { return path_; }
    std::string PathOf(std::string_view name) const;
    void Write(std::string_view name, std::span<const uint8_t> bytes) const;
    void WritePair(std::string_view indexName, std::string_view dataName, const IdxMulPair& pair) const;
    // A file of `size` bytes that are all zero, made sparse so that full-size maps cost no disk.
    void WriteSparse(std::string_view name, uint64_t size) const;
    // Writes bytes at a position of an existing file (the file grows as needed).
    void Patch(std::string_view name, uint64_t at, std::span<const uint8_t> bytes) const;
    void Remove(std::string_view name) const;

private:
    std::string path_;
};

// A fresh folder under the system's temporary folder, deleted with everything in it at destruction.
// A base for temporary folders that a program writes to on every run (a fuzz target): /dev/shm
// where the system offers it (writes made durable with fsync cost nothing there), else $TMPDIR or
// /tmp.
std::string MemoryTempBase();

class TempInstallFolder : public InstallFolder {
public:
    TempInstallFolder();
    // In `base` rather than $TMPDIR or /tmp (a memory-backed folder, for a program that writes
    // files on every run).
    explicit TempInstallFolder(const std::string& base);
    ~TempInstallFolder() override;
    TempInstallFolder(const TempInstallFolder&) = delete;
    TempInstallFolder& operator=(const TempInstallFolder&) = delete;
};

// ---- Record formats -------------------------------------------------------------------------------

// Land art: the 44 x 44 diamond of 1012 pixels (2024 bytes), every pixel `colour`.
Bytes LandArt(uint16_t colour);
// Land art whose stored pixel at diamond position (x, y) is colour(x, y): rows 0 to 21 hold 2r + 2
// pixels from x = 21 - r, rows 22 to 43 hold 88 - 2r pixels from x = r - 22.
Bytes LandArtFrom(const std::function<uint16_t(int x, int y)>& colour);
// palette.mul: 256 {red, green, blue} triplets of 8-bit channels, entry i from colour(i).
Bytes PaletteFile(const std::function<std::array<uint8_t, 3>(int index)>& colour);
// Static art: u32 header, u16 width, u16 height, row offsets, then rows of runs {skip, count, pixels}
// ended by a run of count 0. `pixels` is width x height, row by row; 0 is transparent.
Bytes StaticArt(int width, int height, std::span<const uint16_t> pixels);
// Gump art: height u32 row offsets (in 32-bit words), then per row 32-bit runs {colour low, count high}.
Bytes GumpArt(int width, int height, std::span<const uint16_t> pixels);
// The gump index extra: width in the high 16 bits, height in the low 16 bits.
constexpr int32_t GumpExtra(int width, int height)
{
    return static_cast<int32_t>((static_cast<uint32_t>(width) << 16) | (static_cast<uint32_t>(height) & 0xFFFF));
}
// The light index extra: width in the low 16 bits, height in the high 16 bits.
constexpr int32_t LightExtra(int width, int height)
{
    return static_cast<int32_t>((static_cast<uint32_t>(height) << 16) | (static_cast<uint32_t>(width) & 0xFFFF));
}
// A light image: width x height intensity bytes.
Bytes LightImage(int width, int height, uint8_t centre);

// One animation frame: header fields and the pixel runs that follow them.
struct AnimFrameSpec {
    int16_t centreX = 0;
    int16_t centreY = 0;
    int16_t width = 0;
    int16_t height = 0;
    Bytes runs; // as the renderer reads them; see AnimRuns
};
// Runs of palette indexes for a solid width x height block, anchored at the frame's centre, ended by
// 0x7FFF7FFF.
Bytes AnimRuns(int16_t centreX, int16_t centreY, int width, int height, uint8_t paletteIndex);
AnimFrameSpec SolidAnimFrame(int16_t centreX, int16_t centreY, int width, int height, uint8_t paletteIndex);
// An animation record: palette[256], u32 frame count, u32 offsets (from byte 512; 0 for a missing frame),
// then the frames. A frame described with width and height 0 and no runs becomes a missing frame (offset 0).
Bytes AnimRecord(std::span<const uint16_t> palette, std::span<const AnimFrameSpec> frames);
// A palette whose entry i is the RGB555 grey of level i / 8.
std::vector<uint16_t> GreyPalette();

// A skills.mul record: byte usable, then the name bytes (no terminator).
Bytes SkillRecord(bool usable, std::string_view name);
// A sound.mul record: a 40-byte header holding the name, then mono 16-bit samples.
Bytes SoundRecord(std::string_view name, std::span<const int16_t> samples);
// A 64 x 64 land texture of one colour (8192 bytes).
Bytes Texture64(uint16_t colour);

// A multi component {graphic, x, y, z, flags}: 12 bytes in the file.
struct MultiComponent {
    uint16_t graphic = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint32_t flags = 1;
};
Bytes MultiRecord(std::span<const MultiComponent> components);

// A 196-byte map block: u32 header, 64 cells {u16 land tile, s8 z}, every cell the same.
Bytes MapBlock(uint16_t landTile, int8_t z);
// Statics records of 7 bytes {u16 graphic, u8 x, u8 y, s8 z, u16 hue}.
struct StaticSpec {
    uint16_t graphic = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    int8_t z = 0;
    uint16_t hue = 0;
};
Bytes StaticsRecord(std::span<const StaticSpec> statics);

// ---- Whole tables --------------------------------------------------------------------------------

struct LandTileSpec {
    uint32_t flags = 0;
    uint16_t texture = 0;
    std::string name;
};
struct StaticTileSpec {
    uint32_t flags = 0;
    uint8_t weight = 0;
    uint8_t quality = 0;
    uint32_t value = 0;
    uint16_t animation = 0;
    uint16_t value2 = 0;
    uint16_t value3 = 0;
    uint8_t height = 0;
    std::string name;
};

constexpr size_t kTileDataFileSize = 1036288;
constexpr size_t kTileDataStaticSection = 428032;

// tiledata.mul: 512 land blocks of 836 bytes and 512 static blocks of 1188 bytes; tiles not set are zero.
class TileDataBuilder {
public:
    LandTileSpec& Land(int id);
    StaticTileSpec& Static(int id);
    // Every block header gets this value (the loader skips them).
    void SetBlockHeader(uint32_t header) { header_ = header; }
    Bytes Build() const;
    // One block in file layout: u32 header then 32 records (land blocks 0..511, static blocks 512..1023).
    Bytes BuildBlock(int block) const;

private:
    std::vector<std::pair<int, LandTileSpec>> land_;
    std::vector<std::pair<int, StaticTileSpec>> statics_;
    uint32_t header_ = 0;
};

struct HueSpec {
    uint16_t colours[32] {};
    uint16_t start = 0;
    uint16_t end = 0;
    std::string name;
};
constexpr size_t kHuesFileSize = 265500;

// hues.mul: 375 groups of a u32 header and 8 entries of 88 bytes; hues not set are all zero.
class HuesBuilder {
public:
    HueSpec& Hue(int index);
    Bytes Build() const;

private:
    std::vector<std::pair<int, HueSpec>> hues_;
};

struct AnimDataSpec {
    int8_t offsets[64] {};
    uint8_t start = 0;
    uint8_t count = 0;
    uint8_t interval = 0;
    uint8_t delay = 0;
};
constexpr size_t kAnimDataFileSize = 1122304;

// animdata.mul: 2048 groups of a u32 header and 8 entries of 68 bytes; entries not set are zero.
class AnimDataBuilder {
public:
    AnimDataSpec& Entry(int graphic);
    Bytes Build() const;

private:
    std::vector<std::pair<int, AnimDataSpec>> entries_;
};

// ---- Whole folders -------------------------------------------------------------------------------

// Writes the seventeen required files, each a small valid file (one map block, one static, one land and
// static art record, one animation, one sound, one texture, one gump, one multi and skills 0 and 1), and
// the demo fonts.mul.
void WriteRequiredFiles(const InstallFolder& folder);

// The demo world: facets 0 and 1 at full size (sparse), grass blocks around the demo start.
constexpr int kDemoStartX = 1496;
constexpr int kDemoStartY = 1624;
constexpr int kDemoStartZ = 0;
// The port of the login server the demo's login.cfg names (the local test shard's default).
constexpr int kDemoLoginPort = 2593;
// Writes a complete install folder: every file of the data-file table (optional ones included), tile
// data, hues, animation data, light and skills, all generated, the splash pictures, the Unicode fonts, a
// login.cfg naming the local test shard and, when there is none yet, a first-launch vh.cfg.
void WriteDemoInstall(const InstallFolder& folder);

} // namespace datakit

namespace datakit {

// Difference patches of one facet: mapdifl<f>.mul lists block numbers, mapdif<f>.mul holds the replacement
// blocks in the same order.
struct MapPatch {
    uint32_t block = 0;
    Bytes mapBlock; // 196 bytes
};
void WriteMapPatches(const InstallFolder& folder, int facet, std::span<const MapPatch> patches);
// stadifl<f>.mul lists block numbers, stadifi<f>.mul holds one index entry per listed block into stadif<f>.mul.
struct StaticsPatch {
    uint32_t block = 0;
    std::vector<StaticSpec> statics; // empty: the block loses its statics
};
void WriteStaticsPatches(const InstallFolder& folder, int facet, std::span<const StaticsPatch> patches);

} // namespace datakit
