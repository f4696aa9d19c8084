// The failure window and the hint window from their real templates, over a bare game window and
// plain levels, with the desktop ad clients serving house ads.
#include <stb_image_write.h>

#include <fstream>

#include "engine/assets/Sprite.h"
#include "engine/core/Time.h"
#include "engine/templates/EngineComponents.h"
#include "game/GameComponents.h"
#include "game/data/GlobalSave.h"
#include "game/ui/UIRoot.h"
#include "game/ui/WindowManager.h"
#include "game/ui/Window_Game.h"
#include "game/ui/Window_Hint.h"
#include "game/ui/Window_Result.h"
#include "tests/unit/ads/AdFixture.h"
#include "tests/unit/game_ui/UiFixture.h"

namespace quelt::testing {
namespace {

using host::admob::RewardBasedVideoAd;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadTemplate(const std::string& name) {
    std::ifstream f(std::string(QUELT_SOURCE_DIR) + "/content/templates/" + name + ".json");
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Encodes a plain red picture in memory, so the textures bundle needs no image file on disk.
std::vector<uint8_t> Png(int w, int h) {
    std::vector<engine::Color32> px(size_t(w) * size_t(h), engine::Color32{200, 30, 30, 255});
    std::vector<uint8_t> out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            // The writer hands over its output through a context pointer; appending keeps the data
            // whole however many pieces it comes in.
            auto* o = static_cast<std::vector<uint8_t>*>(ctx);
            o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, w, h, 4, px.data(), w * 4);
    return out;
}

// The third column is the English text, which the tests expect because StartLevel sets that
// language. The keys join the level name with a suffix: "Level0A0" is the text of a death,
// "Level0H" the hint and "Level0D" the answer.
const char* kLanguageRows = R"({"Datas":[
  {"Data":["500","你死了","You died","x","x","x","x","x"]},
  {"Data":["Level0A0","闪电","Struck by lightning","x","x","x","x","x"]},
  {"Data":["Level0H","提示","Watch the rhythm","x","x","x","x","x"]},
  {"Data":["Level0D","答案","Turn the handle in the dark","x","x","x","x","x"]},
  {"Data":["Level1A0","刀","Cut in two","x","x","x","x","x"]}]})";

// Drives the failure and hint windows through a started game: StartLevel opens level 0, Die or
// DieAndWait brings up the failure window, and WatchVideo earns a reward. SetUp and TearDown may
// be called again within a test, which is how the table-driven tests give each case a fresh game.
class FailureAndHintWindowTest : public AdFixture {
protected:
    void SetUp() override {
        AdFixture::SetUp();
        m_Events.clear();  // cases that start a fresh game count afresh
        engine::RegisterEngineComponents();
        RegisterGameComponents();
        auto& reg = engine::ComponentRegistry::Instance();
        // The registry may still hold the type from an earlier SetUp, so it is registered only
        // when absent.
        if (!reg.Find("LevelBase")) reg.Register<LevelBase>("LevelBase");
    }
    void TearDown() override {
        // The hint window stops game time while open, and a test may end with it open; the next
        // game must not start with a time scale of 0.
        engine::Time::SetTimeScale(1);
        AdFixture::TearDown();
    }

