// Whole install folders made with the data kit: the required minimum for tests and the complete demo.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/house_design_files.h"
#include "testkit/datakit/container_art.h"
#include "testkit/datakit/control_art.h"
#include "testkit/datakit/datakit.h"
#include "testkit/datakit/demo_art.h"
#include "testkit/datakit/edge_art.h"
#include "testkit/datakit/effect_art.h"
#include "testkit/datakit/font_writer.h"
#include "testkit/datakit/help_data.h"
#include "testkit/datakit/mahjong_art.h"
#include "testkit/datakit/messenger_art.h"
#include "testkit/datakit/movie_writer.h"
#include "testkit/datakit/music_writer.h"
#include "testkit/datakit/object_info_art.h"
#include "testkit/datakit/options_art.h"
#include "testkit/datakit/overview_art.h"
#include "testkit/datakit/trade_art.h"
#include "testkit/datakit/paperdoll_art.h"
#include "testkit/datakit/social_art.h"
#include "testkit/datakit/spellbook_art.h"
#include "testkit/datakit/status_art.h"
#include "testkit/datakit/text_window_art.h"
#include "testkit/datakit/string_table_writer.h"

namespace datakit {

namespace {

    constexpr uint16_t kGrass = 3;
    constexpr uint16_t kWater = 168;
    constexpr uint16_t kTree = 3274;
    constexpr uint16_t kRock = 4963;

    std::vector<uint16_t> Solid(int width, int height, uint16_t colour)
    {
        return std::vector<uint16_t>(static_cast<size_t>(width * height), colour);
    }

    // A picture with a one-pixel transparent border, so that the run encodings have skips.
    std::vector<uint16_t> Framed(int width, int height, uint16_t colour)
    {
        std::vector<uint16_t> pixels = Solid(width, height, colour);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                    pixels[static_cast<size_t>(y * width + x)] = 0;
        return pixels;
    }

    uint16_t Rgb555(int r, int g, int b)
    {
        return static_cast<uint16_t>(((r & 31) << 10) | ((g & 31) << 5) | (b & 31));
    }

    Bytes TwoFrameAnimation(uint8_t shade)
    {
        std::vector<uint16_t> palette = GreyPalette();
        std::array<AnimFrameSpec, 2> frames = { SolidAnimFrame(10, 20, 20, 40, shade),
            SolidAnimFrame(10, 20, 20, 40, static_cast<uint8_t>(shade + 8)) };
        return AnimRecord(palette, frames);
    }

    void WriteSkills(const InstallFolder& folder, int count)
    {
        static const char* const kNames[] = { "Alchemy", "Anatomy", "Animal Lore", "Item Identification", "Arms Lore",
            "Parrying", "Begging", "Blacksmithy", "Bowcraft", "Peacemaking", "Camping", "Carpentry", "Cartography",
            "Cooking", "Detecting Hidden", "Discordance", "Evaluating Intelligence", "Healing", "Fishing",
            "Forensic Evaluation", "Herding", "Hiding", "Provocation", "Inscription", "Lockpicking", "Magery",
            "Resisting Spells", "Tactics", "Snooping", "Musicianship", "Poisoning", "Archery", "Spirit Speak",
            "Stealing", "Tailoring", "Animal Taming", "Taste Identification", "Tinkering", "Tracking", "Veterinary",
            "Swordsmanship", "Mace Fighting", "Fencing", "Wrestling", "Lumberjacking", "Mining", "Meditation",
            "Stealth", "Remove Trap", "Necromancy", "Focus", "Chivalry", "Bushido", "Ninjitsu", "Spellweaving" };
        IdxMulPair skills;
        for (int i = 0; i < count && i < 55; ++i) {
            // Skills a player starts by hand (hiding, stealing ...) are the usable ones.
            bool usable = i == 1 || i == 2 || i == 3 || i == 4 || i == 9 || i == 14 || i == 21 || i == 33;
            skills.Set(i, SkillRecord(usable, kNames[i]));
        }
        folder.WritePair("skills.idx", "skills.mul", skills);
    }

