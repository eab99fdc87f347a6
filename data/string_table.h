#pragma once
// Language string tables: IFF files <table>.<code> holding texts looked up by index, by key or by time.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/wide_string.h"

class CStringTable {
public:
    bool Load(std::string_view tableName, std::string_view code, std::string_view infoName, bool exact);
    // Parses a table file already in memory; false when it is not a string table at all.
    bool LoadFromBytes(const uint8_t* data, size_t size);

    // The string for id (by index, or through the TKEY keys when the table has them); null when there is none.
    const CWideString* GetString(int32_t id) const;
    int32_t GetCount() const { return m_count; }
    // The first string whose time range holds value, with its index; null and -1 when none does.
    const CWideString* FindByTime(int32_t value, int32_t& index) const;

    bool IsLoaded() const { return m_loaded; }
    const std::string& GetFileName() const { return m_fileName; }
    const std::string& GetInfoCode() const { return m_infoCode; }
    const std::string& GetInfoName() const { return m_infoName; }

    struct KeyEntry {
        int32_t index;
        std::vector<int32_t> keys;
    };
    struct Position {
        int32_t x, y;
    };

private:
    struct TimeRange {
        int32_t start, end;
    };

    bool m_loaded = false;
    std::string m_fileName;
    std::string m_infoCode;
    std::string m_infoName;
    int32_t m_charSize = 0;
    int32_t m_count = 0;
    std::vector<std::unique_ptr<CWideString>> m_strings;
    bool m_hasTime = false;
    std::vector<TimeRange> m_times;
    bool m_hasKeys = false;
    std::vector<KeyEntry> m_keys;
    // Kept with the table for the windows that style their texts; nothing reads them yet.
    std::vector<int32_t> m_colours;
    std::vector<int32_t> m_fonts;
    std::vector<Position> m_positions;
};

// A loaded table matching the names and code (or, unless exact, the current then the default code); else null.
CStringTable* FindStringTable(std::string_view tableName, std::string_view code, std::string_view infoName, bool exact);
// Finds or loads a table; null when it cannot be loaded (or a fatal report when fatalOnFailure is set).
CStringTable* LoadStringTable(std::string_view tableName, std::string_view code, std::string_view infoName, bool reload,
    bool fatalOnFailure, bool exact);
// Frees every loaded table (language teardown).
void DestroyStringTables();
