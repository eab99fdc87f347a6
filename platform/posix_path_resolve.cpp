#include "platform/path_resolve.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {

namespace {

    char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

    bool Exists(const std::string& path)
    {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0;
    }

    // Looks in `dir` for an entry equal to `name` ignoring case; empty when there is none.
    std::string FindNoCase(const std::string& dir, std::string_view name)
    {
        DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
        if (!d)
            return {};
        std::string found;
        while (dirent* entry = ::readdir(d)) {
            if (EqualsNoCase(entry->d_name, name)) {
                found = entry->d_name;
                break;
            }
        }
        ::closedir(d);
        return found;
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

std::string ResolvePathNoCase(std::string_view path)
{
    std::string wanted = ToForwardSlashes(path);
    // The common case: the path exists as spelled, and one status query settles it.
    if (wanted.empty() || Exists(wanted))
        return wanted;

    std::string out;
    size_t pos = 0;
    if (wanted[0] == '/') {
        out = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= wanted.size()) {
        size_t end = wanted.find('/', pos);
        if (end == std::string::npos)
            end = wanted.size();
        std::string_view component(wanted.data() + pos, end - pos);
        const bool last = end == wanted.size();
        if (!component.empty()) {
            std::string candidate = out + std::string(component);
            if (matching && component != "." && component != ".." && !Exists(candidate)) {
                std::string match = FindNoCase(out, component);
                if (match.empty())
                    matching = false;
                else
                    candidate = out + match;
            }
            out = std::move(candidate);
        }
        if (!last && (out.empty() || out.back() != '/'))
            out += '/';
        pos = end + 1;
    }
    return out;
}

} // namespace platform
