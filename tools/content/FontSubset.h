#pragma once
// The font the browser build ships: the system's CJK collection cut down to the characters the
// game's content uses (every string in every JSON file under content/, plus printable ASCII), one
// face of it, through fonttools' pyftsubset. The full collection is 18.6 MB; the subset is a few
// hundred kilobytes. Cached by the character set, the source font and the face.
#include <cstdint>
#include <filesystem>
#include <string>

namespace content {

struct FontSubsetOptions {
    std::filesystem::path contentDir;
    std::filesystem::path out;       // the .otf to write
    std::filesystem::path cacheDir;  // subsets by key, so a rebuild with the same texts is a copy
    std::filesystem::path source = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    int face = 2;  // the collection's face: 0 JP, 1 KR, 2 SC, 3 TC
    std::string pyftsubset = "pyftsubset";
};

struct FontSubsetResult {
    bool ok = false;
    std::string error;
    size_t characters = 0;
    uint64_t bytes = 0;
    bool fromCache = false;
};

// Every character of every string (keys too) in the JSON files under `contentDir`, with printable
// ASCII, sorted and once each, as UTF-8. A file that does not parse is named in `error`.
std::string ContentCharacters(const std::filesystem::path& contentDir, std::string& error);

FontSubsetResult BuildFontSubset(const FontSubsetOptions& options);

}  // namespace content
