#pragma once
// Server object updates entering the world model, the per-world-tick refresh (range culling, the
// step playback of other mobiles, rest and idle, facing the opponent), and the world actions on an
// object under the pointer: use, show the name, pick up.

#include <cstdint>

class CStaticItem;
class CDynamicItem;
class CMobile;
class CDragGump;

// One object update as the message handlers build it (0x1A, 0x77, 0x78, 0xD2, 0xD3).
struct UpdateRecord {
    uint32_t serial = 0;
    // Above 0x3FFF: a multi.
    uint16_t graphic = 0;
    int8_t graphicOffset = 0;
    uint16_t amount = 0;
    int16_t x = 0;
    int16_t y = 0;
    int8_t z = 0;
    // Mobiles: bits 0 to 6 the direction, bit 7 running. Items keep the whole byte.
    uint8_t direction = 0;
    // As sent.
    uint16_t hue = 0;
    uint8_t flags = 0;
};

// One object inside a container (0x25, 0x3C); x and y are positions in the container's gump.
struct ContainerRecord {
    uint32_t serial = 0;
    uint16_t graphic = 0;
    int8_t graphicOffset = 0;
    uint16_t amount = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint32_t containerSerial = 0;
    uint16_t hue = 0;
};

// Creates or updates a top-level object or a mobile.
void UpdateWorldObject(const UpdateRecord& record);
// Creates an object inside a container, replacing any object of that serial. A record whose serial
// is the container's own or one of the container's parents is refused: replacing that object would
// destroy the container it is to be put into; so is a record of the player. Returns why a record was
// refused, or null; the message that carried it reports that, once however many records it refuses.
const char* AddObjectToContainer(const ContainerRecord& record);
// Places or lifts multi components by their distance to the player and destroys the top-level
// objects outside the update range.
void RefreshObjectsForRange();
// Once per world tick.
void RefreshWorldObjects();
// Turns the player toward the defender of the last fight message.
void FaceSwingTarget();
void UseWorldItem(CStaticItem* object);
// Asks the server to use (double-click) the object with this serial.
void SendUseRequest(uint32_t serial);
void ShowStaticItemName(CStaticItem* object);
void PickUpWorldItem(CStaticItem* object, int amount);

// The item being dragged (one, global); the lift-reject message reads it back.
struct DragRecord {
    int x = 0;
    int y = 0;
    int z = 0;
    uint16_t graphic = 0;
    uint16_t artGraphic = 0;
    int8_t graphicOffset = 0;
    uint32_t serial = 0;
    uint16_t hue = 0;
    uint16_t displayHue = 0;
    uint16_t amount = 0;
    uint8_t flags = 0;
    uint32_t tileFlags = 0;
    // Serials, so that a wearer or container deleted meanwhile is never followed.
    uint32_t wearerSerial = 0;
    int layer = 0;
    uint32_t containerSerial = 0;
    // The item is in hand: set by the lift, cleared by the drop (the picture goes) and by the answers.
    bool dragging = false;
    // The lift still waits for the server's answer: the record is kept until the refusal (0x27), the
    // cancel (0x28), the accepted drop (0x29) or the item's removal from the hand (layer 0), since a
    // refusal that comes after the drop must still give the item back.
    bool awaitingAnswer = false;
    CDragGump* gump = nullptr;
};
DragRecord& GetDragRecord();

// The last object the player used; the macros read it.
struct LastUsedObject {
    uint32_t serial = 0;
    uint16_t graphic = 0;
};
LastUsedObject& GetLastUsedObject();
// The skill the player last used (a skill icon or a use button); -1 before any. The macros read it.
int& LastUsedSkill();

// The defender named by the last fight message (0x2F); 0 for none.
uint32_t& LastSwingDefenderSerial();

// Test support: forgets the drag record, the last-used object and the defender.
void ResetObjectUpdatesForTest();