    // The painted region round the demo start: whole blocks of a full-size facet, grass ringed by
    // water, with the demo's land and statics painted in; written as patches into sparse files.
    class RegionMap {
    public:
        RegionMap(int firstBlockX, int firstBlockY, int blocks)
            : bx0_(firstBlockX)
            , by0_(firstBlockY)
            , blocks_(blocks)
            , cells_(static_cast<size_t>(blocks * 8 * blocks * 8), { kGrass, kDemoStartZ })
            , statics_(static_cast<size_t>(blocks * blocks))
        {
            for (int b = 0; b < blocks; ++b)
                for (int edge = 0; edge < 4; ++edge) {
                    const int bx = edge < 2 ? b : (edge == 2 ? 0 : blocks - 1);
                    const int by = edge < 2 ? (edge == 0 ? 0 : blocks - 1) : b;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            Cell((bx0_ + bx) * 8 + x, (by0_ + by) * 8 + y) = { kWater, -5 };
                }
        }
        demo::MapPainter Painter()
        {
            return { [this](int x, int y, uint16_t tile, int8_t z) {
                        if (Inside(x, y))
                            Cell(x, y) = { tile, z };
                    },
                [this](int x, int y, uint16_t graphic, int8_t z, uint16_t hue) {
                    if (Inside(x, y))
                        statics_[static_cast<size_t>((x / 8 - bx0_) * blocks_ + (y / 8 - by0_))].push_back(
                            StaticSpec { graphic, static_cast<uint8_t>(x & 7), static_cast<uint8_t>(y & 7), z, hue });
                } };
        }
        void Write(const InstallFolder& folder, const char* mapName, const char* indexName, const char* staticsName,
            uint64_t blocksHigh) const
        {
            ByteWriter statics;
            for (int bx = 0; bx < blocks_; ++bx) {
                ByteWriter column;
                for (int by = 0; by < blocks_; ++by) {
                    column.U32(0);
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x) {
                            const auto& c = cells_[CellIndex((bx0_ + bx) * 8 + x, (by0_ + by) * 8 + y)];
                            column.U16(c.first).I8(c.second);
                        }
                    const auto& list = statics_[static_cast<size_t>(bx * blocks_ + by)];
                    if (list.empty())
                        continue;
                    Bytes record = StaticsRecord(list);
                    ByteWriter entry;
                    entry.I32(static_cast<int32_t>(statics.Size())).I32(static_cast<int32_t>(record.size())).I32(0);
                    folder.Patch(indexName,
                        (static_cast<uint64_t>(bx0_ + bx) * blocksHigh + static_cast<uint64_t>(by0_ + by)) * 12,
                        entry.Get());
                    statics.Raw(record);
                }
                folder.Patch(mapName,
                    (static_cast<uint64_t>(bx0_ + bx) * blocksHigh + static_cast<uint64_t>(by0_)) * 196, column.Get());
            }
            folder.Write(staticsName, statics.Get());
        }

    private:
        bool Inside(int x, int y) const
        {
            return x >= bx0_ * 8 && y >= by0_ * 8 && x < (bx0_ + blocks_) * 8 && y < (by0_ + blocks_) * 8;
        }
        size_t CellIndex(int x, int y) const
        {
            return static_cast<size_t>((y - by0_ * 8) * blocks_ * 8 + (x - bx0_ * 8));
        }
        std::pair<uint16_t, int8_t>& Cell(int x, int y) { return cells_[CellIndex(x, y)]; }

        int bx0_;
        int by0_;
        int blocks_;
        std::vector<std::pair<uint16_t, int8_t>> cells_;
        std::vector<std::vector<StaticSpec>> statics_;
    };

