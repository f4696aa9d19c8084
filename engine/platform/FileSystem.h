#pragma once
// Whole-file reads and crash-safe writes for saves and settings. Paths are UTF-8 strings.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FileSystem {
public:
    // Nullopt when the file cannot be read; a missing file is an ordinary answer and is not
    // logged, any other failure (a folder, no permission) is.
    static std::optional<std::string> ReadText(const std::string& path);
    static std::optional<std::vector<uint8_t>> ReadBytes(const std::string& path);

    // Replaces the file in one step: the data goes to a temporary file in the same folder, is
    // flushed to disk, renamed over the target, and the folder is flushed. Readers see the old
    // content or the new one, never a mix or a truncated file. False (and a log line) on failure,
    // with the old file untouched and the temporary file removed.
    static bool WriteAtomic(const std::string& path, std::span<const uint8_t> data);
    static bool WriteAtomic(const std::string& path, std::string_view text);
    // The same without logging: a failure is described in `error` (for a writer on its own thread
    // that reports once, on the game thread, instead of on every attempt).
    static bool WriteAtomic(const std::string& path, std::span<const uint8_t> data, std::string& error);

    // Removes what writes of `path` cut short by a crash left beside it: regular files named
    // "<name>.tmp-" and six letters or digits, the temporary names WriteAtomic makes. Nothing else
    // is touched (not `path`, not other names, not folders). Call it only while nothing writes
    // `path`. Returns how many were removed; a file that cannot be removed is logged.
    static int RemoveStaleTemporaries(const std::string& path);

    static bool Exists(const std::string& path);
    static bool IsDirectory(const std::string& path);
    // Creates the folder and any missing parents; true when it exists afterwards.
    static bool MakeDirectories(const std::string& path);
    // Removes a file (not a folder); true when it is gone afterwards.
    static bool Remove(const std::string& path);

    // "a" + "b" -> "a/b", without doubling separators; an empty side gives the other one.
    static std::string Join(std::string_view a, std::string_view b);
    static std::string ParentFolder(std::string_view path);  // "" for a bare name
};

}  // namespace engine
