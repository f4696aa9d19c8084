#pragma once
// Small fixtures shared by the tween tests: an engine on a manual clock, a log recorder, and fake
// UI components that have only what the colour, fill and text shortcuts need.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace tweentest {

struct EngineTest : testing::Test {
    engine::Engine engine{std::make_unique<engine::ManualClock>()};
    engine::TweenManager& Tweens() { return engine.GetTweens(); }
    // One tween step of `dt` on both clocks, outside the frame loop (no delta clamping).
    void Step(float dt) { engine.GetTweens().Update(dt, dt); }
    void Steps(int n, float dt) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
};

// Records log lines and keeps them off stderr while alive.
class LogRecorder {
public:
    LogRecorder() {
        engine::Log::SetEcho(false);
        m_Id = engine::Log::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t != engine::LogType::Log) m_Lines.push_back(m);
        });
    }
    ~LogRecorder() {
        engine::Log::RemoveListener(m_Id);
        engine::Log::SetEcho(true);
    }
    const std::vector<std::string>& Lines() const { return m_Lines; }
    bool Contains(const std::string& part) const {
        for (auto& l : m_Lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    int m_Id = 0;
    std::vector<std::string> m_Lines;
};

class FakeImage : public engine::Component {
public:
    engine::Color GetColor() const { return m_Color; }
    void SetColor(engine::Color c) {
        m_Color = c;
        ++sets;
    }
    float GetFillAmount() const { return m_Fill; }
    void SetFillAmount(float f) { m_Fill = f; }
    int sets = 0;

private:
    engine::Color m_Color{1, 1, 1, 1};
    float m_Fill = 1;
};

class FakeLabel : public engine::Component {
public:
    const std::string& GetText() const { return m_Text; }
    void SetText(std::string s) {
        m_Text = std::move(s);
        history.push_back(m_Text);
    }
    std::vector<std::string> history;

private:
    std::string m_Text;
};

}  // namespace tweentest
