/*
 * Keeps the list of active buffs and passes each server update on to the countdown timers and the
 * icon bar. An update changes the stored list first, then the timer, and last the bar, so the icon
 * already carries its timer id when the bar receives it. The buff type is the key that ties a
 * stored record, a timer and an icon together. The list and the timers are kept up without an open
 * bar, and a bar opened later is filled from the list.
 */
#include "gumps/character/data_repository.h"

#include <algorithm>

#include "app/report.h"
#include "gumps/character/buff_icons_gump.h"
#include "gumps/character/timer_manager.h"

// ---- Icon table --------------------------------------------------------------------------------

namespace {

constexpr int kBuffIconTableSize = 3000;
constexpr int32_t kNone = -1;

// The icon art of buff types 1001 to 1048 in order.
constexpr int32_t kIconArts[kLastBuffType - kFirstBuffType + 1] = {
    30028, 30026, kNone, kNone, 30046, 30025, 30033, 30038, 30010, 30029, 30030, 30053, // 1001-1012
    30011, 30019, 30020, 30022, 30044, 30047, 30054, 30036, 30016, 30056, 30031, 30032, // 1013-1024
    30035, 30014, 30045, 30051, 30050, 30015, 30041, 30039, 30027, 30013, 30049, 30040, // 1025-1036
    30043, 30048, 30017, 30021, 30034, 30057, 30024, 30042, 30012, 30023, 30055, 30018, // 1037-1048
};

// Keeps the index into the art table within bounds, and also decides which types are stored at
// all.
bool HasIconSlot(int32_t buffType) { return buffType >= kFirstBuffType && buffType <= kLastBuffType; }

} // namespace

int32_t BuffIconTable::Lookup(int32_t value)
{
    if (value < 0 || value >= kBuffIconTableSize || !HasIconSlot(value))
        return kNone;
    // The table starts at type 1001: type 1005 reads index 4, art 30046. Types 1003 and 1004 pass
    // the range test but read -1.
    return kIconArts[value - kFirstBuffType];
}

// ---- Repository --------------------------------------------------------------------------------

BuffRecord CDataRepository::FillBuffRecord(const BuffUpdateRecord& record)
{
    BuffRecord buff;
    buff.buffType = record.buffType;
    buff.masterId = record.masterId;
    buff.titleCliloc = record.titleCliloc;
    buff.descriptionCliloc = record.descriptionCliloc;
    // Cuts the arguments to 100 units; a shorter text is copied whole.
    buff.descriptionArguments = record.descriptionArguments.substr(0, kBuffTextUnits);
    buff.duration = record.duration;
    return buff;
}

// Removing the first match is enough, because AddBuff takes out the earlier record of a type
// before it stores a new one. The result tells UpdateFromServer whether the server removed
// something that was known.
bool CDataRepository::RemoveBuff(int32_t buffType)
{
    const auto found
        = std::find_if(m_buffs.begin(), m_buffs.end(), [&](const BuffRecord& b) { return b.buffType == buffType; });
    if (found == m_buffs.end())
        return false;
    m_buffs.erase(found);
    return true;
}

void CDataRepository::AddBuff(const BuffUpdateRecord& record)
{
    if (!HasIconSlot(record.buffType))
        return;
    // Erasing and appending keeps one record per type and moves a renewed buff to the end, so a
    // refilled bar receives the buffs in the order of their latest updates.
    RemoveBuff(record.buffType);
    m_buffs.push_back(FillBuffRecord(record));
}

void CDataRepository::MakeIconRecordFromMessage(BuffIconRecord& icon, const BuffUpdateRecord& record) const
{
    // The first value that is not 0 picks the art: component 0, subAbility 1010 and buffType 1005
    // show art 30029, that of 1010. A key outside the table gives -1, and UpdateFromServer then
    // shows no icon.
    const int32_t key = record.component != 0 ? record.component
        : record.subAbility != 0              ? record.subAbility
                                              : record.buffType;
    icon.iconArt = BuffIconTable::Lookup(key);
    icon.duration = record.duration;
    icon.titleCliloc = record.titleCliloc;
    icon.descriptionCliloc = record.descriptionCliloc;
    icon.descriptionArguments = record.descriptionArguments.substr(0, kBuffTextUnits);
    // The buff type even when another key chose the art, since timers and removals look for the
    // type.
    icon.masterId = record.buffType;
    icon.titleText = record.titleText;
    // No timer yet; UpdateFromServer fills this in once it has found or made one.
    icon.timerId = -1;
}

void CDataRepository::MakeIconRecord(BuffIconRecord& icon, const BuffRecord& buff) const
{
    icon.iconArt = BuffIconTable::Lookup(buff.buffType);
    icon.duration = buff.duration;
    icon.titleCliloc = buff.titleCliloc;
    icon.descriptionCliloc = buff.descriptionCliloc;
    icon.descriptionArguments = buff.descriptionArguments;
    // Keyed by the buff type, as the live icons and the timers are: with the server's own master id
    // here a refilled bar (after a rotation or reopening) would lose every countdown.
    icon.masterId = buff.buffType;
    icon.timerId = -1;
}

