/*
 * Keeps entries in a vector in insertion order, with a hash index from key to position. Pointers
 * and references handed out last only until a key is added or removed.
 */
#include "game/data/GameData.h"

namespace quelt {

GameData* GameDataMap::Find(const std::string& key) {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
}

const GameData* GameDataMap::Find(const std::string& key) const {
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Entries[it->second].second;
}

GameData& GameDataMap::GetOrAdd(const std::string& key) {
    if (GameData* d = Find(key)) return *d;
    m_Index[key] = m_Entries.size();
    m_Entries.emplace_back(key, GameData{});
    return m_Entries.back().second;
}

bool GameDataMap::Remove(const std::string& key) {
    auto it = m_Index.find(key);
    if (it == m_Index.end()) return false;
    size_t at = it->second;
    m_Index.erase(it);
    m_Entries.erase(m_Entries.begin() + long(at));
    // Later entries have moved down one place: removing position 1 of 0, 1, 2 turns index 2 into
    // 1.
    for (auto& [k, i] : m_Index)
        if (i > at) --i;
    return true;
}

}  // namespace quelt
