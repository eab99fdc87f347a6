/*
 * Builds small binary data files in memory and writes them to folders on disk. Record builders
 * such as StaticArt and AnimRecord turn pixels or specs into bytes through ByteWriter, which lays
 * multi-byte numbers down low byte first. IdxMulPair joins finished records into one data blob
 * with an index of offsets, and an InstallFolder writes both halves as files. The table builders
 * collect sparse entries by id and fill every gap with defaults when built. Temporary folders are
 * kept on one process-wide, mutex-guarded list, so those still standing at normal exit are removed
 * too.
 */
#include "testkit/datakit/datakit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace datakit {

// ---- ByteWriter ----------------------------------------------------------------------------------

ByteWriter& ByteWriter::U8(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v)
{
    // Shifting rather than copying memory fixes the order on any host: 0x1234 becomes 34 12.
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

ByteWriter& ByteWriter::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

ByteWriter& ByteWriter::Raw(std::span<const uint8_t> bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteWriter& ByteWriter::Zeros(size_t count)
{
    bytes_.insert(bytes_.end(), count, 0);
    return *this;
}

ByteWriter& ByteWriter::Text(std::string_view text, size_t width)
{
    // Longer text is cut to the field and shorter text padded with zeros, so the field is exactly
    // `width` bytes. Text that fills it has no terminating zero.
    size_t n = std::min(text.size(), width);
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    bytes_.insert(bytes_.end(), width - n, 0);
    return *this;
}

// ---- IdxMulPair ----------------------------------------------------------------------------------

void IdxMulPair::Reserve(int entryCount)
{
    // Only ever grows the index, so a small count cannot drop entries already set.
    if (entryCount > EntryCount())
        entries_.resize(static_cast<size_t>(entryCount));
}

void IdxMulPair::Set(int index, std::span<const uint8_t> record, int32_t extra)
{
    Reserve(index + 1);
    // The offset is the data size before the append: with 10 bytes stored, a 6-byte record gets
    // offset 10 and length 6. Setting an index again appends anew and repoints the entry; the old
    // bytes stay in the data, which keeps shared entries valid.
    entries_[static_cast<size_t>(index)]
        = { static_cast<int32_t>(data_.size()), static_cast<int32_t>(record.size()), extra };
    data_.insert(data_.end(), record.begin(), record.end());
}

void IdxMulPair::SetRaw(int index, int32_t offset, int32_t length, int32_t extra)
{
    // Adds no data and checks nothing, so an entry may point anywhere, even outside the data.
    Reserve(index + 1);
    entries_[static_cast<size_t>(index)] = { offset, length, extra };
}

void IdxMulPair::Share(int index, int source)
{
    // Room for both indexes is made before either entry is touched, since growing may move them.
    // The entry is copied, so a later Set on `source` leaves `index` pointing at the old record.
    Reserve(std::max(index, source) + 1);
    entries_[static_cast<size_t>(index)] = entries_[static_cast<size_t>(source)];
}

Bytes IdxMulPair::IndexBytes() const
{
    ByteWriter out;
    for (const Entry& e : entries_)
        out.I32(e.offset).I32(e.length).I32(e.extra);
    return out.Take();
}

// ---- Folders -------------------------------------------------------------------------------------

InstallFolder::InstallFolder(std::string path)
    : path_(std::move(path))
{
    // Missing parents are made as well and an existing folder is accepted; failure throws.
    std::filesystem::create_directories(path_);
}

std::string InstallFolder::PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

void InstallFolder::Write(std::string_view name, std::span<const uint8_t> bytes) const
{
    std::string path = PathOf(name);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        throw std::runtime_error("datakit: cannot write " + path);
    // An empty span may carry a null pointer, so fwrite is skipped; the count of 0 then matches
    // and an empty file is left.
    size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (written != bytes.size())
        throw std::runtime_error("datakit: short write to " + path);
}

void InstallFolder::WritePair(std::string_view indexName, std::string_view dataName, const IdxMulPair& pair) const
{
    Write(indexName, pair.IndexBytes());
    Write(dataName, pair.DataBytes());
}

void InstallFolder::WriteSparse(std::string_view name, uint64_t size) const
{
    std::string path = PathOf(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // ftruncate sets the size without writing data, so the whole file reads as zeros. O_TRUNC has
    // already dropped any earlier content.
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("datakit: cannot size " + path);
    }
    ::close(fd);
}

void InstallFolder::Patch(std::string_view name, uint64_t at, std::span<const uint8_t> bytes) const
{
    std::string path = PathOf(name);
    // Without O_TRUNC the bytes around the patch survive. A missing file is created, and a patch
    // beyond the end grows the file with zeros in the gap.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("datakit: cannot open " + path);
    ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
    ::close(fd);
    // Compared as signed, so both the -1 of a failed write and a partial write end in the
    // exception.
    if (written != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("datakit: short write to " + path);
}

// The result is ignored, so removing a file that isn't there is no error.
void InstallFolder::Remove(std::string_view name) const { ::unlink(PathOf(name).c_str()); }

namespace {
    std::string DefaultTempBase()
    {
        const char* base = std::getenv("TMPDIR");
        return base && *base ? base : "/tmp";
    }

    std::string MakeTempFolder(const std::string& base)
    {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // and afterwards holds the real path.
        std::string pattern = base + "/vh-datakit-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("datakit: cannot make a temporary folder");
        return pattern;
    }
}

namespace {
    // Folders whose owner is never destroyed (a fuzz target's environment lives for the whole
    // process) go when the process that made them exits normally; a forked child's exit leaves its
    // parent's folders alone.
    struct LiveFolder {
        std::string path;
        pid_t maker;
    };
    struct LiveFolders {
        std::mutex lock;
        std::vector<LiveFolder> folders;
    };

    LiveFolders& Live()
    {
        // A static TempInstallFolder may be destroyed after the exit handler has run and still
        // needs the lock and the list.
        static auto* live = new LiveFolders; // outlives every static destructor
        return *live;
    }

    void RemoveFoldersLeftAtExit()
    {
        LiveFolders& live = Live();
        std::lock_guard guard(live.lock);
        for (const LiveFolder& folder : live.folders) {
            std::error_code ec;
            // The error_code overload reports failure without throwing, as an exception leaving an
            // exit handler would end the process.
            if (folder.maker == ::getpid())
                std::filesystem::remove_all(folder.path, ec);
        }
        live.folders.clear();
    }

    void TrackFolder(const std::string& path)
    {
        // The static's initialiser runs once, so the handler is registered with the first folder
        // only. A forked child inherits the registration and the list, hence the pid kept with
        // each folder.
        static const bool registered = std::atexit(RemoveFoldersLeftAtExit) == 0;
        (void)registered;
        LiveFolders& live = Live();
        std::lock_guard guard(live.lock);
        live.folders.push_back({ path, ::getpid() });
    }

    void ForgetFolder(const std::string& path)
    {
        LiveFolders& live = Live();
        std::lock_guard guard(live.lock);
        // Finds nothing, harmlessly, when the exit handler has already cleared the list.
        std::erase_if(live.folders, [&](const LiveFolder& folder) { return folder.path == path; });
    }
}

std::string MemoryTempBase()
{
    // Creating entries in a folder takes both write and search permission, so both are tested
    // before the memory-backed folder is chosen.
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return DefaultTempBase();
}

TempInstallFolder::TempInstallFolder()
    : InstallFolder(MakeTempFolder(DefaultTempBase()))
{
    // The base class has made the folder by now; if that threw, nothing is tracked.
    TrackFolder(Path());
}

TempInstallFolder::TempInstallFolder(const std::string& base)
    : InstallFolder(MakeTempFolder(base))
{
    TrackFolder(Path());
}

TempInstallFolder::~TempInstallFolder()
{
    std::error_code ec;
    // Errors go to `ec` because a destructor must not throw. The folder stays listed until its
    // removal has been tried.
    std::filesystem::remove_all(Path(), ec);
    ForgetFolder(Path());
}

// ---- Records -------------------------------------------------------------------------------------

Bytes LandArt(uint16_t colour)
{
    ByteWriter out;
    // 1012 is the pixel count of the 44-row diamond: rows of 2, 4, ... 44 pixels make 506, twice.
    // With a single colour the row layout doesn't matter.
    for (int i = 0; i < 1012; ++i)
        out.U16(colour);
    return out.Take();
}

Bytes LandArtFrom(const std::function<uint16_t(int x, int y)>& colour)
{
    ByteWriter out;
    for (int r = 0; r < 44; ++r) {
        // Rows widen by two pixels down to the middle, then narrow: row 0 starts at 21 and is 2
        // wide, rows 21 and 22 start at 0 and are 44 wide, row 43 is like row 0. Only pixels
        // inside the diamond are asked for and written.
        const int start = r < 22 ? 21 - r : r - 22;
        const int width = r < 22 ? 2 * r + 2 : 88 - 2 * r;
        for (int x = start; x < start + width; ++x)
            out.U16(colour(x, r));
    }
    return out.Take();
}

Bytes PaletteFile(const std::function<std::array<uint8_t, 3>(int index)>& colour)
{
    ByteWriter out;
    // Three bytes for each of 256 colours, in the order the callback returns them: 768 bytes.
    for (int i = 0; i < 256; ++i)
        for (uint8_t channel : colour(i))
            out.U8(channel);
    return out.Take();
}

// Run-length encodes a picture in which 0 means see-through; `pixels` must hold width x height
// values, row after row.
Bytes StaticArt(int width, int height, std::span<const uint16_t> pixels)
{
    std::vector<Bytes> rows;
    for (int y = 0; y < height; ++y) {
        ByteWriter row;
        int x = 0;
        int end = 0; // where the previous run ended
        while (x < width) {
            while (x < width && pixels[static_cast<size_t>(y * width + x)] == 0)
                ++x;
            if (x >= width)
                break;
            int runStart = x;
            while (x < width && pixels[static_cast<size_t>(y * width + x)] != 0)
                ++x;
            // Each run is a gap since the previous run, a length, then its pixels. The row 0 0 A B
            // 0 C gives 2 2 A B, then 1 1 C.
            row.U16(static_cast<uint16_t>(runStart - end)).U16(static_cast<uint16_t>(x - runStart));
            for (int i = runStart; i < x; ++i)
                row.U16(pixels[static_cast<size_t>(y * width + i)]);
            end = x;
        }
        // A real run has a length of at least 1, so the pair 0 0 can only mean the end of the row.
        // A fully see-through row is just this pair.
        row.U16(0).U16(0);
        rows.push_back(row.Take());
    }
    ByteWriter out;
    out.U32(0).U16(static_cast<uint16_t>(width)).U16(static_cast<uint16_t>(height));
    size_t words = 0;
    for (const Bytes& row : rows) {
        // Row starts count 16-bit words from the end of this table: the six-pixel row above takes
        // 9 words, so the next starts at 9. Every start must fit in 16 bits.
        out.U16(static_cast<uint16_t>(words));
        words += row.size() / 2;
    }
    for (const Bytes& row : rows)
        out.Raw(row);
    return out.Take();
}

Bytes GumpArt(int width, int height, std::span<const uint16_t> pixels)
{
    std::vector<std::vector<uint32_t>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint32_t> runs;
        int x = 0;
        while (x < width) {
            uint16_t colour = pixels[static_cast<size_t>(y * width + x)];
            int start = x;
            // The length goes in the upper 16 bits of the run, so a longer stretch is split.
            // Colour 0 is stored as a run like any other, so the lengths in a row add up to the
            // width.
            while (x < width && pixels[static_cast<size_t>(y * width + x)] == colour && x - start < 0xFFFF)
                ++x;
            runs.push_back(static_cast<uint32_t>(colour) | (static_cast<uint32_t>(x - start) << 16));
        }
        rows.push_back(std::move(runs));
    }
    ByteWriter out;
    // Row starts count 32-bit words from the start of the record, so the first equals the table's
    // own length. With two rows and 3 runs in the first, the table holds 2 and 5.
    uint32_t word = static_cast<uint32_t>(height);
    for (const auto& runs : rows) {
        out.U32(word);
        word += static_cast<uint32_t>(runs.size());
    }
    for (const auto& runs : rows)
        for (uint32_t run : runs)
            out.U32(run);
    return out.Take();
}

Bytes LightImage(int width, int height, uint8_t centre)
{
    Bytes out(static_cast<size_t>(width * height));
    int cx = width / 2, cy = height / 2;
    // At least 1, so a 1 x 1 image doesn't divide by zero.
    int radius = std::max(1, std::max(cx, cy));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The larger of the two distances makes square rings of equal brightness. For 5 x 5
            // with centre 30 the radius is 2, giving 30, then 15, then 0 at the border.
            int d = std::max(std::abs(x - cx), std::abs(y - cy));
            out[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(centre * std::max(0, radius - d) / radius);
        }
    return out;
}

Bytes AnimRuns(int16_t centreX, int16_t centreY, int width, int height, uint8_t paletteIndex)
{
    ByteWriter out;
    for (int y = 0; y < height; ++y) {
        // Negative offsets are kept as 10-bit two's complement, so -5 becomes 0x3FB. The mask
        // keeps them from spilling into neighbouring fields of the header.
        uint32_t xOffset = static_cast<uint32_t>(-centreX) & 0x3FF;
        uint32_t yOffset = static_cast<uint32_t>(y - centreY - height) & 0x3FF;
        // One run covers the whole row. The length field has 12 bits, so the width must stay below
        // 4096 to match the pixel bytes that follow.
        out.U32((xOffset << 22) | (yOffset << 12) | (static_cast<uint32_t>(width) & 0xFFF));
        for (int x = 0; x < width; ++x)
            out.U8(paletteIndex);
    }
    // Closes the run list, which carries no count of its own.
    out.U32(0x7FFF7FFF);
    return out.Take();
}

AnimFrameSpec SolidAnimFrame(int16_t centreX, int16_t centreY, int width, int height, uint8_t paletteIndex)
{
    // The run offsets are worked out from the centre and height, so the frame header must carry
    // the same values.
    return { centreX, centreY, static_cast<int16_t>(width), static_cast<int16_t>(height),
        AnimRuns(centreX, centreY, width, height, paletteIndex) };
}

Bytes AnimRecord(std::span<const uint16_t> palette, std::span<const AnimFrameSpec> frames)
{
    ByteWriter out;
    // Always 256 colours: a short palette is filled up with 0 and extra colours are ignored.
    for (size_t i = 0; i < 256; ++i)
        out.U16(i < palette.size() ? palette[i] : 0);
    out.U32(static_cast<uint32_t>(frames.size()));
    // Frame offsets count from the frame count field, not from the palette before it. Two frames
    // with 20 bytes of runs each start at 12 and 12 + 8 + 20 = 40.
    uint32_t next = 4 + 4 * static_cast<uint32_t>(frames.size());
    for (const AnimFrameSpec& f : frames) {
        // An entirely empty spec marks a missing frame, written as offset 0 with no body. The loop
        // below must skip by the same test, or later offsets would no longer match.
        bool missing = f.width == 0 && f.height == 0 && f.runs.empty();
        out.U32(missing ? 0 : next);
        if (!missing)
            next += 8 + static_cast<uint32_t>(f.runs.size());
    }
    for (const AnimFrameSpec& f : frames) {
        if (f.width == 0 && f.height == 0 && f.runs.empty())
            continue;
        out.I16(f.centreX).I16(f.centreY).I16(f.width).I16(f.height).Raw(f.runs);
    }
    return out.Take();
}

std::vector<uint16_t> GreyPalette()
{
    std::vector<uint16_t> palette(256);
    for (int i = 0; i < 256; ++i) {
        // Scales 0-255 to the 5 bits of a channel, so eight neighbouring entries share a grey: 0-7
        // are 0 and 248-255 are 31.
        uint16_t level = static_cast<uint16_t>(i / 8);
        palette[static_cast<size_t>(i)] = static_cast<uint16_t>((level << 10) | (level << 5) | level);
    }
    return palette;
}

Bytes SkillRecord(bool usable, std::string_view name)
{
    ByteWriter out;
    out.U8(usable ? 1 : 0);
    // No length or terminator follows the name; it runs to the end of the record, so the index
    // entry's length delimits it.
    out.Raw({ reinterpret_cast<const uint8_t*>(name.data()), name.size() });
    return out.Take();
}

Bytes SoundRecord(std::string_view name, std::span<const int16_t> samples)
{
    ByteWriter out;
    // The name field has a fixed 40 bytes, so the samples start at the same place whatever the
    // name.
    out.Text(name, 40);
    for (int16_t s : samples)
        out.I16(s);
    return out.Take();
}

Bytes Texture64(uint16_t colour)
{
    ByteWriter out;
    for (int i = 0; i < 64 * 64; ++i)
        out.U16(colour);
    return out.Take();
}

Bytes MultiRecord(std::span<const MultiComponent> components)
{
    ByteWriter out;
    // 12 bytes per component and no count: the number of components follows from the record
    // length.
    for (const MultiComponent& c : components)
        out.U16(c.graphic).I16(c.x).I16(c.y).I16(c.z).U32(c.flags);
    return out.Take();
}

Bytes MapBlock(uint16_t landTile, int8_t z)
{
    ByteWriter out;
    // A 4-byte header and 64 cells of 3 bytes make 196 bytes for each block.
    out.U32(0);
    for (int i = 0; i < 64; ++i)
        out.U16(landTile).I8(z);
    return out.Take();
}

Bytes StaticsRecord(std::span<const StaticSpec> statics)
{
    ByteWriter out;
    // 7 bytes per item with no count or padding; an empty list gives an empty record.
    for (const StaticSpec& s : statics)
        out.U16(s.graphic).U8(s.x).U8(s.y).I8(s.z).U16(s.hue);
    return out.Take();
}

// ---- Tables --------------------------------------------------------------------------------------

namespace {
    // The reference points into the vector, so adding another id may invalidate it: finish with
    // one entry before asking for the next.
    template <typename T> T& FindOrAdd(std::vector<std::pair<int, T>>& list, int id)
    {
        for (auto& [key, value] : list)
            if (key == id)
                return value;
        list.emplace_back(id, T {});
        return list.back().second;
    }

    // Returns null for an unknown id instead of adding it, which lets the const Build methods
    // write a default in its place.
    template <typename T> const T* Find(const std::vector<std::pair<int, T>>& list, int id)
    {
        for (const auto& [key, value] : list)
            if (key == id)
                return &value;
        return nullptr;
    }
}

LandTileSpec& TileDataBuilder::Land(int id) { return FindOrAdd(land_, id); }
StaticTileSpec& TileDataBuilder::Static(int id) { return FindOrAdd(statics_, id); }

Bytes TileDataBuilder::BuildBlock(int block) const
{
    ByteWriter out;
    out.U32(header_);
    for (int i = 0; i < 32; ++i) {
        // Blocks 0-511 hold land tiles and later ones statics, whose ids start again from 0: block
        // 513 begins at static 32. A land block takes 4 + 32 x 26 = 836 bytes, a static block 4 +
        // 32 x 37 = 1188.
        if (block < 512) {
            const LandTileSpec* t = Find(land_, block * 32 + i);
            LandTileSpec empty;
            if (!t)
                t = &empty;
            out.U32(t->flags).U16(t->texture).Text(t->name, 20);
        } else {
            const StaticTileSpec* t = Find(statics_, (block - 512) * 32 + i);
            StaticTileSpec empty;
            if (!t)
                t = &empty;
            out.U32(t->flags).U8(t->weight).U8(t->quality).U32(t->value).U16(t->animation).U16(t->value2);
            out.U16(t->value3).U8(t->height).Text(t->name, 20);
        }
    }
    return out.Take();
}

Bytes TileDataBuilder::Build() const
{
    ByteWriter out;
    // Covers ids 0-16383 of both kinds; an entry added under a higher id is not written.
    for (int block = 0; block < 1024; ++block)
        out.Raw(BuildBlock(block));
    return out.Take();
}

HueSpec& HuesBuilder::Hue(int index) { return FindOrAdd(hues_, index); }

Bytes HuesBuilder::Build() const
{
    ByteWriter out;
    for (int i = 0; i < 3000; ++i) {
        // A 4-byte header precedes each group of eight hues, so 3000 hues make 375 groups.
        if (i % 8 == 0)
            out.U32(0);
        HueSpec empty;
        const HueSpec* h = Find(hues_, i);
        if (!h)
            h = &empty;
        for (uint16_t c : h->colours)
            out.U16(c);
        out.U16(h->start).U16(h->end).Text(h->name, 20);
    }
    return out.Take();
}

AnimDataSpec& AnimDataBuilder::Entry(int graphic) { return FindOrAdd(entries_, graphic); }

Bytes AnimDataBuilder::Build() const
{
    ByteWriter out;
    for (int i = 0; i < 16384; ++i) {
        // Grouped by eight like the hues, giving 2048 headers. Graphics without an entry still
        // take their full slot, which keeps each position computable from its id.
        if (i % 8 == 0)
            out.U32(0);
        AnimDataSpec empty;
        const AnimDataSpec* e = Find(entries_, i);
        if (!e)
            e = &empty;
        for (int8_t o : e->offsets)
            out.I8(o);
        out.U8(e->start).U8(e->count).U8(e->interval).U8(e->delay);
    }
    return out.Take();
}

} // namespace datakit
