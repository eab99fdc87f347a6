#include "gumps/social/bark_gump.h"

#include <cstring>

#include "app/utilities.h"
#include "comms/journal.h"
#include "render/draw_grid.h"
#include "world/world_objects.h"

namespace {
// The newest ownerless text (the system line), chained newest first like an owner's texts.
CBarkGump* g_systemLine = nullptr;

// How long a text stays: a base time and a little more per character, so a long line can be read.
uint32_t DisplayTimeFor(size_t characters) { return 4000 + 100 * static_cast<uint32_t>(characters); }

} // namespace

CBarkGump::CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag)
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
    // A Unicode bark writes its own line once its text is stored.
    if (text) {
        const std::string line = TakeJournalPrefixedLine(std::string_view(text));
        if (font != 8)
            AddJournalLineA(line, hue);
    }
    if (m_owner) {
        m_nextBark = m_owner->m_firstOverheadText;
        m_owner->m_firstOverheadText = this;
        Reposition();
    } else {
        m_nextBark = g_systemLine;
        g_systemLine = this;
    }
}

CBarkGump::~CBarkGump()
{
    CBarkGump** link = m_owner ? &m_owner->m_firstOverheadText : &g_systemLine;
    while (*link && *link != this)
        link = &(*link)->m_nextBark;
    if (*link)
        *link = m_nextBark;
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
    : CBarkGump(owner, nullptr, hue, font, 0)
    , m_wideText(text)
    , m_language(language ? language : "")
{
    size_t length = 0;
    while (text && text[length])
        ++length;
    m_duration = DisplayTimeFor(length);
    AddJournalLine(TakeJournalPrefixedLine(std::u16string_view(text ? text : u"", length)), hue);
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

CBarkGump* SystemLineTexts() { return g_systemLine; }

void ExpireSystemLineTexts(uint32_t now)
{
    for (CBarkGump* bark = g_systemLine; bark;) {
        CBarkGump* next = bark->GetNextBark();
        if (bark->HasExpired(now))
            delete bark;
        bark = next;
    }
}

void DeleteSystemLineTexts()
{
    while (g_systemLine)
        delete g_systemLine;
}

void OnBarkTranslated(void*, uint32_t, const char*, const char16_t*) { }
