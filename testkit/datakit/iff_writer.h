#pragma once
// Writes IFF files (nested FORMs and CHUNKs, big-endian tags and sizes, odd chunks padded) for the data kit.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace datakit {

class IffWriter {
public:
    // Opens a FORM of the given 4-character type; close it with EndForm.
    IffWriter& BeginForm(std::string_view type);
    IffWriter& EndForm();
    // Opens a CHUNK; its data is what is put until EndChunk, which adds the pad byte after odd sizes.
    IffWriter& BeginChunk(std::string_view tag);
    IffWriter& EndChunk();
    // A whole chunk at once.
    IffWriter& Chunk(std::string_view tag, const std::vector<uint8_t>& data);

    // Chunk data: little-endian integers (as string tables and language files store them) and texts.
    IffWriter& PutInt32(int32_t value);
    IffWriter& PutInt32BigEndian(int32_t value);
    IffWriter& PutText(std::string_view text); // with its NUL
    IffWriter& PutWideText(std::u16string_view text); // UTF-16LE with a 0 unit
    IffWriter& PutBytes(const std::vector<uint8_t>& bytes);

    // The file; every open FORM and CHUNK must have been closed.
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    bool WriteTo(const std::string& path) const;

private:
    struct Open {
        size_t header;
        bool chunk;
    };
    void PutTag(std::string_view tag);
    void PatchSize(size_t header);

    std::vector<uint8_t> m_bytes;
    std::vector<Open> m_open;
};

// A langcode.iff naming the given three-letter codes (each with charset 1 and region "r").
std::vector<uint8_t> LanguageCodesFile(std::initializer_list<std::string_view> codes);

// Writes bytes to a file, creating its folder; false on failure.
bool WriteBytesToFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace datakit
