#pragma once
// The store's value type and its ordered map. A save file keeps its keys in the order they were
// first added, which is the order they are written in.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelt {

// One row of a data table (Data[0] is its key) or one stored value array of a save file.
struct GameData {
    std::vector<std::string> Data;
    bool operator==(const GameData&) const = default;
};

class GameDataMap {
public:
    GameData* Find(const std::string& key);
    const GameData* Find(const std::string& key) const;
    // Adds the key at the end when absent; returns its value either way.
    GameData& GetOrAdd(const std::string& key);
    bool Remove(const std::string& key);
    size_t Size() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    const std::vector<std::pair<std::string, GameData>>& Entries() const { return m_Entries; }
    bool operator==(const GameDataMap& o) const { return m_Entries == o.m_Entries; }

private:
    std::vector<std::pair<std::string, GameData>> m_Entries;
    std::unordered_map<std::string, size_t> m_Index;
};

}  // namespace quelt
