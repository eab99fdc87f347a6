#include "platform/install_path.h"

#include <algorithm>
#include <string>
#include <vector>

namespace platform {

namespace {

    bool SameIgnoringCase(std::string_view a, std::string_view b)
    {
        auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return a.size() == b.size()
            && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
    }

    // The name in `folder` that matches `wanted`; empty when none does. When several differ only
    // in case the smallest name wins, so the answer does not depend on the listing order.
    std::string FindEntry(const std::filesystem::path& folder, const std::string& wanted)
    {
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(folder / wanted, ec)))
            return wanted;
        std::string best;
        std::filesystem::directory_iterator it(folder, ec);
        if (ec)
            return best;
        for (const auto& entry : it) {
            std::string name = entry.path().filename().string();
            if (SameIgnoringCase(name, wanted) && (best.empty() || name < best))
                best = std::move(name);
        }
        return best;
    }

}

std::optional<std::filesystem::path> ResolveInstallPath(const std::filesystem::path& root, std::string_view relative)
{
    if (relative.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string text(relative);
    std::replace(text.begin(), text.end(), '\\', '/');
    // A drive or rooted path would name something outside the install folder.
    if (!text.empty() && text[0] == '/')
        return std::nullopt;
    if (text.size() >= 2 && text[1] == ':')
        return std::nullopt;

    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= text.size()) {
        size_t end = text.find('/', i);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        parts.push_back(std::move(part));
    }

    std::filesystem::path result = root;
    bool searching = true;
    for (const std::string& part : parts) {
        std::string found;
        if (searching)
            found = FindEntry(result, part);
        if (found.empty()) {
            // Nothing below a missing folder can exist; the rest keeps the names as asked.
            searching = false;
            found = part;
        }
        result /= found;
    }
    return result;
}

} // namespace platform