    // The village round the start: a house with a chair and a table, a lamp post, a fountain, a
    // hill, roads, trees and rocks; further out a thin wood.
    void PaintDemoVillage(const demo::MapPainter& p)
    {
        using namespace demo;
        const int sx = kDemoStartX, sy = kDemoStartY;
        for (int x = sx - 8; x <= sx + 14; ++x)
            p.setCell(x, sy + 3, kDirt, 0);
        for (int y = sy - 14; y <= sy + 2; ++y)
            p.setCell(sx + 5, y, kDirt, 0);
        PaintHouse(p, sx + 3, sy - 10, 5, 5);
        p.addStatic(sx + 4, sy - 8, kChairSouth, 0, 0);
        p.addStatic(sx + 4, sy - 7, kTable, 0, 0);
        // A small table in the far corner for a book to lie on.
        p.addStatic(sx + 5, sy - 10, kTable, 0, 0);
        p.addStatic(sx + 2, sy - 1, kLampPost, 0, 0);
        p.addStatic(sx + 7, sy + 2, kLampPost, 0, 0);
        p.addStatic(sx - 3, sy - 1, kFountain, 0, 0);
        PaintHill(p, sx - 10, sy - 5, 6, 24);
        const int trees[][2] = { { -4, -7 }, { -6, 7 }, { -2, 9 }, { 10, 7 }, { 12, -3 }, { 1, 11 }, { -11, 6 },
            { 13, 10 }, { -8, 11 }, { 9, -9 }, { 14, 2 }, { -13, -1 } };
        for (const auto& t : trees)
            PaintTree(p, sx + t[0], sy + t[1], 0);
        p.addStatic(sx - 5, sy + 2, kRock, 0, 0);
        p.addStatic(sx + 9, sy + 1, kRock, 0, 0);
        for (int bx = -12; bx <= 12; bx += 3)
            for (int by = -12; by <= 12; by += 3) {
                if (std::abs(bx) <= 3 && std::abs(by) <= 3)
                    continue;
                PaintTree(p, sx + bx * 8 + 2, sy + by * 8 + 3, 0);
                p.addStatic(sx + bx * 8 + 6, sy + by * 8 + 6, kRock, 0, 0);
            }
    }

    void WriteFacetMap(const InstallFolder& folder, const char* mapName, const char* indexName, const char* staticsName,
        int widthCells, int heightCells, bool island)
    {
        const uint64_t blocksHigh = static_cast<uint64_t>(heightCells) / 8;
        const uint64_t blockCount = static_cast<uint64_t>(widthCells) / 8 * blocksHigh;
        folder.WriteSparse(mapName, blockCount * 196);
        folder.WriteSparse(indexName, blockCount * 12);
        if (!island) {
            // One static so that the data file can be mapped at all.
            std::array<StaticSpec, 1> one = { StaticSpec { kRock, 0, 0, 0, 0 } };
            folder.Write(staticsName, StaticsRecord(one));
            return;
        }
        RegionMap region(kDemoStartX / 8 - 16, kDemoStartY / 8 - 16, 33);
        PaintDemoVillage(region.Painter());
        region.Write(folder, mapName, indexName, staticsName, blocksHigh);
    }

} // namespace

void WriteMapPatches(const InstallFolder& folder, int facet, std::span<const MapPatch> patches)
{
    ByteWriter list, blocks;
    for (const MapPatch& p : patches) {
        list.U32(p.block);
        blocks.Raw(p.mapBlock);
    }
    char name[32];
    std::snprintf(name, sizeof name, "mapdifl%d.mul", facet);
    folder.Write(name, list.Get());
    std::snprintf(name, sizeof name, "mapdif%d.mul", facet);
    folder.Write(name, blocks.Get());
}

void WriteStaticsPatches(const InstallFolder& folder, int facet, std::span<const StaticsPatch> patches)
{
    ByteWriter list;
    IdxMulPair pair;
    for (size_t i = 0; i < patches.size(); ++i) {
        list.U32(patches[i].block);
        if (patches[i].statics.empty())
            pair.SetRaw(static_cast<int>(i), -1, 0, 0);
        else
            pair.Set(static_cast<int>(i), StaticsRecord(patches[i].statics));
    }
    char list_name[32], index_name[32], data_name[32];
    std::snprintf(list_name, sizeof list_name, "stadifl%d.mul", facet);
    std::snprintf(index_name, sizeof index_name, "stadifi%d.mul", facet);
    std::snprintf(data_name, sizeof data_name, "stadif%d.mul", facet);
    folder.Write(list_name, list.Get());
    folder.WritePair(index_name, data_name, pair);
}

