#pragma once
// Helpers shared by the platform tests: a scratch folder, environment variables restored on
// exit, and a log recorder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace testsupport {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelt-platform-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_Path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_Path, ec);
    }
    const std::string& Path() const { return m_Path; }
    std::string operator/(const std::string& name) const { return m_Path + "/" + name; }

private:
    std::string m_Path;
};

// Sets (or with nullopt, unsets) a variable and puts the old value back when it goes.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_Name(name) {
        if (const char* old = getenv(name)) m_Old = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_Old) setenv(m_Name.c_str(), m_Old->c_str(), 1);
        else unsetenv(m_Name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

// Records log lines and keeps stderr quiet while it lives (for errors provoked on purpose).
class LogRecorder {
public:
    LogRecorder() {
        engine::Log::SetEcho(false);
        m_Id = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            m_Lines.push_back({t, m});
        });
    }
    ~LogRecorder() {
        engine::Log::RemoveListener(m_Id);
        engine::Log::SetEcho(true);
    }
    bool Has(engine::LogType type, const std::string& fragment) const {
        for (auto& [t, m] : m_Lines)
            if (t == type && m.find(fragment) != std::string::npos) return true;
        return false;
    }
    size_t Count() const { return m_Lines.size(); }

private:
    int m_Id = 0;
    std::vector<std::pair<engine::LogType, std::string>> m_Lines;
};

}  // namespace testsupport
