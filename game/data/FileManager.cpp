/*
 * Reads, deletes and sets aside save files by name, and writes them on a worker thread. ReadFile
 * decodes the whole file and moves one that fails to decode out of the way before returning empty
 * text. For writing, Submit leaves a snapshot in a map shared under one mutex, and Run takes a job
 * out, encodes and writes it unlocked, then files a result under the lock again. Flush waits for
 * that cycle to run dry, and TakeResults empties the list of outcomes.
 */
#include "game/data/FileManager.h"

#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "game/data/SaveCodec.h"

namespace quelt {

using engine::FileSystem;
using engine::Log;
using engine::Str;

std::string FileManager::PathOf(const std::string& fileName) {
    return FileSystem::Join(engine::Application::PersistentDataPath(), fileName);
}

std::string FileManager::ReadFile(const std::string& fileName) {
    std::string path = PathOf(fileName);
    if (!FileSystem::Exists(path)) return "";
    auto bytes = FileSystem::ReadText(path);
    if (!bytes) {
        Log::Error(Str("FileManager: could not read \"", path, "\""));
        return "";
    }
    auto text = DecodeSaveFile(*bytes);
    if (!text) {
        Log::Error(Str("FileManager: \"", path, "\" is not a readable save; kept as \"", MoveAside(fileName), "\""));
        return "";
    }
    return *text;
}

void FileManager::DeleteFile(const std::string& fileName) {
    std::string path = PathOf(fileName);
    if (FileSystem::Exists(path) && !FileSystem::Remove(path)) Log::Error(Str("FileManager: could not delete \"", path, "\""));
}

std::string FileManager::MoveAside(const std::string& fileName) {
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::gmtime(&now));
    std::string aside = fileName + ".unreadable-" + stamp;
    // Two files set aside within the same second would share a stamp, so a counter starting at 2
    // is added until the name is free; rename could otherwise replace the earlier copy.
    for (int n = 2; FileSystem::Exists(PathOf(aside)); ++n) aside = fileName + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (std::rename(PathOf(fileName).c_str(), PathOf(aside).c_str()) != 0) {
        Log::Error(Str("FileManager: could not move \"", PathOf(fileName), "\" aside"));
        return "";
    }
    return aside;
}

void FileManager::RemoveStaleTemporaries(const std::string& fileName) {
    if (int n = FileSystem::RemoveStaleTemporaries(PathOf(fileName)))
        Log::Info(Str("FileManager: removed ", n, " temporary file(s) that interrupted writes of \"", fileName, "\" left"));
}

// Calling an empty std::function throws, so an empty argument is swapped for the atomic write
// before the thread can use it.
SaveWriter::SaveWriter(WriteFn write)
    : m_Write(write ? std::move(write)
                    : WriteFn([](const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
                          return FileSystem::WriteAtomic(path, bytes, error);
                      })),
      m_Thread([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
    {
        // The flag is set under the mutex so that Run cannot test it, miss the notification and
        // then sleep forever, which would hang the join.
        std::lock_guard lock(m_Mutex);
        m_Stop = true;
    }
    m_Wake.notify_all();
    m_Thread.join();  // Run leaves only once nothing waits
}

void SaveWriter::Submit(const std::string& fileName, std::string path, Entries entries) {
    {
        std::lock_guard lock(m_Mutex);
        // A job already being written has left the map, so a newer snapshot of that file gets its
        // own entry and is written afterwards.
        Job& job = m_Pending[fileName];  // replaces an older snapshot not yet taken
        job.path = std::move(path);
        job.entries = std::move(entries);
    }
    m_Wake.notify_one();
}

void SaveWriter::Flush() {
    std::unique_lock lock(m_Mutex);
    // An empty map is not enough: Run takes a job out before writing it, and m_Busy covers that
    // gap.
    m_Idle.wait(lock, [this] { return m_Pending.empty() && !m_Busy; });
}

std::vector<SaveWriter::Result> SaveWriter::TakeResults() {
    std::lock_guard lock(m_Mutex);
    return std::exchange(m_Results, {});
}

void SaveWriter::Run() {
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Pending.empty(); });
        if (m_Pending.empty()) return;  // stopping, and everything is written
        // Extracting the node moves the key and job out without copying and frees the name for a
        // newer snapshot.
        auto node = m_Pending.extract(m_Pending.begin());
        m_Busy = true;
        // The node now belongs to this thread alone, so Submit need not wait for encoding or disk.
        lock.unlock();
        GameDataMap map;
        for (auto& [key, value] : node.mapped().entries) map.GetOrAdd(key).Data = std::move(value.Data);
        std::string bytes = EncodeSaveFile(SaveJson(map));
        Result result;
        result.fileName = node.key();
        result.ok = m_Write(node.mapped().path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                            result.error);
        lock.lock();
        // Stored before m_Busy is cleared, so a caller returning from Flush finds the outcome in
        // TakeResults.
        m_Results.push_back(std::move(result));
        m_Busy = false;
        m_Idle.notify_all();
    }
}

}  // namespace quelt
