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
#include "game/ui/DamagedFilesScreen.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"

namespace quelt {

using engine::Log;
using engine::Str;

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

// The rule for damaged bundles. The game cannot run without
//   gamedatas  the level list and every text,
//   prefabs    the screen root, the windows and the levels,
//   textures   every picture (without it each screen is a white sheet with invisible buttons);
// when one of these did not open (missing, truncated, failed checksum, wrong magic) or lacks an
// asset start-up needs, the damaged-files notice takes the place of the game. The others only
// degrade and the game runs on:
//   sounds     silence,
//   others     no house-ad card is shown,
// and the manifest file beside them is read by nothing at start-up. A single asset missing later
// (a level template, a hint picture) is handled where it is used.
struct NeededAsset {
    engine::AssetType type;
    std::string name;
};
struct BundleNeed {
    AssetBundleNames bundle;
    std::vector<NeededAsset> assets;
};
std::vector<BundleNeed> RequiredBundles() {
    std::vector<NeededAsset> tables;
    for (const char* table : DataFile::kAll) tables.push_back({engine::AssetType::TextAsset, Str("GameData_", table)});
    return {{AssetBundleNames::gamedatas, tables},
            {AssetBundleNames::prefabs, {{engine::AssetType::Template, "UIRoot"}}},
            {AssetBundleNames::textures, {}}};
}

const char* Describe(engine::AssetType type) {
    switch (type) {
        case engine::AssetType::Template: return "object template";
        case engine::AssetType::TextAsset: return "data table";
        default: return engine::AssetTypeName(type);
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

bool GameManager::CheckRequiredBundles() {
    AssetBundleManager* abm = AssetBundleManager::Instance();
    for (const BundleNeed& need : RequiredBundles()) {
        LoadedAssetBundle* loaded = nullptr;
        engine::AssetBundle* bundle = abm->GetLoadedAssetBundle(need.bundle, loaded) ? loaded->m_AssetBundle.get() : nullptr;
        std::string file = abm->BundlePath(need.bundle);
        if (!bundle || !bundle->IsValid()) {
            // The bundle has logged its own error with the file and the reason.
            ShowDamagedFiles(need.bundle, file, "the file did not open", false);
            return false;
        }
        for (const NeededAsset& asset : need.assets) {
            if (bundle->TypeOf(asset.name) != asset.type) {
                ShowDamagedFiles(need.bundle, file, Str("it holds no ", Describe(asset.type), " \"", asset.name, "\""), true);
                return false;
            }
            // A template is decoded here so that a broken one is reported once, by the bundle.
            if (asset.type == engine::AssetType::Template && !bundle->LoadAsset<engine::TemplateAsset>(asset.name)) {
                ShowDamagedFiles(need.bundle, file, Str("its ", Describe(asset.type), " \"", asset.name, "\" is broken"), false);
                return false;
            }
        }
    }
    return true;
}

void GameManager::ShowDamagedFiles(AssetBundleNames bundle, const std::string& file, const std::string& reason,
                                   bool logError) {
    m_FilesDamaged = true;
    std::string line = Str("start-up: the game cannot run on \"", file, "\": ", reason,
                           "; showing the damaged-files notice");
    if (logError) Log::Error(line);
    else Log::Warning(line);
    int language = LanguageManager::Instance().GetNowLanguage();
    bool traditional = engine::Application::GetSystemLanguage() == engine::SystemLanguage::ChineseTraditional;
    m_DamagedFilesScreen = DamagedFilesScreen::Show(language, traditional);
    engine::EventLog::Emit("files_damaged", {{"bundle", AssetBundleName(bundle)}, {"file", file}, {"reason", reason},
                                             {"language", language}});
}

void GameManager::Init() {
    if (m_Initialised) return;
    m_Initialised = true;
    if (!CheckRequiredBundles()) return;
    // The screen root first: every window goes into one of its layers.
    engine::GameObject* rootGo = TemplateLoader::Instantiate("UIRoot", nullptr);
    UIRoot* root = rootGo ? rootGo->GetComponent<UIRoot>() : nullptr;
    if (!root) {
        if (rootGo) engine::Object::Destroy(rootGo);
        ShowDamagedFiles(AssetBundleNames::prefabs, AssetBundleManager::Instance()->BundlePath(AssetBundleNames::prefabs),
                         "its object template \"UIRoot\" makes no screen root", true);
        return;
    }
    root->Init();
    GameDataManager::Init();
    LanguageManager::Instance().Init();
    engine::Text::SetDefaultFace(FaceFor(LanguageManager::Instance().m_LanguageNow));
    WindowManager::Instance()->Init();
    SoundManager::Instance()->Init();
    AdManager::Instance()->Init();
    WindowManager::Instance()->OpenWindow(WindowName::Window_Start);
    // The textures bundle decoded the start window's pictures as it loaded; the window has taken
    // its own, and what it did not name is not kept.
    LoadedAssetBundle* textures = nullptr;
    if (AssetBundleManager::Instance()->GetLoadedAssetBundle(AssetBundleNames::textures, textures) && textures->m_AssetBundle)
        if (size_t left = textures->m_AssetBundle->DropDecodedAhead())
            Log::Info(Str("start-up: ", left, " picture(s) decoded ahead for the start window were not used"));
    SoundManager::Instance()->PlayBGM(SoundName::bgm_main);
    SoundManager* sound = SoundManager::Instance();
    engine::EventLog::Emit("init_done", {{"language", LanguageManager::Instance().m_LanguageNow},
                                         {"bgm_volume", sound->m_ASBGM ? sound->m_ASBGM->GetVolume() : 0.f},
                                         {"effect_volume", sound->m_ASEffect ? sound->m_ASEffect->GetVolume() : 0.f}});
}

}  // namespace quelt