    // Starts the game with the real failure and hint templates and opens level 0. `pictures`
    // puts the icon "Level0A0" and the answer picture "Level0D" (320 x 200) in the textures bundle.
    Window_Game* StartLevel(bool pictures = false) {
        // Takes the place of Start, whose bundles lack these templates. Language and ad settings
        // must be in place before StartGame, as the first loads happen while the game starts.
        m_Engine.Settings().systemLanguage = engine::SystemLanguage::English;
        host::admob::MobileAds::Configure(m_Mob);
        host::bytedance::HostActivity::Current().Configure(m_Host);
        WriteBundles({{"LevelInfo", kLevelInfo}, {"Language", kLanguageRows}},
                     {"bgm_main", "effect_click", "effect_blood", "effect_death"},
                     {{"UIRoot", kUIRootTemplate}, {"Window_Start", kStartTemplate}, {"Window_Game", kGameTemplate},
                      {"Window_Result", ReadTemplate("Window_Result")}, {"Window_Hint", ReadTemplate("Window_Hint")},
                      {"Level0", LevelTemplate("Level0")}, {"Level1", LevelTemplate("Level1")}});
        if (pictures) {
            engine::BundleWriter textures;
            textures.Add("answer_png", engine::AssetType::Texture, Png(320, 200));
            textures.Add("icon_png", engine::AssetType::Texture, Png(64, 64));
            // A sprite entry holds only a description that names its texture, so each picture
            // needs two entries in the bundle. The description is reused with another texture name
            // for the icon.
            engine::Sprite::Description d;
            d.texture = "answer_png";
            textures.Add("Level0D", engine::AssetType::Sprite, engine::Sprite::DescriptionToJson(d));
            d.texture = "icon_png";
            textures.Add("Level0A0", engine::AssetType::Sprite, engine::Sprite::DescriptionToJson(d));
            EXPECT_TRUE(textures.WriteFile(m_Root / "streaming" / "AssetBundles" / "Linux" / "textures.quelt3d"));
        }
        GameManager* gm = StartGame();
        EXPECT_TRUE(RunUntilInitialised(gm));
        Settle();
        auto* game = WindowManager::Instance()->OpenWindow<Window_Game>(WindowName::Window_Game);
        // A window that failed to open is returned as null for the caller's ASSERT to report.
        if (game) game->OpenLevel(0, "Level0");
        Run(1.2f);  // the level's opening
        return game;
    }
    // Game seconds in frames of 1/60, handing off to the ad worker every frame.
    void Run(float seconds) {
        // The small margin absorbs float rounding in the sum, which could otherwise add a frame:
        // 0.2 s is meant to be 12 frames.
        for (float t = 0; t + 1e-4f < seconds; t += 1.0f / 60) Settle(1.0f / 60);
    }
    // The current level dies; the failure window opens in the next frame.
    Window_Result* Die(Window_Game* game) {
        // Null when there is no level to fail, so callers can assert on the result.
        if (!game || !game->LevelNow()) return nullptr;
        game->LevelNow()->Failed(0, 0);
        Settle();
        Settle();
        return WindowManager::Instance()->GetWindow<Window_Result>(WindowName::Window_Result);
    }
    // Two seconds cover the whole fade-in, which ends within 1.8 s, so the window returned has its
    // buttons usable and its banner or interstitial decided.
    Window_Result* DieAndWait(Window_Game* game) {
        Window_Result* w = Die(game);
        Run(2);
        return w;
    }
    // The loading background swallows touches for as long as it is a raycast target.
    static bool InputBlocked() { return UIRoot::Instance()->m_LoadingBG->GetRaycastTarget(); }
    static bool BannerShowing() {
        // Looks at the AdMob banner only; one that has not been created counts as hidden.
        auto* b = AdManager::Instance()->AdmobBanner();
        return b && b->IsShowing();
    }
    // Plays the rewarded video that is showing to its end and closes it.
    void WatchVideo() {
        Settle();
        // Ends only this helper on failure; the calling test goes on to its own checks.
        ASSERT_NE(RewardBasedVideoAd::Instance().View(), nullptr) << "no video is playing";
        // Goes 0.2 s past the end so that the reward is paid before the close, which would
        // otherwise count as giving up early.
        RealSeconds(m_Mob.videoSeconds + 0.2);
        RewardBasedVideoAd::Instance().View()->Close();
        // The first frame handles the close and the second the load that follows, so another video
        // is ready for the next call.
        Settle();
        Settle();
    }
    static engine::GameObject* Child(engine::Component* c, const std::string& path) {
        engine::Transform* t = c->GetTransform()->Find(path);
        return t ? t->GetGameObject() : nullptr;
    }
};

