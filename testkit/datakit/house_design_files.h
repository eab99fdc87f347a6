#pragma once
// The data kit's house designer files: the seven component tables and suppinfo.txt, the demo's
// customisable house and its stair flights (multi.mul entries), the tool window's gump art and the
// texts of its tooltips. Small and exact, so tests can state what they rely on.

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/datakit/cliloc_writer.h"
#include "testkit/datakit/datakit.h"

namespace datakit {

// The customisable demo house: records span x -3..3 and y -3..3 (the row y = 4 in front counts as
// the house's too); the stone edge of its first row and column lies at z 0, the bare foundation
// tiles of the inside at z 7 (the first floor).
inline constexpr int kDemoHouseMulti = 1;
// Four stair flights (north, south, east, west), four steps each rising 5.
inline constexpr int kDemoStairsMultiFirst = 2;

// The tables' texts, as written (each starts with its two header lines).
std::string HouseComponentTableText(const std::string& fileName);
std::string SuppInfoText();
// Writes walls.txt, floors.txt, doors.txt, stairs.txt, misc.txt, teleprts.txt, roof.txt and suppinfo.txt.
void WriteHouseDesignTables(const InstallFolder& folder);

// The demo house and the stair flights as multi records.
std::vector<MultiComponent> DemoHouseRecords();
void AddHouseDesignMultis(IdxMulPair& multis);

// The tool window's art: frame pieces, tool, page, floor and floor-view buttons, arrows.
void AddHouseDesignerArt(IdxMulPair& gumps);
// The tooltips and labels of the tool window, and the category names of the tables.
std::vector<ClilocEntry> HouseDesignerClilocs();

// Pieces that lie flat (tile height below 2), as the demo shard's design keeping needs to know.
bool IsDemoFlatPiece(uint16_t graphic);

} // namespace datakit
