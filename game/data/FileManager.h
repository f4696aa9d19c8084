#pragma once
// Save files in the persistent-data folder, in their on-disk encoding (byte-order mark + Base64).
// Writes replace the file in one step, so a crash or a full disk never leaves half a save behind.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/data/GameData.h"

namespace quelt {

class FileManager {
public:
    // The decoded text; "" when there is no file. A file that cannot be decoded is moved aside
    // (see MoveAside) and reads as "".
    static std::string ReadFile(const std::string& fileName);
    static void DeleteFile(const std::string& fileName);
    // Renames an unreadable save to "<name>.unreadable-<timestamp>" so the player's progress is
    // kept for recovery instead of being overwritten by the next write. Returns the new name, or "".
    static std::string MoveAside(const std::string& fileName);
    // Removes the temporary files that writes of this save cut short by a kill left beside it
    // (logged when there were any). For start-up, before anything writes the file.
    static void RemoveStaleTemporaries(const std::string& fileName);
    static std::string PathOf(const std::string& fileName);
};

// Encodes and writes save files on a thread of its own, so the frame waits neither for the
// encoding nor for the disk. Each file keeps only its latest snapshot: one handed over while an
// older one still waits replaces it, so nothing piles up. Writes are as durable as
// FileSystem::WriteAtomic. Its thread never logs nor reaches the engine (it has none): outcomes
// are collected with TakeResults on the game thread. Destroying it writes what waits, then stops.
class SaveWriter {
public:
    using Entries = std::vector<std::pair<std::string, GameData>>;  // a save's keys and values, in order
    // How bytes reach the disk; FileSystem::WriteAtomic unless a test stands in for the disk.
    using WriteFn = std::function<bool(const std::string& path, std::span<const uint8_t> bytes, std::string& error)>;
    struct Result {
        std::string fileName;
        bool ok = false;
        std::string error;  // when not ok
    };

    explicit SaveWriter(WriteFn write = {});
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // Hands over the whole content of `fileName`, to be written to `path`. Cheap: no encoding here.
    void Submit(const std::string& fileName, std::string path, Entries entries);
    // Blocks until every snapshot handed over so far is written or has failed.
    void Flush();
    // The outcomes since the last call, in the order the writes ended.
    std::vector<Result> TakeResults();

private:
    struct Job {
        std::string path;
        Entries entries;
    };
    void Run();

    WriteFn m_Write;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;  // work arrived, or stop
    std::condition_variable m_Idle;  // a write ended
    std::map<std::string, Job> m_Pending;
    bool m_Busy = false;
    bool m_Stop = false;
    std::vector<Result> m_Results;
    std::thread m_Thread;  // last: starts once the rest is ready
};

}  // namespace quelt
