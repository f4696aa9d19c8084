/*
 * Checks the save store, its whole-number reads and its data tables against real files in a
 * temporary folder. A test loads a save, changes entries in memory and lets the writer thread put
 * them on disk, then either decodes the file itself or starts a new engine on the same folder to
 * see what a next run would read. A save has to be loaded with InitSerializeData before changes to
 * it count. Further tests cover damaged saves, processes killed while writing and leftovers of
 * interrupted writes. The last one drives the writer alone, with a write function that blocks on
 * demand.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/EventLog.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileSystem.h"
#include "game/data/FileManager.h"
#include "game/data/GameDataManager.h"
#include "game/data/SaveCodec.h"

using namespace quelt;
namespace fs = std::filesystem;

namespace {

// Both the name the store knows the save by and its file name in m_Dir. The literals below that
// begin with "GameGlobal." spell it out again and must change along with it.
constexpr const char* kFile = "GameGlobal";

// Gives each test a folder of its own, named after process and test so that parallel runs do not
// meet, and an engine that Restart can replace to play the next run of the program.
class GameDataManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("quelt-store-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
        m_Writes = 0;
        Restart();
        // Many tests provoke warnings on purpose, and these would fill the test output.
        engine::Log::SetEcho(false);
    }
    void TearDown() override {
        // The engine goes before the folder, because its end still writes unsaved changes there.
        m_Engine.reset();
        engine::Log::SetEcho(true);
        fs::remove_all(m_Dir);
    }
    // A program start on the test's folder: a new engine, so an empty store.
    void Restart() {
        // Ending the old engine also finishes its saves, so the new one finds them on disk. A
        // plain assignment would build the new engine while the old one still existed.
        m_Engine.reset();  // first: engines are current in the order they were made
        engine::EngineSettings settings;
        settings.persistentDataPath = m_Dir.string();
        m_Engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>(), settings);
        // The one table is LevelInfo, with rows "0" and "1". For any other name the source answers
        // that there is none.
        GameDataManager::SetTableSource([](const std::string& name) -> std::optional<std::string> {
            if (name == "LevelInfo") return R"({"Datas":[{"Data":["0","Level0"]},{"Data":["1","Level1"]}]})";
            return std::nullopt;
        });
        engine::EventLog::AddListener([this](const std::string& kind, const nlohmann::json&) {
            if (kind == "save_written") ++m_Writes;
        });
    }
    // What is on disk once the writer is through, read back without the store.
    std::optional<GameDataMap> OnDisk() const {
        // Flushing also writes changes that no frame has saved yet, so this call can itself cause
        // a write. A missing file, one that does not decode and one that does not parse all give
        // nullopt; a test that must tell these apart checks for the file first.
        GameDataManager::FlushSaves();
        auto bytes = engine::FileSystem::ReadText((m_Dir / kFile).string());
        if (!bytes) return std::nullopt;
        auto json = DecodeSaveFile(*bytes);
        return json ? ParseSaveJson(*json) : std::nullopt;
    }
    std::unique_ptr<engine::Engine> m_Engine;
    fs::path m_Dir;
    int m_Writes = 0;
};

TEST_F(GameDataManagerTest, FreshStartHasDefaultsAndCreatesTheFileAtTheFirstChange) {
    GameDataManager::InitSerializeData({kFile});
    EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "LevelMax", "0"), "0");
    // A default is handed back without being stored, which is why the flush that follows finds
    // nothing to write.
    EXPECT_EQ(GameDataManager::GetSerializeDatas(kFile, "Shake", {"True"}), std::vector<std::string>{"True"});
    GameDataManager::FlushSaves();
    EXPECT_FALSE(fs::exists(m_Dir / kFile));
    GameDataManager::SetSerializeData(kFile, "LevelMax", "1");
    GameDataManager::FlushSaves();
    auto disk = OnDisk();
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->Find("LevelMax")->Data, std::vector<std::string>{"1"});
}

TEST_F(GameDataManagerTest, PositionsBeyondTheArray) {
    GameDataManager::InitSerializeData({kFile});
    // Writing position 2 of a key that does not exist creates it and fills positions 0 and 1 with
    // empty text.
    GameDataManager::SetSerializeData(kFile, "Multi", "c", 2);
    EXPECT_EQ(GameDataManager::GetSerializeDatas(kFile, "Multi", {}), (std::vector<std::string>{"", "", "c"}));
    // Position 3 lies just past the last entry, so the caller's default comes back.
    EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "Multi", "dflt", 3), "dflt");
    GameDataManager::SetSerializeData(kFile, "Multi", "a", 0);
    GameDataManager::FlushSaves();
    EXPECT_EQ(OnDisk()->Find("Multi")->Data, (std::vector<std::string>{"a", "", "c"}));
}

TEST_F(GameDataManagerTest, TenChangesInAFrameGiveOneWriteAndRemovingAnAbsentKeyStillWrites) {
    GameDataManager::InitSerializeData({kFile});
    // The values "0" to "9" are all set before any save, so a single write covers them.
    for (int i = 0; i < 10; ++i) GameDataManager::SetSerializeData(kFile, "PassCount", std::to_string(i));
    GameDataManager::FlushSaves();
    EXPECT_EQ(m_Writes, 1);
    GameDataManager::FlushSaves();
    EXPECT_EQ(m_Writes, 1) << "a clean file is not written again";
    // Removal marks the file as changed without regard to whether the key was there.
    GameDataManager::RemoveSerializeData(kFile, "NeverThere");
    GameDataManager::FlushSaves();
    EXPECT_EQ(m_Writes, 2);
}

TEST_F(GameDataManagerTest, ChangesToAFileNeverLoadedAreIgnored) {
    // "Other" was not passed to InitSerializeData, so the change is dropped: nothing is written,
    // and the read below gets its default.
    GameDataManager::SetSerializeData("Other", "k", "v");
    GameDataManager::FlushSaves();
    EXPECT_EQ(m_Writes, 0);
    EXPECT_EQ(GameDataManager::GetSerializeData("Other", "k", "d"), "d");
}

TEST_F(GameDataManagerTest, WrittenFileReadsBackEqualAfterARestart) {
    GameDataManager::InitSerializeData({kFile});
    GameDataManager::SetSerializeData(kFile, "Level3Death", "4");
    GameDataManager::SetSerializeDatas(kFile, "Pair", {"x", "y"});
    GameDataManager::SetSerializeData(kFile, "Language", "5");
    // This hands the save to the writer without waiting for it. Restart then ends the engine,
    // which completes the write before the file is loaded again.
    GameDataManager::SaveChanged();
    Restart();
    GameDataManager::InitSerializeData({kFile});
    EXPECT_EQ(GameDataManager::GetSerializeDatas(kFile, "Pair", {}), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "Level3Death", "0"), "4");
    EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "Language", "0"), "5");
}

TEST_F(GameDataManagerTest, UnreadableSavesAreKeptAsideAndTheStoreStartsEmpty) {
    // The two cases fail at different steps: the first cannot be decoded, while the second decodes
    // to a list where the store expects keys and values.
    struct Case { const char* what; std::string bytes; } cases[] = {
        {"not base64", "\xEF\xBB\xBF!!!not a save"},
        {"base64 of something else", "\xEF\xBB\xBF" + std::string("WzEsMiwzXQ==")},  // [1,2,3]
    };
    for (auto& c : cases) {
        // The restart comes before the folder is emptied, because the old engine may still write
        // the change made in the previous case.
        Restart();
        for (auto& e : fs::directory_iterator(m_Dir)) fs::remove(e.path());
        std::ofstream(m_Dir / kFile, std::ios::binary) << c.bytes;
        GameDataManager::InitSerializeData({kFile});
        EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "LevelMax", "0"), "0") << c.what;
        int aside = 0;
        // Starts-with test: rfind with position 0 can match nowhere but at the front of the name.
        for (auto& e : fs::directory_iterator(m_Dir))
            if (e.path().filename().string().rfind("GameGlobal.unreadable-", 0) == 0) {
                ++aside;
                std::ifstream in(e.path(), std::ios::binary);
                std::string kept((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(kept, c.bytes) << c.what << ": the player's file is kept byte for byte";
            }
        EXPECT_EQ(aside, 1) << c.what;
        // After setting the bad file aside, the store must still accept changes and write a good
        // save under the usual name.
        GameDataManager::SetSerializeData(kFile, "LevelMax", "2");
        GameDataManager::FlushSaves();
        EXPECT_EQ(OnDisk()->Find("LevelMax")->Data[0], "2") << c.what;
    }
}

// A save with some entries of the wrong shape: those are named in one warning, the rest is kept and
// written back, and the file as it was is kept aside byte for byte.
TEST_F(GameDataManagerTest, EntriesThatCannotBeReadAreDroppedAndTheRestKept) {
    using Kept = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // Describes one damaged save by the entries that must survive and the names the warning must
    // give for the others. A key that is not text is named by its value, such as "1", and a value
    // without a key by its index, such as "#1".
    struct Case {
        const char* what;
        const char* json;
        // A null inside a list becomes empty text and does not cost the entry: ["2",null] is kept
        // as {"2", ""}. A number, a boolean or a nested list drops the whole entry.
        Kept kept;
        std::vector<std::string> dropped;
    } cases[] = {
        {"a number where text belongs", R"({"keys":["LevelMax","Language","Level0Death"],"values":[{"Data":["3"]},{"Data":[5]},{"Data":["2",null]}]})",
         {{"LevelMax", {"3"}}, {"Level0Death", {"2", ""}}}, {"Language"}},
        {"Data not a list", R"({"keys":["Shake","LevelMax"],"values":[{"Data":"False"},{"Data":["4"]}]})", {{"LevelMax", {"4"}}}, {"Shake"}},
        {"a value not an object", R"({"keys":["a","b"],"values":[7,{"Data":["x"]}]})", {{"b", {"x"}}}, {"a"}},
        {"a list inside the list", R"({"keys":["a","b"],"values":[{"Data":["x"]},{"Data":[["y"]]}]})", {{"a", {"x"}}}, {"b"}},
        {"a key that is not text", R"({"keys":[1,"a"],"values":[{"Data":["x"]},{"Data":["y"]}]})", {{"a", {"y"}}}, {"1"}},
        {"keys without values", R"({"keys":["a","b","c"],"values":[{"Data":["1"]},{"Data":[null]}]})", {{"a", {"1"}}, {"b", {""}}}, {"c"}},
        {"a value without a key", R"({"keys":["a"],"values":[{"Data":["1"]},{"Data":["2"]}]})", {{"a", {"1"}}}, {"#1"}},
        {"nothing readable", R"({"keys":["a"],"values":[{"Data":[true]}]})", {}, {"a"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        for (auto& e : fs::directory_iterator(m_Dir)) fs::remove(e.path());
        // Encoding the text properly leaves the shape of the JSON as the one thing wrong with the
        // file.
        std::string bytes = EncodeSaveFile(c.json);
        std::ofstream(m_Dir / kFile, std::ios::binary) << bytes;
        std::vector<std::string> warnings;
        int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType t) {
            // Errors are gathered along with warnings, so the check for exactly one message also
            // rules out an additional error.
            if (t != engine::LogType::Log) warnings.push_back(m);
        });
        GameDataManager::InitSerializeData({kFile});
        engine::Log::RemoveListener(id);

        GameDataMap expected;
        for (auto& [k, v] : c.kept) expected.GetOrAdd(k).Data = v;
        for (auto& [k, v] : c.kept) EXPECT_EQ(GameDataManager::GetSerializeDatas(kFile, k, {"absent"}), v) << k;
        for (auto& k : c.dropped) EXPECT_EQ(GameDataManager::GetSerializeData(kFile, k, "absent"), "absent") << k;
        ASSERT_EQ(warnings.size(), 1u);
        // The quotes are part of the search, so a short key such as a is not found in some other
        // word of the message.
        for (auto& k : c.dropped) EXPECT_NE(warnings[0].find("\"" + k + "\""), std::string::npos) << warnings[0];
        std::vector<fs::path> aside;
        for (auto& e : fs::directory_iterator(m_Dir))
            if (e.path().filename().string().rfind("GameGlobal.unreadable-", 0) == 0) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        std::ifstream in(aside[0], std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), bytes);
        // The warning must tell the player's file by its new name, so that it can be found.
        EXPECT_NE(warnings[0].find(aside[0].filename().string()), std::string::npos) << warnings[0];

        // What was kept is on disk after the next frame's save, and reads back without a warning.
        GameDataManager::SaveChanged();
        // The test has changed nothing since loading, so it is the dropping of entries that makes
        // the store write the file again. With nothing readable the result is an empty map, which
        // is still a valid save.
        ASSERT_TRUE(OnDisk());
        EXPECT_EQ(*OnDisk(), expected);
        Restart();
        warnings.clear();
        // Unlike the listener above, this one takes messages of every type, so even a plain log
        // line during the second load fails the test.
        id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType) { warnings.push_back(m); });
        GameDataManager::InitSerializeData({kFile});
        engine::Log::RemoveListener(id);
        // gtest evaluates the streamed part only when the check fails, so warnings[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(warnings.empty()) << warnings[0];
    }
}

TEST_F(GameDataManagerTest, WholeNumbersInTheirRangeWithOneWarningPerValue) {
    using OutOfRange = GameDataManager::OutOfRange;
    // One saved text and what it reads as under both ways of treating a value out of range. "62"
    // gives 61 when clamped and 5 with the fallback. Numbers too large for an int still clamp to
    // the side of their sign, so "-2147483649" gives 0. Text that is no whole number gives 5
    // either way; spaces around a number and a leading plus are accepted.
    struct Case {
        const char* saved;  // null: absent
        int clamped;        // in 0..61, fallback 5
        int fallen;         // the same with out-of-range values taking the fallback
        bool warns;
    } cases[] = {
        {nullptr, 5, 5, false}, {"7", 7, 7, false}, {" +7 ", 7, 7, false}, {"0", 0, 0, false}, {"61", 61, 61, false},
        {"-1", 0, 5, true}, {"62", 61, 5, true}, {"2147483647", 61, 5, true}, {"2147483648", 61, 5, true},
        {"-2147483649", 0, 5, true}, {"99999999999999999999999", 61, 5, true}, {"-99999999999999999999999", 0, 5, true},
        {"abc", 5, 5, true}, {"", 5, 5, true}, {"1.5", 5, 5, true}, {"0x10", 5, 5, true}, {"- 3", 5, 5, true},
        {"12a", 5, 5, true},
    };
    GameDataManager::InitSerializeData({kFile});
    std::vector<std::string> warnings;
    int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Warning) warnings.push_back(m);
    });
    for (auto& c : cases) {
        SCOPED_TRACE(c.saved ? std::string("\"") + c.saved + "\"" : "absent");
        // All cases reuse one key, so an absent value has to be made by removing what the previous
        // case left.
        if (c.saved) GameDataManager::SetSerializeData(kFile, "LevelMax", c.saved);
        else GameDataManager::RemoveSerializeData(kFile, "LevelMax");
        warnings.clear();
        // Three rounds of two reads make six reads of the same value, of which the first alone may
        // warn. That first read clamps, which is why the warning below is expected to give the
        // clamped number and not the fallback.
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_EQ(GameDataManager::GetSerializeInt(kFile, "LevelMax", 5, 0, 61), c.clamped);
            EXPECT_EQ(GameDataManager::GetSerializeInt(kFile, "LevelMax", 5, 0, 61, OutOfRange::UseFallback), c.fallen);
        }
        ASSERT_EQ(warnings.size(), c.warns ? 1u : 0u) << "one warning for the value however often it is read";
        if (c.warns) {
            // c.saved is not null here, since the absent case expects no warning.
            EXPECT_NE(warnings[0].find(std::string("\"LevelMax\" = \"") + c.saved + "\""), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find("read as " + std::to_string(c.clamped)), std::string::npos) << warnings[0];
        }
    }
    // Another key with the same value is another warning; so is the next run.
    GameDataManager::SetSerializeData(kFile, "LevelMax", "abc");
    // "abc" under LevelMax was already reported in the loop above, so its read stays silent now
    // and the single warning belongs to Level0Death.
    GameDataManager::SetSerializeData(kFile, "Level0Death", "abc");
    warnings.clear();
    GameDataManager::GetSerializeInt(kFile, "LevelMax", 0, 0, 61);
    GameDataManager::GetSerializeInt(kFile, "Level0Death", 0, 0, 61);
    EXPECT_EQ(warnings.size(), 1u);
    // Puts "abc" on disk, so that the next run meets the same bad value again.
    GameDataManager::SaveChanged();
    Restart();
    GameDataManager::InitSerializeData({kFile});
    GameDataManager::GetSerializeInt(kFile, "LevelMax", 0, 0, 61);
    // The listener stays attached across the restart and the list was not cleared: one warning
    // from before, and one because the new run has no memory of what was reported.
    EXPECT_EQ(warnings.size(), 2u);
    engine::Log::RemoveListener(id);
}

TEST_F(GameDataManagerTest, DataTableRowsAndMissingRows) {
    // Tables are loaded separately from saves, through the source that Restart installed.
    GameDataManager::InitDatas({"LevelInfo"});
    const auto* row = GameDataManager::GetData("LevelInfo", "1");
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[1], "Level1");
    std::string error;
    // Keeps the last message of whatever type, which is enough for the one lookup that follows.
    int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType) { error = m; });
    EXPECT_EQ(GameDataManager::GetData("LevelInfo", "99"), nullptr);
    engine::Log::RemoveListener(id);
    // The message names the table and the id that was not found in it.
    EXPECT_EQ(error, "文件 : LevelInfo 中没有 99");
}

// A process killed at any moment of a write leaves the old save or the new one, never a broken file.
TEST_F(GameDataManagerTest, AKillDuringWritesNeverLeavesAnUndecodableFile) {
    // A fixed seed repeats the same delays in every run, although the exact point at which a kill
    // lands still depends on scheduling.
    std::mt19937 rng(1234);
    for (int round = 0; round < 25; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child starts from the folder as the earlier rounds left it, so it also reads
            // back the save that survived the last kill.
            Restart();
            GameDataManager::InitSerializeData({kFile});
            // The loop has no exit on purpose. The child must not reach the rest of the test or
            // TearDown, which would remove the folder the parent still uses.
            for (int i = 0;; ++i) {
                // Growing values so that every write differs in size.
                GameDataManager::SetSerializeData(kFile, "Key" + std::to_string(i % 300), std::string(size_t(i % 97), 'x'));
                // Saving after each change, without waiting for the writer, keeps writes going for
                // as long as the child lives.
                GameDataManager::SaveChanged();
            }
        }
        ::usleep(useconds_t(std::uniform_int_distribution<int>(200, 20000)(rng)));
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure it is gone, and can no longer touch the folder, before
        // the files are examined.
        int status = 0;
        ::waitpid(child, &status, 0);
        // An early kill may come before the first save is complete, so a missing file is allowed.
        // The parent has not loaded this save, so the flush inside OnDisk does not write it.
        if (fs::exists(m_Dir / kFile)) {
            EXPECT_TRUE(OnDisk().has_value()) << "round " << round;
        }
        // A child that found a broken save at its start would have set it aside, so such a file
        // here reveals damage from an earlier round.
        for (auto& e : fs::directory_iterator(m_Dir))
            EXPECT_EQ(e.path().filename().string().find("unreadable"), std::string::npos) << "round " << round;
    }
    // What the kills left half-written goes at the next start; the save stays.
    bool hadSave = fs::exists(m_Dir / kFile);
    // The parent now plays the next start, whose loading of the save clears the leftovers.
    Restart();
    GameDataManager::InitSerializeData({kFile});
    for (auto& e : fs::directory_iterator(m_Dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path().filename();
    // Compared with the state before the restart, since even 25 rounds do not guarantee that a
    // save was completed.
    EXPECT_EQ(fs::exists(m_Dir / kFile), hadSave);
}

// Start-up removes the temporary files of interrupted writes of the save, and nothing else.
TEST_F(GameDataManagerTest, StartUpRemovesStaleTemporaryFilesOfTheSaveOnly) {
    GameDataManager::InitSerializeData({kFile});
    GameDataManager::SetSerializeData(kFile, "LevelMax", "7");
    GameDataManager::FlushSaves();
    // Each entry says whether it is a folder and whether start-up must remove it. The names that
    // stay differ from a removable one in a single respect, such as length, a character that is
    // not a letter or digit, a suffix or the file they belong to.
    struct Entry { const char* name; bool folder; bool removed; } entries[] = {
        {"GameGlobal.tmp-Ab12Cd", false, true},
        {"GameGlobal.tmp-ZZZZZZ", false, true},
        {"GameGlobal.unreadable-20261224-101010", false, false},
        {"GameGlobal.tmp-abc", false, false},        // not the six characters mkstemp makes
        {"GameGlobal.tmp-abcdefg", false, false},
        {"GameGlobal.tmp-ab_cde", false, false},
        {"GameGlobal.tmp-Ab12Cd.bak", false, false},
        {"Other.tmp-ABCDEF", false, false},          // not the store's file
        {"xGameGlobal.tmp-ABCDEF", false, false},
        {"GameGlobal.tmp-QWERTY", true, false},      // a folder is never a temporary file
    };
    for (auto& e : entries) {
        // The folder is left empty, so a plain fs::remove would succeed on it; it survives only if
        // the clean-up looks at what kind of entry it is.
        if (e.folder) fs::create_directories(m_Dir / e.name);
        else std::ofstream(m_Dir / e.name, std::ios::binary) << "half a save";
    }
    Restart();
    GameDataManager::InitSerializeData({kFile});
    for (auto& e : entries) EXPECT_EQ(fs::exists(m_Dir / e.name), !e.removed) << e.name;
    EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "LevelMax", "0"), "7") << "the save itself is kept";
    EXPECT_TRUE(OnDisk().has_value());
}

// The engine's end writes what is still in flight and what changed after the last frame's save.
TEST_F(GameDataManagerTest, NothingIsLostWhenTheEngineEnds) {
    // With 2000 keys of 100 characters the save is large enough that its write may well be under
    // way when the engine ends. The second case leaves all its changes unsaved, so the end itself
    // has to write them.
    struct Case { const char* what; bool saveBeforeTheEnd; int keys; } cases[] = {
        {"handed to the writer, maybe not written yet", true, 2000},
        {"changed after the last save of a frame", false, 10},
    };
    for (auto& c : cases) {
        for (auto& e : fs::directory_iterator(m_Dir)) fs::remove_all(e.path());
        Restart();
        GameDataManager::InitSerializeData({kFile});
        for (int i = 0; i < c.keys; ++i) GameDataManager::SetSerializeData(kFile, "Key" + std::to_string(i), std::string(100, 'v'));
        // Set last, so finding it after the restart shows that the newest change was not left out.
        GameDataManager::SetSerializeData(kFile, "LevelMax", "9");
        if (c.saveBeforeTheEnd) GameDataManager::SaveChanged();
        Restart();
        GameDataManager::InitSerializeData({kFile});
        EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "LevelMax", "0"), "9") << c.what;
        // Key1999 in the first case and Key9 in the second: the last of the bulk keys stands for
        // the rest.
        EXPECT_EQ(GameDataManager::GetSerializeData(kFile, "Key" + std::to_string(c.keys - 1), ""), std::string(100, 'v'))
            << c.what;
    }
}

// While one write is on its way, newer snapshots of the same file replace each other: the writer
// ends with the latest and never works through a backlog.
TEST(SaveWriter, KeepsOnlyTheLatestSnapshotOfAFile) {
    // Guards the two flags and the list, which the writer's thread and the test share.
    std::mutex mutex;
    std::condition_variable changed;
    bool inFirstWrite = false, release = false;
    std::vector<std::string> written;  // PassCount of each write, in order
    // Takes the place of the real file write and runs on the writer's thread. It notes which
    // snapshot arrived, reports that it is inside and then blocks until the test lets go. As
    // release stays true afterwards, a later write passes straight through.
    SaveWriter writer([&](const std::string&, std::span<const uint8_t> bytes, std::string&) {
        auto json = DecodeSaveFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        auto map = json ? ParseSaveJson(*json) : std::nullopt;
        std::unique_lock lock(mutex);
        // Bytes that do not decode, or lack the key, are noted as "?", which fails the comparison
        // at the end without reading through a null pointer.
        written.push_back(map && map->Find("PassCount") ? map->Find("PassCount")->Data[0] : "?");
        inFirstWrite = true;
        changed.notify_all();
        // Waiting gives up the mutex, which lets the test see inFirstWrite and submit more while
        // this write is held.
        changed.wait(lock, [&] { return release; });
        return true;
    });
    auto snapshot = [](int n) { return SaveWriter::Entries{{"PassCount", GameData{{std::to_string(n)}}}}; };
    // The write function ignores its path, so any text will do.
    writer.Submit(kFile, "unused", snapshot(0));
    {
        std::unique_lock lock(mutex);
        // Without this wait, snapshot 1 could replace snapshot 0 before the writer had picked it
        // up, and "0" would be missing from the list.
        changed.wait(lock, [&] { return inFirstWrite; });
    }
    // The writer is stuck in its first write, so each of these takes the place of the one still
    // pending, and 100 is what remains.
    for (int i = 1; i <= 100; ++i) writer.Submit(kFile, "unused", snapshot(i));
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so the change cannot slip in between the writer's look at the flag
        // and its going to sleep, where the wake-up would be missed.
        release = true;
    }
    changed.notify_all();
    // Returns once both writes are through, so the list can be read below without the lock.
    writer.Flush();
    EXPECT_EQ(written, (std::vector<std::string>{"0", "100"}));
    auto results = writer.TakeResults();
    // Results are counted per write and not per submission: 101 snapshots went in and two were
    // written.
    ASSERT_EQ(results.size(), 2u);
    for (auto& r : results) EXPECT_TRUE(r.ok && r.fileName == kFile);
    // Taking the results also empties them, so each outcome is reported once.
    EXPECT_TRUE(writer.TakeResults().empty());
}

}  // namespace
