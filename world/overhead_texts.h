#pragma once
// Overhead texts kept across the deletion of their object: saved when the server deletes it,
// restored when an item of the same serial is created again within a few seconds.

#include <cstdint>
#include <list>

#include "app/narrow_string.h"
#include "app/wide_string.h"

class CStaticItem;
class CDynamicItem;

struct CSavedBark {
    uint32_t serial = 0;
    uint8_t age = 0;
    // 1 for an 8-bit text, 0 for a UTF-16 text.
    uint8_t kind = 1;
    CNarrowString text;
    CWideString wideText;
    CNarrowString language;
    uint16_t hue = 0;
    uint16_t font = 0;
    uint32_t startTime = 0;
    uint32_t duration = 0;
};

// Appended at the tail, restored from the tail, aged from the head.
std::list<CSavedBark>& SavedBarks();

// Called just before a deleted object is destroyed: saves its texts, newest first.
void SaveOverheadTexts(CDynamicItem* object);
// Called for a new item: gives back the texts saved for its serial, oldest first, without journal
// lines, each with its first display time.
void RestoreOverheadTexts(CDynamicItem* object);
// About once a second: every record ages; one aged five times is dropped.
void AgeSavedBarks();
