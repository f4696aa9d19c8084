#pragma once
// A level built from its real template in content/templates, on a running game (bundles with the
// sounds the levels play, a temp save folder), under a 1080 x 1920 root canvas at scale 1, driven
// by pointer samples through the event system. Sprites resolve to blank pictures named like the
// SVG files under content/art, so a template naming a picture that does not exist fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/sound/SoundManager.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/AppConst.h"
#include "game/GameComponents.h"
#include "game/levels/LevelBase.h"
#include "tests/unit/game_core/GameFixture.h"
#include "tests/unit/game_core/LevelTestSupport.h"

namespace quelt::testing {

class LevelFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}},
                     {"effect_flash", "effect_flashHit", "effect_doorLock", "effect_doorOpen", "effect_guillotineHit", "effect_fire",
                      "effect_selectorSwitch", "effect_cooling", "effect_burning", "effect_gear", "effect_frisbee"});
        m_Game = StartGame();
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        m_Pictures.InstallInto(m_Context);
        engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
        m_Canvas = canvasGo->AddComponent<engine::Canvas>();
        m_Canvas->SetScreenSize({1080, 1920});
        m_EventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
    }
    void TearDown() override {
        m_Engine.GetScene().DestroyAll();
        m_Pictures.Clear();
        GameFixture::TearDown();
    }

    // Builds level `index` from its template and opens it; the events of start-up are forgotten.
    template <class L>
    L* Open(int index) {
        std::string name = "Level" + std::to_string(index);
        nlohmann::json doc = ReadLevelTemplate(name);
        auto problems = engine::Templates::Validate(doc, m_Context, name + ".json");
        for (auto& p : problems) ADD_FAILURE() << p;
        engine::GameObject* root = engine::Templates::Instantiate(doc, m_Canvas->GetTransform(), m_Context, name);
        if (!root) return nullptr;
        L* level = root->GetComponent<L>();
        EXPECT_NE(level, nullptr);
        if (!level) return nullptr;
        m_Events.clear();
        level->Init(index, nullptr);
        return level;
    }

    // Pointer input in world units (layout units, origin at the screen centre).
    static engine::Vector2 Screen(engine::Vector2 world) { return ReferenceScreen(world); }
    void Pointer(engine::Vector2 world, bool down, bool held, bool up) {
        SendFinger(*m_EventSystem, m_Engine, world, down, held, up);
    }
    void Press(engine::Vector2 w) { Pointer(w, true, true, false); }
    void MoveTo(engine::Vector2 w) { Pointer(w, false, true, false); }
    void Release(engine::Vector2 w) { Pointer(w, false, false, true); }
    void Tap(engine::Vector2 w) {
        Press(w);
        Release(w);
    }
    // Press at `from`, move in `steps` equal steps to `to`, keep holding.
    void DragTo(engine::Vector2 from, engine::Vector2 to, int steps) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / float(steps)));
    }
    void Seconds(float s) {
        int n = int(s * 60 + 0.5f);
        Frames(n);
    }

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
    int PlayCount(const std::string& clip) const {
        int n = 0;
        for (auto& [k, f] : m_Events) n += k == "sound" && f.value("clip", "") == clip;
        return n;
    }
    // The clip on the looping source, "" when it is silent.
    std::string Loop() const {
        SoundManager* s = SoundManager::Instance();
        if (!s || !s->m_ASEffectLoop || !s->m_ASEffectLoop->IsPlaying() || !s->m_ASEffectLoop->GetClip()) return "";
        return s->m_ASEffectLoop->GetClip()->GetName();
    }
    static bool DoorOpen(LevelBase* l) {
        return l->m_DoorOpen && l->m_DoorOpen->ActiveSelf() && l->m_DoorClose && !l->m_DoorClose->ActiveSelf();
    }

    GameManager* m_Game = nullptr;
    engine::Canvas* m_Canvas = nullptr;
    engine::EventSystem* m_EventSystem = nullptr;
    engine::TemplateContext m_Context;
    BlankSprites m_Pictures;
};

}  // namespace quelt::testing
