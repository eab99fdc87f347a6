#include "gumps/social/bark_gump.h"

#include "app/utilities.h"
#include "world/world_objects.h"

CBarkGump::CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, CGump* /*parent*/, int keepFlag)
    : m_guard(kLivenessGuard)
    , m_owner(owner)
    , m_text(text)
    , m_hue(hue)
    , m_font(font)
    , m_keep(keepFlag)
    , m_createdAt(GetFrameMilliseconds())
{
    RegisterLiveObject(this);
    if (m_owner) {
        m_nextBark = m_owner->m_firstOverheadText;
        m_owner->m_firstOverheadText = this;
    }
}

CBarkGump::~CBarkGump()
{
    if (m_owner) {
        CBarkGump** link = &m_owner->m_firstOverheadText;
        while (*link && *link != this)
            link = &(*link)->m_nextBark;
        if (*link)
            *link = m_nextBark;
    }
    UnregisterLiveObject(this);
    m_guard = 0;
}

void DeleteOverheadTexts(CStaticItem* owner)
{
    // Each deletion unchains the head, so the chain is re-read every time.
    while (CBarkGump* bark = owner->m_firstOverheadText)
        delete bark;
}
