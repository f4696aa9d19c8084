#include "game/data/GameDataManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "game/core/AppConst.h"
#include "game/core/GameManager.h"
#include "game/data/FileManager.h"
#include "game/data/SaveCodec.h"
#include "game/ui/UIRoot.h"

namespace quelt {

using engine::Log;
using engine::Str;

namespace {
// Per engine: a new engine (a restarted program) starts with nothing in memory.
struct Store {
    std::unordered_map<std::string, std::unordered_map<std::string, GameData>> m_Datas;
    std::unordered_map<std::string, GameDataMap> m_SerialzeDatas;
    std::vector<std::string> m_Saveable;  // a stack; each name at most once
    std::set<std::string> m_Warned;       // file, key and value of every bad number already reported
    GameDataManager::TableSource source;

    // The write side. The file's path is kept from the game thread: the writer thread and the
    // store's own end must not ask the engine for it.
    std::unordered_map<std::string, std::string> m_Paths;
    std::unique_ptr<SaveWriter> m_Writer;  // made at the first save: a store that never saves has no thread
    std::set<std::string> m_Failing;       // files whose last write failed
    bool m_TellPlayer = false;             // a failure the player has not been shown yet

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    // The engine's end: what changed and what failed is written (once more) and waited for, and a
    // failure not reported before is logged, so quitting never drops progress silently. Works on
    // this object alone: the engine's other states may be gone already.
    ~Store() {
        for (const std::string& name : m_Failing)
            if (std::find(m_Saveable.begin(), m_Saveable.end(), name) == m_Saveable.end()) m_Saveable.push_back(name);
        if (m_Saveable.empty() && !m_Writer) return;
        HandOver();
        m_Writer->Flush();
        for (const SaveWriter::Result& r : m_Writer->TakeResults())
            if (!r.ok && !m_Failing.count(r.fileName))
                Log::Error(Str("save \"", r.fileName, "\" could not be written at exit, its latest changes are lost: ", r.error));
    }

    void HandOver() {
        while (!m_Saveable.empty()) {
            std::string name = std::move(m_Saveable.back());
            m_Saveable.pop_back();
            auto f = m_SerialzeDatas.find(name);
            auto p = m_Paths.find(name);
            if (f == m_SerialzeDatas.end() || p == m_Paths.end()) continue;
            if (!m_Writer) m_Writer = std::make_unique<SaveWriter>();
            m_Writer->Submit(name, p->second, f->second.Entries());  // a copy; the encoding is the writer's
        }
    }
};
Store& S() { return engine::CurrentState<Store>(); }

// The save's numbers as ToInt reads them (blanks around, an optional sign, decimal digits), but
// wider, so that a number too large for an int is told apart from text that is no number.
std::optional<long long> ParseWhole(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    bool negative = !s.empty() && s.front() == '-';
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (p != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) v = std::numeric_limits<long long>::max();
    else if (ec != std::errc()) return std::nullopt;
    return negative ? -v : v;
}

std::string JoinQuoted(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

// The writes that ended: events, and the news of a failure told once until saving works again.
void ReportWrites(Store& s) {
    if (s.m_Writer)
        for (SaveWriter::Result& r : s.m_Writer->TakeResults()) {
            if (r.ok) {
                s.m_Failing.erase(r.fileName);
                engine::EventLog::Emit("save_written", {{"file", r.fileName}});
                continue;
            }
            if (!s.m_Failing.insert(r.fileName).second) continue;  // already said
            Log::Error(Str("save \"", r.fileName, "\" cannot be written, progress is kept in memory only: ", r.error));
            s.m_TellPlayer = true;
        }
    if (s.m_Failing.empty()) s.m_TellPlayer = false;  // saving works again: nothing to tell
    // Before the screen root is up the news waits for it.
    if (s.m_TellPlayer && GameManager::Instance() && UIRoot::Instance()) {
        s.m_TellPlayer = false;
        UIRoot::Instance()->ShowTop(LanguageID::TxtCannotSave);
    }
}
}  // namespace

void GameDataManager::SetTableSource(TableSource source) { S().source = std::move(source); }

std::optional<std::string> GameDataManager::LoadTableText(const std::string& tableName) {
    return S().source ? S().source(tableName) : std::nullopt;
}

void GameDataManager::Init() {
    if (GameManager* gm = GameManager::Instance()) gm->GetGameObject()->AddComponent<GameDataManager>();
    // The language table is read by the localisation itself.
    for (size_t i = 1; i < std::size(DataFile::kAll); ++i) InitDatas({DataFile::kAll[i]});
    for (const char* name : SerializeFile::kAll) InitSerializeData({name});
}

void GameDataManager::InitDatas(const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames) {
        if (S().m_Datas.count(name)) continue;
        std::optional<std::string> text = LoadTableText(name);
        auto rows = text ? ParseDataTable(*text) : std::nullopt;
        if (!rows) Log::Error(Str("data table \"", name, "\" is missing or not a table"));
        auto& table = S().m_Datas[name];
        if (rows)
            for (auto& row : *rows)
                if (!row.Data.empty()) table[row.Data[0]] = std::move(row);
    }
}

void GameDataManager::InitSerializeData(const std::vector<std::string>& fileNames) {
    for (const std::string& name : fileNames) {
        if (S().m_SerialzeDatas.count(name)) continue;
        FileManager::RemoveStaleTemporaries(name);  // nothing writes it before it is loaded
        std::string text = FileManager::ReadFile(name);
        std::optional<SaveRead> read;
        bool recovered = false;
        if (!text.empty()) {
            read = ReadSaveJson(text);
            if (!read) {
                Log::Error(Str("save \"", name, "\" does not hold a save; kept as \"", FileManager::MoveAside(name),
                               "\" and started empty"));
            } else if (!read->Complete()) {
                // The well-formed entries are kept; the file as it was stays for whoever wants the rest.
                std::vector<std::string> lost = read->malformed;
                lost.insert(lost.end(), read->unpaired.begin(), read->unpaired.end());
                Log::Warning(Str("save \"", name, "\": dropped what could not be read (", JoinQuoted(lost), "), kept ",
                                 read->map.Size(), " entries; the file as it was is kept as \"",
                                 FileManager::MoveAside(name), "\""));
                recovered = true;
            }
        }
        S().m_SerialzeDatas[name] = read ? std::move(read->map) : GameDataMap{};
        // The file was moved aside: write what was kept back, or the next start would lose it too.
        if (recovered) MarkDirty(name);
    }
}

bool GameDataManager::IsLoaded(const std::string& fileName) { return S().m_SerialzeDatas.count(fileName) > 0; }

const std::vector<std::string>* GameDataManager::GetData(const std::string& fileName, const std::string& key) {
    auto t = S().m_Datas.find(fileName);
    if (t != S().m_Datas.end()) {
        auto r = t->second.find(key);
        if (r != t->second.end()) return &r->second.Data;
    }
    Log::Error("文件 : " + fileName + " 中没有 " + key);
    return nullptr;
}

std::vector<std::string> GameDataManager::GetSerializeDatas(const std::string& fileName, const std::string& key,
                                                            const std::vector<std::string>& defaultValue) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end()) return defaultValue;
    const GameData* d = f->second.Find(key);
    return d ? d->Data : defaultValue;
}

