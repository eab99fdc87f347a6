#include "gumps/social/bark_gump.h"

#include <cstring>

#include "app/utilities.h"
#include "comms/speech_stand_in.h"
#include "render/draw_grid.h"
#include "world/world_objects.h"

namespace {
// How long a text stays: a base time and a little more per character, so a long line can be read.
uint32_t DisplayTimeFor(size_t characters) { return 4000 + 100 * static_cast<uint32_t>(characters); }

std::u16string Widen(const char* text)
{
    std::u16string wide;
    for (const char* p = text ? text : ""; *p; ++p)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return wide;
}
} // namespace

CBarkGump::CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, CGump* /*parent*/, int keepFlag)
    : m_guard(kLivenessGuard)
    , m_owner(owner)
    , m_text(text)
    , m_hue(hue)
    , m_font(font)
    , m_keep(keepFlag)
    , m_createdAt(GetFrameMilliseconds())
    , m_duration(DisplayTimeFor(text ? std::strlen(text) : 0))
{
    RegisterLiveObject(this);
    if (m_owner) {
        m_nextBark = m_owner->m_firstOverheadText;
        m_owner->m_firstOverheadText = this;
        Reposition();
        // A Unicode bark writes its own line once its text is stored.
        if (text)
            AddJournalLine(Widen(text));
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

void CBarkGump::SetTimes(uint32_t createdAt, uint32_t duration)
{
    m_createdAt = createdAt;
    m_duration = duration;
}

bool CBarkGump::HasExpired(uint32_t now) const { return TickDelta(now, m_createdAt) >= m_duration; }

void CBarkGump::Reposition()
{
    if (!m_owner)
        return;
    int x = 0;
    int y = 0;
    if (m_owner->IsDynamic()) {
        // The anchor is in scroll space; the text stands on the screen.
        static_cast<CDynamicItem*>(m_owner)->GetScreenAnchor(&x, &y);
        x -= GetWorldDrawGrid().scrollX;
        y -= GetWorldDrawGrid().scrollY;
    } else {
        x = m_owner->GetScreenX();
        y = m_owner->GetScreenY();
    }
    m_screenX = x;
    m_screenY = y;
}

void CBarkGump::RestackBarks(CBarkGump* first)
{
    // Each older text stands one line above the newer one below it.
    int line = 0;
    for (CBarkGump* bark = first; bark; bark = bark->m_nextBark, ++line)
        bark->m_screenY -= 16 * line;
}

CUnicodeBarkGump::CUnicodeBarkGump(
    CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language)
    : CBarkGump(owner, nullptr, hue, font, nullptr, 0)
    , m_wideText(text)
    , m_language(language ? language : "")
{
    size_t length = 0;
    while (text && text[length])
        ++length;
    m_duration = DisplayTimeFor(length);
    if (m_owner && text)
        AddJournalLine(std::u16string(text, length));
}

void DeleteOverheadTexts(CStaticItem* owner)
{
    // Each deletion unchains the head, so the chain is re-read every time.
    while (CBarkGump* bark = owner->m_firstOverheadText)
        delete bark;
}

void ExpireOverheadTexts(CStaticItem* owner, uint32_t now)
{
    for (CBarkGump* bark = owner->m_firstOverheadText; bark;) {
        CBarkGump* next = bark->GetNextBark();
        if (bark->HasExpired(now))
            delete bark; // unchains only itself
        bark = next;
    }
}

int& BarkPrefixKind()
{
    static int kind = 0;
    return kind;
}
