/*
 * Checks the window manager and the screen root from outside, in a running game. Windows are
 * opened and closed through the manager, frames are advanced, and then the hook counters of the
 * probe windows, their place among their siblings, their texts and the root's images are read. The
 * tests on timing stop game time with a scale of 0 to tell effects that run on real time from
 * those that wait with the game. Sixty frames make one second throughout.
 */
#include "engine/ui/Canvas.h"
#include "game/core/AppConst.h"
#include "game/data/LanguageManager.h"
#include "game/ui/Window_Game.h"
#include "tests/unit/game_ui/UiFixture.h"

namespace quelt::testing {
namespace {

class WindowFrameworkTest : public UiFixture {
protected:
    ProbeWindow* Open(WindowName name) { return WindowManager::Instance()->OpenWindow<ProbeWindow>(name); }
    // Uses the enum value as index, so it relies on the panel order in the root template.
    engine::Transform* Panel(Depth d) { return UIRoot::Instance()->m_WindowPanels[size_t(d)].Get(); }
};

TEST_F(WindowFrameworkTest, StartUpPutsTheStartWindowInItsLayer) {
    Start();
    auto* start = WindowManager::Instance()->GetWindow(WindowName::Window_Start);
    ASSERT_NE(start, nullptr) << "start-up opens the start window";
    EXPECT_EQ(start->GetTransform()->GetParent(), Panel(Depth::Mid));
    EXPECT_TRUE(start->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(Count("window_opened"), 1);
}

TEST_F(WindowFrameworkTest, OpeningAnOpenWindowRaisesItAndReplaysItsPopWithoutASecondInit) {
    Start();
    ProbeWindow* hint = Open(WindowName::Window_Hint);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->m_RegisteredDuringInit) << "GetWindow during OnInit finds the window itself";
    EXPECT_EQ(hint->GetTransform()->GetParent(), Panel(Depth::Mid));
    // Half a second, enough for the pop to reach full size.
    Frames(30);
    EXPECT_EQ(hint->RootTrans()->GetLocalScale(), (engine::Vector3{1, 1, 1}));
    EXPECT_NE(hint->RootTrans(), hint->GetRectTransform()) << "the child named Root pops";

    ProbeWindow* result = Open(WindowName::Window_Result);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->RootTrans(), result->GetRectTransform()) << "without a Root child the whole window pops";
    // Both windows lie in the Mid layer, where a higher sibling index means drawn later and so on
    // top.
    EXPECT_GT(result->GetTransform()->GetSiblingIndex(), hint->GetTransform()->GetSiblingIndex());

    EXPECT_EQ(Open(WindowName::Window_Hint), hint);
    // The same object comes back: OnInit ran once, OnOpen runs at every opening.
    EXPECT_EQ(hint->m_Inits, 1);
    EXPECT_EQ(hint->m_Opens, 2);
    EXPECT_GT(hint->GetTransform()->GetSiblingIndex(), result->GetTransform()->GetSiblingIndex());
    EXPECT_EQ(hint->RootTrans()->GetLocalScale().x, 0) << "the pop starts again from nothing";
    // The pop runs on real time: it finishes while the game stands still.
    engine::Time::SetTimeScale(0);
    Frames(30);
    EXPECT_FLOAT_EQ(hint->RootTrans()->GetLocalScale().x, 1);
}

TEST_F(WindowFrameworkTest, CloseDestroyOnlyThroughTheManager) {
    Start();
    ProbeWindow* result = Open(WindowName::Window_Result);
    ASSERT_NE(result, nullptr);
    // The Ref turns false once the object is gone. After the manager's close and one more frame,
    // `result` must not be used, so the test asks `first` instead.
    engine::Ref<ProbeWindow> first(result);
    result->Btn_CloseWindow();
    EXPECT_FALSE(result->GetGameObject()->ActiveSelf());
    EXPECT_EQ(result->m_Closes, 1);
    Frames(1);
    EXPECT_EQ(WindowManager::Instance()->GetWindow(WindowName::Window_Result), result)
        << "its own close button keeps it registered";
    EXPECT_EQ(Open(WindowName::Window_Result), result);
    EXPECT_EQ(result->m_Inits, 1);

    WindowManager::Instance()->CloseWindow(WindowName::Window_Result);
    // Reading `result` still works here, as the object is destroyed only by the next frame, while
    // its registration ends at once.
    EXPECT_EQ(result->m_Closes, 2);
    EXPECT_EQ(WindowManager::Instance()->GetWindow(WindowName::Window_Result), nullptr);
    Frames(1);
    EXPECT_FALSE(first) << "destroyed";
    ProbeWindow* again = Open(WindowName::Window_Result);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_Inits, 1) << "a fresh copy from the template";

