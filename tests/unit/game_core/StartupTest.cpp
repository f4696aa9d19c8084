/*
 * Drives a real start of the game on small bundles written to disk and then exercises its sound.
 * Each test writes the bundles before the game object is created, because creation starts the
 * loads, and then steps frames by hand until a worker thread has delivered them and initialisation
 * has run. The start-up tests look at pending loads, at reads begun before the game exists and at
 * missing assets. The sound tests begin with a game already running and judge it by its audio
 * sources, the event log, the messages sent to the host and captured samples.
 */
#include "tests/unit/game_core/GameFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/core/AppConst.h"
#include "game/core/AssetBundleManager.h"
#include "game/core/MyUtility.h"
#include "game/data/LanguageManager.h"
#include "game/sound/SoundManager.h"
#include "host/QueltTool.h"

namespace quelt::testing {
namespace {

class StartupTest : public GameFixture {};

TEST_F(StartupTest, InitRunsOnceInTheFirstFrameWithNoLoadPending) {
    WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}}, {"bgm_main", "effect_click"});
    GameManager* gm = StartGame();
    AssetBundleManager* abm = AssetBundleManager::Instance();
    ASSERT_TRUE(abm);
    EXPECT_TRUE(abm->IsLoadAseetBundle()) << "all five loads are started when the object is created";
    LoadedAssetBundle* loaded;
    // No frame has been stepped since the loads began, so the bundle counts as not loaded yet.
    EXPECT_FALSE(abm->GetLoadedAssetBundle(AssetBundleNames::gamedatas, loaded));
    EXPECT_EQ(abm->LoadAssetBundleAsync(AssetBundleNames::sounds), abm->LoadAssetBundleAsync(AssetBundleNames::sounds))
        << "a second request for a bundle in flight is the same request";
    // This repeats the wait of RunUntilInitialised because the pending state has to be checked
    // after each single frame. The 500 microsecond pauses give the worker time, and 5000 rounds
    // allow at least 2.5 s of them before the test gives up.
    for (int i = 0; i < 5000 && !gm->IsInitialised(); ++i) {
        m_Engine.StepFrame(1.0f / 60);
        // Init waits for a frame in which nothing is pending any more.
        if (gm->IsInitialised()) EXPECT_FALSE(abm->IsLoadAseetBundle());
        else EXPECT_EQ(Count("init_done"), 0);
        if (!gm->IsInitialised()) ::usleep(500);
    }
    ASSERT_TRUE(gm->IsInitialised());
    EXPECT_FALSE(abm->IsLoadAseetBundle());
    for (AssetBundleNames n : kAllAssetBundles) EXPECT_TRUE(abm->GetLoadedAssetBundle(n, loaded)) << AssetBundleName(n);
    EXPECT_EQ(abm->LoadAssetBundleAsync(AssetBundleNames::sounds), nullptr) << "a loaded bundle is not loaded again";
    // Half a second of further frames would give a second initialisation the chance to show up as
    // a count of 2.
    Frames(30);
    EXPECT_EQ(Count("init_done"), 1);
    EXPECT_NE(abm->Manifest(), nullptr);
    // Init played the music, and the data store has its table.
    EXPECT_TRUE(SoundManager::Instance()->m_ASBGM->IsPlaying());
    // A row starts with its own id, so row "1" is {"1", "Level1"} and the name sits at index 1.
    EXPECT_EQ((*GameDataManager::GetData("LevelInfo", "1"))[1], "Level1");
}

// Reads started before the game exists (the desktop player starts them before its window) are
// the ones the game goes on with: the files are gone by the time it starts, yet it starts. Reads
// dropped before the game starts are not used: it reads the files itself and finds them gone.
TEST_F(StartupTest, EarlyBundleReadsAreTakenOverUnlessDropped) {
    // The order of the passes matters: m_Events is not cleared between them. The first pass must
    // add no files_damaged event for the count of 1 in the second to be right.
    for (bool drop : {false, true}) {
        SCOPED_TRACE(drop ? "dropped" : "taken over");
        if (drop) TearDown(), SetUp();
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}}, {"bgm_main"});
        AssetBundleManager::StartLoadsEarly();
        // The reads have to be complete before the files are removed below, otherwise the first
        // pass could lose a bundle it is meant to take over.
        ASSERT_TRUE(engine::AssetBundleRequest::WaitForWorkers());
        if (drop) AssetBundleManager::DropEarlyLoads();
        // The five bundles go, while the manifest file "Linux" stays in the folder.
        for (const char* n : {"gamedatas", "prefabs", "textures", "sounds", "others"}) fs::remove(BundleFile(n));
        engine::Log::SetEcho(false);
        GameManager* gm = StartGame();
        bool initialised = RunUntilInitialised(gm);
        // Echo comes back on before the assertion, since a failing ASSERT leaves the test at once.
        engine::Log::SetEcho(true);
        // Damaged files do not block start-up: the game counts as initialised in both passes, and
        // IsFilesDamaged tells them apart.
        ASSERT_TRUE(initialised);
        EXPECT_EQ(gm->IsFilesDamaged(), drop);
        EXPECT_EQ(Count("files_damaged"), drop ? 1 : 0);
        AssetBundleManager::DropEarlyLoads();
    }
}