// Follows the opening along its timeline: controls hidden at the start, more than half visible but
// still blocked after 1.6 s, and finished after 1.8 s. It runs twice because the window is opened
// again after a restart and must begin from the hidden state, not from where the last fade ended.
TEST_F(FailureAndHintWindowTest, FadeInBlocksInputUntilItEndsOnEveryOpening) {
    Window_Game* game = StartLevel();
    ASSERT_TRUE(game);
    std::vector<float> firstAngles;
    for (int death = 0; death < 2; ++death) {
        SCOPED_TRACE("death " + std::to_string(death + 1));
        Window_Result* w = Die(game);
        ASSERT_TRUE(w);
        ASSERT_EQ(w->m_BloodTrans.size(), 3u);
        ASSERT_TRUE(w->m_UICanvas && w->m_Capture);
        EXPECT_FLOAT_EQ(w->DeathStepTime(), 0.2f);
        EXPECT_TRUE(InputBlocked());
        EXPECT_LT(w->m_UICanvas->GetAlpha(), 0.05f) << "the controls start hidden";
        // Index 2 is the last of the three splashes; near-zero scale means that it is not visible
        // yet.
        EXPECT_LT(w->m_BloodTrans[2]->GetLocalScale().x, 0.01f) << "the last splash has not burst yet";
        Run(1.6f);
        EXPECT_TRUE(InputBlocked()) << "still fading in";
        EXPECT_LT(w->m_UICanvas->GetAlpha(), 1.0f);
        EXPECT_GT(w->m_UICanvas->GetAlpha(), 0.5f);
        EXPECT_TRUE(w->m_Capture->IsEnabled()) << "captured at the death step";
        Run(0.2f);
        EXPECT_FALSE(InputBlocked()) << "the buttons are usable once the fade-in has ended";
        EXPECT_FLOAT_EQ(w->m_UICanvas->GetAlpha(), 1.0f);
        EXPECT_FLOAT_EQ(w->m_Capture->GetColor().a, 1.0f);
        for (auto& b : w->m_BloodTrans) EXPECT_NEAR(b->GetLocalScale().x, 1.0f, 1e-3f);
        // One event per finished opening, so the total equals the number of deaths so far.
        EXPECT_EQ(Count("result_ready"), death + 1);
        std::vector<float> angles;
        for (auto& b : w->m_BloodTrans) angles.push_back(b->GetLocalEulerAngles().z);
        if (death == 0) firstAngles = angles;
        else EXPECT_NE(angles, firstAngles) << "the splashes turn anew on every death";
        // Closes the window and starts the level again, which the second round needs in order to
        // die once more.
        w->Btn_Restart();
        Settle();
    }
}

TEST_F(FailureAndHintWindowTest, RestartOpensAFreshInstanceOfTheLevel) {
    Window_Game* game = StartLevel();
    ASSERT_TRUE(game);
    // The reference turns false once its object is destroyed, so it can tell a new instance from
    // the old one reused under the same name and index.
    engine::Ref<LevelBase> before(game->LevelNow());
    Window_Result* w = DieAndWait(game);
    ASSERT_TRUE(w);
    w->Btn_Restart();
    Settle();
    ASSERT_TRUE(game->LevelNow());
    EXPECT_FALSE(before) << "the dead instance is gone";
    EXPECT_EQ(game->LevelNow()->m_LevelName, "Level0");
    EXPECT_EQ(game->LevelNow()->LevelIndex(), 0);
    EXPECT_FALSE(game->LevelNow()->GameFinish()) << "the new attempt can end again";
    EXPECT_FALSE(w->GetGameObject()->ActiveSelf());
}

