#pragma once
// Builds an asset bundle file (layout in BundleFormat.h). The content builder adds every entry,
// then writes the file once; entries keep the order they were added in.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace engine {

class BundleWriter {
public:
    // False with an error line when the name is empty, too long, not UTF-8 or already used.
    bool Add(std::string name, AssetType type, std::span<const uint8_t> bytes);
    bool Add(std::string name, AssetType type, std::string_view bytes);

    size_t Count() const { return m_Entries.size(); }
    bool Contains(std::string_view name) const;

    // The whole file image.
    std::vector<uint8_t> Build() const;
    // Writes a temporary file beside `path`, then renames it over `path`, so that an interrupted
    // build leaves either the old file or the new one, never half of one. Creates missing folders.
    // False with an error line on failure (the temporary file is removed).
    bool WriteFile(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::string name;
        AssetType type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> m_Entries;
    std::unordered_set<std::string> m_Names;
};

}  // namespace engine