TEST_F(StartupTest, MissingAssetsAreNeutral) {
    WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}}, {"bgm_main"});
    engine::Log::SetEcho(false);
    std::vector<std::string> errors;
    // Gathers errors alone, so ordinary log lines and warnings do not disturb the check for
    // silence further down.
    int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) errors.push_back(m);
    });
    GameManager* gm = StartGame();
    AssetBundleManager* abm = AssetBundleManager::Instance();
    // Asked before the first frame, while the bundle is still in flight. That is reported as an
    // error, unlike a missing name in a loaded bundle.
    EXPECT_EQ(abm->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, "GameData_LevelInfo"), nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "There is no asset with name \"GameData_LevelInfo\" in loadedAssetBundle gamedatas");
    ASSERT_TRUE(RunUntilInitialised(gm));
    // Forgets the error provoked above and whatever start-up logged, so that the next check sees
    // the one lookup alone.
    errors.clear();
    EXPECT_EQ(abm->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, "Nope"), nullptr);
    EXPECT_TRUE(errors.empty()) << "a loaded bundle without the asset answers silently: " << (errors.empty() ? "" : errors[0]);
    SoundManager::Instance()->PlayEffect(SoundName::effect_doorLock, 1);  // no such clip: nothing plays
    EXPECT_FALSE(SoundManager::Instance()->m_ASEffect->IsPlaying());
    engine::Log::RemoveListener(id);
    engine::Log::SetEcho(true);
}

// Gives every sound test a fully started game whose main music is already playing. Each of the six
// clips is the same half-second tone, which the frame counts in the tests rely on.
class SoundTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguage}},
                     {"bgm_main", "effect_click", "effect_clickkey", "effect_flash", "effect_fire", "effect_doorLock"});
        m_Game = StartGame();
        // If start-up fails here, gtest skips the test body but still runs TearDown.
        ASSERT_TRUE(RunUntilInitialised(m_Game));
        m_Sound = SoundManager::Instance();
        // Set after start-up, so m_Host holds just what the test itself causes. The second
        // argument of a message is dropped.
        host::QueltTool::SetObserver([this](const std::string& m, const std::string&) { m_Host.push_back(m); });
    }
    void TearDown() override {
        // The observer captures this fixture, so it is taken away before the fixture is destroyed.
        host::QueltTool::SetObserver(nullptr);
        GameFixture::TearDown();
    }
    GameManager* m_Game = nullptr;
    SoundManager* m_Sound = nullptr;
    std::vector<std::string> m_Host;
};

TEST_F(SoundTest, MusicIsNotRestartedAndLoopsReplaceEachOther) {
    // Start-up has already played the music, so the test compares against this count and not
    // against zero.
    int sounds = Count("sound");
    m_Sound->PlayBGM(SoundName::bgm_main);
    EXPECT_EQ(Count("sound"), sounds) << "bgm_main already plays: no restart";
    m_Sound->PlayEffectLoop(SoundName::effect_flash);
    // Both loops share one source, so the second request takes the place of the first.
    m_Sound->PlayEffectLoop(SoundName::effect_fire);
    EXPECT_EQ(m_Sound->m_ASEffectLoop->GetClip()->GetName(), "effect_fire");
    Frames(120);  // well past the clip's half second: a loop goes on
    EXPECT_TRUE(m_Sound->m_ASEffectLoop->IsPlaying());
    m_Sound->StopEffectLoop();
    EXPECT_FALSE(m_Sound->m_ASEffectLoop->IsPlaying());
}

TEST_F(SoundTest, OneShotsOverlapAndStopTogether) {
    m_Sound->PlayEffect(SoundName::effect_doorLock, 1);
    // At 60 frames a second this is 0.2 s, so the second shot begins while the first still sounds.
    // After 20 more frames, at about 0.53 s, the first has ended and the second, due to end at 0.7
    // s, is what keeps the source playing.
    Frames(12);
    m_Sound->PlayEffect(SoundName::effect_doorLock, 0.5f);
    Frames(20);  // the first has 0.3 s left
    EXPECT_TRUE(m_Sound->m_ASEffect->IsPlaying());
    m_Sound->StopEffect();
    EXPECT_FALSE(m_Sound->m_ASEffect->IsPlaying());
}

