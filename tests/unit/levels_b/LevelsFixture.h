#pragma once
// A level of 49 to 54 opened from its real template in content/templates by the game window, on a
// running game (bundles with a small picture for every SVG under content/art, the sounds these
// levels play, a temp save folder), under a 1080 x 1920 root canvas at scale 1, driven by pointer
// samples through the event system. A template naming a picture that does not exist fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tweens.h"
#include "game/ui/Window_Game.h"
#include "engine/input/Input.h"
#include "engine/templates/EngineComponents.h"
#include "engine/templates/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/core/AppConst.h"
#include "game/core/GameComponents.h"
#include "game/levels/LevelBase.h"
#include "tests/unit/game_core/GameFixture.h"
#include "tests/unit/game_core/LevelTestSupport.h"

namespace quelt::testing {

class LevelsFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        m_Art = ArtStems();
        WriteLevelBundles();
        m_Game = StartGame();
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        // Only for checking the templates: every named picture must exist.
        m_Context.assetExists = [this](std::type_index type, const std::string& name) {
            if (type == std::type_index(typeid(engine::Texture2D)))
                return name.size() > 4 && m_Art.count(name.substr(0, name.size() - 4)) > 0;
            return m_Art.count(name) > 0;
        };
        m_Context.findTemplate = FindContentTemplate;
        engine::GameObject* canvasGo = engine::GameObject::Create("Canvas");
        m_Canvas = canvasGo->AddComponent<engine::Canvas>();
        m_Canvas->SetScreenSize({1080, 1920});
        canvasGo->AddComponent<engine::CanvasScaler>()->SetReferenceResolution({1080, 1920});
        m_EventSystem = engine::GameObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        // The game window hosts the level as in the game, so that a success unlocks the next one.
        engine::GameObject* windowGo = engine::GameObject::Create("Window_Game");
        windowGo->GetTransform()->SetParent(m_Canvas->GetTransform(), false);
        windowGo->GetRectTransform()->SetAnchorMin({0, 0});
        windowGo->GetRectTransform()->SetAnchorMax({1, 1});
        windowGo->GetRectTransform()->SetSizeDelta({0, 0});
        m_Window = windowGo->AddComponent<Window_Game>();
        m_Window->m_GameRoot = windowGo->GetRectTransform();
    }
    void TearDown() override {
        engine::Input::SetAccelerationOverride(std::nullopt);
        GameFixture::TearDown();
    }

    // The bundles of a game holding these levels: each picture as a small texture "<stem>_tex"
    // and a sprite "<stem>" (the rust a readable, opaque 150 x 150 one), the level templates, the
    // sounds the levels play.
    void WriteLevelBundles() {
        fs::path dir = m_Root / "streaming" / "AssetBundles" / "Linux";
        fs::create_directories(dir);
        engine::BundleWriter gamedatas, textures, prefabs, sounds, others, manifest;
        nlohmann::json info = {{"Datas", nlohmann::json::array()}};
        for (int n = 49; n <= 54; ++n) info["Datas"].push_back({{"Data", {std::to_string(n), "Level" + std::to_string(n)}}});
        gamedatas.Add("GameData_LevelInfo", engine::AssetType::TextAsset, info.dump());
        gamedatas.Add("GameData_Language", engine::AssetType::TextAsset, std::string(kLanguage));
        auto png = [this](int size) {
            std::vector<engine::Color32> px(size_t(size * size), engine::Color32{120, 60, 20, 255});
            std::string path = (m_Root / "pixels.png").string();
            EXPECT_TRUE(engine::WriteImageFile(path, px.data(), size, size));
            std::ifstream in(path, std::ios::binary);
            return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
        };
        std::vector<uint8_t> small = png(4), rust = png(150);
        for (auto& stem : m_Art) {
            bool big = stem == "l51_rust";
            std::vector<uint8_t> bytes = big ? rust : small;
            engine::Rect rect = big ? engine::Rect{0, 0, 150, 150} : engine::Rect{0, 0, 4, 4};
            if (!m_PictureDir.empty()) {
                // Real pictures, rendered from the SVG files beforehand, for looking at the levels.
                std::ifstream in(m_PictureDir + "/" + stem + ".png", std::ios::binary);
                std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
                if (auto t = engine::Texture2D::FromPng(file, stem)) {
                    bytes = std::move(file);
                    rect = {0, 0, float(t->Width()), float(t->Height())};
                }
            }
            textures.Add(stem + "_tex", engine::AssetType::Texture, std::span<const uint8_t>(bytes));
            engine::Sprite::Description d;
            d.texture = stem + "_tex";
            d.rect = rect;
            textures.Add(stem, engine::AssetType::Sprite, engine::Sprite::DescriptionToJson(d));
        }
        for (int n = 49; n <= 54; ++n) {
            std::string name = "Level" + std::to_string(n);
            prefabs.Add(name, engine::AssetType::Template, ReadLevelTemplate(name).dump());
        }
        prefabs.Add("Room", engine::AssetType::Template, ReadLevelTemplate("Room").dump());
        auto tone = content::RenderRecipe("layer sine\n dur 0.2\n freq 440\n");
        auto wav = content::EncodeWav(tone.samples, tone.rate);
        for (const char* s : {"effect_click", "effect_doorOpen", "effect_flyOver", "effect_stone", "effect_crash",
                              "effect_doorknob", "effect_doorknobdown", "effect_doordown", "effect_chaos", "effect_roller",
                              "effect_clickkey"})
            sounds.Add(s, engine::AssetType::AudioClip, std::span<const uint8_t>(wav));
        manifest.Add("AssetBundleManifest", engine::AssetType::Manifest,
                     std::string(R"({"bundles":["gamedatas","textures","prefabs","sounds","others"]})"));
        ASSERT_TRUE(gamedatas.WriteFile(dir / "gamedatas.quelt3d"));
        ASSERT_TRUE(textures.WriteFile(dir / "textures.quelt3d"));
        ASSERT_TRUE(prefabs.WriteFile(dir / "prefabs.quelt3d"));
        ASSERT_TRUE(sounds.WriteFile(dir / "sounds.quelt3d"));
        ASSERT_TRUE(others.WriteFile(dir / "others.quelt3d"));
        ASSERT_TRUE(manifest.WriteFile(dir / "Linux"));
    }

    // Opens level `index` in the game window as the game does; its template must name only
    // pictures that exist. The events of start-up are forgotten.
    template <class L>
    L* Open(int index) {
        std::string name = "Level" + std::to_string(index);
        for (auto& p : engine::Templates::Validate(ReadLevelTemplate(name), m_Context, name + ".json")) ADD_FAILURE() << p;
        m_Events.clear();
        m_Window->OpenLevel(index, name);
        L* level = dynamic_cast<L*>(m_Window->LevelNow());
        EXPECT_NE(level, nullptr) << name;
        if (!level) return nullptr;
        engine::Tweens::Kill(level->RootTrans(), true);  // skip the grow-in of a first level
        Frames(1);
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
    // Press at `from`, move in `steps` equal steps to `to`, and let go there.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 8) {
        Press(from);
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (float(i) / float(steps)));
        Release(to);
    }
    void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }

    static engine::Vector2 WorldOf(const engine::Component* c) {
        engine::Vector3 p = c->GetTransform()->GetPosition();
        return {p.x, p.y};
    }
    static engine::Vector2 WorldOf(const engine::GameObject* g) {
        engine::Vector3 p = g->GetTransform()->GetPosition();
        return {p.x, p.y};
    }
    static std::string Save(const std::string& key) {
        return GameDataManager::GetSerializeData(SerializeFile::GameGlobal, key, "");
    }
    int PlayCount(const std::string& clip) const {
        int n = 0;
        for (auto& [k, f] : m_Events) n += k == "sound" && f.value("clip", "") == clip;
        return n;
    }
    static bool DoorOpen(LevelBase* l) {
        return l->m_DoorOpen && l->m_DoorOpen->ActiveSelf() && l->m_DoorClose && !l->m_DoorClose->ActiveSelf();
    }
    // The door has opened, the next level is unlocked and no death was counted.
    void ExpectWon(LevelBase* l, int index, float wait) {
        Seconds(wait);
        EXPECT_TRUE(DoorOpen(l));
        EXPECT_EQ(Count("success"), 1);
        EXPECT_EQ(Count("failure"), 0);
        EXPECT_EQ(Save(AppConst::KeyLevelMax), std::to_string(index + 1));
        EXPECT_EQ(Save(l->m_LevelName + "Death"), "");
    }
    // One death was counted and saved, the door stayed shut and nothing was unlocked.
    void ExpectDied(LevelBase* l) {
        EXPECT_TRUE(l->GameFinish());
        EXPECT_EQ(Count("failure"), 1);
        EXPECT_EQ(Count("success"), 0);
        EXPECT_EQ(Save(l->m_LevelName + "Death"), "1");
        EXPECT_EQ(Save(AppConst::KeyLevelMax), "");
        EXPECT_FALSE(DoorOpen(l));
    }

    std::string m_PictureDir;  // when set: PNG renderings of the art instead of blank pictures
    GameManager* m_Game = nullptr;
    Window_Game* m_Window = nullptr;
    engine::Canvas* m_Canvas = nullptr;
    engine::EventSystem* m_EventSystem = nullptr;
    engine::TemplateContext m_Context;
    std::set<std::string> m_Art;
};

}  // namespace quelt::testing
