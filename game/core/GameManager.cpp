#include "game/core/GameManager.h"

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EventLog.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/TemplateLoader.h"
#include "game/effects/SpriteLookup.h"
#include "game/data/GameDataManager.h"
#include "game/data/LanguageManager.h"
#include "game/sound/SoundManager.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"

namespace quelt {

using engine::Log;

namespace {
engine::Ref<GameManager> g_Instance;

// The regional glyph forms of the chosen language (Simplified Chinese for Chinese).
engine::FontFace FaceFor(int language) {
    switch (language) {
        case 3: return engine::FontFace::Japanese;
        case 4: return engine::FontFace::Korean;
        default: return engine::FontFace::SimplifiedChinese;
    }
}
}  // namespace

GameManager* GameManager::Instance() { return g_Instance.Get(); }

void GameManager::Awake() {
    g_Instance = this;
    engine::Application::SetRunInBackground(true);
    engine::Application::SetTargetFrameRate(60);
    AssetBundleManager* abm = AssetBundleManager::Instance();
    abm->Init();
    for (AssetBundleNames n : kAllAssetBundles) abm->LoadAssetBundleAsync(n);
    // Tables come from the gamedatas bundle.
    GameDataManager::SetTableSource([](const std::string& table) -> std::optional<std::string> {
        AssetBundleManager* m = AssetBundleManager::Instance();
        auto* text = m ? m->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, "GameData_" + table) : nullptr;
        if (!text) return std::nullopt;
        return text->GetText();
    });
    // Sprite names in templates' picture lists come from the textures bundle.
    SpriteLookup::SetResolver([](const std::string& name) {
        AssetBundleManager* m = AssetBundleManager::Instance();
        return engine::UISprite::FromSprite(m ? m->LoadAsset<engine::Sprite>(AssetBundleNames::textures, name) : nullptr);
    });
    StartRoutine(WaitForLoadAllAssetBundles());
}

void GameManager::OnDestroy() {
    if (g_Instance.Get() == this) g_Instance = nullptr;
}

engine::Routine GameManager::WaitForLoadAllAssetBundles() {
    while (AssetBundleManager::Instance()->IsLoadAseetBundle()) co_await engine::NextFrame();
    Init();
}

void GameManager::Init() {
    if (m_Initialised) return;
    m_Initialised = true;
    // The screen root first: every window goes into one of its layers.
    engine::GameObject* rootGo = TemplateLoader::Instantiate("UIRoot", nullptr);
    if (UIRoot* root = rootGo ? rootGo->GetComponent<UIRoot>() : nullptr) root->Init();
    else Log::Error("start-up: the template \"UIRoot\" has no screen root");
    GameDataManager::Init();
    LanguageManager::Instance().Init();
    engine::Text::SetDefaultFace(FaceFor(LanguageManager::Instance().m_LanguageNow));
    WindowManager::Instance()->Init();
    SoundManager::Instance()->Init();
    AdManager::Instance()->Init();
    WindowManager::Instance()->OpenWindow(WindowName::Window_Start);
    SoundManager::Instance()->PlayBGM(SoundName::bgm_main);
    SoundManager* sound = SoundManager::Instance();
    engine::EventLog::Emit("init_done", {{"language", LanguageManager::Instance().m_LanguageNow},
                                         {"bgm_volume", sound->m_ASBGM ? sound->m_ASBGM->GetVolume() : 0.f},
                                         {"effect_volume", sound->m_ASEffect ? sound->m_ASEffect->GetVolume() : 0.f}});
}

}  // namespace quelt
