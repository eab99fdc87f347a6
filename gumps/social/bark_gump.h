#pragma once
// CBarkGump: an overhead text over a world object, chained newest first on its owner.

#include <cstdint>

#include "app/narrow_string.h"

class CGump;
class CStaticItem;

class CBarkGump {
public:
    // Chains the text at the head of the owner's overhead texts (an ownerless text is not chained).
    CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, CGump* parent, int keepFlag);
    // Unchains the text from its owner.
    virtual ~CBarkGump();
    CBarkGump(const CBarkGump&) = delete;
    CBarkGump& operator=(const CBarkGump&) = delete;

    bool GetKeepFlag() const { return m_keep != 0; }
    CStaticItem* GetOwner() const { return m_owner; }
    CBarkGump* GetNextBark() const { return m_nextBark; }
    const CNarrowString& GetText() const { return m_text; }
    uint16_t GetHue() const { return m_hue; }
    int GetFont() const { return m_font; }
    uint32_t GetCreationTime() const { return m_createdAt; }

    uint32_t m_guard;

private:
    CStaticItem* m_owner;
    CBarkGump* m_nextBark = nullptr;
    CNarrowString m_text;
    uint16_t m_hue;
    int m_font;
    int m_keep;
    uint32_t m_createdAt;
};

// Deletes every overhead text of an object.
void DeleteOverheadTexts(CStaticItem* owner);
