/*
 * Turns a track number into one of its listed files and keeps a set of playing tracks that a
 * worker thread updates until each has ended. The configuration text becomes a table; PlayTrack
 * draws an entry from it, the file is opened, and Insert fades the current track and adds the new
 * one. Stopping only starts fades: a finished track is removed by ServiceTracks, and the thread
 * may then end itself when idling was asked for. The playing set, the current track and the idle
 * flags are shared between threads under m_lock.
 */
#include "audio/digital_music.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <utility>

#include "app/file_manager.h"
#include "app/report.h"
#include "app/shared_random.h"
#include "platform/clock.h"
#include "platform/path_resolve.h"

namespace {

constexpr size_t kLongestConfigLine = 511;
constexpr uint32_t kServicePeriodMs = 15;
constexpr const char* kMusicFolder = "MUSIC/DIGITAL";
constexpr const char* kConfigName = "MUSIC/DIGITAL/CONFIG.TXT";
// A configuration larger than this is not a track list.
constexpr std::streamoff kLargestConfig = 1 << 20;

// Owns the one player; the pointer from GetDigitalMusicPlayer is valid until this is reset or
// replaced.
std::unique_ptr<CDigitalMusicPlayer> g_player;

// -2500 at volume 0, -10 at 255.
int32_t TrackVolume(int volume) { return ((volume * 2500) >> 8) - 2500; }

// The track number at the start of a token: an optional sign and decimal digits up to the first
// other character; a token that starts with no digit gives 0, as the file's readers always took it.
int ParseTrackNumber(std::string_view token)
{
    size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-'))
        negative = token[at++] == '-';
    long value = 0;
    // Digits stop being taken once the value reaches a million, so it stays below ten million and
    // cannot overflow: "12345678" gives 1234567.
    while (at < token.size() && std::isdigit(static_cast<unsigned char>(token[at])) && value < 1000000)
        value = value * 10 + (token[at++] - '0');
    return static_cast<int>(negative ? -value : value);
}

// Adds one line's files to its track: "3 a.mp3 b.mp3" appends two entries to track 3. A second
// line for the same track extends the list.
void ParseConfigLine(std::string_view line, MusicTrackTable& table)
{
    // Trailing bytes up to the blank, and those from 0x80 on, go (they are 0x20 or less as signed bytes).
    while (!line.empty() && static_cast<signed char>(line.back()) <= 0x20)
        line.remove_suffix(1);
    if (line.empty() || line[0] == '#')
        return;
    std::vector<std::string_view> tokens;
    size_t at = 0;
    while (at < line.size()) {
        // Without a further blank, find gives npos and the line's size is taken. In a run of
        // blanks end equals at, so no empty token is stored. A tab does not separate tokens.
        const size_t end = std::min(line.find(' ', at), line.size());
        if (end > at)
            tokens.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    if (tokens.empty())
        return;
    const int track = ParseTrackNumber(tokens[0]);
    std::vector<std::string>& files = table[track];
    for (size_t i = 1; i < tokens.size(); ++i)
        files.emplace_back(tokens[i]);
    // The lookup above creates the track's list, so a line with a number alone would leave an
    // empty one behind. Files from earlier lines keep the list alive.
    if (files.empty())
        table.erase(track);
}

} // namespace

// Adds to what the table already holds. A line of 600 characters is parsed as pieces of 511 and
// 89, the second with its own track number.
void ParseMusicConfig(std::string_view text, MusicTrackTable& table)
{
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        // A line longer than the reader's buffer is read as lines of its own.
        for (size_t piece = at; piece < end; piece += kLongestConfigLine)
            ParseConfigLine(text.substr(piece, std::min(kLongestConfigLine, end - piece)), table);
        // Steps over one line-end character; a CR LF pair therefore gives an empty line, which
        // ParseConfigLine ignores.
        at = end + 1;
    }
}

// ---- CDigitalMusicPlayer ------------------------------------------------------------------------

CDigitalMusicPlayer::CDigitalMusicPlayer(platform::SoundDevice* device)
    : m_device(device)
{
    LoadConfig();
}

CDigitalMusicPlayer::~CDigitalMusicPlayer()
{
    // The thread must end before the tracks are destroyed, since it updates them.
    StopThread();
    platform::CriticalSectionLock guard(m_lock);
    m_current = nullptr;
    m_tracks.clear();
}