TEST_F(SoundTest, ClicksVibrateOnlyWhileVibrationIsOn) {
    m_Sound->PlayEffect(SoundName::effect_doorLock, 1);
    EXPECT_TRUE(m_Host.empty()) << "only the two click sounds vibrate";
    m_Sound->PlayEffect(SoundName::effect_click, 1);
    m_Sound->PlayEffect(SoundName::effect_clickkey, 1);
    EXPECT_EQ(m_Host, (std::vector<std::string>{"Shake", "Shake"}));
    EXPECT_EQ(Count("vibrate"), 2);
    // The setting is stored as text and read again at the next click, with no restart needed. The
    // click that follows therefore adds nothing to m_Host.
    GameDataManager::SetSerializeData(SerializeFile::GameGlobal, AppConst::KeyShake, "False");
    m_Sound->PlayEffect(SoundName::effect_click, 1);
    EXPECT_EQ(m_Host.size(), 2u);
}

TEST_F(SoundTest, VolumesAreSavedAndAppliedAtTheNextStart) {
    // One effect volume governs both the one-shot source and the loop source.
    m_Sound->SetVolumeEffect(0);
    m_Sound->SetVolumeBGM(0.5f);
    EXPECT_FLOAT_EQ(m_Sound->m_ASEffect->GetVolume(), 0);
    EXPECT_FLOAT_EQ(m_Sound->m_ASEffectLoop->GetVolume(), 0);
    // The end of this frame hands the changed settings to the save writer.
    Frames(1);
    GameDataManager::FlushSaves();  // what the frame handed to the writer thread is on disk
    // A restart of the program: a new engine on the same folders, whose store reads the file written
    // at the end of the frame.
    engine::Engine restarted(std::make_unique<engine::ManualClock>(), m_Engine.Settings());
    // The store of the new engine is empty until the file is loaded here.
    GameDataManager::InitSerializeData({SerializeFile::GameGlobal});
    // The default "1" differs from the saved values, so a lost setting cannot pass unnoticed.
    EXPECT_EQ(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundEffect, "1"), "0");
    EXPECT_EQ(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeySoundBGM, "1"), "0.5");
    engine::GameObject* fresh = engine::GameObject::Create("Other");
    auto* sm = fresh->AddComponent<SoundManager>();
    // There is no GameManager in the restarted engine to do this, so Init is called by hand to
    // apply the saved volumes.
    sm->Init();
    EXPECT_FLOAT_EQ(sm->m_ASEffect->GetVolume(), 0);
    EXPECT_FLOAT_EQ(sm->m_ASBGM->GetVolume(), 0.5f);
}

TEST_F(SoundTest, MuteSilencesAllThreeAndUnmuteRestores) {
    m_Sound->PlayEffectLoop(SoundName::effect_fire);
    m_Sound->Mute(true);
    for (auto* s : {m_Sound->m_ASBGM.Get(), m_Sound->m_ASEffect.Get(), m_Sound->m_ASEffectLoop.Get()}) EXPECT_TRUE(s->GetMute());
    // Music and loop are both running, so complete silence shows that muting reaches the mixed
    // output and not just the flags.
    auto quiet = m_Audio->Capture(2048);
    float peak = 0;
    for (float v : quiet) peak = std::max(peak, std::fabs(v));
    EXPECT_EQ(peak, 0.f);
    m_Sound->Mute(false);
    auto loud = m_Audio->Capture(2048);
    peak = 0;
    for (float v : loud) peak = std::max(peak, std::fabs(v));
    // The bound asks for audible output and pins no exact level.
    EXPECT_GT(peak, 0.01f);
}

TEST_F(SoundTest, ADelayedEffectPlaysOnGameTimeEvenAfterItsAskerIsGone) {
    engine::GameObject* level = engine::GameObject::Create("Level");
    (void)level;
    // The request carries just a sound and a delay, nothing of the level object, so destroying
    // that object does not cancel it.
    m_Sound->PlayEffectDelay(SoundName::effect_doorLock, 0.55f);
    engine::Object::Destroy(level);
    int before = Count("sound");
    engine::Time::SetTimeScale(0);
    // One second of frames passes, well beyond the 0.55 s delay, yet no game time elapses at scale
    // 0.
    Frames(60);
    EXPECT_EQ(Count("sound"), before) << "game time stands still";
    engine::Time::SetTimeScale(1);
    // 40 frames are about 0.67 s of game time, enough for the whole delay to run out after the
    // standstill.
    Frames(40);
    EXPECT_EQ(Count("sound"), before + 1);
}

}  // namespace
}  // namespace quelt::testing