void WriteRequiredFiles(const InstallFolder& folder)
{
    ByteWriter map;
    map.Raw(MapBlock(kGrass, 0)).Raw(MapBlock(kWater, -5));
    folder.Write("map0.mul", map.Get());

    IdxMulPair statics;
    std::array<StaticSpec, 1> tree = { StaticSpec { kTree, 1, 2, 0, 0 } };
    statics.Set(0, StaticsRecord(tree));
    statics.Reserve(2);
    folder.WritePair("staidx0.mul", "statics0.mul", statics);

    IdxMulPair art;
    art.Set(kGrass, LandArt(Rgb555(4, 20, 4)));
    std::vector<uint16_t> treePixels = Framed(6, 8, Rgb555(2, 14, 2));
    art.Set(0x4000 + kTree, StaticArt(6, 8, treePixels));
    folder.WritePair("artidx.mul", "art.mul", art);

    IdxMulPair anim;
    anim.Set(0, TwoFrameAnimation(40));
    folder.WritePair("anim.idx", "anim.mul", anim);

    IdxMulPair sound;
    std::array<int16_t, 4> samples = { 0, 1000, 0, -1000 };
    sound.Set(0, SoundRecord("click.wav", samples));
    folder.WritePair("soundidx.mul", "sound.mul", sound);

    IdxMulPair textures;
    textures.Set(1, Texture64(Rgb555(4, 20, 4)));
    folder.WritePair("texidx.mul", "texmaps.mul", textures);

    IdxMulPair gumps;
    std::vector<uint16_t> gumpPixels = Solid(4, 2, Rgb555(20, 20, 20));
    gumps.Set(1, GumpArt(4, 2, gumpPixels), GumpExtra(4, 2));
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);

    IdxMulPair multis;
    std::array<MultiComponent, 2> parts = { MultiComponent { 1, 0, 0, 0, 0 }, MultiComponent { 6, 1, 0, 0, 1 } };
    multis.Set(0, MultiRecord(parts));
    folder.WritePair("multi.idx", "multi.mul", multis);

    WriteSkills(folder, 2);

    // The client cannot start without its 8-bit fonts.
    folder.Write("fonts.mul", DemoAsciiFontsFile());
}