void CDigitalMusicPlayer::LoadConfig()
{
    const char* install = FileManager::GetInstallDir();
    const std::string root = install && *install ? install : ".";
    if (auto folder = platform::ResolveInstallPath(root, kMusicFolder))
        m_folder = folder->string();
    const auto path = platform::ResolveInstallPath(root, kConfigName);
    // Without a configuration the table stays as it is; when that is empty, PlayTrack returns null
    // for every number.
    if (!path)
        return;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return;
    // Read no further than one chunk past the limit: that is enough to know the file is too large.
    std::string text;
    char chunk[4096];
    // The last, partial chunk makes read fail but still leaves a count in gcount, so it is
    // appended too.
    while (
        static_cast<std::streamoff>(text.size()) <= kLargestConfig && (in.read(chunk, sizeof chunk) || in.gcount() > 0))
        text.append(chunk, static_cast<size_t>(in.gcount()));
    if (static_cast<std::streamoff>(text.size()) > kLargestConfig) {
        ReportError("Music: %s is too large to be a track list; digital music is off", path->c_str());
        return;
    }
    ParseMusicConfig(text, m_table);
}

bool CDigitalMusicPlayer::StartThread()
{
    return m_thread.Start([this](const platform::StopToken& stop) { MusicThreadProc(stop); });
}

void CDigitalMusicPlayer::StopThread() { m_thread.StopAndWait(platform::WorkerThread::kDefaultWaitMs); }

bool CDigitalMusicPlayer::IsThreadRunning() const { return m_thread.Running(); }

void CDigitalMusicPlayer::MusicThreadProc(const platform::StopToken& stop)
{
    while (!stop.StopRequested()) {
        // Runs before the guard below because ServiceTracks takes m_lock itself.
        ServiceTracks();
        {
            // Decided under the lock, so a track started meanwhile either keeps the thread or sees it gone.
            platform::CriticalSectionLock guard(m_lock);
            if (m_idleStop && m_tracks.empty()) {
                m_idleExited = true;
                return;
            }
        }
        stop.WaitForStop(kServicePeriodMs);
    }
}

// The fades start first; the flag alone does not end the thread, which goes on serving them until
// the set is empty. A track inserted meanwhile clears the flag and keeps the thread.
void CDigitalMusicPlayer::StopAllAndIdle()
{
    StopAll();
    platform::CriticalSectionLock guard(m_lock);
    m_idleStop = true;
}

void CDigitalMusicPlayer::ReapThread()
{
    bool exited = false;
    {
        platform::CriticalSectionLock guard(m_lock);
        exited = m_idleExited;
    }
    // The exit flag is set shortly before the thread returns, so Running is asked as well and the
    // caller does not block. The flag stays set, which lets the next Insert start a new thread.
    if (exited && !m_thread.Running())
        m_thread.Wait(0);
}

CMusicTrack* CDigitalMusicPlayer::PlayTrack(int track)
{
    const auto found = m_table.find(track);
    if (found == m_table.end() || found->second.empty())
        return nullptr;
    // The unsigned remainder stays inside the list: with 3 files a draw of 7 picks index 1. An
    // unlisted track has returned already and takes no number from the shared sequence; a single
    // file still takes one.
    const size_t choice = static_cast<size_t>(NextSharedRandom()) % found->second.size();
    return StartTrackFile(found->second[choice]);
}

// Returns an owning raw pointer, which both callers put into a unique_ptr at once. Null without a
// device or when the track could not be set up.
CMusicTrack* CDigitalMusicPlayer::NewTrack()
{
    if (!m_device)
        return nullptr;
    auto track = std::make_unique<CMusicTrack>(*m_device);
    if (!track->Ok())
        return nullptr;
    track->m_volume = TrackVolume(m_volume);
    track->m_state = CMusicTrack::kFadingIn;
    track->m_stateTime = -1;
    return track.release();
}

CMusicTrack* CDigitalMusicPlayer::StartTrackFile(std::string_view entry)
{
    std::unique_ptr<CMusicTrack> track(NewTrack());
    if (!track)
        return nullptr;
    std::string error;
    // Opened before Insert and outside the lock, so a slow file does not hold up the music thread,
    // and a failure leaves the current track playing.
    if (!track->Open(m_folder, entry, error)) {
        ReportError("Music: %s", error.c_str());
        return nullptr;
    }
    return Insert(std::move(track));
}