// Handles one buff. The stored list is changed before the checks that can return early, so a buff
// without an icon is still stored or removed.
void CDataRepository::UpdateFromServer(BuffUpdateRecord record, int mode, int /*count*/)
{
    // Types outside 1001 to 1048 are ignored (the message handler reports them once).
    bool wasStored = true;
    if (mode == kAddOrUpdate) {
        AddBuff(record);
    } else {
        if (record.buffType < kFirstBuffType)
            return;
        if (HasIconSlot(record.buffType))
            wasStored = RemoveBuff(record.buffType);
    }
    if (!HasIconSlot(record.buffType))
        return;

    BuffIconRecord icon;
    MakeIconRecordFromMessage(icon, record);
    // Types 1003 and 1004 are stored, but no icon shows them.
    if (icon.iconArt == -1)
        return;
    CTimerManager& timers = GetTimerManager();
    CBuffIconsGump* bar = GetBuffIconsGump();

    if (mode != kAddOrUpdate) {
        ReportPlain("CDataRepository::UpdateFromServer - UpdateRemove icon for master id  = %d, gumpid = %d\n",
            icon.masterId, icon.iconArt);
        if (bar)
            bar->RemoveIcon(icon);
        // Looked up by buff type, because the removal doesn't carry a timer id. A buff without a
        // time limit has no timer, so finding none is normal.
        const int32_t id = timers.FindTimerByMasterId(icon.masterId);
        if (id != -1) {
            ReportPlain("CDataRepository::UpdateFromServer - UpdateRemove removing timer id  = %d\n", id);
            timers.RemoveTimer(id);
        } else {
            ReportPlain("CDataRepository::UpdateFromServer - UpdateRemove could not find timer for master id  = %d\n",
                icon.masterId);
            // An error only when neither a timer nor a stored record was there.
            if (!wasStored)
                ReportError("CDataRepository::UpdateFromServer - removal of buff type %d, which is not there\n",
                    record.buffType);
        }
        if (bar)
            bar->Redraw();
        return;
    }

    // A buff that has become unlimited must lose its old timer, or the earlier countdown would go
    // on running for it.
    if (record.duration <= 0) {
        if (timers.DoesTimerExist(icon.masterId))
            timers.RemoveTimer(timers.FindTimerByMasterId(icon.masterId));
    } else if (timers.DoesTimerExist(icon.masterId)) {
        // The existing timer is restarted rather than joined by a second one, which keeps one
        // timer per buff type.
        const int32_t id = timers.FindTimerByMasterId(icon.masterId);
        timers.SetTimeLeft(id, record.duration);
        // The icon shows the countdown of the timer it restarts (a buff again after a new login).
        icon.timerId = id;
    } else {
        CTimer timer(CTimer::kEveryFiveSeconds, record.duration, icon.masterId);
        icon.timerId = timers.AddTimer(timer);
        ReportPlain("CDataRepository::UpdateFromServer - creating timer for master id %d with timeleft = %f for timer "
                    "id = %d\n",
            icon.masterId, timer.GetTimeLeft(), icon.timerId);
    }

    // Without a bar the work is done: record and timer are in place for PopulateBuffIconsGump.
    if (bar) {
        if (bar->HasIcon(icon)) {
            ReportPlain(
                "CDataRepository::UpdateFromServer - UpdateAdd update icon for master id  = %d\n", icon.masterId);
            bar->UpdateIcon(icon);
        } else {
            ReportPlain("CDataRepository::UpdateFromServer - UpdateAdd add icon for master id  = %d\n", icon.masterId);
            bar->AddIcon(icon, 0);
        }
        bar->Redraw();
    }
}

void CDataRepository::PopulateBuffIconsGump()
{
    CBuffIconsGump* bar = GetBuffIconsGump();
    if (!bar)
        return;
    // Emptied first, or each refill would add the stored buffs a second time.
    bar->ClearIcons();
    // Redrawing is held back while the icons go in and must be allowed again below, so the bar is
    // drawn once for the whole list.
    bar->SuppressRedraw();
    for (const BuffRecord& buff : m_buffs) {
        if (buff.masterId == -1)
            continue;
        BuffIconRecord icon;
        MakeIconRecord(icon, buff);
        if (icon.iconArt != -1)
            bar->AddIcon(icon, 1);
    }
    bar->AllowRedraw();
    bar->Redraw();
}

void CDataRepository::Clear()
{
    // The timers are not touched, so a buff sent again after the next login finds its timer in
    // UpdateFromServer and restarts it.
    if (CBuffIconsGump* bar = GetBuffIconsGump())
        bar->ClearIcons();
    m_buffs.clear();
}

CDataRepository& GetDataRepository()
{
    // Built on the first call, so it doesn't depend on the order in which other files' globals are
    // made.
    static CDataRepository repository;
    return repository;
}
