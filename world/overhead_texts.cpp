/*
 * Manages the chain of texts shown over an object and carries them across its deletion. The chain
 * runs from newest to oldest, and adding a text first trims old ones. Saving copies the chain into
 * a shared list; restoring rebuilds the barks from that list's tail, so they return in their old
 * order. Records that are not reclaimed age out.
 */
#include "world/overhead_texts.h"

#include "app/hook_trace.h"
#include "comms/journal.h"
#include "gumps/social/bark_gump.h"
#include "world/world_objects.h"

namespace {
constexpr int kUntrimmedBarks = 3;
constexpr int kSavedBarkLifetime = 5;
} // namespace

// ---- The overhead texts of an object ----

int CStaticItem::CountOverheadTexts() const
{
    int count = 0;
    for (const CBarkGump* bark = m_firstOverheadText; bark; bark = bark->GetNextBark())
        ++count;
    return count;
}

void CStaticItem::PruneOverheadTexts()
{
    // With three barks present one is deleted, leaving room for the new one as the third. The loop
    // counts afresh each time and relies on a deleted bark leaving the chain.
    while (CountOverheadTexts() >= kUntrimmedBarks) {
        // The oldest bark without the keep flag is the last one of the chain that lacks it.
        CBarkGump* oldest = nullptr;
        for (CBarkGump* bark = m_firstOverheadText; bark; bark = bark->GetNextBark())
            if (!bark->GetKeepFlag())
                oldest = bark;
        // Only barks with the keep flag are left, so the chain may grow beyond three.
        if (!oldest)
            return;
        delete oldest;
    }
}

void CStaticItem::RemoveOverheadTexts()
{
    for (CBarkGump* bark = m_firstOverheadText; bark;) {
        // Read first, since the bark may be deleted in this round.
        CBarkGump* next = bark->GetNextBark();
        if (!bark->GetKeepFlag())
            delete bark;
        bark = next;
    }
}

void CStaticItem::AddOverheadText(const char* text, uint16_t hue, int font, CGump* parent, int extra)
{
    PruneOverheadTexts();
    CreateBark(this, text, hue, font, extra, parent);
}

void CStaticItem::ReplaceOverheadText(const char* text, uint16_t hue, int font, CGump* parent)
{
    RemoveOverheadTexts();
    CreateBark(this, text, hue, font, 0, parent);
}

void CStaticItem::AddOverheadTextW(
    const char16_t* text, uint16_t hue, int font, const char* language, CGump* /*parent*/)
{
    PruneOverheadTexts();
    CreateUnicodeBark(this, text, hue, font, language);
}

// ---- Saved texts ----

std::list<CSavedBark>& SavedBarks()
{
    static std::list<CSavedBark> saved;
    return saved;
}

void SaveOverheadTexts(CDynamicItem* object)
{
    if (!object)
        return;
    for (const CBarkGump* bark = object->m_firstOverheadText; bark; bark = bark->GetNextBark()) {
        CSavedBark record;
        record.serial = object->GetSerial();
        record.kind = static_cast<uint8_t>(bark->GetKind());
        // The kind decides which class the bark is cast to, so it must match the real type.
        if (record.kind == 1) {
            record.text = bark->GetText();
        } else {
            const auto* wide = static_cast<const CUnicodeBarkGump*>(bark);
            record.wideText = wide->GetWideText();
            record.language.Assign(wide->GetLanguage().c_str());
        }
        record.hue = bark->GetHue();
        record.font = static_cast<uint16_t>(bark->GetFont());
        record.startTime = bark->GetCreationTime();
        record.duration = bark->GetDuration();
        SavedBarks().push_back(std::move(record));
    }
}

void RestoreOverheadTexts(CDynamicItem* object)
{
    if (!object)
        return;
    std::list<CSavedBark>& saved = SavedBarks();
    // Holds the journal silent until the function returns.
    const JournalSuspension suspension;
    // Texts A then B are saved as B, A; walking backward adds A first, so B ends up at the head
    // again.
    for (auto it = saved.end(); it != saved.begin();) {
        --it;
        if (it->serial != object->GetSerial())
            continue;
        if (it->kind == 1)
            object->AddOverheadText(it->text.GetBuffer(), it->hue, it->font, nullptr, 0);
        else
            object->AddOverheadTextW(it->wideText.GetBuffer(), it->hue, it->font, it->language.GetBuffer(), nullptr);
        // The bark just added is the head of the chain. Its original start time keeps the
        // restoration from extending its display.
        if (CBarkGump* bark = object->m_firstOverheadText)
            bark->SetTimes(it->startTime, it->duration);
        // Erasing yields the record after the removed one, and the decrement at the top then steps
        // to the one before it.
        it = saved.erase(it);
    }
}

void AgeSavedBarks()
{
    TraceHook("AgeSavedBarks");
    std::list<CSavedBark>& saved = SavedBarks();
    for (auto it = saved.begin(); it != saved.end();) {
        // Ages start at 0, so a record is dropped on the fifth call after it was saved.
        if (++it->age >= kSavedBarkLifetime)
            it = saved.erase(it);
        else
            ++it;
    }
}
