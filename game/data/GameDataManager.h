#pragma once
// Read-only data tables and the persistent key/value save files, all as strings. Save files live
// in memory for the whole run; once per frame the changed ones are handed to a writer thread,
// which encodes and writes them (the latest content of a file wins). The store belongs to the
// current engine: a new engine starts empty, as a new process would, and the old one's end writes
// what is still unwritten before it goes.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "game/data/GameData.h"

namespace engine { class Reflector; }

namespace quelt {

class GameDataManager : public engine::Behaviour {
public:
    static void Init();
    static void InitDatas(const std::vector<std::string>& fileNames);
    static void InitSerializeData(const std::vector<std::string>& fileNames);

    // The row `key` of table `fileName` (entry 0 is the key itself), or null with an error logged.
    static const std::vector<std::string>* GetData(const std::string& fileName, const std::string& key);

    static std::vector<std::string> GetSerializeDatas(const std::string& fileName, const std::string& key,
                                                      const std::vector<std::string>& defaultValue);
    static std::string GetSerializeData(const std::string& fileName, const std::string& key,
                                        const std::string& defaultValue, int keyIndex = 0);
    // What a whole number read from a save does when it lies outside its range.
    enum class OutOfRange { Clamp, UseFallback };
    // Entry 0 of `key` as a whole number in [lo, hi]. Absent: `fallback`. Not a whole number:
    // `fallback`. Outside the range: the nearest end, or `fallback`. A value that is not used as it
    // stands logs one warning, the first time that key holds that value.
    static int GetSerializeInt(const std::string& fileName, const std::string& key, int fallback, int lo, int hi,
                               OutOfRange outOfRange = OutOfRange::Clamp);
    static void SetSerializeDatas(const std::string& fileName, const std::string& key, std::vector<std::string> values);
    static void SetSerializeData(const std::string& fileName, const std::string& key, const std::string& value,
                                 int keyIndex = 0);
    static void RemoveSerializeData(const std::string& fileName, const std::string& key);

    // Hands every changed save file to the writer (the per-frame save) and reports the writes
    // that ended since: a "save_written" event each, and once per run of failures a log line and
    // a top message to the player that progress cannot be saved.
    static void SaveChanged();
    // SaveChanged, then blocks until everything handed over is on disk (or failed), and reports.
    // For whoever reads the save file itself right after a change. True when all writes succeeded.
    static bool FlushSaves();
    static bool IsLoaded(const std::string& fileName);

    // Where table texts come from: the gamedatas bundle in the game, anything in tests.
    using TableSource = std::function<std::optional<std::string>(const std::string& tableName)>;
    static void SetTableSource(TableSource source);
    // The text of table `tableName` ("GameData_" + name in the gamedatas bundle), or nullopt.
    static std::optional<std::string> LoadTableText(const std::string& tableName);

    void Update() override { SaveChanged(); }
    void Reflect(engine::Reflector&) {}

private:
    static void MarkDirty(const std::string& fileName);
};

}  // namespace quelt