void WriteDemoInstall(const InstallFolder& folder)
{
    WriteRequiredFiles(folder);

    // Facets 0 and 1 share map0/statics0 at full size; facets 2 to 4 have their own, left empty.
    WriteFacetMap(folder, "map0.mul", "staidx0.mul", "statics0.mul", 7168, 4096, true);
    WriteFacetMap(folder, "map2.mul", "staidx2.mul", "statics2.mul", 2304, 1600, false);
    WriteFacetMap(folder, "map3.mul", "staidx3.mul", "statics3.mul", 2560, 2048, false);
    WriteFacetMap(folder, "map4.mul", "staidx4.mul", "statics4.mul", 1448, 1448, false);

    // One patch per facet: a pond block next to the start on facet 0, a rock on every facet.
    const uint32_t startBlock = static_cast<uint32_t>(kDemoStartX / 8 + 2) * 512 + kDemoStartY / 8;
    for (int facet = 0; facet < 5; ++facet) {
        std::array<MapPatch, 1> map = { MapPatch { facet == 0 ? startBlock : 0, MapBlock(kWater, -5) } };
        WriteMapPatches(folder, facet, map);
        std::array<StaticsPatch, 1> statics
            = { StaticsPatch { facet == 0 ? startBlock - 1 : 0, { StaticSpec { kRock, 4, 4, 0, 0 } } } };
        WriteStaticsPatches(folder, facet, statics);
    }

    // Gump art: a plain frame piece set and a button in three states.
    IdxMulPair gumps;
    gumps.Reserve(0x10000);
    for (int id = 0; id < 9; ++id) {
        std::vector<uint16_t> pixels = Solid(16, 16, Rgb555(6 + id, 5, 3));
        gumps.Set(id, GumpArt(16, 16, pixels), GumpExtra(16, 16));
    }
    for (int id = 1000; id < 1003; ++id) {
        std::vector<uint16_t> pixels = Framed(60, 22, Rgb555(10 + 4 * (id - 1000), 10, 6));
        gumps.Set(id, GumpArt(60, 22, pixels), GumpExtra(60, 22));
    }
    // The splash pictures (277, and 274 for Japanese): a 640 x 480 picture shaded from top to bottom
    // with a lighter band across the middle.
    for (int id : { 274, 277 }) {
        std::vector<uint16_t> pixels(640 * 480);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool band = y >= 200 && y < 280 && x >= 160 && x < 480;
                pixels[static_cast<size_t>(y * 640 + x)]
                    = band ? Rgb555(24, 20, id == 274 ? 20 : 8) : Rgb555(2, 2 + y * 8 / 480, 6 + y * 16 / 480);
            }
        gumps.Set(id, GumpArt(640, 480, pixels), GumpExtra(640, 480));
    }
    // The controls: message boxes, buttons, scroll bars, fields and frames.
    AddControlArt(gumps);
    AddLoginArt(gumps);
    AddStatusBarArt(gumps);
    AddContainerArt(gumps);
    AddPaperdollArt(gumps);
    AddGameAreaEdgeArt(gumps);
    AddNameLabelArt(gumps);
    AddJournalArt(gumps);
    AddChatArt(gumps);
    AddPartyArt(gumps);
    AddSpellbookArt(gumps);
    AddMahjongArt(gumps);
    AddMessengerArt(gumps);
    AddHelpArt(gumps);
    effects::AddEffectGumpArt(gumps);
    AddRadarArt(gumps);
    AddCourseMapArt(gumps);
    AddBuffIconArt(gumps);
    AddObjectInfoArt(gumps);
    AddHouseDesignerArt(gumps);
    AddTradeArt(gumps);
    AddTargetArt(gumps);
    AddTextWindowArt(gumps);
    AddSkillsArt(gumps);
    AddOptionsArt(gumps);
    AddFightingStyleArt(gumps);
    folder.WritePair("gumpidx.mul", "gumpart.mul", gumps);
    // The options window's rows, and the key names the macro file names keys by.
    folder.Write("options.enu", BuildStringTableFile(DemoOptionsTable()));
    const std::string keyNames = KeyNamesFile();
    folder.Write("keynames.txt", std::span(reinterpret_cast<const uint8_t*>(keyNames.data()), keyNames.size()));
    // The radar's colours and the world overview the course map draws its land from.
    folder.Write("radarcol.mul", RadarColourFile());
    folder.Write("multimap.rle", MultiMapFile());

    // The credits: a title, a gap made by a font command, and the makers of this demo.
    const std::string credits = "! defaultcolor #FFD080 song 8\nVarnhold Online\n! font 2\n! color #FFFFFF\n"
                                "Made with the data kit\nThanks for playing\n";
    folder.Write("credits.dat", std::span(reinterpret_cast<const uint8_t*>(credits.data()), credits.size()));

    // Art, textures, figures, tile data, hues, light images and mobile types of the demo's world;
    // one group in each further animation set.
    demo::WriteDemoArtFiles(folder);
    const char* const setNames[4][2] = { { "anim2.idx", "anim2.mul" }, { "anim3.idx", "anim3.mul" },
        { "anim4.idx", "anim4.mul" }, { "anim5.idx", "anim5.mul" } };
    for (const auto& names : setNames) {
        IdxMulPair set;
        set.Set(0, TwoFrameAnimation(120));
        folder.WritePair(names[0], names[1], set);
    }

    WriteDemoSounds(folder);
    WriteMidiSlots(folder);
    // The start-up track plays the MP3 the build made, looping; the other tracks are MIDI pieces.
    if (const std::string track = DemoMusicTrackPath(); !track.empty()) {
        WriteDigitalMusic(
            folder, "# Digital music: a track number, then its files (\",loop\" loops one).\r\n0 theme.mp3,loop\r\n");
        std::filesystem::copy_file(
            track, folder.PathOf("MUSIC/DIGITAL/theme.mp3"), std::filesystem::copy_options::overwrite_existing);
    }

    // The introduction movie (played on the first start and from the login screen's menu) and its
    // subtitles, each shown while the frame number + 554 lies in its time range.
    std::filesystem::create_directories(folder.PathOf("music"));
    std::string movieError;
    if (!WriteMovieFile(folder.PathOf("music/intro.bik"), DemoIntroMovie(), &movieError))
        std::fprintf(stderr, "datakit: the introduction movie was not written: %s\n", movieError.c_str());
    StringTableContent intro;
    intro.charSize = 2;
    intro.texts = { u"Dawn breaks over Varnhold.", u"Your journey begins." };
    intro.times = { { 681, 714 }, { 715, 760 } };
    folder.Write("intro.enu", BuildStringTableFile(intro));

    IdxMulPair multis;
    std::vector<MultiComponent> house;
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            if (x == -3 || x == 3 || y == -3 || y == 3)
                house.push_back(MultiComponent { 6, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 1 });
    multis.Set(0, MultiRecord(house));
    // The customisable house and its stair flights, with the designer's tables.
    AddHouseDesignMultis(multis);
    folder.WritePair("multi.idx", "multi.mul", multis);
    WriteHouseDesignTables(folder);

    WriteSkills(folder, 55);
    WriteDemoUnicodeFonts(folder);

    AnimDataBuilder animData;
    AnimDataSpec& fountain = animData.Entry(demo::kFountain);
    fountain = AnimDataSpec {};
    for (int i = 0; i < 4; ++i)
        fountain.offsets[i] = static_cast<int8_t>(i);
    fountain.count = 4;
    fountain.interval = 2;
    effects::AddEffectAnimData(animData);
    folder.Write("animdata.mul", animData.Build());

    // The login server is the local test shard. The settings are written only when absent, as an
    // installer leaves them, so a player's changes survive writing the demo folder again.
    const std::string login = "LoginServer=127.0.0.1," + std::to_string(kDemoLoginPort) + "\n";
    folder.Write("login.cfg", std::span(reinterpret_cast<const uint8_t*>(login.data()), login.size()));
    if (!std::filesystem::exists(folder.PathOf("vh.cfg"))) {
        const std::string settings = "ClientFirstLaunch=yes\n";
        folder.Write("vh.cfg", std::span(reinterpret_cast<const uint8_t*>(settings.data()), settings.size()));
    }
    // The default desktop a character without a layout of its own starts with: the journal at the
    // top left, the backpack open (the container record names the player's backpack by rule), the
    // Messages window minimised to its mail icon at the top right and the fighting style window
    // minimised at the left, above the buff bar.
    std::vector<uint8_t> desktop;
    const auto field = [&desktop](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            desktop.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    field(0, 4);
    field(2, 1), field(4, 4), field(4, 4), field(0, 1), field(kJournalWidth, 2), field(300, 2);
    field(3, 1), field(20, 4), field(300, 4), field(0, 4), field(0, 1);
    field(14, 1), field(592, 4), field(36, 4), field(400, 4), field(400, 4), field(1, 4), field(1, 4);
    field(7, 1), field(10, 4), field(395, 4), field(1, 1);
    folder.Write("desktop.nwb", desktop);
    // The localised texts the login path shows, in the demo's own neutral words.
    std::vector<ClilocEntry> texts { { 3000015, "Connecting..." } };
    for (uint32_t number : { 3000033u, 3000034u, 3000035u, 3000036u, 3000037u, 1043324u, 1043325u, 1043326u, 1062849u })
        texts.push_back({ number, "The login was refused (" + std::to_string(number) + ")." });
    // The server list's column titles and sort label, and the logout notice.
    for (const ClilocEntry& entry : std::vector<ClilocEntry> { { 1044579, "Shard" }, { 1044577, "Ping" },
             { 1044578, "Loss" }, { 1044580, "Sort by:" }, { 1043327, "Saving your settings..." } })
        texts.push_back(entry);
    // The profession choice: its title and the demo's professions (a category of two, and one
    // profession at the top).
    for (const ClilocEntry& entry : std::vector<ClilocEntry> { { 3000326, "Choose a Trade" },
             { 1061226, "Set your own stats and skills." }, { 1070001, "Adventurers" }, { 1070002, "Those who roam." },
             { 1070003, "Swordsman" }, { 1070004, "Blade and shield." }, { 1070005, "Scholar" },
             { 1070006, "Books and spells." }, { 1070007, "Miner" }, { 1070008, "Ore and stone." } })
        texts.push_back(entry);
    // The start locations' descriptions.
    const char* const places[] = { "Greyhaven", "Caldora", "Brightwater", "Harrowgate", "Stonebridge", "Mirelake",
        "Thornwick", "Ashford", "Westmarch" };
    for (uint32_t i = 0; i < 9; ++i)
        texts.push_back({ 1075072 + i, std::string(places[i]) + ": a quiet town of the demo world to start in." });
    texts.push_back({ 1074235, "Choose where your character starts." });
    // The menu bar's buttons, the buff bar's tooltips and the demo shard's buffs; the property lists and
    // context menus of the demo world's objects.
    std::vector<ClilocEntry> menuAndBuffs { { 3000430, "Map" }, { 3001020, "Paperdoll" },
        { 3000431, "Backpack" }, { 3000129, "Journal" }, { 3000130, "Skills" }, { 3000131, "Chat" },
        { 3000134, "Help" }, { 1075891, "Your blessings and ailments" },
        { 1075611, "Time left: ~1_seconds~ seconds" }, { 1075700, "Blessing" },
        { 1075701, "Swiftness" }, { 1075702, "Night Sight" }, { 1075710, "Strength rises by ~1_amount~." },
        { 1075711, "You run as quick as the wind." }, { 1075712, "You see in the dark." } };
    for (const ClilocEntry& entry : ObjectInfoClilocs())
        menuAndBuffs.push_back(entry);
    for (const ClilocEntry& entry : HouseDesignerClilocs())
        texts.push_back(entry);
    for (const ClilocEntry& entry : menuAndBuffs)
        texts.push_back(entry);
    AddMahjongTexts(texts);
    for (const ClilocEntry& entry : HelpClilocs())
        texts.push_back(entry);
    WriteHelpIndex(folder);
    // The names of the books, the notice board and the sign (the item name clilocs 1020000 + graphic).
    for (const auto& [graphic, name] : { std::pair { demo::kRedBook, "book" }, { demo::kBlueBook, "book" },
             { demo::kBulletinBoard, "bulletin board" }, { demo::kSignPost, "sign" } })
        texts.push_back({ 1020000u + graphic, name });
    WriteClilocFile(folder.PathOf("cliloc.enu"), texts);
    WriteChatStringTable(folder);
    const std::string professions = "Begin\n Name Adventurers\n Type Category\n TopLevel true\n Desc 10\n"
                                    " NameId 1070001\n DescId 1070002\n Gump 1000\n Children Swordsman, Scholar\nEnd\n"
                                    "Begin\n Name Swordsman\n Type Profession\n Desc 1\n NameId 1070003\n"
                                    " DescId 1070004\n Gump 1000\n Stat Str 45\n Stat Dex 25\n Stat Int 10\n"
                                    " Skill Swordsmanship 50\n Skill Tactics 30\n Skill Healing 20\nEnd\n"
                                    "Begin\n Name Scholar\n Type Profession\n Desc 2\n NameId 1070005\n"
                                    " DescId 1070006\n Gump 1000\n Stat Str 15\n Stat Dex 15\n Stat Int 50\n"
                                    " Skill Magery 50\n Skill Inscription 30\n Skill Meditation 20\nEnd\n"
                                    "Begin\n Name Miner\n Type Profession\n TopLevel true\n Desc 3\n NameId 1070007\n"
                                    " DescId 1070008\n Gump 1000\n Stat Str 40\n Stat Dex 30\n Stat Int 10\n"
                                    " Skill Mining 50\n Skill Blacksmithy 30\n Skill Tinkering 20\nEnd\n";
    folder.Write("prof.txt", std::span(reinterpret_cast<const uint8_t*>(professions.data()), professions.size()));
}

} // namespace datakit