// Each case dies twice, with a restart between: the first death shows no banner, the second does.
// Then one button is pressed, and the banner must go whether the failure window closes or, as with
// the hint, stays open beneath another window.
TEST_F(FailureAndHintWindowTest, BannerFromTheSecondDeathAndHiddenByEveryWayOut) {
    struct Case {
        const char* name;
        // Lets the loop press a different button in each case.
        void (Window_Result::*button)();
        bool windowStays;
        bool hintOpens;
    };
    const Case cases[] = {
        {"restart", &Window_Result::Btn_Restart, false, false},
        {"other levels", &Window_Result::Btn_Other, false, false},
        {"hint", &Window_Result::Btn_GetHint, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window_Game* game = StartLevel();
        ASSERT_TRUE(game);
        Window_Result* w = DieAndWait(game);
        ASSERT_TRUE(w);
        EXPECT_EQ(SaveGet("Level0A0"), "True") << "the first death earns the achievement";
        EXPECT_TRUE(game->m_Achieves->IsEnabled());
        EXPECT_EQ(CountWhere("result_death_step", "banner", true), 0);
        EXPECT_FALSE(BannerShowing());
        w->Btn_Restart();
        Settle();
        w = DieAndWait(game);
        EXPECT_EQ(CountWhere("result_death_step", "banner", true), 1);
        EXPECT_TRUE(BannerShowing()) << "the second death shows the banner";
        (w->*c.button)();
        Settle();
        EXPECT_FALSE(BannerShowing());
        EXPECT_EQ(w->GetGameObject()->ActiveSelf(), c.windowStays);
        auto* hint = WindowManager::Instance()->GetWindow(WindowName::Window_Hint);
        // A hint window that was never created counts as not open.
        EXPECT_EQ(hint && hint->GetGameObject()->ActiveSelf(), c.hintOpens);
        EXPECT_GE(CountWhere("sound", "clip", "effect_click"), 1);
        // The next case starts a fresh game.
        TearDown();
        // Also needed after the last case, because GoogleTest calls TearDown once more when the
        // test body ends. The event log is cleared here, so the counts of each case start from
        // zero.
        SetUp();
    }
}

TEST_F(FailureAndHintWindowTest, InterstitialAfterMoreThanFourPasses) {
    struct Case {
        const char* saved;
        bool shown;
        // Counter text expected after the death: "0" when the interstitial was shown, otherwise
        // the saved text unchanged.
        const char* after;
    };
    // The counter must exceed 4: "5" shows the ad and is reset, "4" does not and stays, and text
    // that is no number neither shows an ad nor gets overwritten.
    const Case cases[] = {{"5", true, "0"}, {"4", false, "4"}, {"17", true, "0"}, {"not a number", false, "not a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        Window_Game* game = StartLevel();
        ASSERT_TRUE(game);
        // Written after the game has started and before the death, since the death step is what
        // reads it.
        SaveSet(AppConst::KeyPassCount, c.saved);
        DieAndWait(game);
        EXPECT_EQ(CountWhere("result_death_step", "interstitial", true), c.shown ? 1 : 0);
        EXPECT_EQ(Count("ad_interstitial_shown"), c.shown ? 1 : 0);
        EXPECT_EQ(SaveGet(AppConst::KeyPassCount), c.after);
        TearDown();
        SetUp();
    }
}

// The death text comes from the language table and not from the picture, so it must appear in both
// cases, and the fade-in must finish even when the icon cannot be found.
TEST_F(FailureAndHintWindowTest, MissingIconKeepsTheTemplatePictureAndTheWindowWorks) {
    struct Case {
        bool pictures;
        bool iconFromLevel;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.pictures ? "icon in the bundle" : "no icon");
        Window_Game* game = StartLevel(c.pictures);
        ASSERT_TRUE(game);
        Window_Result* w = DieAndWait(game);
        ASSERT_TRUE(w && w->m_FailIcon && w->m_DeathText);
        const engine::UISprite& icon = w->m_FailIcon->GetSprite();
        engine::Object* source = icon.source.Get();
        // A null source counts as not coming from the level, so the missing icon is covered
        // without a crash.
        EXPECT_EQ(source && source->GetName() == "Level0A0", c.iconFromLevel);
        EXPECT_EQ(w->m_DeathText->GetText(), "Struck by lightning");
        EXPECT_FALSE(w->m_TimeText->GetText().empty());
        EXPECT_EQ(Count("result_ready"), 1);
        EXPECT_FALSE(InputBlocked());
        TearDown();
        SetUp();
    }
}

TEST_F(FailureAndHintWindowTest, HintThenAnswerByRewardedVideosUnlockTheNextLevel) {
    Window_Game* game = StartLevel();
    ASSERT_TRUE(game);
    Window_Result* result = DieAndWait(game);
    ASSERT_TRUE(result);
    // Opens the hint window; the method of the same name on that window, used further down, is the
    // one that asks for a video.
    result->Btn_GetHint();
    auto* hint = WindowManager::Instance()->GetWindow<Window_Hint>(WindowName::Window_Hint);
    ASSERT_TRUE(hint);
    ASSERT_TRUE(hint->m_HintBtnGo && hint->m_AnswerGo && hint->m_AnswerBtnGo && hint->m_LayoutTrans && hint->m_AnswerText);
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "game time stands still while the window is open";
    EXPECT_TRUE(hint->m_HintBtnGo->ActiveSelf());
    EXPECT_FALSE(hint->m_AnswerGo->ActiveSelf());
    // Taken before anything is unlocked, as the base for the growth check after the first video.
    float lockedHeight = hint->m_LayoutTrans->GetRect().height;

    // The video runs on real time, so it can be watched to its end while the window holds game
    // time at 0.
    hint->Btn_GetHint();
    WatchVideo();
    EXPECT_EQ(SaveGet("Level0H"), "True");
    // The default "absent" tells a key that was never written from one holding some other value:
    // the hint's video must not unlock the answer as well.
    EXPECT_EQ(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, "Level0D", "absent"), "absent");
    EXPECT_FALSE(hint->m_HintBtnGo->ActiveSelf());
    EXPECT_TRUE(hint->m_AnswerGo->ActiveSelf());
    EXPECT_TRUE(hint->m_AnswerBtnGo->ActiveSelf()) << "the answer lies under its button";
    EXPECT_EQ(hint->m_HintText->GetText(), "Watch the rhythm");
    EXPECT_GT(hint->m_LayoutTrans->GetRect().height, lockedHeight + 300) << "the layout grew with the answer area at once";
    EXPECT_EQ(engine::Time::TimeScale(), 0) << "the video does not restart game time";
    EXPECT_EQ(GameDataManager::GetSerializeData(SerializeFile::GameGlobal, AppConst::KeyLevelMax, "absent"), "absent");

    hint->Btn_GetAnswer();
    WatchVideo();
    EXPECT_EQ(SaveGet("Level0D"), "True");
    // The level played is index 0, so the stored highest level becomes 1.
    EXPECT_EQ(SaveGet(AppConst::KeyLevelMax), "1") << "the answer unlocks the next level";
    EXPECT_FALSE(hint->m_HintBtnGo->ActiveSelf());
    EXPECT_FALSE(hint->m_AnswerBtnGo->ActiveSelf());
    EXPECT_TRUE(hint->m_AnswerText->GetGameObject()->ActiveSelf());
    EXPECT_EQ(hint->m_AnswerText->GetText(), "Turn the handle in the dark");

    hint->Btn_CloseWindow();
    EXPECT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(result->GetGameObject()->ActiveSelf()) << "the failure window stays under the hint";
    // Opening again reads the saved unlocks, so no third video is needed, and game time stops once
    // more.
    hint->Open();
    EXPECT_EQ(engine::Time::TimeScale(), 0);
    EXPECT_FALSE(hint->m_AnswerBtnGo->ActiveSelf()) << "unlocked for good";
}

