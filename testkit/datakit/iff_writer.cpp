/*
 * Builds nested IFF data in one growing byte buffer. Begin calls write a header with size 0 and
 * push its position on a stack; the matching End call fills in the size once the content is known.
 * Blocks must therefore be closed innermost first, and all of them before the bytes are used. Most
 * calls return the writer, so a file can be written as a chain.
 */
#include "testkit/datakit/iff_writer.h"

#include <cassert>
#include <filesystem>
#include <fstream>

namespace datakit {

// Writes exactly four bytes: a shorter tag is padded with spaces, a longer one cut.
void IffWriter::PutTag(std::string_view tag)
{
    for (size_t i = 0; i < 4; ++i)
        m_bytes.push_back(i < tag.size() ? uint8_t(tag[i]) : uint8_t(' '));
}

void IffWriter::PatchSize(size_t header)
{
    // `header` is the index of the tag's first byte, which stays valid when the buffer grows. The
    // 8 bytes of tag and size are not counted.
    uint32_t size = uint32_t(m_bytes.size() - header - 8);
    m_bytes[header + 4] = uint8_t(size >> 24);
    m_bytes[header + 5] = uint8_t(size >> 16);
    m_bytes[header + 6] = uint8_t(size >> 8);
    m_bytes[header + 7] = uint8_t(size);
}

IffWriter& IffWriter::BeginForm(std::string_view type)
{
    m_open.push_back({ m_bytes.size(), false });
    PutTag("FORM");
    PutInt32BigEndian(0);
    // The type follows the size field and so counts as content: a form with nothing in it has size
    // 4.
    PutTag(type);
    return *this;
}

IffWriter& IffWriter::EndForm()
{
    assert(!m_open.empty() && !m_open.back().chunk);
    PatchSize(m_open.back().header);
    m_open.pop_back();
    return *this;
}

IffWriter& IffWriter::BeginChunk(std::string_view tag)
{
    m_open.push_back({ m_bytes.size(), true });
    PutTag(tag);
    PutInt32BigEndian(0);
    return *this;
}

IffWriter& IffWriter::EndChunk()
{
    assert(!m_open.empty() && m_open.back().chunk);
    size_t header = m_open.back().header;
    // The size is set before padding, so it leaves out the pad byte, while the enclosing form
    // counts it. Five content bytes give size 5 but take up six.
    PatchSize(header);
    m_open.pop_back();
    if ((m_bytes.size() - header - 8) & 1)
        m_bytes.push_back(0);
    return *this;
}

IffWriter& IffWriter::Chunk(std::string_view tag, const std::vector<uint8_t>& data)
{
    return BeginChunk(tag).PutBytes(data).EndChunk();
}

IffWriter& IffWriter::PutInt32(int32_t value)
{
    // Lowest byte first, unlike the block sizes; 1 becomes 01 00 00 00.
    uint32_t v = uint32_t(value);
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

IffWriter& IffWriter::PutInt32BigEndian(int32_t value)
{
    uint32_t v = uint32_t(value);
    for (int i = 3; i >= 0; --i)
        m_bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
}

IffWriter& IffWriter::PutText(std::string_view text)
{
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
    return *this;
}

IffWriter& IffWriter::PutWideText(std::u16string_view text)
{
    // UTF-16 units, low byte first, closed by a two-byte zero.
    for (char16_t c : text) {
        m_bytes.push_back(uint8_t(c));
        m_bytes.push_back(uint8_t(c >> 8));
    }
    m_bytes.push_back(0);
    m_bytes.push_back(0);
    return *this;
}

IffWriter& IffWriter::PutBytes(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

bool IffWriter::WriteTo(const std::string& path) const { return WriteBytesToFile(path, m_bytes); }

bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An error in making the folders is not reported by itself; the file then fails to open and
    // the result is false.
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// Each code gets its own CODE chunk in the innermost form. For "enu" its content is 4 + 4 + 4 + 2
// = 14 bytes, and a file with just that code is 58 bytes long.
std::vector<uint8_t> LanguageCodesFile(std::initializer_list<std::string_view> codes)
{
    IffWriter w;
    w.BeginForm("DATA").BeginForm("LANG").BeginForm("WIN3");
    for (std::string_view c : codes)
        w.BeginChunk("CODE").PutText(c).PutInt32(1).PutText(c).PutText("r").EndChunk();
    w.EndForm().EndForm().EndForm();
    return w.Bytes();
}

} // namespace datakit
