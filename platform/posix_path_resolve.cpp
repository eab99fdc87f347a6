#include <system_error>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/ascii.h"
#include "platform/path_resolve.h"

namespace platform {

namespace {

    bool Exists(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }

    // Appends the '/'-separated `rest` to `out`, matching each component in the folder built so
    // far. `out` is taken as it stands (empty: the current folder).
    std::string ResolveBelow(std::string out, std::string_view rest)
    {
        bool matching = true;
        size_t pos = 0;
        while (pos <= rest.size()) {
            size_t end = rest.find('/', pos);
            if (end == std::string_view::npos)
                end = rest.size();
            std::string_view component = rest.substr(pos, end - pos);
            pos = end + 1;
            if (component.empty())
                continue;
            std::string name(component);
            if (matching && component != "." && component != "..") {
                std::string match = FindEntryNoCase(out, component);
                // Nothing below a missing entry can exist; the rest keeps the names as asked.
                if (match.empty())
                    matching = false;
                else
                    name = std::move(match);
            }
            if (!out.empty() && out.back() != '/')
                out += '/';
            out += name;
        }
        if (!rest.empty() && rest.back() == '/' && !out.empty() && out.back() != '/')
            out += '/';
        return out;
    }

} // namespace

std::string ToForwardSlashes(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

namespace {

    // The listings kept while a ScopedFolderListings lives on this thread, by folder.
    thread_local std::unordered_map<std::string, std::vector<std::string>>* t_listings = nullptr;

    // The folder's entries, read with readdir (a path object per entry, as the standard library's
    // iterator builds, made these scans the start-up's largest cost).
    std::vector<std::string> ReadListing(const std::string& dir)
    {
        std::vector<std::string> names;
        DIR* listing = ::opendir(dir.c_str());
        if (!listing)
            return names;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string_view entryName(entry->d_name);
            if (entryName != "." && entryName != "..")
                names.emplace_back(entryName);
        }
        ::closedir(listing);
        return names;
    }

} // namespace

ScopedFolderListings::ScopedFolderListings()
{
    if (!t_listings) {
        t_listings = new std::unordered_map<std::string, std::vector<std::string>>();
        owner_ = true;
    }
}

ScopedFolderListings::~ScopedFolderListings()
{
    if (owner_) {
        delete t_listings;
        t_listings = nullptr;
    }
}

std::string FindEntryNoCase(const std::string& folder, std::string_view name)
{
    const std::string dir = folder.empty() ? std::string(".") : folder;
    std::string spelled = dir;
    if (spelled.back() != '/')
        spelled += '/';
    spelled += name;
    if (Exists(spelled))
        return std::string(name);
    // A name that is missing or spelled in another case lists its folder.
    std::vector<std::string> read;
    const std::vector<std::string>* names = &read;
    if (t_listings) {
        auto [kept, added] = t_listings->try_emplace(dir);
        if (added)
            kept->second = ReadListing(dir);
        names = &kept->second;
    } else {
        read = ReadListing(dir);
    }
    std::string best;
    for (const std::string& entry : *names)
        if (EqualsNoCase(entry, name) && (best.empty() || entry < best))
            best = entry;
    return best;
}

std::string ResolvePathNoCase(std::string_view path)
{
    std::string wanted = ToForwardSlashes(path);
    // The common case: the path exists as spelled, and one status query settles it.
    if (wanted.empty() || Exists(wanted))
        return wanted;
    if (wanted[0] == '/')
        return ResolveBelow("/", std::string_view(wanted).substr(1));
    return ResolveBelow({}, wanted);
}

std::optional<std::filesystem::path> ResolveInstallPath(const std::filesystem::path& root, std::string_view relative)
{
    if (relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string text = ToForwardSlashes(relative);
    // A drive or rooted path would name something outside the install folder.
    if (!text.empty() && text[0] == '/')
        return std::nullopt;
    if (text.size() >= 2 && text[1] == ':')
        return std::nullopt;

    std::string clean;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('/', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view part = std::string_view(text).substr(pos, end - pos);
        pos = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        if (!clean.empty())
            clean += '/';
        clean += part;
    }
    return std::filesystem::path(ResolveBelow(root.string(), clean));
}

} // namespace platform
