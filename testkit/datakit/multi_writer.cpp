/*
 * Produces three independent forms of multi data: the idx/mul pair on disk, a big-endian component
 * list, and the cache's tab-separated text. The last two are returned to the caller and touch no
 * file.
 */
#include "testkit/datakit/multi_writer.h"

namespace datakit {

void WriteMultiFiles(const InstallFolder& folder, std::span<const MultiSpec> multis)
{
    IdxMulPair pair;
    for (const MultiSpec& multi : multis)
        pair.Set(multi.id, MultiRecord(multi.components));
    folder.WritePair("multi.idx", "multi.mul", pair);
}

Bytes MultiRecordNetworkOrder(std::span<const MultiComponent> components)
{
    Bytes out;
    // Appends the high byte first, whatever the machine's own byte order.
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    };
    for (const MultiComponent& c : components) {
        u16(c.graphic);
        // The cast keeps the two's complement bits, so -2 goes out as FF FE.
        u16(static_cast<uint16_t>(c.x));
        u16(static_cast<uint16_t>(c.y));
        u16(static_cast<uint16_t>(c.z));
        // High half before low half makes the two writes one big-endian 32-bit value.
        u16(static_cast<uint16_t>(c.flags >> 16));
        u16(static_cast<uint16_t>(c.flags));
    }
    return out;
}

std::string MultiCacheText(std::span<const MultiCacheEntrySpec> entries, int version, const std::string& lineEnd)
{
    std::string text = " ver " + std::to_string(version) + lineEnd;
    for (const MultiCacheEntrySpec& e : entries) {
        // A count of zero or more is written even when it disagrees with the component lines that
        // follow.
        const int64_t count = e.count < 0 ? static_cast<int64_t>(e.components.size()) : e.count;
        text += std::to_string(e.serial) + "\t" + std::to_string(e.revision) + "\t" + std::to_string(count) + "\t"
            + std::to_string(e.x) + "\t" + std::to_string(e.y) + "\t" + std::to_string(e.z) + "\t"
            + std::to_string(e.useCount) + lineEnd;
        for (const DesignComponent& c : e.components)
            text += std::to_string(c.graphic) + "\t" + std::to_string(c.hue) + "\t" + std::to_string(c.x) + "\t"
                + std::to_string(c.y) + "\t" + std::to_string(c.z) + lineEnd;
    }
    return text;
}

} // namespace datakit
