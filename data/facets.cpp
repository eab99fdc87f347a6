/*
 * Answers questions about a facet number from one constant table. The size, wrap and file getters
 * go through CheckedRow, which treats a number outside the table as fatal, while GetFacetName
 * answers it from the last row. Nothing here changes at run time, so no call depends on an earlier
 * one.
 */
#include "data/facets.h"

#include <cstring>

#include "app/report.h"

namespace {

// On facets 0 and 1 the wrap width, 5120, is less than the full width, 7168; the other facets wrap
// at their full size.
struct FacetRow {
    int width;
    int height;
    int wrapWidth;
    int wrapHeight;
    int staticsFile;
    int staIdxFile;
    int mapDifFile;
    int staDifFile;
    int staDifIndexFile;
    int mapFile;
    const char* name;
};

// Facets 0 and 1 share one map and statics pair and differ only in their patches. Their first letters differ,
// as staff tools name a facet by its initial.
constexpr FacetRow kFacets[kFacetCount + 1] = {
    { 7168, 4096, 5120, 4096, 2, 1, 27, 18, 17, 0, "Varnhold" },
    { 7168, 4096, 5120, 4096, 2, 1, 28, 20, 19, 0, "Lumen Reach" },
    { 2304, 1600, 2304, 1600, 34, 33, 29, 22, 21, 32, "Ironmarch" },
    { 2560, 2048, 2560, 2048, 41, 40, 30, 24, 23, 39, "Mistral Isles" },
    { 1448, 1448, 1448, 1448, 46, 45, 31, 26, 25, 44, "Tidewater" },
    { 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, "Unknown" },
};

const FacetRow& CheckedRow(int facet)
{
    // kUnknownFacet is refused too, although it has a row, so its zero sizes and -1 file ids do
    // not reach a caller.
    if (!IsValidFacet(facet))
        ReportFatal("Unknown facet %d.\n", facet);
    return kFacets[facet];
}

} // namespace

bool IsValidFacet(int facet) { return facet >= 0 && facet < kFacetCount; }

const char* GetFacetName(int facet) { return kFacets[IsValidFacet(facet) ? facet : kUnknownFacet].name; }

int GetFacetWidth(int facet) { return CheckedRow(facet).width; }
int GetFacetHeight(int facet) { return CheckedRow(facet).height; }
int GetFacetWrapWidth(int facet) { return CheckedRow(facet).wrapWidth; }
int GetFacetWrapHeight(int facet) { return CheckedRow(facet).wrapHeight; }
int GetFacetStaticsFileId(int facet) { return CheckedRow(facet).staticsFile; }
int GetFacetStaIdxFileId(int facet) { return CheckedRow(facet).staIdxFile; }
int GetFacetMapDifFileId(int facet) { return CheckedRow(facet).mapDifFile; }
int GetFacetStaDifFileId(int facet) { return CheckedRow(facet).staDifFile; }
int GetFacetStaDifIndexFileId(int facet) { return CheckedRow(facet).staDifIndexFile; }
int GetFacetMapFileId(int facet) { return CheckedRow(facet).mapFile; }

int FindFacetByName(const char* text)
{
    if (!text)
        return kUnknownFacet;
    // The match is case-sensitive and the lowest facet wins: a text naming both Tidewater and
    // Ironmarch gives 2.
    for (int facet = 0; facet < kFacetCount; ++facet)
        if (std::strstr(text, kFacets[facet].name))
            return facet;
    return kUnknownFacet;
}

bool GetCurrentFacetRuleFlag() { return true; }