CMusicTrack* CDigitalMusicPlayer::StartTrackWithSource(std::unique_ptr<CAudioSource> source)
{
    std::unique_ptr<CMusicTrack> track(NewTrack());
    if (!track)
        return nullptr;
    track->SetSource(std::move(source));
    return Insert(std::move(track));
}

// Makes the track current and hands its ownership to the set. The returned pointer does not own
// it: the track is destroyed once ServiceTracks finds it ended.
CMusicTrack* CDigitalMusicPlayer::Insert(std::unique_ptr<CMusicTrack> track)
{
    CMusicTrack* added = track.get();
    bool restart = false;
    {
        platform::CriticalSectionLock guard(m_lock);
        // The former track stays in m_tracks while it fades, so both are served at once and the
        // change is a cross-fade.
        if (m_current)
            m_current->FadeOut(platform::GetTickCount32());
        m_current = added;
        m_tracks.push_back(std::move(track));
        m_idleStop = false;
        // Reads and clears the exit flag in one hold of the lock, so one exit causes one restart.
        restart = std::exchange(m_idleExited, false);
    }
    // A thread that ended after the music was switched off starts again (the old one is joined).
    if (restart) {
        m_thread.Wait();
        StartThread();
    }
    return added;
}

void CDigitalMusicPlayer::StopAll()
{
    platform::CriticalSectionLock guard(m_lock);
    // One time stamp for all tracks, so their fades begin together.
    const uint32_t now = platform::GetTickCount32();
    for (auto& track : m_tracks)
        track->FadeOut(now);
    // With no current track, the next Insert has nothing to fade out again.
    m_current = nullptr;
}

// Can be false while fading tracks are still in the set.
bool CDigitalMusicPlayer::IsPlaying()
{
    platform::CriticalSectionLock guard(m_lock);
    return std::any_of(
        m_tracks.begin(), m_tracks.end(), [](const auto& track) { return track->m_state != CMusicTrack::kFadingOut; });
}

void CDigitalMusicPlayer::SetVolume(int volume)
{
    platform::CriticalSectionLock guard(m_lock);
    for (auto& track : m_tracks) {
        // Tracks that are fading are left alone. A volume of 128 gives a level of -1250.
        if (track->m_state == CMusicTrack::kSteady && track->m_buffer) {
            track->m_volume = TrackVolume(volume);
            track->m_buffer->SetVolume(track->m_volume);
        }
    }
    // Kept for NewTrack, which derives the level of later tracks from it.
    m_volume = volume;
}

void CDigitalMusicPlayer::ServiceTracks()
{
    platform::CriticalSectionLock guard(m_lock);
    const uint32_t now = platform::GetTickCount32();
    for (size_t i = 0; i < m_tracks.size();) {
        if (!m_tracks[i]->Update(now)) {
            ++i;
            // The index advances only past a track that goes on. After a removal it returns to 0,
            // so with A, B, C and B ended, A is updated a second time with the same time.
            continue;
        }
        // The track has ended: it leaves the set (its buffer stops with it), and the walk starts over.
        if (m_tracks[i].get() == m_current)
            m_current = nullptr;
        m_tracks.erase(m_tracks.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
}

size_t CDigitalMusicPlayer::TrackCount()
{
    platform::CriticalSectionLock guard(m_lock);
    return m_tracks.size();
}

std::vector<int32_t> CDigitalMusicPlayer::TrackLevelsForTest()
{
    platform::CriticalSectionLock guard(m_lock);
    std::vector<int32_t> levels;
    for (auto& track : m_tracks)
        levels.push_back(track->m_buffer->GetVolume());
    return levels;
}

// Null after StopAll, and once the current track has ended by itself.
CMusicTrack* CDigitalMusicPlayer::CurrentTrack()
{
    platform::CriticalSectionLock guard(m_lock);
    return m_current;
}

// ---- The instance -------------------------------------------------------------------------------

bool CreateDigitalMusicPlayer(platform::SoundDevice* device)
{
    if (!device)
        return false;
    auto player = std::make_unique<CDigitalMusicPlayer>(device);
    // The instance is stored before the thread runs.
    g_player = std::move(player);
    if (!g_player->StartThread()) {
        g_player.reset();
        return false;
    }
    return true;
}

void DestroyDigitalMusicPlayer() { g_player.reset(); }

CDigitalMusicPlayer* GetDigitalMusicPlayer() { return g_player.get(); }
