#pragma once
// A level built from its real template in content/templates, on a running game (bundles with the
// sounds these levels play, a temp save folder), under a 1080 x 1920 root canvas at scale 1. Fingers
// go in as raw touches through engine::Input, and the event system is fed from it every frame as
// the player does, so several fingers may be down at once and per-frame readers of the primary
// pointer see the same touches. Sprites resolve to blank pictures named like the SVG files under
// content/art, so a template naming a picture that does not exist fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/AppConst.h"
#include "game/core/GameComponents.h"
#include "game/levels/LevelBase.h"
#include "game/sound/SoundManager.h"
#include "game/ui/Window_Game.h"
#include "tests/unit/game_core/GameFixture.h"
#include "tests/unit/game_core/LevelTestSupport.h"

namespace quelt::testing {

class LevelAFixture : public GameFixture {
public:
    using GameFixture::Count;
    using GameFixture::Frames;
    static constexpr float kGrowIn = 1.4f;  // a level opened first grows in from 0.75 after 1 s

    void SetUp() override {
        GameFixture::SetUp();
        // The levels' templates go into prefabs, so that the game window can host them.
        std::map<std::string, std::string> templates;
        for (const char* name : {"Level4", "Level5", "Level6", "Level33", "Room"}) {
            std::ifstream in(fs::path(QUELT_SOURCE_DIR) / "content" / "templates" / (std::string(name) + ".json"));
            if (in.good()) templates[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}},
                     {"effect_doorOpen", "effect_selectorSwitch", "effect_thorn", "effect_saw", "effect_buttonDown",
                      "effect_shear", "effect_smallExplode", "effect_bigExplode", "effect_dragBoard"},
                     templates);
        m_Game = StartGame();
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        m_Pictures.InstallInto(m_Context);
        engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
        m_Canvas = canvasGo->AddComponent<engine::Canvas>();
        m_Canvas->SetScreenSize({1080, 1920});
        m_EventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::Input::Reset();
        m_InputHook = engine::Input::Attach(m_Engine);
        m_FeedHook = m_Engine.AddPhaseHook(engine::FramePhase::Input, [this] { Feed(); });
    }
    void TearDown() override {
        m_Engine.GetScene().DestroyAll();
        m_Engine.RemovePhaseHook(m_FeedHook);
        m_Engine.RemovePhaseHook(m_InputHook);
        engine::Input::Reset();
        m_Pictures.Clear();
        GameFixture::TearDown();
    }

    void Feed() {
        std::vector<engine::PointerSample> samples;
        for (const engine::PointerRecord& r : engine::Input::Pointers()) {
            if (r.canceled) continue;
            engine::PointerSample s;
            s.id = r.id;
            s.position = r.position;
            s.down = r.downThisFrame;
            s.up = r.upThisFrame;
            s.held = r.held;
            s.isTouch = r.isTouch;
            samples.push_back(s);
        }
        if (m_EventSystem) m_EventSystem->ProcessPointers(samples);
    }

    // Checks level `index`'s template against the art, then lets a game window open it from the
    // prefabs bundle as the game does, waits for it to grow in, and forgets the events so far.
    template <class L>
    L* Open(int index) {
        std::string name = "Level" + std::to_string(index);
        nlohmann::json doc = ReadLevelTemplate(name);
        auto problems = engine::Templates::Validate(doc, m_Context, name + ".json");
        for (auto& p : problems) ADD_FAILURE() << p;
        m_Window = engine::GameObject::Create("Window_Game", m_Canvas->GetTransform())->AddComponent<Window_Game>();
        m_Window->m_GameRoot = engine::GameObject::Create("GameRoot", m_Window->GetTransform())->GetRectTransform();
        m_Window->OpenLevel(index, name);
        L* level = dynamic_cast<L*>(m_Window->LevelNow());
        EXPECT_NE(level, nullptr);
        if (!level) return nullptr;
        Seconds(kGrowIn);
        m_Events.clear();
        return level;
    }

    // Fingers in world units (layout units, origin at the screen centre); each call is one frame.
    static engine::Vector2 Screen(engine::Vector2 world) { return world + engine::Vector2{540, 960}; }
    void Down(int finger, engine::Vector2 w) {
        engine::Input::Enqueue(engine::RawInputEvent::TouchDown(finger, Screen(w)));
        Frames(1);
    }
    void Move(int finger, engine::Vector2 w) {
        engine::Input::Enqueue(engine::RawInputEvent::TouchMove(finger, Screen(w)));
        Frames(1);
    }
    void Up(int finger, engine::Vector2 w) {
        engine::Input::Enqueue(engine::RawInputEvent::TouchUp(finger, Screen(w)));
        Frames(1);
    }
    // Press at `from` and move in `steps` equal steps to `to`, still holding.
    void Drag(int finger, engine::Vector2 from, engine::Vector2 to, int steps = 8) {
        Down(finger, from);
        for (int i = 1; i <= steps; ++i) Move(finger, from + (to - from) * (float(i) / float(steps)));
    }
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }

    static engine::Vector2 WorldOf(engine::Component* c) {
        engine::Vector3 p = c->GetTransform()->GetPosition();
        return {p.x, p.y};
    }
    static std::string Save(const std::string& key) {
        return GameDataManager::GetSerializeData(SerializeFile::GameGlobal, key, "");
    }
    bool Played(const std::string& clip) const {
        for (auto& [k, f] : m_Events)
            if (k == "sound" && f.value("clip", "") == clip) return true;
        return false;
    }
    static bool DoorOpen(LevelBase* l) {
        return l->m_DoorOpen && l->m_DoorOpen->ActiveSelf() && l->m_DoorClose && !l->m_DoorClose->ActiveSelf();
    }
    // The verdict the level reported and what it saved, checked together.
    void ExpectSolved(LevelBase* l, const std::string& levelMax) {
        EXPECT_EQ(Count("success"), 1);
        EXPECT_EQ(Count("failure"), 0);
        EXPECT_TRUE(DoorOpen(l));
        EXPECT_EQ(Save(AppConst::KeyLevelMax), levelMax);
        EXPECT_EQ(Save(l->m_LevelName + "Death"), "");
    }
    void ExpectDied(LevelBase* l, const std::string& deaths = "1") {
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_EQ(Count("success"), 0);
        EXPECT_FALSE(DoorOpen(l));
        EXPECT_EQ(Save(l->m_LevelName + "Death"), deaths);
        EXPECT_EQ(Save(AppConst::KeyLevelMax), "");
    }

    GameManager* m_Game = nullptr;
    engine::Canvas* m_Canvas = nullptr;
    engine::EventSystem* m_EventSystem = nullptr;
    engine::TemplateContext m_Context;
    BlankSprites m_Pictures;
    Window_Game* m_Window = nullptr;
    int m_InputHook = -1;
    int m_FeedHook = -1;
};

}  // namespace quelt::testing
