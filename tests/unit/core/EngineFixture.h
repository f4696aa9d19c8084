#pragma once
// A test engine on a manual clock, and a log capture that turns stray warnings and errors into
// failures: a test that provokes one on purpose takes it with Take().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace enginetest {

class LogCapture {
public:
    struct Line {
        engine::LogType type;
        std::string message;
    };

    LogCapture() {
        engine::Log::SetEcho(false);
        m_Id = engine::Log::AddListener(
            [this](const std::string& m, const std::string&, engine::LogType t) { m_Lines.push_back({t, m}); });
    }
    ~LogCapture() {
        engine::Log::RemoveListener(m_Id);
        engine::Log::SetEcho(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Removes and counts the lines of `type` containing `part`.
    int Take(engine::LogType type, const std::string& part = {}) {
        int n = 0;
        std::erase_if(m_Lines, [&](const Line& l) {
            bool hit = l.type == type && l.message.find(part) != std::string::npos;
            n += hit;
            return hit;
        });
        return n;
    }
    // Lines that are not plain info.
    std::vector<Line> Problems() const {
        std::vector<Line> out;
        for (auto& l : m_Lines)
            if (l.type != engine::LogType::Log) out.push_back(l);
        return out;
    }
    void ExpectClean() const {
        for (auto& l : Problems()) ADD_FAILURE() << "unexpected " << engine::LogTypeName(l.type) << ": " << l.message;
    }

private:
    int m_Id = 0;
    std::vector<Line> m_Lines;
};

class EngineTest : public ::testing::Test {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    EngineTest() : m_Clock(new engine::ManualClock()), engine(std::unique_ptr<engine::Clock>(m_Clock)) {}
    void TearDown() override { log.ExpectClean(); }

    void Frame(float dt = kFrame) { engine.StepFrame(dt); }
    void Frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) engine.StepFrame(dt);
    }
    engine::ManualClock& Clock() { return *m_Clock; }

    LogCapture log;  // first: it hears the engine's teardown too
    engine::ManualClock* m_Clock;
    engine::Engine engine;
};

}  // namespace enginetest
