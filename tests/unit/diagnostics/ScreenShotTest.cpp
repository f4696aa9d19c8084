/*
 * Drives the screenshot button and two other on-screen tools through real frames and judges the
 * result by pixels and by files on disk. The screenshot fixture points the persistent data path at
 * an emptied folder, so whatever appears there was written by the running test. A press hides the
 * button at once, the following frame is written as the picture, and the button returns after a
 * short delay of game time. The last fixture puts the overlays on one tall screen and counts
 * coloured pixels per region.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstring>
#include <filesystem>
#include <regex>

#include "engine/scene/GameObject.h"
#include "game/diagnostics/FPSCounter.h"
#include "game/diagnostics/LogToScreen.h"
#include "game/diagnostics/ScreenShot.h"
#include "tests/unit/diagnostics/GuiHarness.h"

using namespace engine;
using namespace diagtest;
using quelt::ScreenShot;
namespace fs = std::filesystem;

namespace {

class ScreenShotTest : public GuiHarness {
protected:
    // The renderer check comes first because the tests dereference it. The folder is emptied and
    // recreated before the data path is set, so a picture left by an earlier run can't be counted
    // as a new one.
    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        // One folder per test: the suite's tests run side by side and each clears its own.
        dir = fs::path(QUELT_BUILD_DIR) / "test-output" /
              (std::string("screenshot-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        engine.Settings().persistentDataPath = dir.string();
    }

    std::vector<fs::path> Pictures() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        return out;
    }
    static std::vector<Color32> Load(const fs::path& p, int& w, int& h) {
        int n = 0;
        // The 4 asks stb for four bytes per pixel whatever the file holds, which the copy into
        // Color32 relies on; n only receives the file's own channel count. A file that can't be
        // decoded gives an empty vector, so callers check the size before indexing.
        unsigned char* data = stbi_load(p.string().c_str(), &w, &h, &n, 4);
        if (!data) return {};
        std::vector<Color32> px(size_t(w) * size_t(h));
        std::memcpy(px.data(), data, px.size() * 4);
        stbi_image_free(data);
        return px;
    }
    // Takes the centre pixel as the background colour, so it holds only while nothing is drawn in
    // the middle of the screen.
    Color32 Background(const std::vector<Color32>& px) const { return px[size_t(kHeight / 2) * size_t(kWidth) + size_t(kWidth / 2)]; }

    fs::path dir;
};

TEST_F(ScreenShotTest, TheCaptureIsTheNextFrameWithoutTheButton) {
    ScreenShot::Install capture(*renderer);
    auto* shot = GameObject::Create("Shot")->AddComponent<ScreenShot>();
    Frames(3);  // a window sized to its content is placed once its size is known
    Rect button = shot->ButtonRect();
    ASSERT_GT(button.width, 10);
    EXPECT_GT(button.x, kWidth / 2) << "in the lower right corner";
    EXPECT_GT(button.y, kHeight / 2);
    auto before = NextFramePixels();
    // Shows that the region check can see the button at all; without this, the later match on the
    // saved picture would prove nothing.
    ASSERT_FALSE(RegionIs(before, kWidth, button, Background(before))) << "the button shows on screen";

    Click({button.x + button.width / 2, button.y + button.height / 2});
    EXPECT_FALSE(shot->IsEnabled()) << "hidden at once";
    EXPECT_TRUE(Pictures().empty()) << "the frame of the press still shows the button";
    Frame();
    auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].string(), shot->LastPath());
    EXPECT_TRUE(std::regex_match(pictures[0].filename().string(), std::regex("[0-9]+\\.png")));
    int w = 0, h = 0;
    auto px = Load(pictures[0], w, h);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    EXPECT_TRUE(RegionIs(px, kWidth, button, Background(px))) << "no button in the picture";

    // Back 0.1 s of game time after the press.
    Frames(4);
    // Five frames after the click returns the button is still hidden, and three frames later it is
    // back. The two checks bracket the delay without fixing the exact frame.
    EXPECT_FALSE(shot->IsEnabled());
    Frames(3);
    EXPECT_TRUE(shot->IsEnabled());
    auto after = NextFramePixels();
    EXPECT_FALSE(RegionIs(after, kWidth, button, Background(after)));
    EXPECT_EQ(Pictures().size(), 1u) << "one press, one picture";
}

// No capture is installed here. The press must still run its course: one warning, no file, and the
// button back after the usual delay rather than hidden for good.
TEST_F(ScreenShotTest, WithoutACaptureAPressOnlyWarns) {
    std::vector<std::string> warnings;
    int id = Log::AddListener([&](const std::string& m, const std::string&, LogType t) {
        if (t == LogType::Warning) warnings.push_back(m);
    });
    auto* shot = GameObject::Create("Shot")->AddComponent<ScreenShot>();
    shot->Press();
    Frame();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no screen capture"), std::string::npos);
    EXPECT_TRUE(Pictures().empty());
    Frames(8);
    EXPECT_TRUE(shot->IsEnabled());
    Log::RemoveListener(id);
}

TEST(ScreenShotName, TicksOfTheTimeOfDay) {
    EXPECT_EQ(ScreenShot::FileNameFor(0), "0.png");
    // The last tick of a day: 24 * 3600 * 10,000,000 - 1 = 863,999,999,999. A tick is thus 100 ns,
    // and names are plain numbers without leading zeros.
    EXPECT_EQ(ScreenShot::FileNameFor(863999999999LL), "863999999999.png");
    long long t = ScreenShot::TimeOfDayTicks();
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 24LL * 3600 * 10'000'000);
}

// The three overlays together on a phone-sized screen, saved for a look; the checks say each is
// where it should be.
class OverlayPictureTest : public GuiHarness {
protected:
    OverlayPictureTest() : GuiHarness(1080, 1920) {}
};

TEST_F(OverlayPictureTest, AllThreeOverlays) {
    GameObject* tools = GameObject::Create("DebugTools");
    auto* console = tools->AddComponent<quelt::LogToScreen>();
    tools->AddComponent<quelt::FPSCounter>();
    tools->AddComponent<ScreenShot>();
    Log::Info("GameManager: 5 bundles loaded");
    Log::Info("GameManager: 5 bundles loaded");
    Log::Warning("SoundManager: clip effect_click missing, skipped");
    Log::Write(LogType::Error, "AdManager: rewarded video failed to load", "at AdManager.Update()");
    console->collapse = true;
    Frames(20);
    auto px = NextFramePixels();
    fs::create_directories(fs::path(QUELT_BUILD_DIR) / "screenshots");
    // Saved before the colour checks, so the picture is there to look at even when one of them
    // fails.
    ASSERT_TRUE(WriteImageFile((fs::path(QUELT_BUILD_DIR) / "screenshots" / "overlays.png").string(), px.data(),
                               kWidth, kHeight));
    // Counts matching pixels in a half-open rectangle with y running down from the top row. It
    // doesn't clip, so the rectangle must lie inside the screen.
    auto count = [&](Rect r, auto pred) {
        int n = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                n += pred(px[size_t(y) * size_t(kWidth) + size_t(x)]);
        return n;
    };
    auto green = [](Color32 c) { return c.g > 150 && c.r < 100 && c.b < 100; };
    // Red needs green below 80 and yellow needs it above 200, so the warning's text can't be
    // counted as the error's.
    auto red = [](Color32 c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    auto yellow = [](Color32 c) { return c.r > 200 && c.g > 200 && c.b < 80; };
    const float quarter = float(kHeight / 4);
    EXPECT_GT(count(Rect(0, float(kHeight - 100), 300, 100), green), 30) << "the frame rate, lower left";
    EXPECT_GT(count(Rect(0, 0, float(kWidth), quarter), yellow), 50) << "the warning in the console";
    EXPECT_GT(count(Rect(0, 0, float(kWidth), quarter), red), 50) << "the error in the console";
    // On 1920 rows the quarter is 480, so this looks at rows 481 to 1720. The bottom 199 rows,
    // where the other overlays sit, are left out.
    EXPECT_EQ(count(Rect(0, quarter + 1, float(kWidth), float(kHeight) - quarter - 200), red), 0)
        << "the console keeps to its quarter";
}

}  // namespace
