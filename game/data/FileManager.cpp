#include "game/data/FileManager.h"

#include <cstdio>
#include <ctime>

#include "engine/core/EventLog.h"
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

bool FileManager::WriteFile(const std::string& fileName, const std::string& txt) {
    std::string path = PathOf(fileName);
    if (!FileSystem::WriteAtomic(path, EncodeSaveFile(txt))) {
        Log::Error(Str("FileManager: could not write \"", path, "\""));
        return false;
    }
    engine::EventLog::Emit("save_written", {{"file", fileName}});
    return true;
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
    for (int n = 2; FileSystem::Exists(PathOf(aside)); ++n) aside = fileName + ".unreadable-" + stamp + "-" + std::to_string(n);
    if (std::rename(PathOf(fileName).c_str(), PathOf(aside).c_str()) != 0) {
        Log::Error(Str("FileManager: could not move \"", PathOf(fileName), "\" aside"));
        return "";
    }
    return aside;
}

}  // namespace quelt