    // A kept window survives CloseWindow; an unknown name is ignored; Close on a closed view still runs OnClose.
    ProbeWindow* hint = Open(WindowName::Window_Hint);
    WindowManager::Instance()->CloseWindow(WindowName::Window_Hint);
    WindowManager::Instance()->CloseWindow(WindowName::Window_CW);
    EXPECT_EQ(WindowManager::Instance()->GetWindow(WindowName::Window_Hint), hint);
    hint->Close();
    // One close came from the manager and one from the direct call, although the window was
    // already hidden by then.
    EXPECT_EQ(hint->m_Closes, 2);
    EXPECT_EQ(WindowManager::Instance()->GetWindow(WindowName::Window_Achieve), nullptr) << "never opened";
}

TEST_F(WindowFrameworkTest, TextsAreFilledOnOpeningOnlyWithLineBreaks) {
    Start();
    ProbeWindow* hint = Open(WindowName::Window_Hint);
    ASSERT_NE(hint, nullptr);
    engine::Text* label = hint->m_LnaguageTexts[0].Get();
    EXPECT_EQ(label->GetText(), "One\nTwo");
    // The window remembers the language its texts were filled in, and on opening compares it with
    // the current one.
    EXPECT_EQ(hint->m_LanguageNow, 2);

    // Changes only the manager's language; the window notices when it is opened again.
    LanguageManager::Instance().InitLanguage(1);
    EXPECT_EQ(label->GetText(), "One\nTwo") << "an open window keeps its texts when the language changes";
    Open(WindowName::Window_Hint);
    EXPECT_EQ(label->GetText(), "一\n二");
    // A marker: a refill would overwrite it, so its survival shows that opening in an unchanged
    // language leaves the texts alone.
    label->SetText("changed");
    Open(WindowName::Window_Hint);
    EXPECT_EQ(label->GetText(), "changed") << "the same language is not filled again";
}

struct ScreenCase {
    int width, height;
    float upPos, scaleX, scaleY, sizeX, sizeY, match;
};

TEST_F(WindowFrameworkTest, FittingOnThreeScreenShapes) {
    // The reference screen is 1080 x 1920. On 1080 x 2340 the width decides (match 0) and the
    // height scale is 2340 / 1920 = 1.21875. On 1536 x 2048 the height decides (match 1): the
    // width becomes 1536 * 1920 / 2048 = 1440, a scale of 1440 / 1080 = 1.3333.
    const ScreenCase cases[] = {
        {1080, 1920, 0, 1, 1, 1080, 1920, 1},
        {1080, 2340, 75, 1, 1.21875f, 1080, 2340, 0},
        {1536, 2048, 0, 1.33333f, 1, 1440, 1920, 1},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // The fitting happens at start-up, so each shape needs a new game.
        TearDown();
        SetUp();
        Start(c.width, c.height);
        UIRoot* root = UIRoot::Instance();
        EXPECT_FLOAT_EQ(root->m_UpPos, c.upPos);
        EXPECT_NEAR(root->m_FullScreenScale.x, c.scaleX, 1e-4);
        EXPECT_NEAR(root->m_FullScreenScale.y, c.scaleY, 1e-4);
        EXPECT_NEAR(root->m_FullScreenSize.x, c.sizeX, 1e-3);
        EXPECT_NEAR(root->m_FullScreenSize.y, c.sizeY, 1e-3);
        EXPECT_FLOAT_EQ(root->GetComponent<engine::CanvasScaler>()->GetMatchWidthOrHeight(), c.match);
        // The loading background is resized to the fitted height, while the backdrop below keeps
        // its size and is scaled.
        EXPECT_NEAR(root->m_LoadingBG->GetRectTransform()->GetSizeDelta().y, c.sizeY, 1e-3);
        engine::Vector3 s = root->GetTransform()->Find("Backdrop")->GetLocalScale();
        EXPECT_NEAR(s.x, c.scaleX, 1e-4);
        EXPECT_NEAR(s.y, c.scaleY, 1e-4);
        EXPECT_EQ(s.z, 0);
        // Windows cover the fitted screen, and the game window's bar comes down on tall screens.
        auto* game = WindowManager::Instance()->OpenWindow<Window_Game>(WindowName::Window_Game);
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->m_TopTrans->GetAnchoredPosition(), (engine::Vector2{0, c.upPos > 0 ? 0.f : 40.f}))
            << "x always 0; y 40 lowered by 75 stops at 0";
    }
}