TEST_F(FailureAndHintWindowTest, GameTimeWaitsWhileTheHintWindowIsOpen) {
    Window_Game* game = StartLevel();
    ASSERT_TRUE(game);
    auto* hint = WindowManager::Instance()->OpenWindow<Window_Hint>(WindowName::Window_Hint);
    ASSERT_TRUE(hint);
    // A death with a delay: its failure window waits on game time.
    game->LevelNow()->Failed(0, 0.5f);
    Run(3);
    auto* result = WindowManager::Instance()->GetWindow(WindowName::Window_Result);
    // The failure window may not exist yet at all, which is as good as closed here.
    EXPECT_FALSE(result && result->GetGameObject()->ActiveSelf()) << "nothing moves while time stands still";
    hint->Btn_CloseWindow();
    Run(0.6f);
    result = WindowManager::Instance()->GetWindow(WindowName::Window_Result);
    EXPECT_TRUE(result && result->GetGameObject()->ActiveSelf());
}

TEST_F(FailureAndHintWindowTest, AnswerPictureAtItsOwnSizeOrTheAnswerText) {
    for (bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "picture" : "text");
        Window_Game* game = StartLevel(pictures);
        ASSERT_TRUE(game);
        // Unlocks the answer in the save beforehand, so the window shows it on opening without a
        // video.
        SaveSet("Level0D", "True");
        auto* hint = WindowManager::Instance()->OpenWindow<Window_Hint>(WindowName::Window_Hint);
        ASSERT_TRUE(hint && hint->m_AnswerImage);
        EXPECT_EQ(hint->m_AnswerImage->GetGameObject()->ActiveSelf(), pictures);
        // Picture and text exclude each other: the text stands in only when the bundle has no
        // sprite for the answer.
        EXPECT_EQ(hint->m_AnswerText->GetGameObject()->ActiveSelf(), !pictures);
        if (pictures) {
            // Must match the 320 x 200 of the generated picture, not the size that the template
            // gives the image.
            engine::Vector2 size = hint->m_AnswerImage->GetRectTransform()->GetSizeDelta();
            EXPECT_FLOAT_EQ(size.x, 320);
            EXPECT_FLOAT_EQ(size.y, 200);
        } else {
            EXPECT_EQ(hint->m_AnswerText->GetText(), "Turn the handle in the dark");
        }
        TearDown();
        SetUp();
    }
}

// A load takes its latency in the game's real time, so a headless run that steps frames faster
// than the wall clock sees the same number of frames pass as a phone would.
TEST_F(AdFixture, LoadLatencyCountsTheGamesRealTimeNotTheWallClock) {
    // Overrides the zero latency of the fixture. No game is started: the video client is loaded
    // directly, and the frames alone move its time on.
    m_Mob.latencySeconds = 1;
    host::admob::MobileAds::Configure(m_Mob);
    RewardBasedVideoAd& video = RewardBasedVideoAd::Instance();
    video.LoadAd(host::admob::AdRequest::Default(), "unit");
    // Nine frames of 0.1 s make 0.9 s, just short of the latency; the next frame brings the total
    // to 1.05 s, and one more lets the worker's result arrive.
    for (int i = 0; i < 9; ++i) Settle(0.1f);
    EXPECT_FALSE(video.IsLoaded()) << "loaded after 0.9 s";
    Settle(0.15f);
    Settle();
    EXPECT_TRUE(video.IsLoaded()) << "a second of game time is a second of latency, however fast the frames run";
}

}  // namespace
}  // namespace quelt::testing
