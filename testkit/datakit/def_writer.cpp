/*
 * Formats table rows as plain strings and writes them out as text. The row functions return a line
 * without its ending; JoinLines adds the endings, and WriteText puts the finished text into an
 * install folder byte for byte.
 */
#include "testkit/datakit/def_writer.h"

#include <cstdio>

namespace datakit {

std::string DefLine(int id, std::span<const int> alternatives, int value, std::string_view comment)
{
    std::string line = std::to_string(id) + " {";
    for (size_t i = 0; i < alternatives.size(); ++i) {
        if (i)
            line += ", ";
        line += std::to_string(alternatives[i]);
    }
    line += "} " + std::to_string(value);
    if (!comment.empty())
        line += " # " + std::string(comment);
    return line;
}

std::string BodyConvLine(int body, int set1, int set2, int set3, int set4)
{
    // Five ints of at most 11 characters each, four spaces and the NUL take 60 bytes, so no row is
    // cut.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d %d", body, set1, set2, set3, set4);
    return buffer;
}

std::string EquipConvLine(int body, int itemAnimation, int converted, int gump, uint32_t hue)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%d %d %d %d %x", body, itemAnimation, converted, gump, hue);
    return buffer;
}

std::string MobTypeLine(int body, std::string_view type, uint32_t flags)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %x", flags);
    return std::to_string(body) + " " + std::string(type) + buffer;
}

std::string JoinLines(std::span<const std::string> lines, LineEnding ending)
{
    std::string text;
    // The last line gets an ending too, and an empty list gives an empty text.
    for (const std::string& line : lines)
        text += line + (ending == LineEnding::CrLf ? "\r\n" : "\n");
    return text;
}

void WriteText(const InstallFolder& folder, std::string_view name, std::string_view text)
{
    folder.Write(name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

} // namespace datakit
