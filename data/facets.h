#pragma once
// The facet table: the five worlds' sizes, wrap areas, data files and display names.

constexpr int kFacetCount = 5;
// The row that answers for any facet number outside 0 to 4.
constexpr int kUnknownFacet = 5;

bool IsValidFacet(int facet);
// The display name; "Unknown" outside 0 to 4.
const char* GetFacetName(int facet);

// Each of these ends the program ("Unknown facet %d.") for a facet outside 0 to 4: they serve the client's
// own state, which never holds such a facet. Numbers from the server are checked with IsValidFacet first.
int GetFacetWidth(int facet);
int GetFacetHeight(int facet);
int GetFacetWrapWidth(int facet);
int GetFacetWrapHeight(int facet);
int GetFacetStaticsFileId(int facet);
int GetFacetStaIdxFileId(int facet);
int GetFacetMapDifFileId(int facet);
int GetFacetStaDifFileId(int facet);
int GetFacetStaDifIndexFileId(int facet);
int GetFacetMapFileId(int facet);

// The first facet whose name occurs anywhere in the text, or 5 when none does.
int FindFacetByName(const char* text);
// The attack-confirmation rule applies on every facet.
bool GetCurrentFacetRuleFlag();
