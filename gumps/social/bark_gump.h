#pragma once
// CBarkGump: an overhead text over a world object, chained newest first on its owner; and
// CUnicodeBarkGump, its UTF-16 form. The least of the social windows the world model uses.

#include <cstdint>
#include <string>

#include "app/narrow_string.h"
#include "app/wide_string.h"

class CGump;
class CStaticItem;

class CBarkGump {
public:
    // Chains the text at the head of the owner's overhead texts (an ownerless text is not
    // chained) and writes its journal line unless the journal is switched off.
    CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag);
    // Unchains the text from its owner.
    virtual ~CBarkGump();
    CBarkGump(const CBarkGump&) = delete;
    CBarkGump& operator=(const CBarkGump&) = delete;

    // 1 for an 8-bit text, 0 for a UTF-16 text.
    virtual int GetKind() const { return 1; }
    bool GetKeepFlag() const { return m_keep != 0; }
    CStaticItem* GetOwner() const { return m_owner; }
    CBarkGump* GetNextBark() const { return m_nextBark; }
    const CNarrowString& GetText() const { return m_text; }
    uint16_t GetHue() const { return m_hue; }
    int GetFont() const { return m_font; }
    uint32_t GetCreationTime() const { return m_createdAt; }
    uint32_t GetDuration() const { return m_duration; }
    // A restored text keeps the time it was first shown, so it leaves when it would have.
    void SetTimes(uint32_t createdAt, uint32_t duration);
    // True once the display time has passed at the frame clock's `now`.
    bool HasExpired(uint32_t now) const;
    // Follows the owner to its screen position.
    void Reposition();
    // Lays the owner's barks out again after it moved, newest lowest.
    static void RestackBarks(CBarkGump* first);

    uint32_t m_guard;
    int32_t m_screenX = 0;
    int32_t m_screenY = 0;

protected:
    CStaticItem* m_owner;
    CBarkGump* m_nextBark = nullptr;
    CNarrowString m_text;
    uint16_t m_hue;
    int m_font;
    int m_keep;
    uint32_t m_createdAt;
    uint32_t m_duration;
};

class CUnicodeBarkGump : public CBarkGump {
public:
    CUnicodeBarkGump(CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language);
    int GetKind() const override { return 0; }
    const CWideString& GetWideText() const { return m_wideText; }
    const CNarrowString& GetLanguage() const { return m_language; }

private:
    CWideString m_wideText;
    CNarrowString m_language;
};

// Deletes every overhead text of an object.
void DeleteOverheadTexts(CStaticItem* owner);
// Deletes every overhead text whose display time has passed (the per-frame gump update's share).
void ExpireOverheadTexts(CStaticItem* owner, uint32_t now);

// The ownerless texts of the system line, newest first; expired ones go with the per-frame gump
// update, all of them at exit.
CBarkGump* SystemLineTexts();
void ExpireSystemLineTexts(uint32_t now);
void DeleteSystemLineTexts();

// The translation link's answer: a bark over the object with the translated text.
void OnBarkTranslated(void* userData, uint32_t serial, const char* name, const char16_t* text);
