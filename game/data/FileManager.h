#pragma once
// Save files in the persistent-data folder, in their on-disk encoding (byte-order mark + Base64).
// Writes replace the file in one step, so a crash or a full disk never leaves half a save behind.
#include <string>

namespace quelt {

class FileManager {
public:
    static bool WriteFile(const std::string& fileName, const std::string& txt);
    // The decoded text; "" when there is no file. A file that cannot be decoded is moved aside
    // (see MoveAside) and reads as "".
    static std::string ReadFile(const std::string& fileName);
    static void DeleteFile(const std::string& fileName);
    // Renames an unreadable save to "<name>.unreadable-<timestamp>" so the player's progress is
    // kept for recovery instead of being overwritten by the next write. Returns the new name, or "".
    static std::string MoveAside(const std::string& fileName);
    static std::string PathOf(const std::string& fileName);
};

}  // namespace quelt