std::string GameDataManager::GetSerializeData(const std::string& fileName, const std::string& key,
                                              const std::string& defaultValue, int keyIndex) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end() || keyIndex < 0) return defaultValue;
    const GameData* d = f->second.Find(key);
    if (!d || size_t(keyIndex) >= d->Data.size()) return defaultValue;
    return d->Data[size_t(keyIndex)];
}

int GameDataManager::GetSerializeInt(const std::string& fileName, const std::string& key, int fallback, int lo,
                                     int hi, OutOfRange outOfRange) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end()) return fallback;
    const GameData* d = f->second.Find(key);
    if (!d || d->Data.empty()) return fallback;
    const std::string& text = d->Data[0];
    std::optional<long long> v = ParseWhole(text);
    if (v && *v >= lo && *v <= hi) return int(*v);
    int result = fallback;
    if (v && outOfRange == OutOfRange::Clamp) result = *v < lo ? lo : hi;
    if (S().m_Warned.insert(fileName + '\0' + key + '\0' + text).second) {
        std::string why = v ? Str("is outside ", lo, "..", hi) : std::string("is not a whole number");
        Log::Warning(Str("save \"", fileName, "\": \"", key, "\" = \"", text, "\" ", why, "; read as ", result));
    }
    return result;
}

void GameDataManager::SetSerializeDatas(const std::string& fileName, const std::string& key,
                                        std::vector<std::string> values) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end()) return;
    f->second.GetOrAdd(key).Data = std::move(values);
    MarkDirty(fileName);
}

void GameDataManager::SetSerializeData(const std::string& fileName, const std::string& key, const std::string& value,
                                       int keyIndex) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end()) return;
    if (keyIndex < 0) {
        Log::Error(Str("save \"", fileName, "\": negative position ", keyIndex, " for \"", key, "\""));
        return;
    }
    auto& data = f->second.GetOrAdd(key).Data;
    if (data.size() < size_t(keyIndex) + 1) data.resize(size_t(keyIndex) + 1);
    data[size_t(keyIndex)] = value;
    MarkDirty(fileName);
}

void GameDataManager::RemoveSerializeData(const std::string& fileName, const std::string& key) {
    auto f = S().m_SerialzeDatas.find(fileName);
    if (f == S().m_SerialzeDatas.end()) return;
    f->second.Remove(key);
    MarkDirty(fileName);
}

void GameDataManager::MarkDirty(const std::string& fileName) {
    Store& s = S();
    auto& stack = s.m_Saveable;
    if (std::find(stack.begin(), stack.end(), fileName) != stack.end()) return;
    stack.push_back(fileName);
    if (!s.m_Paths.count(fileName)) s.m_Paths.emplace(fileName, FileManager::PathOf(fileName));
}

void GameDataManager::SaveChanged() {
    Store& s = S();
    for (const std::string& name : s.m_Saveable) s.m_Paths[name] = FileManager::PathOf(name);  // the folder may move
    s.HandOver();
    ReportWrites(s);
}

bool GameDataManager::FlushSaves() {
    Store& s = S();
    SaveChanged();
    if (s.m_Writer) s.m_Writer->Flush();
    ReportWrites(s);
    return s.m_Failing.empty();
}

}  // namespace quelt
