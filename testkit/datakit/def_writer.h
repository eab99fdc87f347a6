#pragma once
// The data kit's text-table writer: .def remap lines, bodyconv.def, Equipconv.def and mobtypes.txt.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/datakit/datakit.h"

namespace datakit {

// "id {a, b, ...} value", then " # comment" when a comment is given.
std::string DefLine(int id, std::span<const int> alternatives, int value, std::string_view comment = {});
// "body set1 set2 set3 set4"
std::string BodyConvLine(int body, int set1, int set2, int set3, int set4);
// "body item converted gump hue" with the hue in hexadecimal
std::string EquipConvLine(int body, int itemAnimation, int converted, int gump, uint32_t hue);
// "body TYPE flags" with the flags in hexadecimal
std::string MobTypeLine(int body, std::string_view type, uint32_t flags);

enum class LineEnding { Lf, CrLf };
// The lines, each ended as asked.
std::string JoinLines(std::span<const std::string> lines, LineEnding ending = LineEnding::Lf);
// Writes text to a file of the folder, byte for byte.
void WriteText(const InstallFolder& folder, std::string_view name, std::string_view text);

} // namespace datakit
