/*
 * Starts a complete game inside a test from JSON templates held in strings. SetUp registers the
 * component types, so that the type names in the templates can be resolved; Start then writes
 * templates and tables as bundles, launches the game and runs it until it is initialised. A
 * derived fixture can skip Start and combine the same templates with its own. A test that needs
 * several games calls TearDown and SetUp between them, which also resets the time scale. The probe
 * window takes the place of real windows and records how the window manager calls it.
 */
#pragma once
// A started game with small templates: a screen root without pictures, probe windows that count
// their hooks, a bare start window, a game window and two plain levels.
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/templates/ComponentRegistry.h"
#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/levels/LevelBase.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "tests/unit/game_core/GameFixture.h"

namespace quelt::testing {

class ProbeWindow : public WindowBase {
public:
    void OnInit() override {
        ++m_Inits;
        // Looks itself up during the hook, which shows whether the manager registers a window
        // before or after initialising it.
        m_RegisteredDuringInit = WindowManager::Instance()->GetWindow(m_WindowName) == this;
    }
    void OnOpen() override { ++m_Opens; }
    void OnClose() override { ++m_Closes; }
    // Passes on to the base so that template fields such as m_Depth and m_PopOpen are filled. The
    // counters are not reflected, so a template cannot preset them.
    void Reflect(engine::Reflector& r) { WindowBase::Reflect(r); }
    int m_Inits = 0, m_Opens = 0, m_Closes = 0;
    bool m_RegisteredDuringInit = false;
};

// The panels are listed as Down, Mid, Top and are looked up by the number of the Depth value, so
// their order must follow that enum. "Cover" is both a full-screen element that gets resized and
// the loading background; "Backdrop" is the one that gets scaled.
inline const char* kUIRootTemplate = R"({ "name": "UIRoot", "rect": { "size": [1080, 1920] },
  "components": [ { "type": "Canvas" },
    { "type": "CanvasScaler", "fields": { "m_Mode": "ScaleWithScreenSize", "m_Reference": [1080, 1920] } },
    { "type": "UIRoot", "fields": { "m_FullScreenTrans": ["Cover"], "m_FullScreenScaleTrans": ["Backdrop"],
      "m_WindowPanels": ["Down", "Mid", "Top"], "m_LoadingBG": "Cover", "m_TopBG": "TopBG", "m_TopText": "TopBG/TopText",
      "m_FloatText": "Float", "m_LoadingSign": "Sign", "m_ClickEffectTrans": "Click" } } ],
  "children": [
    { "name": "Down", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] } },
    { "name": "Mid", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] } },
    { "name": "Top", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0] } },
    { "name": "Backdrop", "rect": { "size": [1080, 1920] } },
    { "name": "Cover", "rect": { "size": [1080, 1920] }, "components": [ { "type": "Image" } ] },
    { "name": "Sign", "rect": { "size": [160, 160] }, "components": [ { "type": "Image" } ] },
    { "name": "TopBG", "rect": { "size": [900, 160] }, "components": [ { "type": "Image" } ],
      "children": [ { "name": "TopText", "components": [ { "type": "Text" } ] } ] },
    { "name": "Float", "rect": { "size": [900, 160] }, "components": [ { "type": "Text" } ] },
    { "name": "Click", "rect": { "size": [160, 160] }, "components": [ { "type": "Image", "fields": { "m_Color": "#ffffff00" } } ] }
  ] })";

// Layer Mid, pops its "Root" child, one localised text (id 500).
inline const char* kProbeKept = R"({ "name": "Probe", "rect": { "size": [1080, 1920] },
  "components": [ { "type": "ProbeWindow", "fields": { "m_Depth": "Mid", "m_PopOpen": true,
    "m_LnaguageTexts": ["Root/Label"], "m_LanguageTextID": ["500"] } } ],
  "children": [ { "name": "Root", "children": [ { "name": "Label", "components": [ { "type": "Text" } ] } ] } ] })";

// Layer Mid, destroyed when the manager closes it, no "Root" child.
inline const char* kProbeDestroyed = R"({ "name": "Probe", "rect": { "size": [600, 600] },
  "components": [ { "type": "ProbeWindow", "fields": { "m_Depth": "Mid", "m_PopOpen": true, "m_CloseDestroy": true } } ] })";

