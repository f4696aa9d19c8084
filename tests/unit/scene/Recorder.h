#pragma once
// A behaviour that writes its life-cycle calls to a shared journal as "name:Hook", with optional
// actions to run inside any hook.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../core/EngineFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace enginetest {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
public:
    Recorder(Journal* journal, std::string name) : m_Journal(journal), m_Tag(std::move(name)) {}

    // Runs `fn` inside `hook` ("Awake", "Update", ...) after writing the entry.
    std::map<std::string, std::function<void(Recorder&)>> on;

    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    const std::string& Tag() const { return m_Tag; }

private:
    void Note(const char* hook) {
        if (m_Journal) m_Journal->push_back(m_Tag + ":" + hook);
        if (auto it = on.find(hook); it != on.end()) {
            auto fn = it->second;  // the action may replace itself
            fn(*this);
        }
    }
    Journal* m_Journal;
    std::string m_Tag;
};

class SceneTest : public EngineTest {
protected:
    // The scene goes first, while the journal its hooks write to is still here.
    void TearDown() override {
        engine.GetScene().DestroyAll();
        EngineTest::TearDown();
    }

    engine::Scene& scene() { return engine.GetScene(); }
    // The journal's entries since the last call.
    Journal Take() {
        Journal out = std::move(journal);
        journal.clear();
        return out;
    }
    Recorder* Add(engine::GameObject* go, std::string name) { return go->AddComponent<Recorder>(&journal, std::move(name)); }

    Journal journal;
};

}  // namespace enginetest