TEST_F(WindowFrameworkTest, TopMessageHidesThreeSecondsAfterTheLatest) {
    Start();
    UIRoot* root = UIRoot::Instance();
    EXPECT_FALSE(root->m_TopText->IsEnabled());
    root->ShowTop("first");
    EXPECT_TRUE(root->m_TopText->IsEnabled());
    EXPECT_TRUE(root->m_TopBG->IsEnabled());
    Frames(120);  // 2 s
    root->ShowTop("second");
    EXPECT_EQ(root->m_TopText->GetText(), "second");
    Frames(150);  // 4.5 s after the first, 2.5 s after the second
    // The first timer would have hidden the box at 3 s, so it can be visible at 4.5 s only if the
    // second message restarted the wait.
    EXPECT_TRUE(root->m_TopText->IsEnabled()) << "the first message's timer was replaced";
    Frames(36);  // 3.1 s after the second
    EXPECT_FALSE(root->m_TopText->IsEnabled());
    EXPECT_FALSE(root->m_TopBG->IsEnabled());
    // Game time: while it stands still the box stays.
    root->ShowTop(LanguageID::TxtNotGetAch);
    // This overload takes a text id and looks it up in the current language; the English column of
    // row 301 is expected.
    EXPECT_EQ(root->m_TopText->GetText(), "Not earned");
    engine::Time::SetTimeScale(0);
    // Four seconds of real time, longer than the three the box normally stays.
    Frames(240);
    EXPECT_TRUE(root->m_TopText->IsEnabled());
}

TEST_F(WindowFrameworkTest, LoadingCoverBlocksAndShowsTheSpinner) {
    Start();
    UIRoot* root = UIRoot::Instance();
    // The cover exists from the start but lets touches through; showing and hiding only change its
    // raycast flag and its alpha.
    EXPECT_FALSE(root->m_LoadingBG->GetRaycastTarget());
    EXPECT_FALSE(root->m_LoadingSign->IsEnabled());
    root->ShowLoading();
    EXPECT_TRUE(root->m_LoadingBG->GetRaycastTarget());
    EXPECT_FLOAT_EQ(root->m_LoadingBG->GetColor().a, 0.4f);
    EXPECT_TRUE(root->m_LoadingSign->IsEnabled());
    // Stopped game time must not stop the spinner, which is checked by its angle half a second
    // later.
    engine::Time::SetTimeScale(0);
    Frames(30);
    EXPECT_NE(root->m_LoadingSign->GetTransform()->GetLocalEulerAngles().z, 0) << "the spinner turns on real time";
    root->HideLoading();
    EXPECT_FALSE(root->m_LoadingBG->GetRaycastTarget());
    EXPECT_FLOAT_EQ(root->m_LoadingBG->GetColor().a, 0);
}

}  // namespace
}  // namespace quelt::testing