inline const char* kStartTemplate = R"({ "name": "Window_Start", "components": [ { "type": "Window_Start", "fields": { "m_Depth": "Mid" } } ] })";

// The bar starts at [30, 40], off zero on both axes, so a test can see x being reset and y being
// lowered.
inline const char* kGameTemplate = R"({ "name": "Window_Game", "rect": { "size": [1080, 1920] },
  "components": [ { "type": "Window_Game", "fields": { "m_Depth": "Down", "m_NextTrigger": "Next", "m_Achieves": "Bar/Mark",
    "m_DeathText": "Bar/Deaths", "m_LevelText": "Bar/Level", "m_GameRoot": "GameRoot", "m_TopTrans": "Bar" } } ],
  "children": [
    { "name": "GameRoot", "rect": { "size": [1080, 1920] } },
    { "name": "Next", "components": [ { "type": "Image", "fields": { "m_RaycastTarget": false } } ] },
    { "name": "Bar", "rect": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "size": [1080, 200], "pos": [30, 40] },
      "children": [ { "name": "Mark", "components": [ { "type": "Image" } ] },
                    { "name": "Deaths", "components": [ { "type": "Text" } ] },
                    { "name": "Level", "components": [ { "type": "Text" } ] } ] } ] })";

// The name is pasted into the JSON unescaped, both as object name and as m_LevelName, so it must
// not contain quotes or backslashes.
inline std::string LevelTemplate(const std::string& name) {
    return R"({ "name": ")" + name + R"(", "rect": { "size": [1080, 1920] },
      "components": [ { "type": "LevelBase", "fields": { "m_LevelName": ")" + name + R"(" } } ] })";
}

// Inside the raw string, \\n is JSON for a backslash followed by the letter n. The table thus
// holds two characters, and the game has to turn them into a line break when it fills a text.
inline const char* kUiLanguage = R"({"Datas":[
  {"Data":["500","一\\n二","One\\nTwo","壱","일","Uno","Un","Один"]},
  {"Data":["301","未获得","Not earned","未獲得","미획득","No conseguido","Pas obtenu","Не получено"]},
  {"Data":["302","{0}次","Died {0} times","{0}回","{0}번","{0} veces","{0} fois","{0} раз"]}]})";

class UiFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        auto& reg = engine::ComponentRegistry::Instance();
        reg.Register<ProbeWindow>("ProbeWindow");
        // SetUp runs many times in one process on the same registry, so LevelBase is added only
        // when the game's own registration has not done it.
        if (!reg.Find("LevelBase")) reg.Register<LevelBase>("LevelBase");
        // English is column 2 of the language rows, so texts and language numbers do not depend on
        // the machine running the tests.
        m_Engine.Settings().systemLanguage = engine::SystemLanguage::English;
    }
    void TearDown() override {
        // The scale is global; a test that stopped time with 0 would otherwise leave the next game
        // standing still.
        engine::Time::SetTimeScale(1);
        GameFixture::TearDown();
    }
    // Starts the game on a screen of the given size with the probe windows as "Window_Hint"
    // (kept) and "Window_Result" (destroyed on close).
    void Start(int width = 1080, int height = 1920) {
        // Set before the game starts, because the screen root is fitted to this size during
        // start-up.
        engine::Screen::SetSize(width, height);
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kUiLanguage}}, {"bgm_main", "effect_click"},
                     {{"UIRoot", kUIRootTemplate}, {"Window_Hint", kProbeKept}, {"Window_Result", kProbeDestroyed},
                      {"Window_Start", kStartTemplate}, {"Window_Game", kGameTemplate},
                      {"Level0", LevelTemplate("Level0")}, {"Level1", LevelTemplate("Level1")}});
        m_Game = StartGame();
        // A failed ASSERT leaves only Start, not the calling test.
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        ASSERT_NE(UIRoot::Instance(), nullptr);
    }
    // Null until Start, or a derived fixture's own launch, has run.
    GameManager* m_Game = nullptr;
};

}  // namespace quelt::testing
